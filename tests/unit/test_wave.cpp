// The wave reader and writer: every format the data files may use, damaged
// files (silence or what can be read, never a crash), and the writer's output
// read back.
#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/wave.h"

using platform::parseWave;
using platform::Pcm;
using platform::waveFormat;
using platform::writeWave;

namespace {

// Puts the lowest byte first whatever the host's byte order, and drops the bits above the asked
// width: le(0x7FFF, 2) gives FF 7F.
QByteArray le(std::uint64_t v, int bytes) {
    QByteArray b;
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// Without a declared size the chunk is well formed: its true length, and a pad byte after an odd
// body. A declared size is written as given and no pad is added, which lets a test lie about the
// length. It is 64 bits wide so that 0xFFFFFFFF stays positive and is not taken for the default of
// -1.
QByteArray chunk(const char* id, const QByteArray& body, std::int64_t declared = -1) {
    QByteArray c(id, 4);
    c += le(std::uint32_t(declared < 0 ? body.size() : declared), 4);
    c += body;
    if (declared < 0 && body.size() % 2) c.append('\0');
    return c;
}

// The size field counts the four letters of WAVE and the chunks, but not the eight bytes before
// them.
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// A negative block align means work it out: two channels of 16 bits give 4, and 4 bits round up to
// one byte. Zero is passed through as a real value. The byte rate is multiplied in 64 bits, since
// the highest rate tested would overflow an int.
QByteArray fmtBody(int tag, int channels, int rate, int bits, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * ((bits + 7) / 8);
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(std::int64_t(rate) * blockAlign, 4) + le(blockAlign, 2) +
           le(bits, 2);
}

// WAVE_FORMAT_EXTENSIBLE: the plain header, 22 more bytes and the sub-format GUID.
QByteArray extensibleBody(int subTag, int channels, int rate, int bits) {
    // The sub-format is 16 bytes: the two of subTag followed by these fixed 14. The whole body
    // comes to 40 bytes.
    QByteArray guidTail = QByteArray::fromHex("000000001000800000aa00389b71");
    return fmtBody(0xFFFE, channels, rate, bits) + le(22, 2) + le(bits, 2) + le(3, 4) + le(subTag, 2) + guidTail;
}

// Copies the bits of each float without converting them, so values beyond 1 and NaN reach the
// reader as they are.
QByteArray floats(const std::vector<float>& v) {
    QByteArray b;
    for (float f : v) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        b += le(u, 4);
    }
    return b;
}

QByteArray doubles(const std::vector<double>& v) {
    QByteArray b;
    for (double d : v) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        b += le(u, 8);
    }
    return b;
}

QByteArray simple(int tag, int channels, int rate, int bits, const QByteArray& data) {
    return riff(chunk("fmt ", fmtBody(tag, channels, rate, bits)) + chunk("data", data));
}

// samples holds what the reader should return, interleaved, and channels is the number it keeps,
// which can be lower than the number in the file.
struct FormatCase {
    std::string name;
    QByteArray file;
    int rate;
    int channels;
    std::vector<float> samples;
};

}  // namespace

