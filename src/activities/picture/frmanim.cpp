/*
 * Runs two picture boards, Animals and Sounds, from one class; the Activity given at construction
 * selects the texts, colours, options, item table and layout. On each visit loadItems() shuffles
 * the sixteen items of the table and copies the first eight into slots, with their pictures kept
 * in hidden boxes. From then on a slot number s stands for an item and a cell number p for a place
 * on the board; drawItem() brings the two together and sayItem() speaks a slot.
 */
#include "activities/picture/frmanim.h"

#include "activities/board/board_parts.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

using namespace subject;

// Each table's items by their numbers, 1..16.
const std::array<FrmAnim::Item, FrmAnim::kItems + 1> kAnimals = subjectRows<FrmAnim::kItems>(
    {{Cat, Dog, Sheep, Horse, Cow, Rooster, Duck, Pig, Owl, Seal, Turkey, Lion, Frog, Monkey, Chick, Snake}});
// An item's number is its place in the list, counted from 1, so Clock is 8. The list must hold
// exactly kItems entries.
const std::array<FrmAnim::Item, FrmAnim::kItems + 1> kSounds =
    subjectRows<FrmAnim::kItems>({{Phone, Car, FireTruck, Drum, Piano, Violin, Train, Clock, Whistle, Bell, Doll,
                                   Trumpet, Rocket, Radio, Flute, Boat}});

// The mode is passed as the address of the option, not its value, so the board and the option
// state share one setting.
PictureActivity::Setup setupFor(FrmAnim::Activity a) {
    shell::OptionState& o = shell::options();
    if (a == FrmAnim::Activity::Animals)
        return {.caption = QStringLiteral("Plinkett - Animals"),
                .helpTopic = 5,
                .backColor = QColor(0xFFFF80),
                .mode = &o.aniMode,
                .board = PictureActivity::Board::Dealt,
                .cells = FrmAnim::kCells};
    return {.caption = QStringLiteral("Plinkett - Sounds"),
            .helpTopic = 6,
            .backColor = QColor(0xFFC0C0),
            .mode = &o.souMode,
            .board = PictureActivity::Board::Dealt,
            .cells = FrmAnim::kCells};
}

// The three addresses are matched by position, so both returns must keep the order names, quiz,
// shuffle.
DealtBoard::Options optionsFor(FrmAnim::Activity a) {
    shell::OptionState& o = shell::options();
    if (a == FrmAnim::Activity::Animals) return {&o.aniShowNames, &o.aniShowQuiz, &o.aniShuffle};
    return {&o.souShowNames, &o.souShowQuiz, &o.souShuffle};
}

}  // namespace

const std::array<FrmAnim::Item, FrmAnim::kItems + 1>& FrmAnim::table(Activity a) {
    return a == Activity::Animals ? kAnimals : kSounds;
}

// The base class is built before activity_ is set, so the setup and the options are worked out
// from the parameter by free functions, not from the member.
FrmAnim::FrmAnim(Activity activity) : DealtBoard(setupFor(activity), optionsFor(activity)), activity_(activity) {
    const bool animals = activity == Activity::Animals;
    setObjectName(animals ? QStringLiteral("frmAnim") : QStringLiteral("frmSound"));
    // Created back to front: the pen and the border strips lie behind the board.
    if (animals) {
        setBackdrop(QStringLiteral(":/activities/animals/backdrop.svg"));
        shpPen = makeSolidRect(this, QStringLiteral("shpPen"), QColor(0x0000FF));
        shpPen->setBorderColor(QColor(0x0000FF));
        // The farm behind the board is not painted (half the screen's pixels).
        shpPen->setHidesBehind(true);
    } else {
        imgBorder = makeBorderStrips(this, QStringLiteral(":/activities/sounds/border.svg"));
    }
    makeCells(animals ? QColor(0x80FFFF) : QColor(0xC0C0FF), animals ? QColor(0x0000C0) : QColor(0xFF0000));
    // These boxes serve only as storage: drawItem() copies their pictures to the cells, and they
    // stay hidden themselves. As children of the window they are deleted with it.
    for (int s = 1; s <= kCells; ++s) {
        auto* store = new platform::PictureBox(this);
        store->setObjectName(QStringLiteral("picChoice%1").arg(s));
        store->hide();
        picChoice[s] = store;
    }
    if (animals) {
        // Made before makeQuestionDisplay(), which is handed the pointer's value as it is at that
        // moment. Sounds makes no such panel.
        shpDisplay = makeSolidRect(this, QStringLiteral("shpDisplay"), QColor(0x00C0C0));
        shpDisplay->hide();
    }
    makeQuestionDisplay(this, {shpDisplay});
}

