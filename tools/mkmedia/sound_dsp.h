#pragma once
// Sample-level helpers shared by the speech and the synthesised sounds: the
// run folder's wave format, loudness, trimming and fades.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mkmedia::snd {

// Every sound the program ships is 22050 Hz, 16-bit, mono: the recording
// format too, so a parent's recording sits among them unnoticed.
constexpr int kRate = 22050;

using Samples = std::vector<float>;  // mono, -1..1

// A canonical 44-byte-header PCM wave file, 16-bit mono, without dither, so
// the same samples always give the same bytes.
QByteArray waveBytes(const Samples& s, int rate = kRate);
// Reads wave data as the program does, its channels mixed to one. Malformed
// or empty: no samples, and *rate is left alone.
Samples readWave(const QByteArray& data, int* rate);

// Integrated loudness in LUFS (K-weighted, gated, 400 ms blocks; a sound
// shorter than a block is one block). Silence gives -200.
double loudness(const Samples& s, int rate);

// Scales the sound to `targetLufs`; peaks above `ceiling` are held down by a
// short look-ahead limiter, and when that would take more than 6 dB the whole
// sound is made quieter instead, so clicks and bangs are not squashed.
void normalise(Samples& s, int rate, double targetLufs, double ceiling);

// Cuts leading and trailing quiet: everything more than `belowPeakDb` under
// the loudest 10 ms, keeping `keepBefore`/`keepAfter` seconds of margin so
// soft onsets ("f", "h", "s") survive.
void trimQuiet(Samples& s, int rate, double belowPeakDb, double keepBefore, double keepAfter);

// Raised-cosine fades at both ends (lengths in seconds, clipped to the sound).
void fadeEnds(Samples& s, int rate, double in, double out);

// Deterministic noise for recipes: the same seed always gives the same sound.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Uniform in [-1, 1).
    float next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
        return float(double(v >> 11) / double(1ull << 53) * 2.0 - 1.0);
    }

private:
    uint64_t state_;
};

}  // namespace mkmedia::snd
