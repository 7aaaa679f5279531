#include "activities/picture/frmanim.h"

#include "activities/picture/board_parts.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {

// Some sound file names are shortened ("roostsnd.wav"); they are used as written.
const std::array<FrmAnim::Item, FrmAnim::kItems + 1> kAnimals = {{
    {"", "", "", ""},
    {"CAT", "cat.wav", "catsnd.wav", "cat.wmf"},
    {"DOG", "dog.wav", "dogsnd.wav", "dog.wmf"},
    {"SHEEP", "sheep.wav", "sheepsnd.wav", "sheep.wmf"},
    {"HORSE", "horse.wav", "horsesnd.wav", "horse.wmf"},
    {"COW", "cow.wav", "cowsnd.wav", "cow.wmf"},
    {"ROOSTER", "rooster.wav", "roostsnd.wav", "rooster.wmf"},
    {"DUCK", "duck.wav", "ducksnd.wav", "duck.wmf"},
    {"PIG", "pig.wav", "pigsnd.wav", "pig.wmf"},
    {"OWL", "owl.wav", "owlsnd.wav", "owl.wmf"},
    {"SEAL", "seal.wav", "sealsnd.wav", "seal.wmf"},
    {"TURKEY", "turkey.wav", "turksnd.wav", "turkey.wmf"},
    {"LION", "lion.wav", "lionsnd.wav", "lion.wmf"},
    {"FROG", "frog.wav", "frogsnd.wav", "frog.wmf"},
    {"MONKEY", "monkey.wav", "monksnd.wav", "monkey.wmf"},
    {"CHICK", "chick.wav", "chicksnd.wav", "chick.wmf"},
    {"SNAKE", "snake.wav", "snakesnd.wav", "snake.wmf"},
}};

// "Car.wav" keeps its capital: files are found without regard to case.
const std::array<FrmAnim::Item, FrmAnim::kItems + 1> kSounds = {{
    {"", "", "", ""},
    {"PHONE", "phone.wav", "phonesnd.wav", "phone.wmf"},
    {"CAR", "Car.wav", "carsnd.wav", "car.wmf"},
    {"FIRE TRUCK", "fire.wav", "firesnd.wav", "fire.wmf"},
    {"DRUM", "drum.wav", "drumsnd.wav", "drum.wmf"},
    {"PIANO", "piano.wav", "pianosnd.wav", "piano.wmf"},
    {"VIOLIN", "violin.wav", "viosnd.wav", "violin.wmf"},
    {"TRAIN", "train.wav", "trainsnd.wav", "train.wmf"},
    {"CLOCK", "clock.wav", "clocksnd.wav", "clock.wmf"},
    {"WHISTLE", "whistle.wav", "whissnd.wav", "whistle.wmf"},
    {"BELL", "bell.wav", "bellsnd.wav", "bell.wmf"},
    {"DOLL", "doll.wav", "dollsnd.wav", "doll.wmf"},
    {"TRUMPET", "trumpet.wav", "trumpsnd.wav", "trumpet.wmf"},
    {"ROCKET", "rocket.wav", "rocksnd.wav", "rocket.wmf"},
    {"RADIO", "radio.wav", "radiosnd.wav", "radio.wmf"},
    {"FLUTE", "flute.wav", "flutesnd.wav", "flute.wmf"},
    {"BOAT", "boat.wav", "boatsnd.wav", "boat.wmf"},
}};

PictureActivity::Setup setupFor(FrmAnim::Activity a) {
    shell::OptionState& o = shell::options();
    PictureActivity::Setup s;
    s.board = PictureActivity::Board::Dealt;
    s.cells = FrmAnim::kCells;
    if (a == FrmAnim::Activity::Animals) {
        s.caption = QStringLiteral("Plinkett - Animals");
        s.helpTopic = 5;
        s.backColor = QColor(0xFFFF80);
        s.mode = &o.aniMode;
    } else {
        s.caption = QStringLiteral("Plinkett - Sounds");
        s.helpTopic = 6;
        s.backColor = QColor(0xFFC0C0);
        s.mode = &o.souMode;
    }
    return s;
}

}  // namespace

