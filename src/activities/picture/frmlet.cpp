/*
 * Builds a fixed board of 26 letter cells and supplies the hooks that FixedBoard leaves to it. The
 * constructor creates the controls, loadItems joins kTable to the subject table to fill item, and
 * loadSounds builds on the letters stored there. layout then sizes everything, and the cell size
 * it stores in CW5 and CH6 also places the middle column. The big cell, the answers and the quiz
 * read the same item rows, and the picture choice P() decides which parts of a cell take part.
 */
#include "activities/picture/frmlet.h"

#include "activities/board/board_parts.h"
#include "activities/board/subjects.h"
#include "activities/board/xylophone.h"
#include "activities/picture/draw_fixed.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::moveTwips;
using platform::setTwipsGeometry;
using platform::TRect;
using platform::twipsGeometry;
using platform::whole;

namespace {

struct Row {
    // An index into the table that subjects() returns, so a letter's word, picture and spoken name
    // come from one row there.
    subject::Id subject;
    // Must be 0 or 1: it indexes both kLetterBack and kObjectBack unchecked.
    int scheme;
};

// Rows 1..26: the subject of each letter and its colour scheme. The schemes
// alternate like a chessboard over the board's rows and columns.
using namespace subject;
// The free middle cells count as squares of the chessboard too. In row 2, F is 1 and G is 0, the
// gap stands for 1, and so H is 0 again; that is why neighbours in this list sometimes share a
// scheme.
const std::array<Row, FrmLet::kLetters + 1> kTable = {{
    {},
    {Apple, 0},
    {Ball, 1},
    {Cat, 0},
    {Dog, 1},
    {Elephant, 0},
    {Fish, 1},
    {Grapes, 0},
    {House, 0},
    {Igloo, 1},
    {Jet, 0},
    {Kite, 1},
    {Lemon, 1},
    {Monkey, 0},
    {Nest, 1},
    {Orange, 0},
    {Piano, 0},
    {Quarter, 1},
    {Raccoon, 0},
    {Sun, 1},
    {Tree, 1},
    {Umbrella, 0},
    {Violin, 1},
    {Wagon, 0},
    {Xylophone, 1},
    {Yoyo, 0},
    {Zebra, 1},
}};

const QColor kBack(0xFF8080);
const QColor kCellBack(0x00FFFF);
const QColor kLetterInk(0xFFFF00);  // the letters and their outline
const QColor kLetterBack[2] = {QColor(0xFF0000), QColor(0x0000FF)};
const QColor kObjectBack[2] = {QColor(0x8080FF), QColor(0xFF8080)};

// Design fonts, before the screen scale.
constexpr double kLetterPoints = 36;
constexpr double kNamePoints = 8.25;

// The mode is handed over as an address, so the base works on the option itself and not on a value
// taken at construction.
PictureActivity::Setup setup() {
    return {.caption = QStringLiteral("Plinkett - Letters"),
            .helpTopic = 1,
            .backColor = kBack,
            .mode = &shell::options().letMode,
            .board = PictureActivity::Board::Fixed,
            .cells = FrmLet::kLetters};
}

// Serves the small cells and the big cell alike. The label starts hidden because only picture
// choice 2 shows words; layoutCells and fillBig show it then.
platform::Label* makeName(QWidget* parent) {
    auto* l = new platform::Label(parent);
    l->setBackColor(Qt::white);
    l->setForeColor(Qt::black);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setFont(platform::FontSpec{QStringLiteral("Arial"), kNamePoints, false});
    l->hide();
    return l;
}

// The font here is the unscaled design size; layoutCells replaces it in the small cells with one
// that follows the screen scale.
platform::PictureBox* makeLetterBox(QWidget* parent) {
    auto* b = new platform::PictureBox(parent);
    b->setForeColor(kLetterInk);
    b->setFont(platform::FontSpec{QStringLiteral("Arial"), kLetterPoints, true});
    return b;
}

// The right-hand column: E, I, M, Q, U, Z.
bool inRightColumn(int i) { return i == 5 || i == 9 || i == 13 || i == 17 || i == 21 || i == 26; }

}  // namespace

FrmLet::FrmLet() : FixedBoard(setup()) {
    setObjectName(QStringLiteral("frmLet"));
    fraOptions->setBackColor(QColor(0x0000C0));

    // Created back to front: the middle column lies behind the quiz letter.
    shpCenter = makeSolidRect(this, QStringLiteral("shpCenter"), QColor(0xFFFF80));

    // Each part is a child of its cell, so the parts are placed in cell coordinates and move with
    // the cell.
    for (int i = 1; i <= kLetters; ++i) {
        platform::PictureBox* cell = makeCell(i, kCellBack);
        picHidden[i] = cell;
        picLetter[i] = cellPart(makeLetterBox(cell), "picLetter", i);
        picObject[i] = cellPart(new platform::PictureBox(cell), "picObject", i);
        picObject[i]->hide();
        lblName[i] = cellPart(makeName(cell), "lblName", i);
    }

    picDisplay = new platform::PictureBox(this);
    picDisplay->setObjectName(QStringLiteral("picDisplay"));
    picDisplay->setBackColor(Qt::white);
    picDisplay->setForeColor(Qt::black);
    picDisplay->hide();

    // The big cell comes after the loop because cell 1's parts are passed in here and must exist
    // already. Its own parts follow, since they are children of picBig.
    makeBigCell(kCellBack, makeLetterBox, picLetter[1]);
    picObjectBig = bigPart(new platform::PictureBox(picBig), "picObjectBig", picObject[1]);
    picObjectBig->hide();
    lblNameBig = bigPart(makeName(picBig), "lblNameBig", lblName[1]);
}