// ---------------------------------------------------------------- Options

int FrmAnim::soundChoice() const {
    const shell::OptionState& o = shell::options();
    return activity_ == Activity::Animals ? o.aniSound : o.souSound;
}

// ------------------------------------------------------------------- Open

void FrmAnim::loadItems() {
    // order(1..16) picks this visit's eight items: slot s gets item order(s).
    shell::randomOrder(order, kItems);
    readQuizSounds();
    const auto& items = table(activity_);
    for (int s = 1; s <= kCells; ++s) {
        const int k = order[s];
        const Item& it = items[k];
        slot[s].item = k;
        slot[s].name = QString::fromLatin1(it.name);
        // Both sounds are read in now, so sayItem() needs no file access during the game.
        slot[s].callSound = shell::readWhole(QString::fromLatin1(it.callSound));
        slot[s].nameSound = shell::readWhole(QString::fromLatin1(it.nameSound));
        // Pictures by bare file name, from the user folder, else the shipped one.
        picChoice[s]->setPicture(shell::loadPicture(QString::fromLatin1(it.picture)));
    }
}

// ----------------------------------------------------------------- Layout

void FrmAnim::layout() {
    layoutFrame();
    if (activity_ == Activity::Animals)
        layoutAnimals();
    else
        layoutSounds();
}

void FrmAnim::layoutAnimals() {
    const bool names = showNames();
    const double labelPoints = kNameLabelPoints * shell::runValues().scaleFactor;
    const double cellWidth = 8 * U;
    // Cells are 1.5V lower when names are shown, which leaves room for the label under each
    // picture.
    const double cellHeight = names ? whole(6.5 * V) : 8 * V;
    double x = whole(2.5 * U), y = whole(2.5 * V);
    // The pen reaches 0.75 of a unit beyond the cells on each side: across from 1.75U to 38.25U,
    // round cells that span 2.5U to 37.5U.
    setTwipsGeometry(shpPen, x - 0.75 * U, y - 0.75 * V, 36.5 * U, 18 * V);
    for (int p = 1; p <= kCells; ++p) {
        placeCell(p, x, y, cellWidth, cellHeight, labelPoints);
        if (names) lblName[p]->raise();  // over the pen
        x = x + cellWidth + U;
        // After three cells x is 29.5U, still under the limit of 32U; after the fourth it is
        // 38.5U, and a new row begins.
        if (x > 4 * cellWidth) {
            // Four to a row: columns at 2.5U, 11.5U, 20.5U, 29.5U; rows at 2.5V and 11V.
            x = whole(2.5 * U);
            y = whole(y + cellHeight + 0.5 * V);
            // With names the second row starts at 2.5V + 6.5V + 0.5V = 9.5V plus the label's
            // height, instead of 11V. The height is read back from the label, so placeCell() must
            // have run for this cell.
            if (names) y = whole(y + twipsGeometry(lblName[p]).height);
        }
    }
    // The panel's right edge lines up with the last picture.
    const platform::TRect last = twipsGeometry(picHidden[8]);
    setTwipsGeometry(fraOptions, last.left + last.width - 8 * U, 20.5 * V, 8 * U, 3 * V);
    placePanelButtons();

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const platform::TRect panel = twipsGeometry(fraOptions);
    // The quiz word borrows the font and size of the first name label, so this has to follow the
    // loop that places the cells.
    lblDisplay->setFont(lblName[1]->fontSpec());
    setTwipsGeometry(lblDisplay, (clientWidth() - name1.width) / 2.0, panel.top + (panel.height - name1.height) / 2.0,
                     name1.width, name1.height);
    const platform::TRect d = twipsGeometry(lblDisplay);
    // The panel extends past the word by a tenth of its width at left and right and by three
    // tenths of its height above and below.
    setTwipsGeometry(shpDisplay, d.left - 0.1 * d.width, d.top - 0.3 * d.height, 1.2 * d.width, 1.6 * d.height);
    // The gap is half the button's 3U width. The Exit button's top counts from the panel, so the
    // panel's own top is added to bring both buttons level.
    placeButton(cmdRepeat, d.left + d.width + 0.5 * (3 * U), panel.top + twipsGeometry(cmdExit).top);
}

