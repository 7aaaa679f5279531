#include "platform/form.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/outsideclose.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "platform/wait.h"

namespace platform {

namespace {
QString g_helpDir, g_helpName;
bool g_childLock = false;

// The tests' platform without a window system, where a window is not put
// full screen.
bool noWindowSystem() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Keeps the keyboard in the full-screen window in front while the child lock
// is on. It watches windows come and go rather than being told by each
// window, so that the help viewer (which is no form of ours) gives the parent
// the keyboard too. A message box keeps the grab: an activity's question (the
// print button's) is answered with the mouse, and the child in front of it
// must not reach the desktop's keys. Over the parent's dialogs the keyboard
// is the parent's already. Without the lock it is never made, and nothing
// here runs.
class KeyboardKeeper : public QObject {
public:
    // Made when the lock is first turned on; lives as long as the application.
    static KeyboardKeeper& instance() {
        if (!existing) existing = new KeyboardKeeper;
        return *existing;
    }
    static inline KeyboardKeeper* existing = nullptr;
    void hold() {
        retry_.stop();
        held_ = false;
        if (!g_childLock || !holder_ || !holder_->isVisible() || typingWindowShown(nullptr)) return;
        // Only X offers a keyboard grab to a program (the toolkit's Wayland
        // client has none to offer).
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        if (QWindow* w = holder_->windowHandle()) held_ = w->setKeyboardGrabEnabled(true);
        // X refuses a grab for a window that is not mapped yet (or while
        // another program holds the keyboard): tried again for a while.
        if (!held_ && ++attempts_ <= kAttempts) retry_.start();
    }

    void release() {
        retry_.stop();
        if (held_ && holder_)
            if (QWindow* w = holder_->windowHandle()) w->setKeyboardGrabEnabled(false);
        held_ = false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!g_childLock) return false;
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
                windowShownOrHidden(w, e->type() == QEvent::Show);
            break;
        // Only a window on the screen can take a grab: a window shown a
        // moment ago is tried again once it is.
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if (!held_ && holder_ && (o == holder_ || o == holder_->windowHandle())) hold();
            break;
        default: break;
        }
        return false;
    }

private:
    KeyboardKeeper() : QObject(QCoreApplication::instance()) {
        qApp->installEventFilter(this);
        retry_.setSingleShot(true);
        retry_.setInterval(100);
        connect(&retry_, &QTimer::timeout, this, &KeyboardKeeper::hold);
    }

    static bool isFullScreenForm(const QWidget* w) {
        const auto* f = qobject_cast<const Form*>(w);
        return f && f->kind() == Form::Kind::FullScreen;
    }
    // A window the parent may type into: every window of ours but the
    // full-screen ones and message boxes (tool tips and pop-up menus are no
    // such windows).
    static bool isTypingWindow(const QWidget* w) {
        const Qt::WindowType t = w->windowType();
        return (t == Qt::Window || t == Qt::Dialog) && !isFullScreenForm(w) && !qobject_cast<const QMessageBox*>(w);
    }
    static bool typingWindowShown(const QWidget* except) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [except](const QWidget* w) { return w != except && w->isVisible() && isTypingWindow(w); });
    }

    void windowShownOrHidden(QWidget* w, bool shown) {
        if (shown && isFullScreenForm(w)) {
            holder_ = w;
            attempts_ = 0;
            hold();
        } else if (shown && isTypingWindow(w)) {
            release();
        } else if (!shown && isTypingWindow(w) && !typingWindowShown(w)) {
            attempts_ = 0;
            hold();
        }
    }

    static constexpr int kAttempts = 50;
    // Held as a QWidget, not as a Form: it is read while the window is being
    // destroyed, when the object is no longer a Form, and reading a Form
    // pointer to it then would be undefined (the sanitizer's vptr check).
    QPointer<QWidget> holder_;
    QTimer retry_;
    int attempts_ = 0;
    bool held_ = false;
};
}  // namespace

void setChildLock(bool on) {
    g_childLock = on;
    if (on)
        KeyboardKeeper::instance().hold();
    else if (KeyboardKeeper::existing)
        KeyboardKeeper::existing->release();
}
bool childLock() { return g_childLock; }

void setHelpFile(const QString& dir, const QString& name) {
    g_helpDir = dir;
    g_helpName = name;
}
QString helpFile() { return g_helpName.isEmpty() ? QString() : findFile(g_helpDir, g_helpName); }

