#include "platform/audio.h"

#include <QObject>

#include <utility>

#include "platform/afterpaint.h"
#include "platform/modules.h"
#include "platform/wait.h"
#include "platform/wave.h"

namespace platform {

namespace {

// When nothing paints (a program without windows), the sound module is
// loaded this long after the player was made.
constexpr int kLoadLimitMs = 100;

// The player the program holds from the start. The sound module behind it
// (and the sound server's client with it) is loaded once the first window is
// on the screen, so loading it never delays that window; a sound asked for
// before then without waiting plays right after. A sound that someone waits
// for loads the module at once. Without the module every sound is silent but
// a waited one still takes its length, as with no sound device.
class LazyPlayer : public SoundPlayer {
public:
    LazyPlayer() {
        new AfterNextPaint(
            &anchor_, [this] { load(); }, kLoadLimitMs);
    }

    bool isPlaying() const override { return out_ ? out_->isPlaying() : !pending_.isEmpty(); }

protected:
    void doPlay(const SoundData& data, PlayMode mode) override {
        if (!tried_) {
            if (mode == PlayMode::NoWait) {
                pending_ = data;
                return;
            }
            load();
        }
        pending_ = SoundData{};
        if (out_) {
            out_->play(data, mode);
        } else if (mode == PlayMode::Wait) {
            Wait::forMs(int(parseWave(data.bytes).seconds() * 1000.0 + 0.999));
        }
    }

    void doStop() override {
        pending_ = SoundData{};
        if (out_) out_->stop();
    }

private:
    void load() {
        if (std::exchange(tried_, true)) return;
        if (const SoundModule* m = soundModule()) out_ = m->createOutput();
        SoundData pending = std::exchange(pending_, SoundData{});
        if (!out_) return;
        // Opened here, on the main event loop, the stream is ready for the
        // next click's sound.
        out_->prepare();
        if (!pending.isEmpty()) out_->play(pending, PlayMode::NoWait);
    }

    QObject anchor_;  // owns the pending load; goes with the player
    SoundData pending_;
    bool tried_ = false;
    std::unique_ptr<SoundOutput> out_;
};

// The recorder loads the sound module at its first recording.
class LazyRecorder : public Recorder {
public:
    bool start(const QString& path, const QString& templatePath) override {
        if (!real_) {
            const SoundModule* m = soundModule();
            if (m) real_ = m->createRecorder();
        }
        return real_ && real_->start(path, templatePath);
    }
    RecordResult stop() override { return real_ ? real_->stop() : RecordResult::NothingCaptured; }
    void cancel() override {
        if (real_) real_->cancel();
    }
    bool isRecording() const override { return real_ && real_->isRecording(); }
    bool broken() const override { return real_ && real_->broken(); }
    QString lastError() const override { return real_ ? real_->lastError() : QString(); }

private:
    std::unique_ptr<Recorder> real_;
};

}  // namespace

std::unique_ptr<SoundPlayer> createAudioPlayer() { return std::make_unique<LazyPlayer>(); }
std::unique_ptr<Recorder> createAudioRecorder() { return std::make_unique<LazyRecorder>(); }

void shutdownAudio() {
    // Nothing was ever opened without the module.
    if (moduleLoaded("sound")) soundModule()->shutdown();
}

}  // namespace platform
