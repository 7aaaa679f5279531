#pragma once
// What a small child's hands do to the program's windows, made sensible in
// one place for every window:
//   - input that arrives while a wait runs (a sound played to its end, a
//     pause) is held and handled after the wait, in order, by the control that
//     was under the pointer (or had the keys) at the moment it arrived; a
//     control that is gone, hidden or disabled by then, or whose window has
//     been left meanwhile, gets nothing. A window's Exit ("cmdExit") is the
//     exception: its click goes through at once, and leaving the window ends
//     the sound it waits for;
//   - auto-repeated keys (a key held down) are dropped: one press, one answer.
//     Text fields of the adult's dialogs keep them (a held Backspace).
// The gate sees input as the application delivers it to a widget, after Qt
// has picked the widget, so the press and the release of one click go to the
// same control however the window changes in between.
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QKeyEvent;
class QWidget;

namespace platform {

// Whether an event is the user's own input (mouse, keys, wheel, touch, pen, a
// button's shortcut key): what the gate holds during a wait and what a
// program that is ending drops. Header-only, so the sound module uses it
// without a copy of the gate.
inline bool isUserInput(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    // A key that is a button's shortcut (Alt+X) arrives as this instead of
    // the key: held like the key, so it keeps its place among the keys.
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

class InputGate : public QObject {
    Q_OBJECT
public:
    static InputGate& instance();
    // Puts the gate in front of every other application-wide event filter
    // (the windows' own key handling among them), so it sees input first.
    void takeFront();
    // Held events not yet handled.
    int heldCount() const { return int(held_.size()); }
    // A window has been left during a wait: the input held so far, and what
    // comes until the waits are over, was made at that window (the next one
    // is barely on the screen) and is dropped.
    void dropUntilWaitsEnd();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    InputGate();
    void release();
    // A key event that only repeats a key held down.
    bool isRepeat(const QKeyEvent* k);
    // Whether held input for w may still be handled now.
    static bool stillWanted(const QWidget* w);
    struct Held {
        QPointer<QWidget> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::deque<Held> held_;
    // The last key event judged, which the application shows the filter
    // again on its way to the parents, and the last release (the window
    // system's milliseconds).
    struct Judged {
        int type = 0;
        quint32 code = 0;
        quint64 time = 0;
        bool repeat = false;
    } judged_;
    quint32 releasedCode_ = 0;
    quint64 releasedAt_ = 0;
    bool releasing_ = false;
    bool dropping_ = false;
};

}  // namespace platform