Form::Form(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    if (kind == Kind::FullScreen) stage_ = qobject_cast<Stage*>(parent);
    if (stage_) {
        // A control of the stage, hidden until its turn: the stage shows it.
        hide();
    } else {
        // A dialog is of the dialog type, so that the window manager keeps it
        // transient for (over) the window it belongs to, with a title and
        // only a close button: minimised, a modal dialog would leave nothing
        // to click.
        Qt::WindowFlags f = Qt::CustomizeWindowHint;
        if (kind == Kind::FullScreen)
            f |= Qt::Window | Qt::FramelessWindowHint;
        else
            f |= Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        setWindowFlags(f);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keys reach the window before its controls; the input gate (held and
    // repeated input) comes before the windows.
    qApp->installEventFilter(this);
    InputGate::instance().takeFront();
    // Should the covering window never paint (no screen to paint on), this
    // one still goes after a while.
    coverLimit_.setSingleShot(true);
    connect(&coverLimit_, &QTimer::timeout, this, &Form::coveredNow);
}

Form::~Form() {
    if (stage_ && stage_->current_ == this) stage_->current_ = nullptr;
}

void Form::setBackColor(const QColor& c) {
    back_ = c;
    update();
}

void Form::makeFullScreen() {
    const Screen& s = Screen::instance();
    setGeometry(0, 0, s.widthPx(), s.heightPx());
}

Twips Form::clientWidth() const { return Screen::instance().toTwips(width()); }
Twips Form::clientHeight() const { return Screen::instance().toTwips(height()); }

void Form::showForm() {
    unloaded_ = false;
    cancelCover();
    if (stage_) {
        // A form left a moment ago and still waiting to be covered gives way.
        if (Form* before = std::exchange(stage_->current_, this); before && before != this) before->hide();
        stage_->renewIfDestroyedOutside();
        stage_->setCaption(windowTitle());
        show();
        raise();
        stage_->showForm();
        return;
    }
    // Qt marks a window shown again wholly for painting, itself and each of
    // its controls (an update posted to each). When the window still holds
    // the picture it had when hidden, and has the same size, those marks are
    // dropped: the window system's expose then puts the kept picture on the
    // screen, and only what changed meanwhile is painted.
    const QBackingStore* store = backingStore();
    const bool kept = keepsPicture_ && pictureKept_ && store && store->size() == size();
    pictureKept_ = false;
    if (kept) {
        setAttribute(Qt::WA_UpdatesDisabled, true);
        showingKeptPicture_ = true;
    }
    if (noWindowSystem()) {
        show();
    } else {
        if (kind_ == Kind::FullScreen)
            showFullScreen();
        else
            show();
        raise();
    }
    if (kept) {
        // The posted marks, handled now: the event filter drops this window's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    activateWindow();
}

void Form::prepareToShow() {
    if (stage_) {
        stage_->prepare();
        return;
    }
    winId();
    QBackingStore* store = backingStore();
    if (!store || isVisible()) return;
    store->resize(size());
    // Its pages are left untouched: they take no memory until the show
    // paints them.
}

void Form::repaintNow() { repaint(); }

void Form::unload() { unloadBehind(nullptr); }

void Form::unloadBehind(Form* cover, std::function<void()> then) {
    if (unloading_) return;
    unloading_ = true;
    unloaded_ = true;
    // Left during a wait (its close, its Exit let through the wait): the sound
    // it waits for ends now rather than hold the program for its length, and
    // the clicks and keys made at it meanwhile go nowhere.
    if (Wait::active()) {
        if (SoundPlayer* s = services().sound) s->silenceLeftWindow();
        InputGate::instance().dropUntilWaitsEnd();
    }
    // With no other window to wait for, it is hidden at once.
    hideWhenCovered(cover == this ? nullptr : cover, std::move(then));
    emit unloaded();
    unloading_ = false;
}

void Form::hideWhenCovered(Form* cover, std::function<void()> then) {
    cancelCover();
    afterCovered_ = std::move(then);
    if (!cover || (cover->isVisible() && cover->paintedSinceShown_)) {
        coveredNow();
        return;
    }
    // Queued: the paint has reached the screen by the time this runs.
    coverPainted_ = connect(cover, &Form::painted, this, &Form::coveredNow, Qt::QueuedConnection);
    coverLimit_.start(1000);
}

void Form::cancelCover() {
    disconnect(coverPainted_);
    coverLimit_.stop();
    afterCovered_ = nullptr;
}

void Form::coveredNow() {
    auto then = std::exchange(afterCovered_, nullptr);
    cancelCover();
    // The stage goes with its form (hidden first, so that it does not paint
    // itself once the form is off it).
    if (stage_ && stage_->current_ == this) {
        stage_->current_ = nullptr;
        stage_->hide();
    }
    hide();
    if (then) then();
}

bool Form::event(QEvent* e) {
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::Paint) {
        paintedSinceShown_ = true;
        emit painted();
    } else if (e->type() == QEvent::Hide) {
        pictureKept_ = keepsPicture_ && paintedSinceShown_ && !showingKeptPicture_;
        showingKeptPicture_ = false;
        paintedSinceShown_ = false;
    } else if (e->type() == QEvent::WindowStateChange && kind_ == Kind::Dialog &&
               (windowState() & Qt::WindowMinimized)) {
        // Some window managers offer minimise whatever the window asks for
        // (in the window menu): a modal dialog minimised leaves nothing to
        // click, so it comes straight back.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() || !(windowState() & Qt::WindowMinimized)) return;
            setWindowState(windowState() & ~Qt::WindowMinimized);
            raise();
            activateWindow();
        });
    }
    return done;
}

