#pragma once
// What the sound player hands the sound server, worked out without one: the
// conversion of decoded sounds to the output's rate, channels and sample
// format, and the stream of sounds one after another (a lead-in after
// silence, a short fade when a sound is cut off, a tail of silence after the
// last). A fault here changes the pitch or the speed of every sound, so all
// of it is plain code that tests can drive frame by frame.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/wave.h"

namespace platform {

enum class SampleFormat { Unknown, UInt8, Int16, Int32, Float };

int bytesPerSample(SampleFormat f);

// The layout of an output stream.
struct StreamFormat {
    int rate = 0;
    int channels = 0;
    SampleFormat sample = SampleFormat::Unknown;
    int bytesPerFrame() const { return channels * bytesPerSample(sample); }
    bool valid() const { return rate > 0 && channels > 0 && bytesPerSample(sample) > 0; }
};

// Frames `pcm` has once resampled to `outRate` (rounded up: no sample is lost).
long long resampledLength(const Pcm& pcm, int outRate);
// Output frame `n`, channel `ch` of `pcm` resampled to `outRate` with
// `outChannels` channels: linear interpolation on exact integer positions (a
// long sound does not drift), mono spread to the first two channels, stereo
// mixed for a mono output.
float resampled(const Pcm& pcm, long long n, int outRate, int ch, int outChannels);
// The whole of `in` at another rate and channel count.
Pcm convert(const Pcm& in, int rate, int channels);

// One sample in -1..1 stored in format `f` at `p` (clipped; an unknown format writes nothing).
void writeSample(char* p, SampleFormat f, float v);
// One sample of format `f` at `p`, in -1..1 (a float that is not finite reads as 0).
float readSample(const char* p, SampleFormat f);

// How long the stream takes for its steps.
struct StreamTiming {
    int fadeMs = 6;    // a cut-off sound ramps down over this long
    int tailMs = 140;  // silence after a sound, pushing its end through the buffers
    int leadInMs = 5;  // silence before a sound that starts a stream that ran dry
};

// Sounds queued for one output stream, rendered on demand. play() starts a
// sound at once (fading out the one playing, over fadeMs); a sound's end is
// the count of frames rendered when its last frame (or the end of its fade)
// went out. Not thread-safe: the caller locks.
class SoundStream {
public:
    void configure(const StreamFormat& format, const StreamTiming& timing = {});
    const StreamFormat& format() const { return format_; }

    // Queues a sound; returns its serial (1, 2, ...).
    std::uint64_t play(std::shared_ptr<const Pcm> pcm);
    // Fades out whatever plays and drops what was queued behind it.
    void cut();
    // Drops everything at once: every sound counts as ended.
    void clear();

    // A sound plays or is queued; one that is fading out no longer counts.
    bool busy() const { return (current_ && fadeLeft_ == 0) || next_.has_value(); }
    // Nothing more to give: no sound and no tail of silence.
    bool drained() const { return !current_ && !next_ && tailLeft_ == 0 && leadLeft_ == 0; }
    // The rendered-frame count at which sound `serial` ended, once it has.
    std::optional<long long> endOf(std::uint64_t serial) const;

    // Writes up to `frames` frames at `out`; returns how many (fewer only
    // when the stream has drained).
    long long render(char* out, long long frames);

private:
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        long long pos = 0;
        long long length = 0;
        std::uint64_t serial = 0;
    };
    void endCurrent();

    StreamFormat format_;
    int fadeFrames_ = 1;
    long long tailFrames_ = 0;
    long long leadFrames_ = 0;
    std::optional<Voice> current_;
    std::optional<Voice> next_;
    int fadeLeft_ = 0;
    long long tailLeft_ = 0;
    long long leadLeft_ = 0;
    long long rendered_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t ended_ = 0;
    long long endFrame_ = 0;
};

}  // namespace platform
