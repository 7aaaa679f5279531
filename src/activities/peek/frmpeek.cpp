#include "activities/peek/frmpeek.h"

#include <algorithm>

#include "activities/board/board_parts.h"
#include "activities/board/xylophone.h"
#include "platform/screen.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::TRect;
using platform::twipsGeometry;
using platform::whole;

namespace {

const QColor kBack(0xFF0000);
const QColor kNameBack(0xFFFF80);
const QColor kFrame(0x0000FF);
const QColor kGround(0x00FFFF);
const QColor kEdge(0xFFFF00);
constexpr double kNamePoints = 9.75;

PictureActivity::Setup setup() {
    return {.caption = QStringLiteral("Plinkett - Peek-a-Boo"),
            .helpTopic = 7,
            .backColor = kBack,
            .mode = &shell::options().peekMode,
            .board = PictureActivity::Board::Dealt,
            .cells = FrmPeek::kCells};
}

// A dealt board's name label, on the house's light yellow and smaller.
platform::Label* makeName(QWidget* parent, const QString& objectName) {
    auto* l = makeNameLabel(parent, objectName);
    l->setBackColor(kNameBack);
    l->setFont(platform::FontSpec{QStringLiteral("Arial"), kNamePoints, false});
    return l;
}

// A solid rectangle with the house's yellow edge, two pixels wide.
platform::RectShape* makeFramed(QWidget* parent, const QString& objectName, const QColor& fill) {
    auto* r = makeSolidRect(parent, objectName, fill);
    r->setBorderColor(kEdge);
    r->setBorderWidth(2);
    return r;
}

bool on(int option) { return option == 1; }

}  // namespace

FrmPeek::FrmPeek() : PictureActivity(setup()) {
    setObjectName(QStringLiteral("frmPeek"));
    setBackdrop(QStringLiteral(":/activities/peek/bricks.svg"));
    // The mode and exit buttons stand on the house front itself, not in a panel.
    for (platform::Button3D* b : {cmdAsk, cmdExit}) b->setParent(this);
    fraOptions->hide();
    cmdRepeat->hide();

    const platform::Picture window = platform::Picture::fromResource(QStringLiteral(":/activities/peek/window.svg"));
    // Created back to front, so a later control lies over an earlier one.
    for (int p = 1; p <= kCells; ++p) {
        shpBack[p] = makeFramed(this, QStringLiteral("shpBack%1").arg(p), kFrame);
        Shape1[p] = makeFramed(this, QStringLiteral("Shape1%1").arg(p), kGround);
        imgHidden[p] = cellPart(new platform::ImageBox(this), "imgHidden", p);
        lblName[p] = makeName(this, QStringLiteral("lblName%1").arg(p));
        chooseOnClick(lblName[p], p);
    }
    for (int k = 0; k < 2; ++k) {
        imgWindow[k] = new platform::ImageBox(this);
        imgWindow[k]->setObjectName(QStringLiteral("imgWindow%1").arg(k));
        imgWindow[k]->setPicture(window);
    }
    shpDisplay = makeFramed(this, QStringLiteral("shpDisplay"), kGround);
    imgDisplay = new platform::ImageBox(this);
    imgDisplay->setObjectName(QStringLiteral("imgDisplay"));
    imgDisplay->hide();
    // The target behind the door, picture or name, says itself again.
    const auto sayAgain = [this] { sayTarget(0); };
    connect(imgDisplay, &platform::ImageBox::clicked, this, sayAgain);
    lblDisplay = makeName(this, QStringLiteral("lblDisplay"));
    connect(lblDisplay, &platform::Label::clicked, this, sayAgain);
    picDoor = new platform::PictureBox(this);
    picDoor->setObjectName(QStringLiteral("picDoor"));
    picDoor->setBackColor(kEdge);
    picDoor->setPicture(platform::Picture::fromResource(QStringLiteral(":/activities/peek/door.svg")));
    connect(picDoor, &platform::PictureBox::clicked, this, [this] { peek(); });
    for (int p = 1; p <= kCells; ++p) {
        picWindow[p] = new platform::PictureBox(this);
        picWindow[p]->setObjectName(QStringLiteral("picWindow%1").arg(p));
        picWindow[p]->setBackColor(kBack);
        picWindow[p]->setPicture(window);
        picWindow[p]->hide();
        connect(picWindow[p], &platform::PictureBox::clicked, this, [this, p] { openWindow(p); });
    }
    picXylo = new platform::PictureBox(this);
    picXylo->setObjectName(QStringLiteral("picXylo"));
    picXylo->setBackColor(Qt::white);
    picXylo->hide();
}

bool FrmPeek::shuffles() const { return on(shell::options().peekShuffle); }
bool FrmPeek::hides() const { return on(shell::options().peekHide); }