void Form::setVisible(bool visible) {
    // A paint still waiting goes into the picture before it is kept.
    if (!visible && keepsPicture_ && isVisible()) QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    QWidget::setVisible(visible);
}

bool Form::ownsWidget(const QObject* o) const {
    const auto* w = qobject_cast<const QWidget*>(o);
    // On a stage, the stage itself is the form's while it is shown there (it
    // has the keys when no control of the form has the focus).
    return w && (w == this || isAncestorOf(w) || (stage_ && w == stage_ && stage_->current_ == this));
}

bool Form::eventFilter(QObject* o, QEvent* e) {
    if (showingKeptPicture_) {
        if (e->type() == QEvent::UpdateLater && ownsWidget(o)) return true;
        // The expose puts the kept picture on the screen (a flush, no paint):
        // for the windows waiting on this one it counts as its paint, which
        // they take queued, after the picture is there.
        if (e->type() == QEvent::Expose && o == windowHandle() && windowHandle()->isExposed()) {
            showingKeptPicture_ = false;
            paintedSinceShown_ = true;
            emit painted();
        }
    }
    if (e->type() != QEvent::KeyPress || !isVisible() || !isActiveWindow()) return false;
    if (!ownsWidget(o)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F1 && helpTopic_ > 0) {
        // Help is for the parent. Under the child lock a child's F1 in an
        // activity opens nothing: the help window would take the keyboard
        // back from the lock, and the desktop's keys with it.
        const bool locked = g_childLock && kind_ == Kind::FullScreen;
        if (Services& sv = services(); sv.help && !locked) sv.help->show(helpFile(), helpTopic_);
        return true;
    }
    const QString t = k->text();
    if (t.size() == 1 && keyPress(t.at(0))) return true;
    return false;
}

void Form::closeEvent(QCloseEvent* e) {
    // Window manager's close: the window decides what its own exit does.
    // Under the child lock a full-screen window stays: only the parent ends
    // the program, through the menu's Exit and its question.
    e->ignore();
    if (g_childLock && kind_ == Kind::FullScreen) return;
    requestClose();
}

void Form::requestClose() {
    if (!unloading_) closeRequested();
}

void Form::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
}

Stage::Stage() : Form(Kind::FullScreen) {}

Stage::~Stage() {
    // Its forms go with it, after this part of it: they let go of it first.
    for (Form* f : findChildren<Form*>(Qt::FindDirectChildrenOnly)) f->stage_ = nullptr;
}

void Stage::renewIfDestroyedOutside() {
    // The native window and its store are dropped; the show makes new ones.
    if (isVisible() || !takeDestroyedOutside(this)) return;
    destroy();
    preparedSize_ = QSize();
}

void Stage::prepare() {
    renewIfDestroyedOutside();
    makeFullScreen();
    if (isVisible() || preparedSize_ == size()) return;
    winId();
    // Full screen before its X window is first mapped: set at the first show,
    // the state cost most of a millisecond of the run's first visit.
    if (!noWindowSystem()) setWindowState(Qt::WindowFullScreen);
    // Ahead of the first window shown here, which the menu opens under the hourglass.
    Screen::instance().loadHourglass();
    QBackingStore* store = backingStore();
    if (!store) return;
    store->resize(size());
    // Written once, not shown: the show paints over it.
    const QRect all(QPoint(), size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) QPainter(device).fillRect(all, backColor());
    store->endPaint();
    preparedSize_ = size();
}

void Stage::closeRequested() {
    if (current_) current_->requestClose();
}

}  // namespace platform
