#pragma once
// Blocking steps without a frozen window. A window's algorithm can say "play
// this and wait" or "pause half a second" as one straight line of code: the
// wait runs a nested event loop that repaints but holds the user's input (the
// input gate, input.h, delivers it afterwards, in order, to the controls it
// was meant for), and the program's timers (platform::Timer) are held until
// the outermost wait is over.
#include <QObject>

#include <functional>
#include <memory>

class QEventLoop;

namespace platform {

class Wait {
public:
    // Runs until finish() is called. Safe to call finish() before run().
    Wait();
    ~Wait();
    void run();
    void finish();
    bool finished() const { return finished_; }

    // True while any wait is running.
    static bool active();
    // Waits ms milliseconds on a monotonic clock (no spinning). ms <= 0 returns at once.
    static void forMs(int ms);
    // Waits until done() is true; done is checked whenever `wake` fires on sender.
    // An optional limit in ms ends the wait regardless (-1: none).
    template <typename Sender, typename Signal>
    static void until(Sender* sender, Signal wake, const std::function<bool()>& done, int limitMs = -1);

    // run(), ended after limitMs at the latest (-1: no limit).
    void runWithLimit(int limitMs);

private:
    std::unique_ptr<QEventLoop> loop_;
    bool finished_ = false;
    bool running_ = false;
};

// Told when the outermost wait ends, so held timers can tick.
class WaitNotifier : public QObject {
    Q_OBJECT
public:
    static WaitNotifier& instance();
signals:
    void waitsEnded();
    // The program is about to wait for input again, no wait running: the
    // code of every handler has run to its end. Held input is delivered
    // right after this.
    void inputResumes();
};

template <typename Sender, typename Signal>
void Wait::until(Sender* sender, Signal wake, const std::function<bool()>& done, int limitMs) {
    if (done()) return;
    Wait w;
    auto c = QObject::connect(sender, wake, [&w, &done] {
        if (done()) w.finish();
    });
    if (!done()) w.runWithLimit(limitMs);
    QObject::disconnect(c);
}

}  // namespace platform
