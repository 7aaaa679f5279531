// What the player hands the sound server, frame by frame, without one: the
// conversion of rates, channels and sample formats, and the stream's lead-in,
// fade and tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/soundstream.h"

using platform::Pcm;
using platform::SampleFormat;
using platform::SoundStream;
using platform::StreamFormat;

namespace {

// The first channel climbs from 0 to just under 1 and the second is its mirror image below zero. A
// swapped, copied or mixed channel therefore shows in the values.
Pcm ramp(int rate, int channels, int frames) {
    Pcm p{rate, channels, {}};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) p.samples.push_back((c == 0 ? 1.0f : -1.0f) * float(f) / float(frames));
    return p;
}

// Asks for a number of frames and returns just those that render says it wrote, as interleaved
// floats. A result shorter than asked for means that the stream had nothing more to give.
std::vector<float> renderAll(SoundStream& s, long long frames) {
    const StreamFormat f = s.format();
    std::vector<char> buf(size_t(frames * f.bytesPerFrame()));
    const long long n = s.render(buf.data(), frames);
    std::vector<float> out;
    for (long long i = 0; i < n * f.channels; ++i)
        out.push_back(platform::readSample(buf.data() + i * platform::bytesPerSample(f.sample), f.sample));
    return out;
}

}  // namespace

TEST(SampleConversion, RatesAndChannelsKeepLengthAndShape) {
    struct Case {
        int inRate, inChannels, outRate, outChannels;
    };
    const Case cases[] = {
        {22050, 1, 48000, 2}, {11025, 1, 44100, 1}, {48000, 2, 22050, 1},
        {44100, 2, 48000, 2}, {8000, 1, 192000, 2}, {48000, 1, 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << "/" << c.inChannels << " -> " << c.outRate << "/"
                                        << c.outChannels);
        const Pcm in = ramp(c.inRate, c.inChannels, c.inRate / 10);  // 0.1 s
        const Pcm out = platform::convert(in, c.outRate, c.outChannels);
        EXPECT_EQ(out.rate, c.outRate);
        EXPECT_EQ(out.channels, c.outChannels);
        // Same duration (to within one output frame): no change of speed or pitch.
        EXPECT_NEAR(out.seconds(), in.seconds(), 1.0 / c.outRate);
        // The ramp is followed at every output frame, in time.
        for (long long f = 0; f < out.frames(); f += out.frames() / 7 + 1) {
            const double t = double(f) / c.outRate;
            // The divisor repeats the whole-number division that set the ramp's length, so 11025
            // Hz gives 1102 frames here too. At 22050 Hz, t = 0.05 s is input frame 1102.5 of
            // 2205, which makes 0.5.
            const float want = float(t * c.inRate / (c.inRate / 10));
            const float* s = out.samples.data() + f * c.outChannels;
            if (c.inChannels == 2 && c.outChannels == 1) {
                // The two channels are equal and opposite, so their mix cancels out.
                EXPECT_NEAR(s[0], 0.0f, 1e-5) << "stereo mixes to mono";
            } else {
                EXPECT_NEAR(s[0], want, 0.02f) << "frame " << f;
                if (c.outChannels == 2) {
                    EXPECT_NEAR(s[1], c.inChannels == 1 ? want : -want, 0.02f) << "frame " << f;
                }
            }
        }
    }
    EXPECT_TRUE(platform::convert(Pcm{}, 48000, 2).empty());
}

