#include "platform/timer.h"

#include "platform/wait.h"

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Timer::onTimeout);
    connect(&WaitNotifier::instance(), &WaitNotifier::waitsEnded, this, &Timer::onWaitsEnded);
}

void Timer::setInterval(int ms) {
    timer_.setInterval(ms);
    if (enabled_) timer_.start();
}

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    held_ = false;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void Timer::restart() {
    enabled_ = true;
    held_ = false;
    timer_.start();
}

void Timer::onTimeout() {
    if (!enabled_) return;
    if (Wait::active()) {
        held_ = true;
        return;
    }
    emit tick();
}

void Timer::onWaitsEnded() {
    if (!held_ || !enabled_) return;
    // The code that waited is still on the stack: the held tick comes once it
    // has returned to the event loop, so a tick never runs inside another
    // handler of the same window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!held_ || !enabled_) return;
            if (Wait::active()) return;  // held again until the next wait ends
            held_ = false;
            emit tick();
        },
        Qt::QueuedConnection);
}

}  // namespace platform
