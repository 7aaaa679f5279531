#include "platform/wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/littleendian.h"

namespace platform {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Rates outside this range are not audio we can play: a "1 Hz" file would
// hold the window for hours, and a zero rate divides by nothing.
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 1000000;

struct Layout {
    WaveFormat format;
    int bytesPerSample = 0;  // container width of one sample
    int frameBytes = 0;      // block align: the stride of one frame
};

// Where the pieces of a file are; offsets and sizes are already clipped to the file.
struct Chunks {
    std::optional<Layout> layout;
    qsizetype dataOffset = -1;
    qsizetype dataSize = 0;
    qint64 declaredDataSize = 0;  // as the header says, before clipping
};

std::optional<Layout> readFmt(const char* p, qsizetype size) {
    if (size < 16) return std::nullopt;
    std::uint16_t tag = le16(p);
    const std::uint16_t channels = le16(p + 2);
    const std::uint32_t rate = le32(p + 4);
    const std::uint16_t blockAlign = le16(p + 12);
    const std::uint16_t bits = le16(p + 14);
    if (tag == kFormatExtensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID whose
        // first two bytes are the plain format tag.
        if (size < 40) return std::nullopt;
        tag = le16(p + 24);
    }
    if (tag != kFormatPcm && tag != kFormatFloat) return std::nullopt;
    if (channels == 0 || rate < kMinRate || rate > kMaxRate) return std::nullopt;

    Layout l;
    l.format.rate = int(rate);
    l.format.channels = channels;
    l.format.bitsPerSample = bits;
    l.format.isFloat = tag == kFormatFloat;
    // The container is whole bytes: 20-bit samples live in 24-bit slots.
    l.bytesPerSample = (bits + 7) / 8;
    if (l.format.isFloat) {
        if (bits != 32 && bits != 64) return std::nullopt;
    } else if (l.bytesPerSample < 1 || l.bytesPerSample > 4) {
        return std::nullopt;
    }
    const int minFrame = l.bytesPerSample * channels;
    // Some writers leave block align at zero; a frame is then just the samples.
    // A smaller block than the samples need cannot be read; a larger one is padding.
    l.frameBytes = blockAlign == 0 ? minFrame : blockAlign;
    if (l.frameBytes < minFrame) return std::nullopt;
    return l;
}

Chunks scan(const QByteArray& file) {
    Chunks c;
    const qsizetype n = file.size();
    const char* d = file.constData();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return c;
    // The RIFF size is often wrong in the wild; the file's own length decides.
    qsizetype pos = 12;
    while (pos + 8 <= n) {
        const char* id = d + pos;
        const qsizetype size = qsizetype(le32(d + pos + 4));
        const qsizetype body = pos + 8;
        const qsizetype avail = std::min(size, n - body);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (!c.layout) c.layout = readFmt(d + body, avail);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (c.dataOffset < 0) {
                c.dataOffset = body;
                c.dataSize = avail;
                c.declaredDataSize = size;
            }
        }
        if (c.layout && c.dataOffset >= 0) break;
        if (size > n - body) break;  // a truncated chunk is the last one
        // Chunks are word aligned: an odd-sized chunk is followed by a pad byte.
        pos = body + size + (size & 1);
    }
    return c;
}

float sampleAt(const char* p, const Layout& l) {
    if (l.format.isFloat) {
        double v;
        if (l.bytesPerSample == 4) {
            float f;
            const std::uint32_t bits = le32(p);
            std::memcpy(&f, &bits, 4);
            v = f;
        } else {
            const std::uint64_t bits = std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
            std::memcpy(&v, &bits, 8);
        }
        if (!std::isfinite(v)) return 0.0f;
        return float(std::clamp(v, -1.0, 1.0));
    }
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    switch (l.bytesPerSample) {
    case 1: return float((int(b[0]) - 128) / 128.0);
    case 2: return float(std::int16_t(le16(p)) / 32768.0);
    case 3: {
        std::int32_t v = std::int32_t(b[0] | (b[1] << 8) | (b[2] << 16));
        if (v & 0x800000) v -= 0x1000000;
        return float(v / 8388608.0);
    }
    default: return float(std::int32_t(le32(p)) / 2147483648.0);
    }
}

}  // namespace

WaveFormat waveFormat(const QByteArray& file) {
    const Chunks c = scan(file);
    return c.layout ? c.layout->format : WaveFormat{};
}

double waveSeconds(const QByteArray& head, qint64 fileSize) {
    const Chunks c = scan(head);
    if (!c.layout || c.dataOffset < 0) return -1;
    const qint64 bytes = std::min(c.declaredDataSize, std::max<qint64>(0, fileSize - c.dataOffset));
    return double(bytes / c.layout->frameBytes) / c.layout->format.rate;
}

Pcm parseWave(const QByteArray& file) {
    Pcm pcm;
    const Chunks c = scan(file);
    if (!c.layout) return pcm;
    const Layout& l = *c.layout;
    pcm.rate = l.format.rate;
    pcm.channels = std::min(l.format.channels, 2);
    if (c.dataOffset < 0) return pcm;

    // Only whole frames count; the allocation is bounded by the bytes present.
    const qsizetype frames = c.dataSize / l.frameBytes;
    pcm.samples.resize(size_t(frames) * size_t(pcm.channels));
    const char* p = file.constData() + c.dataOffset;
    float* out = pcm.samples.data();
    for (qsizetype f = 0; f < frames; ++f, p += l.frameBytes) {
        for (int ch = 0; ch < pcm.channels; ++ch) *out++ = sampleAt(p + ch * l.bytesPerSample, l);
    }
    return pcm;
}

QByteArray writeWave(const Pcm& pcm, int bitsPerSample) {
    if (pcm.rate <= 0 || pcm.channels <= 0 || pcm.channels > 0xFFFF) return {};
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32) bitsPerSample = 16;
    const int bytes = bitsPerSample / 8;
    const long long frames = pcm.frames();
    const long long dataSize = frames * pcm.channels * bytes;
    if (dataSize > 0xFFFFFFFFLL - 36) return {};

    QByteArray out;
    out.reserve(qsizetype(44 + dataSize));
    auto put16 = [&out](std::uint32_t v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.append("RIFF", 4);
    put32(std::uint32_t(36 + dataSize));
    out.append("WAVEfmt ", 8);
    put32(16);
    put16(kFormatPcm);
    put16(std::uint32_t(pcm.channels));
    put32(std::uint32_t(pcm.rate));
    put32(std::uint32_t(pcm.rate) * std::uint32_t(pcm.channels * bytes));
    put16(std::uint32_t(pcm.channels * bytes));
    put16(std::uint32_t(bitsPerSample));
    out.append("data", 4);
    put32(std::uint32_t(dataSize));

    // Full scale is 2^(bits-1), the reader's divisor, so a read file writes
    // back bit for bit; +1.0 clips to the largest code.
    const double scale = std::ldexp(1.0, bitsPerSample - 1);
    const double top = scale - 1.0;
    const size_t count = size_t(frames) * size_t(pcm.channels);
    for (size_t i = 0; i < count; ++i) {
        float s = pcm.samples[i];
        if (!std::isfinite(s)) s = 0.0f;
        const double v = std::clamp(std::nearbyint(double(s) * scale), -scale, top);
        if (bitsPerSample == 8) {
            out.append(char(int(v) + 128));
            continue;
        }
        const std::uint32_t u = std::uint32_t(std::int64_t(v));
        for (int b = 0; b < bytes; ++b) out.append(char((u >> (8 * b)) & 0xFF));
    }
    return out;
}

}  // namespace platform
