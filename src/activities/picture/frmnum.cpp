#include "activities/picture/frmnum.h"

#include <algorithm>

#include "activities/board/board_parts.h"
#include "activities/picture/draw_fixed.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::intFloor;
using platform::moveTwips;
using platform::setTwipsGeometry;
using platform::TRect;
using platform::twipsGeometry;
using platform::whole;

namespace {

// The fill colours the shapes are drawn in, by int(RND * 6).
constexpr int kColours[6] = {10, 11, 13, 7, 9, 12};

// int(RND * 7): a shape kind.
Shape randomShape() { return shapeFromIndex(intFloor(shell::rnd() * kShapeCount)); }

const QColor kBack(0x8080FF);
const QColor kCellBack(0x00FFFF);
const QColor kNumberBack(0xFFFF80);
const QColor kOdd(0xFF0000), kEven(0x0000FF);

// Design font of the numbers, before the screen scale.
constexpr double kNumberPoints = 36;

int largest() { return std::clamp(shell::options().numLargest, 1, FrmNum::kMaxCells); }

PictureActivity::Setup setup() {
    return {.caption = QStringLiteral("Plinkett - Numbers"),
            .helpTopic = 2,
            .backColor = kBack,
            .mode = &shell::options().numMode,
            .board = PictureActivity::Board::Fixed,
            .cells = largest()};
}

platform::PictureBox* makeNumberBox(QWidget* parent) {
    auto* b = new platform::PictureBox(parent);
    b->setFont(platform::FontSpec{QStringLiteral("Arial"), kNumberPoints, true});
    return b;
}

// The object boxes draw in pixels.
void measureInPixels(platform::PictureBox* box) { box->setScale(0, 0, box->width(), box->height()); }

}  // namespace

FrmNum::FrmNum() : FixedBoard(setup()) {
    setObjectName(QStringLiteral("frmNum"));
    fraOptions->setBackColor(QColor(0xC000C0));

    for (int i = 1; i <= kMaxCells; ++i) {
        platform::PictureBox* cell = makeCell(i, kCellBack);
        cell->hide();
        picHidden[i] = cell;
        picLetter[i] = cellPart(makeNumberBox(cell), "picLetter", i);
        picObject[i] = cellPart(new platform::PictureBox(cell), "picObject", i);
        picObject[i]->hide();
    }

    picdisplay = makeNumberBox(this);
    picdisplay->setObjectName(QStringLiteral("picdisplay"));
    picdisplay->setBackColor(Qt::white);
    picdisplay->hide();

    // The drawn question answers no click.
    picObject[kQuizBox] = new platform::PictureBox(this);
    picObject[kQuizBox]->setObjectName(QStringLiteral("picObject0"));
    picObject[kQuizBox]->setBackColor(QColor(0xFFFFC0));
    picObject[kQuizBox]->hide();

    makeBigCell(kCellBack, makeNumberBox, picLetter[1]);
    picObject[kBigBox] = bigPart(new platform::PictureBox(picBig), "picObject21", picObject[1]);
    picObject[kBigBox]->hide();
}

bool FrmNum::showObjects() const { return shell::options().numShowObjects == 1; }

// ------------------------------------------------------------------- Open

// Numbers shows nothing it reads: all of it comes once the window is shown.
void FrmNum::loadItems() {}

void FrmNum::loadSounds() {
    readQuizSounds();
    for (int k = 1; k <= N; ++k) numberSound[k] = shell::readWhole(QStringLiteral("N%1.wav").arg(k));
    for (int s = 0; s < kShapeCount; ++s) {
        objectSound[s] = shell::readWhole(QString::fromLatin1(shapeName(Shape(s)).sound));
        objectsSound[s] = shell::readWhole(QString::fromLatin1(shapeName(Shape(s)).pluralSound));
    }
}

// ----------------------------------------------------------------- Layout

