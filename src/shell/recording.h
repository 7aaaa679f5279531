#pragma once
// One recording take of a parent's voice, made the same way by both editors:
// which files may be recorded over, the five-second limit, a microphone that
// never opens or fails part way, and what the parent is told when a take
// comes to nothing.
#include <QObject>
#include <QString>

#include "platform/sound.h"

class QWidget;

namespace platform {
class Timer;
}

namespace shell {

// Whether the data file `name` may be recorded over: a bare file name ending
// in ".wav" (in any case), not hidden, and not the recording template. No
// other file the program keeps (settings, list files, the drawing) is ever
// one of them.
bool recordableName(const QString& name);

class RecordingTake : public QObject {
    Q_OBJECT
public:
    // A take ends by itself this long after it started.
    static constexpr int kLimitMs = 5000;

    // Messages are shown over `window`, under its title.
    explicit RecordingTake(QWidget* window);
    // A take still running is dropped: the old file stays.
    ~RecordingTake() override;

    // Starts a take for the user folder's `fileName`; the old file stays
    // until the take is saved. False when no take started: the parent has
    // been told when the microphone is missing (a name that is not
    // recordable starts nothing, silently). running() is true from before
    // the microphone opens, so input the sound system delivers meanwhile
    // finds the take under way.
    bool start(const QString& fileName);
    // Ends the take; the file is replaced only when the result is Saved.
    // running() is false from before the microphone closes, so input
    // delivered meanwhile finds nothing to stop twice.
    platform::RecordResult stop();
    // Drops the take; the old file stays.
    void cancel();
    // Tells the parent why a take came to nothing (nothing for Saved).
    void explain(platform::RecordResult result) const;

    bool running() const { return running_; }
    // The five-second limit (the editors' Timer1).
    platform::Timer* limit() const { return limit_; }

signals:
    // The take ended by itself (the limit, or the microphone failed): the
    // editor finishes it as its Stop does.
    void ended();

private:
    QWidget* window_;
    platform::Timer* limit_;
    platform::Timer* watch_;  // looks at the microphone while a take runs
    bool running_ = false;
};

}  // namespace shell