const std::array<FrmAnim::Item, FrmAnim::kItems + 1>& FrmAnim::table(Activity a) {
    return a == Activity::Animals ? kAnimals : kSounds;
}

FrmAnim::FrmAnim(Activity activity) : PictureActivity(setupFor(activity)), activity_(activity) {
    const bool animals = activity == Activity::Animals;
    setObjectName(animals ? QStringLiteral("frmAnim") : QStringLiteral("frmSound"));
    // Created back to front: the pen and the border strips lie behind the board.
    if (animals) {
        setBackdrop(QStringLiteral(":/activities/animals/backdrop.svg"));
        shpPen = makeSolidRect(this, QStringLiteral("shpPen"), QColor(0x0000FF));
        shpPen->setBorderColor(QColor(0x0000FF));
    } else {
        imgBorder = makeBorderStrips(this, QStringLiteral(":/activities/sounds/border.svg"));
    }
    const QColor cellBack = animals ? QColor(0x80FFFF) : QColor(0xC0C0FF);
    const QColor nameText = animals ? QColor(0x0000C0) : QColor(0xFF0000);
    for (int p = 1; p <= kCells; ++p) {
        picHidden[p] = makeCell(p, cellBack);

        auto* store = new platform::PictureBox(this);
        store->setObjectName(QStringLiteral("picChoice%1").arg(p));
        store->hide();
        picChoice[p] = store;

        lblName[p] = makeNameLabel(this, QStringLiteral("lblName%1").arg(p), nameText);
        chooseOnClick(lblName[p], p);
    }
    if (animals) {
        shpDisplay = makeSolidRect(this, QStringLiteral("shpDisplay"), QColor(0x00C0C0));
        shpDisplay->hide();
    }
    lblDisplay = makeNameLabel(this, QStringLiteral("lblDisplay"));
}

// ---------------------------------------------------------------- Options

int FrmAnim::soundChoice() const {
    const shell::OptionState& o = shell::options();
    return activity_ == Activity::Animals ? o.aniSound : o.souSound;
}

bool FrmAnim::showNames() const {
    const shell::OptionState& o = shell::options();
    return (activity_ == Activity::Animals ? o.aniShowNames : o.souShowNames) == 1;
}

bool FrmAnim::showNameInQuiz() const {
    const shell::OptionState& o = shell::options();
    return (activity_ == Activity::Animals ? o.aniShowQuiz : o.souShowQuiz) == 1;
}

bool FrmAnim::shuffles() const {
    const shell::OptionState& o = shell::options();
    return (activity_ == Activity::Animals ? o.aniShuffle : o.souShuffle) != 0;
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
        slot[s].callSound = shell::readWhole(QString::fromLatin1(it.callSound));
        slot[s].nameSound = shell::readWhole(QString::fromLatin1(it.nameSound));
        // Pictures by bare file name, from the current directory.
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
    const double labelPoints = kNameLabelPoints * shell::options().scaleFactor;
    const double PW = 8 * U;
    const double PH = names ? whole(6.5 * V) : 8 * V;
    double x = whole(2.5 * U), y = whole(2.5 * V);
    setTwipsGeometry(shpPen, x - 0.75 * U, y - 0.75 * V, 36.5 * U, 18 * V);
    for (int p = 1; p <= kCells; ++p) {
        setTwipsGeometry(picHidden[p], x, y, PW, PH);
        setTwipsGeometry(lblName[p], x, y + PH, twipsGeometry(picHidden[p]).width, 1.5 * V);
        lblName[p]->setFont(platform::FontSpec{QStringLiteral("Arial"), labelPoints, false});
        if (names) {
            lblName[p]->show();
            lblName[p]->raise();  // over the pen
        }
        x = x + PW + U;
        if (x > 4 * PW) {
            // Four to a row: columns at 2.5U, 11.5U, 20.5U, 29.5U; rows at 2.5V and 11V.
            x = whole(2.5 * U);
            y = whole(y + PH + 0.5 * V);
            if (names) y = whole(y + twipsGeometry(lblName[p]).height);
        }
    }
    // The panel's right edge lines up with the last picture.
    const platform::TRect last = twipsGeometry(picHidden[8]);
    setTwipsGeometry(fraOptions, last.left + last.width - 8 * U, 20.5 * V, 8 * U, 3 * V);
    placePanelButtons();

    const platform::TRect name1 = twipsGeometry(lblName[1]);
    const platform::TRect panel = twipsGeometry(fraOptions);
    lblDisplay->setFont(lblName[1]->fontSpec());
    setTwipsGeometry(lblDisplay, (clientWidth() - name1.width) / 2.0,
                     panel.top + (panel.height - name1.height) / 2.0, name1.width, name1.height);
    const platform::TRect d = twipsGeometry(lblDisplay);
    setTwipsGeometry(shpDisplay, d.left - 0.1 * d.width, d.top - 0.3 * d.height, 1.2 * d.width, 1.6 * d.height);
    placeButton(cmdRepeat, d.left + d.width + 0.5 * (3 * U), panel.top + twipsGeometry(cmdExit).top);
}

