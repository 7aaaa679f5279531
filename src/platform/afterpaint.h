#pragma once
// Runs `then` once, from the event loop, right after the next window paint
// that reaches the screen, or after limitMs when nothing paints: work that
// nobody waits for (opening the sound stream, loading the sound module) then
// never holds up a window that is being shown.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace platform {

class AfterNextPaint : public QObject {
public:
    AfterNextPaint(QObject* parent, std::function<void()> then, int limitMs) : QObject(parent), then_(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(limitMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A paint before the window is exposed (a repaint asked for as it is
        // shown) only fills the backing store: the one that counts is the
        // paint once the window system shows it.
        if (e->type() == QEvent::Paint && onScreen(o)) QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    static bool onScreen(QObject* o) {
        if (!o->isWidgetType()) return true;
        const QWindow* w = static_cast<QWidget*>(o)->window()->windowHandle();
        return w && w->isExposed();
    }
    void fire() {
        if (!then_) return;
        QCoreApplication::instance()->removeEventFilter(this);
        auto then = std::exchange(then_, nullptr);
        deleteLater();
        then();
    }
    std::function<void()> then_;
};

}  // namespace platform
