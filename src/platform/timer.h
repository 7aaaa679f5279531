#pragma once
#include <QObject>
#include <QTimer>

namespace platform {

// A window's timer. Unlike a bare QTimer it does not tick inside a wait
// (a sound played to its end, a pause): a tick due meanwhile is delivered
// once after the wait ends, when the code that waited has returned to the
// event loop.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    void setInterval(int ms);
    int interval() const { return timer_.interval(); }
    // Enabling a stopped timer starts its interval; enabling a running one
    // changes nothing (so a tick still comes one interval after it was first
    // enabled). Disabling drops a held tick too.
    void setEnabled(bool on);
    // Starts the interval again from now (and enables the timer).
    void restart();
    bool isEnabled() const { return enabled_; }
signals:
    void tick();

private:
    void onTimeout();
    void onWaitsEnded();
    QTimer timer_;
    bool enabled_ = false;
    bool held_ = false;
};

}  // namespace platform
