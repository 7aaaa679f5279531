#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <utility>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "platform/wait.h"

namespace platform {

namespace {
QString g_helpDir, g_helpName;
}

void setHelpFile(const QString& dir, const QString& name) {
    g_helpDir = dir;
    g_helpName = name;
}
QString helpFile() { return g_helpName.isEmpty() ? QString() : findFile(g_helpDir, g_helpName); }

Form::Form(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
    if (kind == Kind::FullScreen)
        f |= Qt::FramelessWindowHint;
    else
        f |= Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(f);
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
    if (modal_) modal_->quit();
}

void Form::setBackColor(const QColor& c) {
    back_ = c;
    update();
}

void Form::makeFullScreen() {
    const Screen& s = Screen::instance();
    setGeometry(0, 0, s.widthPx(), s.heightPx());
}

void Form::centreOnScreen(Twips width, Twips height) {
    const Screen& s = Screen::instance();
    const int w = s.toPx(width), h = s.toPx(height);
    setFixedSize(w, h);
    move(s.toPx(whole(0.5 * (s.width() - width))), s.toPx(whole(0.5 * (s.height() - height))));
}

Twips Form::clientWidth() const { return Screen::instance().toTwips(width()); }
Twips Form::clientHeight() const { return Screen::instance().toTwips(height()); }

void Form::showForm() {
    unloaded_ = false;
    cancelCover();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        show();
        activateWindow();
        return;
    }
    if (kind_ == Kind::FullScreen)
        showFullScreen();
    else
        show();
    raise();
    activateWindow();
}

void Form::showModal() {
    setWindowModality(Qt::ApplicationModal);
    showForm();
    // The window may be deleted while it runs (its destructor ends the run):
    // then nothing of it is touched afterwards.
    const QPointer<Form> self(this);
    QEventLoop loop;
    modal_ = &loop;
    loop.exec();
    if (self) modal_ = nullptr;
}

void Form::repaintNow() { repaint(); }

void Form::unload() { unloadBehind(nullptr); }

void Form::unloadBehind(Form* cover, std::function<void()> then) {
    if (unloading_) return;
    unloading_ = true;
    unloaded_ = true;
    // Left during a wait (its close, its Exit let through the wait): the sound
    // it waits for ends now rather than hold the program for its length.
    if (Wait::active())
        if (SoundPlayer* s = services().sound) s->silenceLeftWindow();
    // With no other window to wait for, it is hidden at once.
    hideWhenCovered(cover == this ? nullptr : cover, std::move(then));
    if (modal_) modal_->quit();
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
    hide();
    if (then) then();
}

bool Form::event(QEvent* e) {
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::Paint) {
        paintedSinceShown_ = true;
        emit painted();
    } else if (e->type() == QEvent::Hide) {
        paintedSinceShown_ = false;
    }
    return done;
}

bool Form::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !isVisible() || !isActiveWindow()) return false;
    QWidget* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F1 && helpTopic_ > 0) {
        if (Services& sv = services(); sv.help) sv.help->show(helpFile(), helpTopic_);
        return true;
    }
    const QString t = k->text();
    if (t.size() == 1 && keyPress(t.at(0))) return true;
    return false;
}

void Form::closeEvent(QCloseEvent* e) {
    // Window manager's close: the window decides what its own exit does.
    e->ignore();
    if (!unloading_) closeRequested();
}

void Form::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
}

}  // namespace platform
