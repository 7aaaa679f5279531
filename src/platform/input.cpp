#include "platform/input.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/form.h"
#include "platform/wait.h"

namespace platform {

namespace {

bool isText(const QObject* o) {
    return o->inherits("QLineEdit") || o->inherits("QTextEdit") || o->inherits("QPlainTextEdit") ||
           o->inherits("QAbstractSpinBox");
}

// The form a widget belongs to has been left (its exit has run), even if it
// is still on the screen for the moment the next window needs to cover it.
// A form on a stage is not a window of its own: the nearest form counts.
bool windowLeft(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (const auto* f = qobject_cast<const Form*>(p)) return f->isUnloaded();
        if (p->isWindow()) break;
    }
    return false;
}

// Whether a modal window that is not w's own (nor one it owns) keeps input from w.
bool blockedByModal(const QWidget* w) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == modal) return false;
    return true;
}

// A click of the pointer on the Exit button of a window (every window names
// its own "cmdExit"; the menu's, which ends the program, never runs in a wait).
bool isWindowExit(const QWidget* w, const QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<const QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
    return w->objectName() == QLatin1String("cmdExit") && w->isVisible() && w->isEnabled() && !blockedByModal(w);
}

}  // namespace

InputGate& InputGate::instance() {
    static InputGate* gate = new InputGate;  // lives as long as the application
    return *gate;
}

InputGate::InputGate() : QObject(QCoreApplication::instance()) {
    takeFront();
    // Held input is handled when an event loop is about to wait for more:
    // only then is no window's code half-way through its steps (a processEvents
    // call inside a handler does not count).
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &InputGate::release);
}

void InputGate::takeFront() {
    // Installing again moves a filter to the front.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool InputGate::isRepeat(const QKeyEvent* k) {
    if (k->isAutoRepeat()) return true;
    // The window system does not always say so: a repeat comes as a release
    // and a press of the key in the same millisecond, and the toolkit pairs
    // them only when they arrive together. A child's own second press never
    // shares its millisecond with the release. (A press of a key that seems
    // still down is no sign: its release may have gone to a window that
    // closed meanwhile.) Synthesised events without a time are taken as they say.
    const quint64 t = k->timestamp();
    if (t == 0) return false;
    const quint32 code = k->nativeScanCode() ? k->nativeScanCode() : quint32(k->key());
    if (judged_.type == k->type() && judged_.code == code && judged_.time == t) return judged_.repeat;
    bool repeat = false;
    if (k->type() == QEvent::KeyPress) {
        repeat = code == releasedCode_ && t == releasedAt_;
    } else {
        releasedCode_ = code;
        releasedAt_ = t;
    }
    judged_ = Judged{k->type(), code, t, repeat};
    return repeat;
}

bool InputGate::stillWanted(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && !windowLeft(w) && !blockedByModal(w);
}

bool InputGate::eventFilter(QObject* o, QEvent* e) {
    if (!isUserInput(e) || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        if (isRepeat(static_cast<QKeyEvent*>(e)) && !isText(w)) {
            e->accept();
            return true;
        }
    }
    if (windowLeft(w)) {
        e->accept();
        return true;
    }
    if (!Wait::active()) return false;
    // A window's Exit is the way out of a long sound: its click is not held,
    // and leaving the window ends the sound.
    if (isWindowExit(w, e)) return false;
    if (dropping_) {
        e->accept();
        return true;
    }
    // Held for later, as it is now: already given to the widget Qt chose for
    // it, in the widget's own coordinates.
    held_.push_back(Held{QPointer<QWidget>(w), std::unique_ptr<QEvent>(e->clone())});
    // Accepted, so it does not travel on to the parent (and get held twice).
    e->accept();
    return true;
}

void InputGate::dropUntilWaitsEnd() {
    held_.clear();
    dropping_ = true;
}

void InputGate::release() {
    if (releasing_ || Wait::active()) return;
    dropping_ = false;
    emit WaitNotifier::instance().inputResumes();
    if (held_.empty()) return;
    releasing_ = true;
    // What a handler's own waits hold meanwhile joins the end of the line.
    while (!held_.empty()) {
        Held h = std::move(held_.front());
        held_.pop_front();
        if (!stillWanted(h.receiver)) continue;
        QCoreApplication::sendEvent(h.receiver, h.event.get());
    }
    releasing_ = false;
}

}  // namespace platform