// ------------------------------------------------------------------- Open

void FrmPeek::open() {
    // A new random sequence, and everything the window can play read, so a
    // click never waits for the disk (unless that was done ahead of the
    // visit: a window serves one visit).
    setUpOnce();
    showForm();
    repaintNow();
    deal();
    // The question is not asked aloud: the child peeks through the door.
    if (mode == 1) {
        setQuestionVisible(true);
        newTarget();
    } else {
        lblDisplay->hide();
    }
    shell::setFingerPointer();
}

void FrmPeek::setUp() {
    // A new random set of objects for every visit.
    shell::seedRandom();
    loadItems();
    layout();
    // Drawn into an image, it needs no window on the screen: a window built
    // ahead has it drawn before its visit.
    drawXylophoneChoice();
}

void FrmPeek::loadItems() {
    const shell::OptionState& o = shell::options();
    xyloSlot = 0;
    if (!on(o.peekCustom)) {
        // Six different objects: the first six of a random order of all 53.
        std::vector<int> a;
        shell::randomOrder(a, kObjects);
        for (int i = 1; i <= kCells; ++i) {
            const Object& obj = objects()[a[i]];
            item[i].object = a[i];
            item[i].word = QString::fromLatin1(obj.name);
            item[i].name = shell::readWhole(QString::fromLatin1(obj.nameSound));
            if (a[i] == kXylophoneObject) {
                imgChoice[i] = platform::Picture();
                xyloSlot = i;
            } else {
                imgChoice[i] = shell::loadPicture(QString::fromLatin1(obj.picture));
            }
        }
    } else {
        // A picture that will not load leaves its cell empty; the game goes on.
        for (int i = 1; i <= kCells; ++i) {
            item[i].object = 0;
            item[i].word = o.customWord[i];
            item[i].name = shell::readWhole(QStringLiteral("peek%1.wav").arg(i));
            imgChoice[i] = o.customPicture[i].isEmpty() ? platform::Picture() : shell::loadPicture(o.customPicture[i]);
        }
    }
    readQuizSounds();
    peekSound = shell::readWhole(QStringLiteral("peek.wav"));
}

void FrmPeek::layout() {
    const shell::OptionState& o = shell::options();
    layoutFrame();
    const platform::FontSpec nameFont{QStringLiteral("Arial"), kNamePoints * shell::runValues().scaleFactor, false};
    // Cells 1..4 along the top, 5 and 6 at the lower corners.
    double x = U, y = V;
    for (int p = 1; p <= kCells; ++p) {
        setTwipsGeometry(imgHidden[p], x, y, 8 * U, 8 * V);
        setTwipsGeometry(shpBack[p], x - 0.5 * U, y - 0.5 * V, 9 * U, 9 * V);
        setTwipsGeometry(Shape1[p], x, y, 8 * U, 8 * V);
        Shape1[p]->raise();
        imgHidden[p]->raise();
        setTwipsGeometry(lblName[p], x, y + 8 * V, 8 * U, 1.25 * V);
        lblName[p]->setFont(nameFont);
        if (on(o.peekShowNames)) {
            const double grow = twipsGeometry(lblName[p]).height;
            const TRect b = twipsGeometry(shpBack[p]), g = twipsGeometry(Shape1[p]);
            setTwipsGeometry(shpBack[p], b.left, b.top, b.width, b.height + grow);
            setTwipsGeometry(Shape1[p], g.left, g.top, g.width, g.height + grow);
            lblName[p]->show();
            lblName[p]->raise();
        } else {
            lblName[p]->hide();
        }
        const TRect b = twipsGeometry(shpBack[p]);
        setTwipsGeometry(picWindow[p], b.left, b.top, b.width, b.height);
        if (mode == 1 && hides()) {
            picWindow[p]->show();
            picWindow[p]->raise();
        } else {
            picWindow[p]->hide();
        }
        x += 10 * U;
        if (x > 40 * U) {
            x = U;
            y = whole(13.5 * V);
        }
        if (p == 5) x = 31 * U;
    }

    // The door and what it hides.
    setTwipsGeometry(shpDisplay, 15.5 * U, 13 * V, 9 * U, 9 * V + (on(o.peekShowQuiz) ? 1.25 * V : 0));
    const TRect cell1 = twipsGeometry(imgHidden[1]);
    setTwipsGeometry(imgDisplay, 16 * U, 13.5 * V, cell1.width, cell1.height);
    imgDisplay->raise();
    setTwipsGeometry(picDoor, 15 * U, 11.5 * V, 10 * U, 13.5 * V);
    picDoor->raise();
    const TRect name1 = twipsGeometry(lblName[1]);
    const TRect shown = twipsGeometry(imgDisplay);
    setTwipsGeometry(lblDisplay, shown.left, shown.top + shown.height, name1.width, name1.height);
    lblDisplay->setFont(lblName[1]->fontSpec());

    setTwipsGeometry(imgWindow[0], 10 * U, 12 * V, 4 * U, 9 * V);
    setTwipsGeometry(imgWindow[1], 26 * U, 12 * V, 4 * U, 9 * V);
    placeButton(cmdAsk, 10.5 * U, 22 * V);
    placeButton(cmdExit, 26.5 * U, 22 * V);
    cmdAsk->setPicture(imgAsk[mode == 1 ? 1 : 0]);
    cmdAsk->raise();
    cmdExit->raise();
}