void FrmAnim::layoutSounds() {
    const bool names = showNames();
    const double labelPoints = kNameLabelPoints * shell::options().scaleFactor;
    const double CH = clientHeight();
    const double outerWidth = clientWidth();
    const double PH = names ? whole(6.5 * V) : 8 * V;
    setTwipsGeometry(imgBorder[0], U, 0, 3 * U, CH);
    const double borderWidth = twipsGeometry(imgBorder[0]).width;
    setTwipsGeometry(imgBorder[1], outerWidth - borderWidth - U, 0, borderWidth, CH);
    double y = whole(0.5 * V), x = 5 * U;
    for (int p = 1; p <= kCells; ++p) {
        setTwipsGeometry(picHidden[p], x, y, 10 * U, PH);
        setTwipsGeometry(lblName[p], x, y + PH, twipsGeometry(picHidden[p]).width, 1.5 * V);
        lblName[p]->setFont(platform::FontSpec{QStringLiteral("Arial"), labelPoints, false});
        if (names) lblName[p]->show();
        x = x + 10 * U;
        if (p == 4) x = x + 10 * U;  // the centre cell stays empty
        if (x > 25 * U) {
            x = 5 * U;
            y = whole(y + twipsGeometry(picHidden[p]).height);
            if (names) y = whole(y + twipsGeometry(lblName[p]).height);
        }
    }
    // Panel, repeat button and quiz word share the empty centre cell.
    const platform::TRect bottom = twipsGeometry(picHidden[7]);
    const double panelW = 8 * U, panelH = 3 * V;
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
    setTwipsGeometry(lblDisplay, (outerWidth - displayW) / 2.0, twipsGeometry(picHidden[4]).top + 50, displayW,
                     name1.height);
}

// ------------------------------------------------------------------- Deal

void FrmAnim::drawCell(int p) {
    const int s = order[p];
    picHidden[p]->setPicture(picChoice[s]->picture());
    picHidden[p]->repaint();
    lblName[p]->setText(slot[s].name);
    lblName[p]->repaint();
}

// ------------------------------------------------------- Quiz and answers

void FrmAnim::setQuestionVisible(bool quiz) { showQuizWord(quiz, showNameInQuiz(), {shpDisplay, lblDisplay}); }

void FrmAnim::writeQuestion() { writeQuizWord(lblDisplay, slot[order[target]].name, showNameInQuiz()); }

void FrmAnim::speakQuestion() { speak(order[target]); }

void FrmAnim::answer(int p) { speak(order[p]); }

void FrmAnim::speak(int s) {
    if (s < 1 || s > kCells) return;
    const int choice = soundChoice();
    if (choice != 1) shell::play(slot[s].nameSound);
    if (choice != 0) shell::play(slot[s].callSound);
}

}  // namespace activities