void FrmNum::layout() {
    layoutFrame();
    const bool objects = showObjects();
    const double scale = shell::runValues().scaleFactor;
    // Five cells to a row, at most four rows, over the top 19V; the bottom 6V
    // hold the controls.
    CW = whole(40.0 * U / 5);
    CH = whole(19.0 * V / 4);
    double x = 0, y = 0;
    for (int i = 1; i <= N; ++i) {
        setTwipsGeometry(picHidden[i], x, y, CW, CH);
        picHidden[i]->show();

        setTwipsGeometry(picLetter[i], 0, 0, 0.5 * CW, CH);
        picLetter[i]->setBackColor(kNumberBack);
        picLetter[i]->setForeColor(i % 2 == 0 ? kEven : kOdd);
        const TRect number = twipsGeometry(picLetter[i]);
        if (!objects) {
            picHidden[i]->setBackColor(backColor());
            moveTwips(picLetter[i], 0.5 * (CW - number.width), 0);
        }
        picObject[i]->setBackColor(Qt::white);

        picLetter[i]->setFont(platform::FontSpec{QStringLiteral("Arial"), 0.95 * scale * kNumberPoints, true});
        drawFramedNumber(*picLetter[i], QString::number(i));

        if (objects) {
            setTwipsGeometry(picObject[i], number.width, 0, CW - number.width, CH);
            measureInPixels(picObject[i]);
            picObject[i]->show();
            drawObjects(i);
        }

        x += CW;
        if (x > 4 * CW) {
            x = 0;
            y += CH;
        }
    }

    // The panel at the right-hand end of the bottom strip.
    const double clientH = clientHeight();
    setTwipsGeometry(fraOptions, 0, 0, 8 * U, 3 * V);
    const TRect panel = twipsGeometry(fraOptions);
    moveTwips(fraOptions, clientWidth() - 1.1 * panel.width, 4 * CH + 0.5 * (clientH - 4 * CH - panel.height));
    placePanelButtons();

    // The written question ends on the centre line, the drawn one starts there.
    const TRect number1 = twipsGeometry(picLetter[1]);
    picdisplay->setFont(picLetter[1]->fontSpec());
    setTwipsGeometry(picdisplay, 0.5 * clientWidth() - number1.width, 19.5 * V, number1.width, number1.height);
    platform::PictureBox* quiz = picObject[kQuizBox];
    setTwipsGeometry(quiz, 0.5 * clientWidth(), twipsGeometry(picdisplay).top, CW - number1.width, CH);
    measureInPixels(quiz);

    const TRect q = twipsGeometry(quiz);
    const double buttonW = 3 * U, buttonH = whole(2.5 * V);
    placeButton(cmdRepeat, q.left + q.width + 0.2 * buttonW, 4 * CH + 0.5 * (clientH - 4 * CH - buttonH));

    // The big cell: twice cell 1, part for part.
    layoutBig(picHidden[1]);
    picLetterBig->setBackColor(picLetter[1]->backColor());
    platform::PictureBox* bigObjects = picObject[kBigBox];
    bigObjects->setBackColor(picObject[1]->backColor());
    measureInPixels(bigObjects);
    bigObjects->setVisible(objects);
}

// ----------------------------------------------------------- Draw objects

void FrmNum::drawObjects(int k) {
    if (k < 0 || k > kBigBox) return;
    platform::PictureBox& box = *picObject[k];
    int colour = kColours[std::clamp(intFloor(shell::rnd() * 6), 0, 5)];
    objectColour[k] = colour;
    Shape s = randomShape();
    objectKind[k] = s;
    int n = k;
    if (k == kQuizBox || k == kBigBox) {
        // The quiz box and the big cell count the target, in the target cell's
        // own shapes; without shapes in the cells the target gets a new kind.
        n = target;
        if (target >= 1 && target <= kMaxCells) {
            if (!showObjects()) {
                s = randomShape();
                objectKind[target] = s;
            } else {
                colour = objectColour[target];
                s = objectKind[target];
            }
        }
    }
    drawObjectRows(box, n, s, objectColor(colour));
    if (k != kBigBox) box.repaint();
}

// --------------------------------------------------------------- Big cell

QPoint FrmNum::bigCellAt(int i, const TRect& big) const {
    const TRect cell = twipsGeometry(picHidden[i]);
    // The fourth row's big cell covers rows three and four.
    const int left = i % 5 == 0 ? clientWidth() - big.width : cell.left;
    const int top = i <= 15 ? cell.top : 2 * twipsGeometry(picHidden[1]).height;
    return {left, top};
}

void FrmNum::fillBig(int i) {
    // The shapes box draws in pixels, as many as it has where it stands.
    measureInPixels(picObject[kBigBox]);
    picLetterBig->cls();
    if (!showObjects()) picBig->setBackColor(backColor());
    picLetterBig->setForeColor(i % 2 == 1 ? kOdd : kEven);
    drawFramedNumber(*picLetterBig, QString::number(i));
}

void FrmNum::drawBig(int) {
    if (showObjects()) drawObjects(kBigBox);
}

// ------------------------------------------------------- Quiz and answers

void FrmNum::answer(int i) {
    // The big cell copies the cell's own shapes through the target.
    target = i;
    showBig(i);
    shell::play(numberSound[i]);
    shell::pause(0.5);
    if (showObjects() && shell::options().numSayObjects == 1) sayObjects(i, objectKind[i]);
    hideBig();
    repaintNow();
}

void FrmNum::sayObjects(int i, Shape s) {
    shell::play(numberSound[i]);
    shell::play(i == 1 ? objectSound[int(s)] : objectsSound[int(s)]);
}

void FrmNum::setQuestionVisible(bool quiz) {
    const shell::OptionState& o = shell::options();
    showQuizWord(quiz, o.numShowNumQuiz == 1, {picdisplay});
    showQuizWord(quiz, o.numShowObjQuiz == 1, {picObject[kQuizBox]});
}

void FrmNum::writeQuestion() {
    const shell::OptionState& o = shell::options();
    if (target < 1 || target > N) return;
    if (o.numShowObjQuiz == 1) drawObjects(kQuizBox);
    if (o.numShowNumQuiz == 1) {
        picdisplay->cls();
        drawFramedNumber(*picdisplay, QString::number(target));
        // Painted by the question's pause or sound, which come right after.
        picdisplay->update();
    }
}

void FrmNum::speakQuestion() {
    const shell::OptionState& o = shell::options();
    if (target < 1 || target > N) return;
    shell::play(numberSound[target]);
    if (o.numShowObjQuiz == 1 && o.numSayObjects == 1) {
        shell::pause(0.5);
        sayObjects(target, objectKind[target]);
    }
}

}  // namespace activities