int FrmLet::P() const { return shell::options().letPicture; }

// ------------------------------------------------------------------- Open

void FrmLet::loadItems() {
    // Row 0 stays empty. 64 + i gives the capital letter: 1 is A (65) and 26 is Z (90).
    for (int i = 1; i <= kLetters; ++i) {
        const Subject& subject = subjects()[kTable[i].subject];
        Item& it = item[i];
        it.letter = QString(QChar(64 + i));
        it.word = QString::fromLatin1(subject.name);
        it.scheme = kTable[i].scheme;
        // The xylophone has no picture file: it is drawn once its cell is placed.
        if (*subject.picture) picObject[i]->setPicture(shell::loadPicture(QString::fromLatin1(subject.picture)));
    }
}

void FrmLet::loadSounds() {
    readQuizSounds();
    for (int i = 1; i <= kLetters; ++i) {
        Item& it = item[i];
        // The file name is made from the letter, A.wav for row 1, so loadItems must have run
        // first.
        it.letterSound = shell::readWhole(it.letter + QStringLiteral(".wav"));
        it.wordSound = shell::readWhole(QString::fromLatin1(subjects()[kTable[i].subject].nameSound));
    }
}

// ----------------------------------------------------------------- Layout

void FrmLet::layout() {
    // The order matters: layoutCells sets CW5, CH6 and cell 1's geometry, which the two calls
    // after it build on.
    layoutFrame();
    layoutCells();
    layoutBig(picHidden[1]);
    layoutCentre();
    // At its cell's size (placing the cells cleared it), and before the
    // window is shown: a window built ahead has it drawn before its visit.
    drawXylophone(*picObject[kXylophone]);
}

void FrmLet::layoutCells() {
    const int p = P();
    const double scale = shell::runValues().scaleFactor;
    // Five columns of 8U and six rows over the whole client area.
    CH6 = whole(25.0 * V / 6);
    CW5 = whole(40.0 * U / 5);
    double x = 0, y = 0;
    for (int i = 1; i <= kLetters; ++i) {
        const Item& it = item[i];
        setTwipsGeometry(picHidden[i], x, y, CW5, CH6);
        picHidden[i]->show();

        // The letter takes 40 percent of the cell's width. Its width is read back below, so that
        // the picture and the word start exactly where the letter box ends.
        setTwipsGeometry(picLetter[i], 0, 0, 0.4 * CW5, CH6);
        picLetter[i]->setBackColor(kLetterBack[it.scheme]);
        picObject[i]->setBackColor(kObjectBack[it.scheme]);
        const TRect letter = twipsGeometry(picLetter[i]);
        // With letters only, the cell takes the window's colour and seems to vanish, leaving the
        // letter box centred with about 30 percent of the cell free on either side.
        if (p == 0) {
            picHidden[i]->setBackColor(backColor());
            moveTwips(picLetter[i], 0.5 * (CW5 - letter.width), 0);
        }

        picLetter[i]->setFont(platform::FontSpec{QStringLiteral("Arial"), scale * kLetterPoints, true});
        // Drawn only after the box has its size, colour and font, because placing a box clears
        // what was drawn on it.
        drawFramedLetter(*picLetter[i], it.letter, kLetterInk);

        double objectHeight = CH6;
        // The word takes a strip 0.8V high at the foot of the cell, to the right of the letter.
        // With CH6 near 4.17V, about 3.37V is left for the picture above it.
        if (p == 2) {
            lblName[i]->setFont(platform::FontSpec{QStringLiteral("Arial"), 0.9 * scale * kNamePoints, false});
            lblName[i]->setText(it.word);
            const double h = whole(0.8 * V);
            setTwipsGeometry(lblName[i], letter.width, CH6 - h, CW5 - letter.width, h);
            lblName[i]->show();
            objectHeight = CH6 - twipsGeometry(lblName[i]).height;
        }
        if (p > 0) {
            setTwipsGeometry(picObject[i], letter.width, 0, CW5 - letter.width, objectHeight);
            picObject[i]->show();
        }

        // After cell 7, x is 2 * CW5 and the check below moves it on to 3 * CW5 for cell 8; the
        // same happens after 11, 15 and 19. The bounds on i keep B and W, which reach the same x
        // in the full first and last rows, from skipping a column.
        x += CW5;
        // Rows 2 to 5 leave the middle column free.
        if (i > 5 && i < 21 && x == 2 * CW5) x += CW5;
        // Four columns end near 32U and five near 40U, so a limit of 38U ends the row after the
        // fifth even when rounding makes CW5 slightly less than 8U.
        if (x > 38 * U) {
            x = 0;
            y += CH6;
        }
    }
}

