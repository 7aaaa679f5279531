#include "platform/wait.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/input.h"

namespace platform {

namespace {
int g_depth = 0;
}

Wait::Wait() : loop_(std::make_unique<QEventLoop>()) {}
Wait::~Wait() = default;

bool Wait::active() { return g_depth > 0; }

void Wait::run() {
    if (finished_ || running_) return;
    running_ = true;
    // The wait does not leave input in the window system's queue (where it
    // would go, afterwards, to whatever lies under the pointer then): the
    // input gate takes it as it arrives and hands it to the control that was
    // pressed, once the wait is over.
    if (g_depth == 0) InputGate::instance().takeFront();
    ++g_depth;
    loop_->exec();
    --g_depth;
    running_ = false;
    if (g_depth == 0) emit WaitNotifier::instance().waitsEnded();
}

void Wait::finish() {
    finished_ = true;
    if (running_) loop_->quit();
}

void Wait::forMs(int ms) {
    if (ms <= 0) return;
    Wait w;
    QTimer t;
    t.setTimerType(Qt::PreciseTimer);
    t.setSingleShot(true);
    QObject::connect(&t, &QTimer::timeout, [&w] { w.finish(); });
    t.start(ms);
    w.run();
}

void Wait::runWithLimit(int limitMs) {
    QTimer limit;
    if (limitMs >= 0) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [this] { finish(); });
        limit.start(limitMs);
    }
    run();
}

WaitNotifier& WaitNotifier::instance() {
    static WaitNotifier n;
    return n;
}

}  // namespace platform