TEST(Wave, ReadsEveryFormat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers are divided by half their range: the 8-bit bytes 80 ff 00 40 lie around 128 and
    // give 0, 127/128, -1 and -0.5. A block align of 4 with 16-bit mono skips two bytes after each
    // sample, and a zero one is replaced by the frame's own size. Where the data claims to run
    // past the end, the 6 bytes present hold one whole 4-byte frame, and the other 2 are dropped.
    // Data may also come before fmt, so it can only be decoded once both are found.
    const std::vector<FormatCase> cases = {
        {"8-bit unsigned mono",
         simple(1, 1, 11025, 8, QByteArray::fromHex("80ff0040")),
         11025,
         1,
         {0.0f, 127 / 128.0f, -1.0f, -0.5f}},
        {"16-bit stereo",
         simple(1, 2, 44100, 16, le(0, 2) + le(0x7FFF, 2) + le(0x8000, 2) + le(0x4000, 2)),
         44100,
         2,
         {0.0f, 32767 / 32768.0f, -1.0f, 0.5f}},
        {"24-bit mono",
         simple(1, 1, 48000, 24, le(0x7FFFFF, 3) + le(0x800000, 3) + le(0xC00000, 3)),
         48000,
         1,
         {8388607 / 8388608.0f, -1.0f, -0.5f}},
        {"32-bit signed", simple(1, 1, 8000, 32, le(0x40000000, 4) + le(0x80000000, 4)), 8000, 1, {0.5f, -1.0f}},
        {"32-bit float, clipped, NaN silenced",
         simple(3, 1, 22050, 32, floats({0.25f, 1.5f, -2.0f, nan})),
         22050,
         1,
         {0.25f, 1.0f, -1.0f, 0.0f}},
        {"64-bit float", simple(3, 1, 22050, 64, doubles({-0.75, 0.125})), 22050, 1, {-0.75f, 0.125f}},
        {"extensible PCM",
         riff(chunk("fmt ", extensibleBody(1, 1, 16000, 16)) + chunk("data", le(0xC000, 2))),
         16000,
         1,
         {-0.5f}},
        {"extensible float",
         riff(chunk("fmt ", extensibleBody(3, 2, 96000, 32)) + chunk("data", floats({0.5f, -0.5f}))),
         96000,
         2,
         {0.5f, -0.5f}},
        {"three channels keep the first two",
         simple(1, 3, 22050, 16, le(0x4000, 2) + le(0xC000, 2) + le(0x7FFF, 2) + le(0, 2) + le(0x2000, 2) + le(1, 2)),
         22050,
         2,
         {0.5f, -0.5f, 0.0f, 0.25f}},
        {"block align with padding",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 16, 4)) +
              chunk("data", le(0x4000, 2) + le(0x1234, 2) + le(0xC000, 2) + le(0x1234, 2))),
         22050,
         1,
         {0.5f, -0.5f}},
        {"zero block align",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 16, 0)) + chunk("data", le(0x4000, 2))),
         22050,
         1,
         {0.5f}},
        {"odd unknown chunk with pad byte, data before fmt",
         riff(chunk("LIST", "abc") + chunk("data", le(0x4000, 2)) + chunk("fmt ", fmtBody(1, 1, 22050, 16))),
         22050,
         1,
         {0.5f}},
        {"data running past the end keeps the whole frames",
         riff(chunk("fmt ", fmtBody(1, 2, 22050, 16)) +
              chunk("data", le(0x4000, 2) + le(0xC000, 2) + le(0x1000, 2), 0xFFFFFFFF)),
         22050,
         2,
         {0.5f, -0.5f}},
        {"empty template still tells its format", simple(1, 1, 22050, 16, {}), 22050, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pcm pcm = parseWave(c.file);
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, c.channels);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(pcm.samples.size(), c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_FLOAT_EQ(pcm.samples[i], c.samples[i]) << "sample " << i;
        // A file without samples counts as empty even though its rate and channels were read.
        EXPECT_EQ(pcm.empty(), c.samples.empty());
    }
}

TEST(Wave, DamagedFilesAreSilence) {
    const QByteArray pcm16 = le(0x4000, 2) + le(0xC000, 2);
    // Mono, 16 bits, two samples, 48 bytes in all. Cut to 30 bytes, it ends 10 bytes into the 16
    // of the fmt body.
    const QByteArray good = simple(1, 1, 22050, 16, pcm16);
    // Each row breaks one thing. The extensible header is cut at byte 24, just where its
    // sub-format begins. The junk chunk claims almost 4 GB, so the fmt and data chunks after it
    // count as part of it and no format is found. A block align of 2 cannot hold a stereo frame of
    // 4 bytes.
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"nothing", {}},
        {"only the RIFF tag", "RIFF"},
        {"not WAVE", "RIFF" + le(4, 4) + "AVI " + chunk("data", pcm16)},
        {"truncated header", good.left(30)},
        {"no fmt chunk", riff(chunk("data", pcm16))},
        {"fmt chunk too short", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16).left(12)) + chunk("data", pcm16))},
        {"zero rate", simple(1, 1, 0, 16, pcm16)},
        {"absurdly low rate", simple(1, 1, 1, 16, pcm16)},
        {"absurdly high rate", simple(1, 1, 0x7FFFFFFF, 16, pcm16)},
        {"zero channels", simple(1, 0, 22050, 16, pcm16)},
        {"zero bits", simple(1, 1, 22050, 0, pcm16)},
        {"64-bit integers", simple(1, 1, 22050, 64, pcm16 + pcm16 + pcm16 + pcm16)},
        {"16-bit float", simple(3, 1, 22050, 16, pcm16)},
        {"compressed (ADPCM)", simple(2, 1, 22050, 4, pcm16)},
        {"block align smaller than a frame", riff(chunk("fmt ", fmtBody(1, 2, 22050, 16, 2)) + chunk("data", pcm16))},
        {"extensible header cut short",
         riff(chunk("fmt ", extensibleBody(1, 1, 22050, 16).left(24)) + chunk("data", pcm16))},
        {"extensible with a compressed sub-format",
         riff(chunk("fmt ", extensibleBody(2, 1, 22050, 16)) + chunk("data", pcm16))},
        {"absurd chunk size before fmt",
         riff(chunk("junk", "xx", 0xFFFFFFF0) + chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", pcm16))},
        {"data shorter than one frame", riff(chunk("fmt ", fmtBody(1, 2, 22050, 16)) + chunk("data", le(1, 2)))},
        {"absurd data size with no data", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16))) + "data" + le(0xFFFFFFFF, 4)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const Pcm pcm = parseWave(file);
        EXPECT_TRUE(pcm.empty());
        EXPECT_TRUE(pcm.samples.empty());
        // Must be exactly zero for a missing or zero rate as well; a plain division of 0 by 0
        // would give NaN and fail here.
        EXPECT_EQ(pcm.seconds(), 0.0);
    }
    EXPECT_FALSE(parseWave(good).empty());  // the baseline the damaged files start from
}

