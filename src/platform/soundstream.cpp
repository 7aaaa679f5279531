/*
 * Resamples sounds into raw output frames and strings them into one continuous stream. play()
 * fills one of two slots, the current sound or the one waiting behind it, and render() pulls
 * frames from the current one through resampled() and writeSample(). When a sound or its fade runs
 * out, endCurrent() moves the waiting one up. The counters for lead-in, fade and tail are shared
 * by these methods and, like the ends that endOf() reports, are counted in output frames.
 * configure() comes first, because sound lengths and step lengths are worked out from its rate.
 */
#include "platform/soundstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

int bytesPerSample(SampleFormat f) {
    switch (f) {
    case SampleFormat::UInt8: return 1;
    case SampleFormat::Int16: return 2;
    case SampleFormat::Int32:
    case SampleFormat::Float: return 4;
    case SampleFormat::Unknown: break;
    }
    return 0;
}

namespace {

// One sample of `pcm` in the layout of `channels` output channels: mono is
// spread to the first two channels, stereo fills the first two (or is mixed
// for mono).
inline float channelSample(const Pcm& pcm, long long frame, int ch, int outChannels) {
    // Samples are interleaved by frame. Beyond mono only the first two input channels are ever
    // read, so further ones are dropped.
    const float* f = pcm.samples.data() + size_t(frame) * size_t(pcm.channels);
    if (pcm.channels == 1) return (outChannels > 2 && ch >= 2) ? 0.0f : f[0];
    if (outChannels == 1) return 0.5f * (f[0] + f[1]);
    return ch < 2 ? f[ch] : 0.0f;
}

}  // namespace

float resampled(const Pcm& pcm, long long n, int outRate, int ch, int outChannels) {
    // The position is worked out afresh from n, so no rounding adds up. From 22050 to 44100, frame
    // 3 gives 66150 / 44100: input frame 1, remainder 22050, so halfway to frame 2.
    const long long num = n * pcm.rate;
    const long long i = num / outRate;
    const long long last = pcm.frames() - 1;
    const float a = channelSample(pcm, std::min(i, last), ch, outChannels);
    const long long rem = num % outRate;
    // An exact hit needs no neighbour, and past the last input frame there is none: its value is
    // held instead of reading beyond the samples.
    if (rem == 0 || i >= last) return a;
    const float b = channelSample(pcm, i + 1, ch, outChannels);
    return a + (b - a) * float(double(rem) / outRate);
}

long long resampledLength(const Pcm& pcm, int outRate) {
    if (pcm.empty() || outRate <= 0) return 0;
    // Rounds up: 3 frames at 44100 become 2 at 22050, not 1.
    return (pcm.frames() * outRate + pcm.rate - 1) / pcm.rate;
}

Pcm convert(const Pcm& in, int rate, int channels) {
    if (in.empty() || (in.rate == rate && in.channels == channels)) return in;
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    const long long n = resampledLength(in, rate);
    out.samples.resize(size_t(n) * size_t(channels));
    float* o = out.samples.data();
    for (long long f = 0; f < n; ++f)
        for (int ch = 0; ch < channels; ++ch) *o++ = resampled(in, f, rate, ch, channels);
    return out;
}

void writeSample(char* p, SampleFormat fmt, float v) {
    // NaN and infinities become silence; the clamp keeps the scaled values below inside their
    // integer types.
    v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    switch (fmt) {
    case SampleFormat::UInt8: {
        const auto u = std::uint8_t(std::lrint(v * 127.0f) + 128);
        std::memcpy(p, &u, 1);
        break;
    }
    case SampleFormat::Int16: {
        const auto s = std::int16_t(std::lrint(v * 32767.0f));
        std::memcpy(p, &s, 2);
        break;
    }
    case SampleFormat::Int32: {
        // Scaled in double, since a float cannot hold 2147483647 exactly.
        const auto s = std::int32_t(std::llrint(double(v) * 2147483647.0));
        std::memcpy(p, &s, 4);
        break;
    }
    case SampleFormat::Float: std::memcpy(p, &v, 4); break;
    case SampleFormat::Unknown: break;
    }
}

