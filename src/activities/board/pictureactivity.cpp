#include "activities/board/pictureactivity.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/afterpaint.h"
#include "platform/screen.h"
#include "shell/media.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::whole;

namespace {
// A window built without a mode field still has one to switch.
int g_noMode = 0;
// The sounds are read this long after Open at the latest, should no paint
// reach the screen.
constexpr int kSoundsLaterMs = 200;
}  // namespace

PictureActivity::PictureActivity(const Setup& setup)
    : shell::ActivityWindow(Kind::FullScreen),
      mode(setup.mode ? *setup.mode : g_noMode),
      N(setup.cells),
      board_(setup.board) {
    setCaption(setup.caption);
    setHelpTopic(setup.helpTopic);
    setBackColor(setup.backColor);

    fraOptions = new platform::Panel3D(this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    cmdAsk = platform::makeButton(fraOptions, "cmdAsk");
    cmdExit = platform::makeButton(fraOptions, "cmdExit", QStringLiteral(":/activities/icons/exit.svg"));
    cmdRepeat = platform::makeButton(this, "cmdRepeat", QStringLiteral(":/activities/icons/repeat.svg"));
    cmdRepeat->hide();
    imgAsk[0] = platform::Picture::fromResource(QStringLiteral(":/activities/icons/ask0.svg"));
    imgAsk[1] = platform::Picture::fromResource(QStringLiteral(":/activities/icons/ask1.svg"));

    // Through lambdas, so an activity's own form of an operation is the one run.
    connect(cmdAsk, &QAbstractButton::clicked, this, [this] { toggleMode(); });
    connect(cmdRepeat, &QAbstractButton::clicked, this, [this] { repeat(); });
    connect(cmdExit, &QAbstractButton::clicked, this, [this] { exit(); });
}

PictureActivity::~PictureActivity() = default;

// ------------------------------------------------------------------ Open

void PictureActivity::open() {
    // A new random sequence for every visit.
    shell::seedRandom();
    // What the window shows is read now (unless it was, ahead of the visit);
    // the sounds once it is on the screen (or at its first sound, if that
    // comes first).
    setUpOnce();
    cmdAsk->setPicture(imgAsk[mode == 1 ? 1 : 0]);
    // Dealt before the window is shown, so its first frame on the screen
    // is the dealt board, not empty cells that fill a moment later.
    if (board_ == Board::Dealt) deal();
    showForm();
    repaintNow();
    new platform::AfterNextPaint(
        this, [this] { soundsNeeded(); }, kSoundsLaterMs);
    if (mode == 1) {
        setQuestionVisible(true);
        showRepeat();
        newTarget();
        sayTarget(1);
    } else {
        setQuestionVisible(false);
        cmdRepeat->hide();
    }
    shell::setFingerPointer();
}

void PictureActivity::setUp() {
    loadItems();
    layout();
    // As open() will show it, so that a window built ahead copies it ahead.
    cmdAsk->setPicture(imgAsk[mode == 1 ? 1 : 0]);
    // The common buttons stay in front of the board.
    fraOptions->raise();
    cmdRepeat->raise();
}

void PictureActivity::layoutFrame() {
    makeFullScreen();
    std::tie(U, V) = platform::gridUnits(clientWidth(), clientHeight());
    for (platform::Button3D* b : {cmdAsk, cmdExit, cmdRepeat}) {
        const platform::TRect r = platform::twipsGeometry(b);
        placeButton(b, r.left, r.top);
    }
}

void PictureActivity::placeButton(platform::Button3D* b, double left, double top) {
    setTwipsGeometry(b, left, top, 3 * U, 2.5 * V);
}

void PictureActivity::placePanelButtons() {
    placeButton(cmdAsk, 0.5 * U, 0.2 * V);
    placeButton(cmdExit, 4.5 * U, 0.25 * V);
}

void PictureActivity::soundsNeeded() {
    if (soundsRead_) return;
    soundsRead_ = true;
    loadSounds();
}

void PictureActivity::readQuizSounds() {
    uhoh = shell::readWhole(QStringLiteral("uhoh.wav"));
    tada = shell::readWhole(QStringLiteral("tada.wav"));
}

// ------------------------------------------------------------------ Deal

void PictureActivity::deal() {
    if (board_ != Board::Dealt || N < 1) return;
    shell::randomOrder(order, N);
    for (int p = 1; p <= N; ++p) drawCell(p);
}

// ---------------------------------------------------------------- Choose

void PictureActivity::choose(int p) {
    if (p < 1 || p > N) return;
    soundsNeeded();
    if (mode != 1) {
        answer(p);
        return;
    }
    if (p == target)
        rightAnswer(p);
    else
        wrongAnswer(p);
}

void PictureActivity::rightAnswer(int p) {
    if (board_ == Board::Fixed) showBig(p);
    shell::playPraise();
    shell::play(tada);
    if (board_ == Board::Fixed) {
        shell::pause(1);
        hideBig();
        repaintNow();
    } else if (shuffles()) {
        deal();
    }
    newTarget();
    sayTarget(1);
}

void PictureActivity::wrongAnswer(int) { shell::play(uhoh); }

void PictureActivity::newTarget() { target = shell::randomIndex(N); }

// ------------------------------------------------------------ Say target

void PictureActivity::sayTarget(double d) {
    writeQuestion();
    shell::pause(d);
    soundsNeeded();
    speakQuestion();
}

void PictureActivity::repeat() {
    // Asks the pending question again; never picks a new one.
    if (mode != 1) return;
    sayTarget(0);
}

// ----------------------------------------------------------- Toggle mode

void PictureActivity::toggleMode() {
    mode = mode + 1;
    if (mode > 1) mode = 0;
    cmdAsk->setPicture(imgAsk[mode]);
    cmdAsk->repaint();
    if (mode == 0) {
        setQuestionVisible(false);
        cmdRepeat->hide();
        cmdRepeat->repaint();
    } else {
        setQuestionVisible(true);
        showRepeat();
        newTarget();
        sayTarget(1);
    }
}

void PictureActivity::showRepeat() {
    cmdRepeat->show();
    cmdRepeat->repaint();
}

void PictureActivity::showBig(int) {}

// ------------------------------------------------------------------ Exit

void PictureActivity::exit() {
    // Left at once, also in the middle of an answer: the rest of the answer
    // runs out silent and without its pauses (see shell::pause).
    if (exited_) return;
    exited_ = true;
    shell::ActivityWindow::exit();
}

// --------------------------------------------------------------- Helpers

void PictureActivity::chooseOnClick(platform::PictureBox* w, int p) {
    connect(w, &platform::PictureBox::clicked, this, [this, p] { choose(p); });
}

void PictureActivity::chooseOnClick(platform::Label* w, int p) {
    connect(w, &platform::Label::clicked, this, [this, p] { choose(p); });
}

void PictureActivity::chooseOnClick(platform::ImageBox* w, int p) {
    connect(w, &platform::ImageBox::clicked, this, [this, p] { choose(p); });
}

platform::PictureBox* PictureActivity::makeCell(int p, const QColor& back) {
    auto* cell = cellPart(new platform::PictureBox(this), "picHidden", p);
    cell->setBackColor(back);
    return cell;
}

void PictureActivity::setBackdrop(const QString& resourcePath) {
    backdrop_ = platform::Picture::fromResource(resourcePath);
    backdropCopy_.clear();
    update();
}

std::vector<platform::PictureCopyJob> PictureActivity::ownCopyJobs() {
    if (backdrop_.isNull()) return {};
    return {{&backdropCopy_, backdrop_, QSizeF(size()), platform::Picture::Fit::Cover, backColor()}};
}

void PictureActivity::paintEvent(QPaintEvent* e) {
    {
        // The copy is opaque over the whole window: the back colour is in it.
        QPainter p(this);
        if (backdropCopy_.drawCopy(p, backdrop_, QRectF(rect()), platform::Picture::Fit::Cover, backColor(),
                                   e->region()))
            return;
    }
    shell::ActivityWindow::paintEvent(e);
    if (backdrop_.isNull()) return;
    QPainter p(this);
    backdrop_.draw(p, QRectF(rect()), platform::Picture::Fit::Cover);
}

void PictureActivity::resizeEvent(QResizeEvent* e) {
    shell::ActivityWindow::resizeEvent(e);
    backdropCopy_.keepOnlyFor(QSizeF(size()));
}

}  // namespace activities