TEST(Wave, FormatOfTemplate) {
    const auto f = waveFormat(simple(1, 1, 22050, 16, {}));
    EXPECT_TRUE(f.valid());
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_FALSE(f.isFloat);
    // waveFormat reports all six channels, while parseWave keeps at most two. There is no data
    // chunk here either; the format alone is enough.
    const auto six = waveFormat(riff(chunk("fmt ", extensibleBody(3, 6, 48000, 32))));
    EXPECT_EQ(six.channels, 6);
    EXPECT_TRUE(six.isFloat);
    EXPECT_FALSE(waveFormat("RIFF").valid());
}

TEST(Wave, WrittenFilesReadBack) {
    Pcm pcm{22050, 2, {0.0f, 0.5f, -0.5f, -1.0f, 0.25f, 1.0f}};
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const QByteArray file = writeWave(pcm, bits);
        // The header is 12 bytes of RIFF, 24 of fmt and 8 of data header. Six samples of 24 bits
        // add 18, which makes 62.
        ASSERT_EQ(file.size(), 44 + 6 * bits / 8);
        const auto f = waveFormat(file);
        EXPECT_EQ(f.bitsPerSample, bits);
        const Pcm back = parseWave(file);
        EXPECT_EQ(back.rate, 22050);
        EXPECT_EQ(back.channels, 2);
        ASSERT_EQ(back.samples.size(), 6u);
        // One step of the integer scale: 2 to the power of 1 - bits, so 1/128 for 8 bits and
        // 1/32768 for 16.
        const float step = float(std::ldexp(1.0, 1 - bits));
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(back.samples[i], pcm.samples[i], step) << i;
        // -1 is exactly representable; +1 clips to the largest code.
        EXPECT_EQ(back.samples[3], -1.0f);
        // The largest code lies one step below 1. At 32 bits that step is too small for a float to
        // hold, and the expected value rounds to 1.
        EXPECT_FLOAT_EQ(back.samples[5], 1.0f - step);
    }
}

TEST(Wave, WriterEdgeCases) {
    // 16-bit data read and written again is bit-for-bit the same.
    const QByteArray original = simple(1, 1, 22050, 16, le(0x8000, 2) + le(0x7FFF, 2) + le(0x0001, 2) + le(0xFFFF, 2));
    // Holds for the whole file, header included, so the writer must use the plain 16-byte fmt body
    // and 16 bits when no width is given.
    EXPECT_EQ(writeWave(parseWave(original)), original);

    // Out-of-range and non-finite samples clip; a trailing partial frame is dropped.
    const Pcm wild{8000, 2, {2.0f, -3.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f}};
    const Pcm back = parseWave(writeWave(wild));
    ASSERT_EQ(back.samples.size(), 4u);
    EXPECT_FLOAT_EQ(back.samples[0], 32767 / 32768.0f);
    EXPECT_EQ(back.samples[1], -1.0f);
    // Infinity becomes silence like NaN; only finite values are clipped to the ends of the range.
    EXPECT_EQ(back.samples[2], 0.0f);
    EXPECT_EQ(back.samples[3], 0.0f);

    // A width the writer does not offer falls back to 16 bits.
    EXPECT_EQ(waveFormat(writeWave(Pcm{8000, 1, {0.0f}}, 12)).bitsPerSample, 16);
    // Without a rate or without channels no valid header can be made, so the result is empty.
    // Having no samples is different: that still gives the 44 bytes of header.
    EXPECT_TRUE(writeWave(Pcm{0, 1, {0.0f}}).isEmpty());
    EXPECT_TRUE(writeWave(Pcm{8000, 0, {}}).isEmpty());
    EXPECT_EQ(writeWave(Pcm{8000, 1, {}}).size(), 44);
}