void FrmLet::layoutCentre() {
    // The free middle column of rows 2 to 5.
    setTwipsGeometry(shpCenter, 2 * CW5, CH6, CW5, 4 * CH6);
    const TRect shape = twipsGeometry(shpCenter);

    // The panel stands at the foot of the column.
    setTwipsGeometry(fraOptions, 0, 0, 0.6 * CW5, 6.5 * V);
    const TRect panel0 = twipsGeometry(fraOptions);
    moveTwips(fraOptions, shape.left + 0.5 * (shape.width - panel0.width),
              shape.top + shape.height - panel0.height - 100);
    const TRect panel = twipsGeometry(fraOptions);
    const double buttonW = 3 * U, buttonH = whole(2.5 * V);
    // These two positions are relative to the panel, while Repeat below is placed in window
    // coordinates.
    placeButton(cmdAsk, 0.5 * (panel.width - buttonW), 0.4 * V);
    placeButton(cmdExit, 0.5 * (panel.width - buttonW), panel.height - buttonH - 0.4 * V);

    placeButton(cmdRepeat, shape.left + 0.5 * (shape.width - buttonW), shape.top + 0.4 * shape.height - 0.5 * buttonH);

    // The quiz letter is a copy of cell 1's letter box, in black.
    const TRect letter = twipsGeometry(picLetter[1]);
    picDisplay->setFont(picLetter[1]->fontSpec());
    // The column is about 16.67V high. The letter runs from 0.83V to 5V below its top and Repeat
    // starts near 5.42V, so the two do not overlap.
    setTwipsGeometry(picDisplay, shape.left + 0.5 * (shape.width - letter.width), shape.top + 0.2 * letter.height,
                     letter.width, letter.height);
}

// --------------------------------------------------------------- Big cell

QPoint FrmLet::bigCellAt(int i, const TRect& big) const {
    // The big cell normally grows right and down from its cell's corner. In the right-hand column
    // it is set against the right edge instead, and from V (22) on against the bottom edge; Z gets
    // both.
    const TRect cell = twipsGeometry(picHidden[i]);
    const int left = inRightColumn(i) ? clientWidth() - big.width : cell.left;
    const int top = i <= 21 ? cell.top : clientHeight() - big.height;
    return {left, top};
}

void FrmLet::fillBig(int i) {
    const int p = P();
    const Item& it = item[i];
    picLetterBig->setBackColor(kLetterBack[it.scheme]);
    picObjectBig->setBackColor(kObjectBack[it.scheme]);
    if (p == 0) picBig->setBackColor(backColor());
    drawFramedLetter(*picLetterBig, it.letter, kLetterInk);
    if (p == 2) {
        lblNameBig->setText(it.word);
        lblNameBig->show();
    }
    if (p > 0) {
        // The xylophone's cell holds a drawing and no stored picture, so an empty picture removes
        // the previous item's and drawBig supplies the drawing.
        picObjectBig->setPicture(i == kXylophone ? platform::Picture() : picObject[i]->picture());
        picObjectBig->show();
    }
}

void FrmLet::drawBig(int i) {
    if (i == kXylophone) drawXylophone(*picObjectBig);
}

// ------------------------------------------------------- Quiz and answers

void FrmLet::answer(int i) {
    // Needs i in 1..26, as item is indexed unchecked. The big cell stays up through both sounds
    // and one more second.
    showBig(i);
    shell::play(item[i].letterSound);
    shell::pause(0.5);
    if (P() != 0) shell::play(item[i].wordSound);
    shell::pause(1);
    hideBig();
    repaintNow();
}

void FrmLet::setQuestionVisible(bool quiz) { showQuizWord(quiz, shell::options().letShowQuiz == 1, {picDisplay}); }

void FrmLet::writeQuestion() {
    if (shell::options().letShowQuiz != 1 || target < 1 || target > kLetters) return;
    // Wipes the previous question's letter, which would otherwise show beneath the new one.
    picDisplay->cls();
    drawFramedLetter(*picDisplay, item[target].letter, Qt::black);
    // Painted by the question's pause or sound, which come right after.
    picDisplay->update();
}

void FrmLet::speakQuestion() {
    // The spoken question does not depend on letShowQuiz, so it is heard even when the written
    // letter is switched off.
    if (target < 1 || target > kLetters) return;
    shell::play(item[target].letterSound);
    if (P() > 0) {
        shell::pause(0.5);
        shell::play(item[target].wordSound);
    }
}

bool FrmLet::keyPress(QChar c) {
    int code = c.unicode();
    // Lower case is folded onto upper case: c is 99, becomes 67 and chooses cell 3. Only the 26
    // plain letters pass the next test, so an accented letter chooses nothing.
    if (code >= 97 && code <= 122) code -= 32;
    if (code >= 65 && code <= 90) choose(code - 64);
    // Any other key is dropped here, so no control sees it.
    return true;
}

}  // namespace activities