TEST(SampleConversion, EachSampleFormatStoresAndReadsBackWithClipping) {
    struct Case {
        SampleFormat format;
        float tolerance;
        std::vector<unsigned char> full;  // how +1 is stored
    };
    // The expected bytes are in little-endian order: the largest 16-bit value, 0x7FFF, is stored
    // as FF 7F. Float must come back exactly, so its tolerance is zero.
    const Case cases[] = {
        {SampleFormat::UInt8, 1.0f / 64, {0xFF}},
        {SampleFormat::Int16, 1.0f / 16000, {0xFF, 0x7F}},
        {SampleFormat::Int32, 1e-6f, {0xFF, 0xFF, 0xFF, 0x7F}},
        {SampleFormat::Float, 0.0f, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        char buf[4] = {};
        for (float v : {-1.0f, -0.5f, 0.0f, 0.25f, 0.999f}) {
            platform::writeSample(buf, c.format, v);
            // The comparison counts as 1 or 0, so the extra 1/128 applies to 8-bit samples alone.
            EXPECT_NEAR(platform::readSample(buf, c.format), v,
                        c.tolerance + 1.0f / 128 * (c.format == SampleFormat::UInt8));
        }
        platform::writeSample(buf, c.format, 3.0f);  // beyond full scale: clipped, not wrapped
        EXPECT_EQ(std::memcmp(buf, c.full.data(), c.full.size()), 0);
        // NaN has no place in the integer formats, so it must be stored as silence in all four.
        platform::writeSample(buf, c.format, NAN);
        EXPECT_NEAR(platform::readSample(buf, c.format), 0.0f, c.tolerance + 1.0f / 128);
    }
}

TEST(SoundStreamTest, LeadInThenTheSoundThenTailAndItsEndIsReported) {
    SoundStream s;
    // The three times are the fade, the tail and the lead-in, in milliseconds; at this rate they
    // are also frame counts.
    s.configure({1000, 1, SampleFormat::Float}, {6, 20, 5});  // 1 frame a millisecond
    auto pcm = std::make_shared<const Pcm>(Pcm{1000, 1, std::vector<float>(50, 0.5f)});
    const auto serial = s.play(pcm);
    EXPECT_TRUE(s.busy());
    EXPECT_FALSE(s.endOf(serial));
    const std::vector<float> out = renderAll(s, 1000);
    ASSERT_EQ(out.size(), 5u + 50u + 20u) << "lead-in, sound, tail, then nothing";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], 0.0f);
    for (int i = 5; i < 55; ++i) EXPECT_EQ(out[i], 0.5f);
    for (int i = 55; i < 75; ++i) EXPECT_EQ(out[i], 0.0f);
    // The end is given as a frame position counted from the start of the stream, lead-in included:
    // 5 + 50. Until then endOf gives a value that tests as false.
    EXPECT_EQ(s.endOf(serial), 55);
    EXPECT_TRUE(s.drained());

    // The next sound, played during the tail of the last, starts at once.
    s.play(pcm);
    // Stops inside the tail: even with a new lead-in the sound is over after 55 frames, and its
    // tail would last until 75.
    renderAll(s, 60);
    const auto third = s.play(pcm);
    const std::vector<float> more = renderAll(s, 3);
    EXPECT_EQ(more[0], 0.5f) << "no lead-in while the stream still flows";
    EXPECT_FALSE(s.endOf(third));
}

TEST(SoundStreamTest, ANewSoundFadesTheOldOneOutFirstAndCutDropsTheQueue) {
    SoundStream s;
    s.configure({1000, 2, SampleFormat::Int16}, {6, 10, 0});
    auto loud = std::make_shared<const Pcm>(Pcm{1000, 1, std::vector<float>(1000, 0.8f)});
    auto soft = std::make_shared<const Pcm>(Pcm{1000, 1, std::vector<float>(100, 0.2f)});
    const auto first = s.play(loud);
    renderAll(s, 10);
    const auto second = s.play(soft);
    // The 20 frames hold the 6 of the fade and the first 14 of the soft sound.
    const std::vector<float> out = renderAll(s, 20);
    // Six frames ramp down (both channels), then the new sound at full level.
    float last = 0.8f;
    for (int f = 0; f < 6; ++f) {
        EXPECT_LT(out[2 * f], last) << "frame " << f;
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        last = out[2 * f];
    }
    EXPECT_LT(last, 0.2f);
    // Two channels are interleaved, so index 12 is the left sample of frame 6, the first after the
    // fade.
    EXPECT_NEAR(out[12], 0.2f, 1e-3);
    // The old sound ends when its fade does, 10 frames played plus 6, and not when it was
    // replaced.
    EXPECT_EQ(s.endOf(first), 16);
    EXPECT_FALSE(s.endOf(second));

    s.play(loud);  // queued behind the fading soft sound...
    s.cut();       // ...and dropped with it
    // busy() is false right after the cut, although the fade and the tail are still to be
    // rendered; drained() turns true only after those.
    EXPECT_FALSE(s.busy());
    renderAll(s, 100);
    EXPECT_TRUE(s.drained());
    // Serials run in sequence, so second + 1 is the queued sound whose return value was not kept.
    // A sound dropped before it was heard must also count as ended, or a caller waiting for it
    // would wait forever.
    EXPECT_TRUE(s.endOf(second + 1));

    // clear(): everything ends at once.
    const auto fourth = s.play(loud);
    s.clear();
    EXPECT_TRUE(s.endOf(fourth));
    EXPECT_TRUE(s.drained());
    EXPECT_EQ(renderAll(s, 10).size(), 0u);
}

TEST(SoundStreamTest, UnsignedSilenceIsTheMidpoint) {
    SoundStream s;
    s.configure({1000, 1, SampleFormat::UInt8}, {6, 3, 2});
    s.play(std::make_shared<const Pcm>(Pcm{1000, 1, {0.0f}}));
    char buf[16];
    // Two frames of lead-in, one of sound and three of tail make 6, though the buffer has room for
    // 16. The bytes must be 0x80 throughout, because a zero byte in this format is full negative
    // level.
    ASSERT_EQ(s.render(buf, 16), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<unsigned char>(buf[i]), 0x80) << i;
}
