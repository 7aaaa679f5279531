/*
 * Runs one voice take at a time over the shared recorder service. start() checks the name, opens
 * the recorder and sets two timers going; either timer only emits ended(), so running_ stays true
 * until the owner calls stop() or cancel(). Both clear that flag and disable the timers before
 * they touch the recorder. start() reports its own microphone failure, while stop() just returns
 * its result, which the caller can hand to explain().
 */
#include "shell/recording.h"

#include <QWidget>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/timer.h"
#include "shell/media.h"

namespace shell {

using platform::RecordResult;
using platform::services;

namespace {
// How often a running take looks whether its microphone failed.
constexpr int kWatchMs = 100;
const QString kTemplate = QStringLiteral("zzblank.wav");

// How each take ended, on the sound log (for anyone following a session).
RecordResult logged(RecordResult result) {
    const char* what = "saved";
    switch (result) {
    case RecordResult::Saved: break;
    case RecordResult::NothingCaptured: what = "nothing"; break;
    case RecordResult::NoMicrophone: what = "no microphone"; break;
    case RecordResult::SaveFailed: what = "not saved"; break;
    }
    qCDebug(lcSound).noquote() << "take" << what;
    return result;
}
}  // namespace

bool recordableName(const QString& name) {
    // The suffix alone is four characters, so "a.wav" (five) passes and ".wav" does not.
    return name.size() > 4 && !name.startsWith(u'.') && name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) &&
           platform::isBareFileName(name) && name.compare(kTemplate, Qt::CaseInsensitive) != 0;
}

RecordingTake::RecordingTake(QWidget* window)
    : QObject(window), window_(window), limit_(new platform::Timer(this)), watch_(new platform::Timer(this)) {
    limit_->setInterval(kLimitMs);
    connect(limit_, &platform::Timer::tick, this, [this] {
        if (running_) emit ended();
    });
    watch_->setInterval(kWatchMs);
    connect(watch_, &platform::Timer::tick, this, [this] {
        // The service is looked up at each tick and may be null, which counts as no failure here.
        const platform::Recorder* r = services().recorder;
        if (running_ && r && r->broken()) emit ended();
    });
}

RecordingTake::~RecordingTake() { cancel(); }

bool RecordingTake::start(const QString& fileName) {
    if (running_) return false;
    const QString target = recordableName(fileName) ? userFilePath(fileName) : QString();
    // An empty target stands for a refused name as well as an empty path from userFilePath.
    if (target.isEmpty()) return false;
    platform::Recorder* r = services().recorder;
    running_ = true;
    if (!r || !r->start(target, findData(kTemplate))) {
        running_ = false;
        explain(logged(RecordResult::NoMicrophone));
        return false;
    }
    // The limit counts from here, after the recorder has opened, so a slow opening takes nothing
    // from the five seconds.
    limit_->restart();
    watch_->restart();
    return true;
}

RecordResult RecordingTake::stop() {
    // With no take running, as after cancel(), this neither logs nor reaches the recorder.
    if (!running_) return RecordResult::NothingCaptured;
    running_ = false;
    limit_->setEnabled(false);
    watch_->setEnabled(false);
    platform::Recorder* r = services().recorder;
    return logged(r ? r->stop() : RecordResult::NothingCaptured);
}

void RecordingTake::cancel() {
    if (!running_) return;
    running_ = false;
    limit_->setEnabled(false);
    watch_->setEnabled(false);
    if (platform::Recorder* r = services().recorder) r->cancel();
}

void RecordingTake::explain(RecordResult result) const {
    QString text;
    switch (result) {
    case RecordResult::Saved: return;
    case RecordResult::NothingCaptured: text = QStringLiteral("Nothing was recorded."); break;
    case RecordResult::NoMicrophone: text = QStringLiteral("No microphone was found."); break;
    case RecordResult::SaveFailed: {
        const platform::Recorder* r = services().recorder;
        // With no error text, "%1" becomes empty and trimmed() removes the space left after the
        // full stop.
        text = QStringLiteral("The recording could not be saved. %1").arg(r ? r->lastError() : QString()).trimmed();
        break;
    }
    }
    platform::tellParent(text, window_->windowTitle());
}

}  // namespace shell
