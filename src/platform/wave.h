#pragma once
// RIFF WAVE reading and writing. The reader takes whatever the program's data
// files and the user's recordings may hold (PCM of any common width, float,
// the extensible header) and treats anything it cannot make sense of as
// silence: it never crashes and never allocates more than the input justifies.
#include <QByteArray>

#include <vector>

namespace platform {

// Decoded audio: interleaved samples in -1..1, at most two channels.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    long long frames() const { return channels > 0 ? (long long)(samples.size() / size_t(channels)) : 0; }
    double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
    bool empty() const { return rate <= 0 || channels <= 0 || frames() == 0; }
};

// The format a wave file's "fmt " chunk declares, as far as it is usable.
struct WaveFormat {
    int rate = 0;
    int channels = 0;  // as stored, before any mixing down
    int bitsPerSample = 0;
    bool isFloat = false;
    bool valid() const { return rate > 0 && channels > 0 && bitsPerSample > 0; }
};

// The declared format of a wave file (invalid when there is no usable fmt chunk).
WaveFormat waveFormat(const QByteArray& file);

// How long the sound of a wave file of `fileSize` bytes lasts, from its first
// bytes alone (`head`, which holds at least its format and the start of its
// data): the data chunk's declared size, clipped to the file. -1 when the
// head holds no usable format or no data chunk.
double waveSeconds(const QByteArray& head, qint64 fileSize);

// Decodes a wave file. Rate and channels are filled in whenever the format is
// usable, even if there are no samples (an empty template still tells its
// format). Files with more than two channels keep their first two. A data
// chunk that runs past the end of the file yields the frames that are there.
Pcm parseWave(const QByteArray& file);

// A canonical PCM wave file (44-byte header) of `pcm`: 8-bit unsigned or
// 16/24/32-bit signed (any other width writes 16). Samples are clipped to -1..1;
// a trailing partial frame is dropped. Empty when rate or channels are not
// positive.
QByteArray writeWave(const Pcm& pcm, int bitsPerSample = 16);

}  // namespace platform