float readSample(const char* p, SampleFormat fmt) {
    switch (fmt) {
    case SampleFormat::UInt8: return (int(static_cast<unsigned char>(*p)) - 128) / 128.0f;
    case SampleFormat::Int16: {
        std::int16_t s;
        std::memcpy(&s, p, 2);
        return s / 32768.0f;
    }
    case SampleFormat::Int32: {
        std::int32_t s;
        std::memcpy(&s, p, 4);
        return float(s / 2147483648.0);
    }
    case SampleFormat::Float: {
        float f;
        std::memcpy(&f, p, 4);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    case SampleFormat::Unknown: break;
    }
    return 0.0f;
}

// ---------------------------------------------------------------------------

void SoundStream::configure(const StreamFormat& format, const StreamTiming& timing) {
    format_ = format;
    // At least one frame, because a fadeLeft_ of 0 means that no fade is running. At 44100 Hz, 6
    // ms gives 264 frames.
    fadeFrames_ = std::max(1, format.rate * timing.fadeMs / 1000);
    tailFrames_ = (long long)format.rate * timing.tailMs / 1000;
    leadFrames_ = (long long)format.rate * timing.leadInMs / 1000;
    clear();
    // The frame count restarts but serials carry on, so sounds from before this call report their
    // end as frame 0.
    rendered_ = 0;
    endFrame_ = 0;
}

std::uint64_t SoundStream::play(std::shared_ptr<const Pcm> pcm) {
    const std::uint64_t serial = ++serial_;
    Voice v{std::move(pcm), 0, 0, serial};
    v.length = resampledLength(*v.pcm, format_.rate);
    if (current_) {
        // A fade already under way is not restarted, which would make the volume jump back up.
        if (fadeLeft_ == 0) fadeLeft_ = fadeFrames_;
        // The waiting sound is replaced unheard; marking it ended lets endOf() answer for it.
        if (next_) ended_ = std::max(ended_, next_->serial);
        next_ = std::move(v);
    } else {
        // Still flowing (in the tail of the last sound), or run dry.
        leadLeft_ = tailLeft_ > 0 ? 0 : leadFrames_;
        current_ = std::move(v);
        // Cleared only after the lead-in was chosen from it.
        tailLeft_ = 0;
    }
    return serial;
}

void SoundStream::cut() {
    if (next_) ended_ = std::max(ended_, next_->serial);
    next_.reset();
    if (current_ && fadeLeft_ == 0) fadeLeft_ = fadeFrames_;
}

void SoundStream::clear() {
    if (current_) ended_ = std::max(ended_, current_->serial);
    if (next_) ended_ = std::max(ended_, next_->serial);
    endFrame_ = rendered_;
    current_.reset();
    next_.reset();
    fadeLeft_ = 0;
    tailLeft_ = 0;
    leadLeft_ = 0;
}

std::optional<long long> SoundStream::endOf(std::uint64_t serial) const {
    // Serials only grow, so one highest ended number covers all earlier ones; they share the frame
    // recorded last.
    if (serial <= ended_) return endFrame_;
    return std::nullopt;
}

void SoundStream::endCurrent() {
    ended_ = std::max(ended_, current_->serial);
    endFrame_ = rendered_;
    current_ = std::move(next_);
    // A moved-from optional still holds a value, so without this reset the same sound would seem
    // to be waiting.
    next_.reset();
    fadeLeft_ = 0;
    tailLeft_ = current_ ? 0 : tailFrames_;
}

long long SoundStream::render(char* out, long long frames) {
    const int frameBytes = format_.bytesPerFrame();
    if (frameBytes <= 0) return 0;
    const int channels = format_.channels;
    const int sampleBytes = bytesPerSample(format_.sample);
    // Unsigned 8-bit samples have their zero at 128; the other formats have it at 0.
    const char silence = format_.sample == SampleFormat::UInt8 ? char(0x80) : 0;
    long long n = 0;
    char* p = out;
    auto fillSilence = [&](long long& left) {
        const long long k = std::min(left, frames - n);
        std::memset(p, silence, size_t(k * frameBytes));
        p += k * frameBytes;
        n += k;
        rendered_ += k;
        left -= k;
    };
    while (n < frames) {
        if (leadLeft_ > 0) {
            fillSilence(leadLeft_);
        } else if (current_) {
            Voice& v = *current_;
            // With 264 fade frames the gain runs from 264/265 down to 1/265.
            const float gain = fadeLeft_ > 0 ? float(fadeLeft_) / float(fadeFrames_ + 1) : 1.0f;
            for (int ch = 0; ch < channels; ++ch, p += sampleBytes)
                writeSample(p, format_.sample, gain * resampled(*v.pcm, v.pos, format_.rate, ch, channels));
            ++v.pos;
            ++n;
            ++rendered_;
            const bool faded = fadeLeft_ > 0 && --fadeLeft_ == 0;
            // Called after rendered_ has counted this frame, so the recorded end includes it. It
            // replaces current_, so v must not be used afterwards.
            if (faded || v.pos >= v.length) endCurrent();
        } else if (tailLeft_ > 0) {
            fillSilence(tailLeft_);
        } else {
            break;
        }
    }
    return n;
}

}  // namespace platform
