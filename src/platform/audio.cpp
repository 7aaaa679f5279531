#include "platform/audio.h"

// Placeholder: silent player that still takes no time. Replaced by the
// Qt Multimedia implementation.
namespace platform {

namespace {
class SilentPlayer : public SoundPlayer {
public:
    bool isPlaying() const override { return false; }

protected:
    void doPlay(const SoundData&, PlayMode) override {}
    void doStop() override {}
};
class NoRecorder : public Recorder {
public:
    bool start(const QString&, const QString&) override { return false; }
    bool stop() override { return false; }
    bool isRecording() const override { return false; }
};
}  // namespace

std::unique_ptr<SoundPlayer> createAudioPlayer() { return std::make_unique<SilentPlayer>(); }
std::unique_ptr<Recorder> createAudioRecorder() { return std::make_unique<NoRecorder>(); }
void shutdownAudio() {}

}  // namespace platform
