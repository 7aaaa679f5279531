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

// Turns down the short bursts of plosives ("b", "p", "t") that stand above
// the vowels: a window of a few milliseconds louder than the sound's body
// (its loud vowels) and far louder than the 30 ms around it is brought
// under the body, so the word has no pop.
void softenBursts(Samples& s, int rate);

// Takes out a recording's DC offset (its mean, then what drifts below
// 10 Hz), so a fade does not ramp the offset in and out as a thump.
void removeDc(Samples& s, int rate);

// Takes out the ticks of a recording: a millisecond whose sound above
// 3 kHz stands 16 dB or more over the 20 ms around it loses what it has
// above 3 kHz (eased in and out), so the call under the tick stays whole.
// Returns how many ticks it took out.
int removeTicks(Samples& s, int rate);

// Raised-cosine fades at both ends (lengths in seconds, clipped to the sound).
void fadeEnds(Samples& s, int rate, double in, double out);

// Cuts the quiet before a levelled sound so that it is heard at once: the cut
// lies `lead` seconds before the first sample at `softDb` dBFS. When the
// first sample at `loudDb` lies more than `latest` seconds after the cut (a
// soft consonant: "f", "th", "h"), the soft stretch is raised, up to
// `maxBoostDb`, so that it is heard from the start and stays whole; beyond
// that the cut moves to `latest` seconds before the loud part. The caller
// fades in over the lead.
void trimStart(Samples& s, int rate, double softDb, double loudDb, double lead, double latest, double maxBoostDb);

// The loudness a small speaker gives (LUFS of the sound above 300 Hz): a
// laptop's or a tablet's speaker plays next to nothing below that.
double heardLoudness(const Samples& s, int rate);

// The loudness every spoken file is brought to, and the ceiling of its peaks;
// the other sounds use the same, so nothing jumps out.
constexpr double kTargetLufs = -20.0;
constexpr double kCeiling = 0.89;  // -1 dBFS
// At kTargetLufs the speech is heard at about -24 LUFS on a small speaker
// (the median over the spoken files; -21 to -27); a sound whose energy lies
// low is raised until it is heard at least as loud, so a drum is not lost
// beside the voice.
constexpr double kHeardFloorLufs = -24.0;

// How every sound but the speech ends: leading and trailing quiet cut, no
// click at either end, the speech's loudness plus `levelDb`, raised where a
// small speaker would lose it.
Samples finishSound(Samples s, double levelDb);
// The same as a wave file's bytes.
QByteArray finishedWave(Samples s, double levelDb);

// How every spoken file ends, the voice's and a recorded one alike: cut
// close at the start so a tapped letter is heard at once (a soft first
// consonant raised rather than cut), trailing breath kept, bursts softened,
// levelled to kTargetLufs, and a word a small speaker would lose (the
// voice's fundamental carrying its energy) thinned below until it is heard
// within reach of the other words. A recording made in a room has its own
// noise (hiss, a whine) some 45 dB under its vowels: `recorded` trims and
// raises soft onsets only above that, so the noise is neither kept nor raised.
Samples finishSpeech(Samples s, int rate, bool recorded = false);
// How loud a word's loud part is on a small speaker: the mean power of its
// 100 ms blocks above 300 Hz that lie within 10 dB of the loudest, in dB.
// A listener judges a short word by its loud part.
double heardWordLevel(const Samples& s, int rate);
// Every spoken word reaches at least this heard level: the median word,
// levelled to kTargetLufs, is heard at about -21 dB.
constexpr double kSpeechHeardFloorDb = -22.0;

// The loudness of a short sound's loud part: the mean of its 100 ms
// K-weighted blocks within 10 dB of the loudest, in LUFS. A struck note
// sounds as loud as its strike, which the integrated loudness (400 ms
// blocks) would average away with the decay.
double shortLoudness(const Samples& s, int rate);

// Brings an instrument's notes to the same short loudness (their median),
// none above `ceiling`, so no key of the keyboard jumps out.
void evenNotes(std::vector<Samples>& notes, int rate, double ceiling);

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
