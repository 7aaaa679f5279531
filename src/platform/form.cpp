#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <utility>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/services.h"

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
    // A dialog is of the dialog type, so that the window manager keeps it
    // transient for (over) the window it belongs to, with a title and only a
    // close button: minimised, a modal dialog would leave nothing to click.
    Qt::WindowFlags f = Qt::CustomizeWindowHint;
    if (kind == Kind::FullScreen)
        f |= Qt::Window | Qt::FramelessWindowHint;
    else
        f |= Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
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

Form::~Form() = default;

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

void Form::repaintNow() { repaint(); }

void Form::unload() { unloadBehind(nullptr); }

void Form::unloadBehind(Form* cover, std::function<void()> then) {
    if (unloading_) return;
    unloading_ = true;
    unloaded_ = true;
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
    } else if (e->type() == QEvent::WindowStateChange && kind_ == Kind::Dialog && (windowState() & Qt::WindowMinimized)) {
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