void FrmPeek::drawXylophoneChoice() {
    if (xyloSlot == 0) return;
    // Drawn at the cell's size, in the xylophone's own proportions, so it is
    // as crisp as the other pictures.
    const TRect cell = twipsGeometry(imgHidden[1]);
    const double w = std::min<double>(cell.width, cell.height * kXylophoneAspect);
    setTwipsGeometry(picXylo, 0, 0, w, w / kXylophoneAspect);
    picXylo->cls();
    drawXylophone(*picXylo);
    imgChoice[xyloSlot] = platform::Picture::fromImage(picXylo->snapshot());
}

// ------------------------------------------------------------------- Deal

void FrmPeek::drawCell(int p) {
    imgHidden[p]->setPicture(imgChoice[order[p]]);
    lblName[p]->setText(item[order[p]].word);
    lblName[p]->repaint();
}

// ----------------------------------------------------------------- Choose

void FrmPeek::rightAnswer(int p) {
    shell::playPraise();
    shell::play(tada);
    closeWindow(p);
    if (shuffles()) deal();
    // The next question is not announced: the child peeks to learn it.
    newTarget();
}

void FrmPeek::wrongAnswer(int p) {
    shell::play(uhoh);
    closeWindow(p);
}

void FrmPeek::answer(int p) { shell::play(item[order[p]].name); }

void FrmPeek::closeWindow(int p) {
    if (!hides()) return;
    picWindow[p]->show();
    picWindow[p]->raise();
}

void FrmPeek::openWindow(int p) {
    if (p < 1 || p > kCells) return;
    picWindow[p]->hide();
    // Painted by the answer's sound, once it has started: a click is heard
    // first, then seen.
    imgHidden[p]->update();
    choose(p);
}

// ------------------------------------------------------------------- Peek

void FrmPeek::peek() {
    // In browse mode nobody is at the door.
    if (mode != 1 || target < 1 || target > kCells) return;
    const shell::OptionState& o = shell::options();
    const Item& it = item[order[target]];
    imgDisplay->setPicture(imgChoice[order[target]]);
    if (on(o.peekShowQuiz)) lblDisplay->setText(it.word);
    // The picture and its name are seen through the open door.
    picDoor->hide();
    // Painted by the sound's wait, once the sound has started.
    imgDisplay->update();
    if (on(o.peekShowQuiz)) lblDisplay->update();
    shell::play(peekSound);
    if (on(o.peekSayQuiz)) shell::play(it.name);
    // The door closes again.
    picDoor->show();
    picDoor->raise();
}

// ------------------------------------------------------------- Say target

void FrmPeek::sayTarget(double d) {
    if (mode != 1 || !on(shell::options().peekSayQuiz)) return;
    shell::pause(d);
    speakQuestion();
}

void FrmPeek::speakQuestion() {
    if (target >= 1 && target <= kCells) shell::play(item[order[target]].name);
}

// ------------------------------------------------------------ Toggle mode

void FrmPeek::setQuestionVisible(bool quiz) {
    const shell::OptionState& o = shell::options();
    if (!quiz) {
        imgDisplay->hide();
        lblDisplay->hide();
        for (int p = 1; p <= kCells; ++p) picWindow[p]->hide();
        return;
    }
    imgDisplay->show();
    imgDisplay->raise();
    if (on(o.peekShowQuiz)) {
        lblDisplay->show();
        lblDisplay->raise();
    }
    if (hides())
        for (int p = 1; p <= kCells; ++p) {
            picWindow[p]->show();
            picWindow[p]->raise();
        }
    // What stands behind the door stays behind it until the child peeks.
    picDoor->raise();
    cmdAsk->raise();
    cmdExit->raise();
}

void FrmPeek::toggleMode() {
    mode = mode + 1;
    if (mode > 1) mode = 0;
    cmdAsk->setPicture(imgAsk[mode]);
    cmdAsk->repaint();
    setQuestionVisible(mode == 1);
    if (mode == 1) newTarget();
}

}  // namespace activities