void FrmAnim::layoutSounds() {
    const double clientW = clientWidth(), clientH = clientHeight();
    setTwipsGeometry(imgBorder[0], U, 0, 3 * U, clientH);
    // The width is read back after being set, so the right strip matches the left one as it was
    // really placed.
    const double borderWidth = twipsGeometry(imgBorder[0]).width;
    setTwipsGeometry(imgBorder[1], clientW - borderWidth - U, 0, borderWidth, clientH);
    // Three to a row between the strips: columns at 5U, 15U and 25U round an
    // empty centre cell.
    layoutRing({5.0 * U,
                double(whole(0.5 * V)),
                10.0 * U,
                showNames() ? double(whole(6.5 * V)) : 8.0 * V,
                kNameLabelPoints * shell::runValues().scaleFactor,
                {{5, nullptr}}});
    // Panel, repeat button and quiz word share the empty centre cell.
    const platform::TRect bottom = twipsGeometry(picHidden[7]);
    const double panelW = 8 * U, panelH = 3 * V;
    // The centre is filled from the bottom up: the panel ends 50 twips above cell 7, and the
    // repeat button ends 50 twips above the panel. The panel must therefore be placed first.
    setTwipsGeometry(fraOptions, bottom.left + (bottom.width - panelW) / 2.0, bottom.top - whole(panelH) - 50, panelW,
                     panelH);
    placePanelButtons();

    const platform::TRect top = twipsGeometry(picHidden[2]);
    const platform::TRect panel = twipsGeometry(fraOptions);
    const double repeatW = 3 * U, repeatH = whole(2.5 * V);
    placeButton(cmdRepeat, top.left + (top.width - repeatW) / 2.0, panel.top - repeatH - 50);

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const double displayW = whole(0.9 * name1.width);
    lblDisplay->setFont(lblName[1]->fontSpec());
    // The word hangs from the top of the middle row, 50 twips below the upper edge of cell 4.
    setTwipsGeometry(lblDisplay, (clientW - displayW) / 2.0, twipsGeometry(picHidden[4]).top + 50, displayW,
                     name1.height);
}

// ------------------------------------------------------------------- Deal

void FrmAnim::drawItem(int p, int s) {
    picHidden[p]->setPicture(picChoice[s]->picture());
    // repaint() draws at once, where update() would wait for the event loop; the picture is thus
    // on screen before the next step runs.
    picHidden[p]->repaint();
}

// ------------------------------------------------------- Quiz and answers

QString FrmAnim::itemName(int s) const { return slot[s].name; }

// A choice of 0 gives the name only, 1 the call only, and any other value the name followed by the
// call. Slot numbers outside 1..kCells are silently ignored.
void FrmAnim::sayItem(int s) {
    if (s < 1 || s > kCells) return;
    const int choice = soundChoice();
    if (choice != 1) shell::play(slot[s].nameSound);
    if (choice != 0) shell::play(slot[s].callSound);
}

}  // namespace activities
