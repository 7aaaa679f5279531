#include "sound_dsp.h"

#include <algorithm>
#include <cmath>

#include "platform/wave.h"

namespace mkmedia::snd {

namespace {

// A biquad in direct form I, enough for the loudness weighting.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two-stage K-weighting (a high shelf for the head, a high pass below
// 40 Hz), derived for any sample rate.
std::vector<double> kWeighted(const Samples& s, int rate) {
    const double pi = 3.14159265358979323846;
    double K = std::tan(pi * 1681.974450955533 / rate);
    const double Q1 = 0.7071752369554196;
    const double Vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double Vb = std::pow(Vh, 0.4996667741545416);
    double a0 = 1.0 + K / Q1 + K * K;
    Biquad shelf{(Vh + Vb * K / Q1 + K * K) / a0, 2.0 * (K * K - Vh) / a0, (Vh - Vb * K / Q1 + K * K) / a0,
                 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q1 + K * K) / a0};
    K = std::tan(pi * 38.13547087602444 / rate);
    const double Q2 = 0.5003270373238773;
    a0 = 1.0 + K / Q2 + K * K;
    Biquad high{1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q2 + K * K) / a0};
    std::vector<double> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = high.run(shelf.run(s[i]));
    return out;
}

// A second-order Butterworth high pass at `hz`.
Biquad highPass(double hz, int rate) {
    const double pi = 3.14159265358979323846;
    const double K = std::tan(pi * hz / rate), Q = 0.7071067811865476;
    const double a0 = 1.0 + K / Q + K * K;
    return Biquad{1.0 / a0, -2.0 / a0, 1.0 / a0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0};
}

// `s` through a second-order high pass at `hz`; as it is for 0.
void highPassed(Samples& s, double hz, int rate) {
    if (hz <= 0) return;
    Biquad hp = highPass(hz, rate);
    for (float& v : s) v = float(hp.run(v));
}

// The mean power of a signal's 100 ms blocks (half overlapping) that lie
// within 10 dB of its loudest one, in dB plus `offset`: how loud a short
// sound's loud part is.
double loudBlocksDb(const std::vector<double>& w, int rate, double offset) {
    const size_t block = size_t(rate / 10);
    std::vector<double> power;
    for (size_t a = 0; a + block <= w.size(); a += block / 2) {
        double sum = 0;
        for (size_t i = a; i < a + block; ++i) sum += w[i] * w[i];
        power.push_back(sum / double(block));
    }
    if (power.empty()) return -200.0;
    const double loudest = *std::max_element(power.begin(), power.end());
    double sum = 0;
    int n = 0;
    for (double p : power)
        if (p >= loudest * 0.1) sum += p, ++n;
    return sum > 0 ? offset + 10.0 * std::log10(sum / n) : -200.0;
}

}  // namespace

QByteArray waveBytes(const Samples& s, int rate) {
    platform::Pcm pcm;
    pcm.rate = rate;
    pcm.channels = 1;
    pcm.samples = s;
    return platform::writeWave(pcm, 16);
}

Samples readWave(const QByteArray& data, int* rate) {
    const platform::Pcm pcm = platform::parseWave(data);
    if (pcm.empty()) return {};
    Samples out(size_t(pcm.frames()));
    for (size_t f = 0; f < out.size(); ++f) {
        double sum = 0;
        for (int c = 0; c < pcm.channels; ++c) sum += pcm.samples[f * size_t(pcm.channels) + size_t(c)];
        out[f] = float(sum / pcm.channels);
    }
    *rate = pcm.rate;
    return out;
}

double loudness(const Samples& s, int rate) {
    if (s.empty() || rate <= 0) return -200.0;
    const std::vector<double> w = kWeighted(s, rate);
    const size_t block = std::min(w.size(), size_t(rate * 0.4));
    const size_t step = std::max<size_t>(1, block / 4);
    std::vector<double> power;
    for (size_t start = 0; start + block <= w.size(); start += step) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += w[i] * w[i];
        power.push_back(sum / double(block));
    }
    auto lufs = [](double p) { return p > 0 ? -0.691 + 10.0 * std::log10(p) : -200.0; };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : power)
            if (lufs(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -200.0;
    const double relative = gatedMean(lufs(absolute) - 10.0);
    return lufs(relative > 0 ? relative : absolute);
}

void normalise(Samples& s, int rate, double targetLufs, double ceiling) {
    const double now = loudness(s, rate);
    if (now <= -199.0) return;
    double gain = std::pow(10.0, (targetLufs - now) / 20.0);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // At most 6 dB of limiting; beyond that the sound just stays quieter.
    gain = std::min(gain, 2.0 * ceiling / std::max(peak, 1e-9f));
    for (float& v : s) v = float(v * gain);
    if (peak * gain <= ceiling) return;

    // Look-ahead limiter: the gain each sample needs, its minimum over a
    // window of +-2 ms, a 60 ms release, then smoothed over 2 ms, which
    // keeps the gain below what every peak needs without a hard edge.
    const int look = std::max(1, rate / 500);
    const size_t n = s.size();
    std::vector<float> need(n), held(n);
    for (size_t i = 0; i < n; ++i) need[i] = std::fabs(s[i]) > ceiling ? float(ceiling / std::fabs(s[i])) : 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float m = 1.0f;
        const size_t lo = i >= size_t(look) ? i - look : 0, hi = std::min(n - 1, i + look);
        for (size_t j = lo; j <= hi; ++j) m = std::min(m, need[j]);
        held[i] = m;
    }
    const float release = float(1.0 - std::exp(-1.0 / (0.06 * rate)));
    float g = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        g = std::min(held[i], g + (1.0f - g) * release);
        held[i] = g;
    }
    const int half = look / 2;
    double sum = 0;
    std::vector<float> smooth(n);
    // Running mean over [i - half, i + half], edges padded with 1.
    for (int j = -half; j <= half; ++j) sum += (j >= 0 && size_t(j) < n) ? held[size_t(j)] : 1.0f;
    for (size_t i = 0; i < n; ++i) {
        smooth[i] = float(sum / (2 * half + 1));
        const long out = long(i) - half, in = long(i) + half + 1;
        sum -= (out >= 0) ? held[size_t(out)] : 1.0f;
        sum += (size_t(in) < n) ? held[size_t(in)] : 1.0f;
    }
    for (size_t i = 0; i < n; ++i) s[i] = std::clamp(s[i] * smooth[i], float(-ceiling), float(ceiling));
}

void trimQuiet(Samples& s, int rate, double belowPeakDb, double keepBefore, double keepAfter) {
    const size_t win = std::max(1, rate / 100);
    if (s.size() < win) return;
    std::vector<double> rms;
    for (size_t start = 0; start + win <= s.size(); start += win) {
        double sum = 0;
        for (size_t i = start; i < start + win; ++i) sum += double(s[i]) * s[i];
        rms.push_back(std::sqrt(sum / double(win)));
    }
    const double loudest = *std::max_element(rms.begin(), rms.end());
    if (loudest <= 0) return;
    const double threshold = std::max(loudest * std::pow(10.0, -belowPeakDb / 20.0), 3e-4);
    size_t first = 0, last = rms.size() - 1;
    while (first < rms.size() && rms[first] < threshold) ++first;
    while (last > first && rms[last] < threshold) --last;
    if (first >= rms.size()) return;
    const long from = std::max(0L, long(first * win) - long(keepBefore * rate));
    const long to = std::min(long(s.size()), long((last + 1) * win) + long(keepAfter * rate));
    s = Samples(s.begin() + from, s.begin() + to);
}

void removeDc(Samples& s, int rate) {
    if (s.empty()) return;
    double mean = 0;
    for (float v : s) mean += v;
    mean /= double(s.size());
    // A first-order DC blocker at 10 Hz, far below anything heard.
    const double r = 1.0 - 2.0 * 3.14159265358979323846 * 10.0 / rate;
    double x1 = 0, y1 = 0;
    for (float& v : s) {
        const double x = v - mean;
        y1 = x - x1 + r * y1;
        x1 = x;
        v = float(y1);
    }
}

int removeTicks(Samples& s, int rate) {
    // The high band, filtered forwards and backwards so it lines up with the sound.
    std::vector<double> high(s.begin(), s.end());
    for (int pass = 0; pass < 2; ++pass) {
        Biquad a = highPass(3000.0, rate), b = highPass(3000.0, rate);
        for (double& v : high) v = b.run(a.run(v));
        std::reverse(high.begin(), high.end());
    }
    const size_t win = std::max<size_t>(1, size_t(rate / 1000)), n = high.size() / win;
    const size_t around = 10;  // windows either side: 20 ms
    if (n < 2 * around + 1) return 0;
    std::vector<double> peak(n), power(n);
    for (size_t w = 0; w < n; ++w) {
        for (size_t i = w * win; i < (w + 1) * win; ++i)
            peak[w] = std::max(peak[w], std::fabs(high[i])), power[w] += high[i] * high[i];
        power[w] /= double(win);
    }
    std::vector<double> keep(s.size(), 1.0);  // how much of the high band stays
    int ticks = 0;
    for (size_t w = 0; w < n; ++w) {
        double sum = 0;
        size_t count = 0;
        for (size_t j = w >= around ? w - around : 0; j <= std::min(n - 1, w + around); ++j)
            if (j + 1 < w || j > w + 1) sum += power[j], ++count;
        const double context = count ? std::sqrt(sum / double(count)) : 0;
        if (peak[w] < 6.3 * context || peak[w] < 1e-3) continue;
        ++ticks;
        // The tick's window and its neighbours, eased in and out over a window more.
        const long from = long(w * win) - 2 * long(win), to = long((w + 1) * win) + 2 * long(win);
        for (long i = std::max(0L, from); i < std::min(long(s.size()), to); ++i) {
            const double u = std::min(double(i - from), double(to - i)) / double(win);
            keep[size_t(i)] = std::min(keep[size_t(i)], 1.0 - std::min(1.0, u));
        }
    }
    for (size_t i = 0; i < s.size(); ++i)
        if (keep[i] < 1.0) s[i] = float(s[i] - (1.0 - keep[i]) * high[i]);
    return ticks;
}

void fadeEnds(Samples& s, int rate, double in, double out) {
    const double pi = 3.14159265358979323846;
    const size_t n = s.size();
    const size_t a = std::min(n, size_t(in * rate)), b = std::min(n, size_t(out * rate));
    for (size_t i = 0; i < a; ++i) s[i] *= float(0.5 - 0.5 * std::cos(pi * double(i) / double(a)));
    for (size_t i = 0; i < b; ++i) s[n - 1 - i] *= float(0.5 - 0.5 * std::cos(pi * double(i) / double(b)));
}

void softenBursts(Samples& s, int rate) {
    const size_t win = std::max<size_t>(1, size_t(rate / 400));  // 2.5 ms
    const size_t n = s.size() / win;
    if (n < 16) return;
    std::vector<double> peak(n), power(n);
    for (size_t w = 0; w < n; ++w) {
        double p = 0, sum = 0;
        for (size_t i = w * win; i < (w + 1) * win; ++i)
            p = std::max(p, double(std::fabs(s[i]))), sum += double(s[i]) * s[i];
        peak[w] = p, power[w] = sum / double(win);
    }
    // The body: the level the loudest tenth of the windows reach.
    std::vector<double> sorted = peak;
    std::nth_element(sorted.begin(), sorted.begin() + long(n * 9 / 10), sorted.end());
    const double body = sorted[n * 9 / 10];
    if (body <= 0) return;
    const size_t around = 6;  // windows either side: 15 ms
    std::vector<double> gain(n, 1.0);
    for (size_t w = 0; w < n; ++w) {
        if (peak[w] <= body) continue;
        double sum = 0;
        size_t count = 0;
        for (size_t j = w >= around ? w - around : 0; j <= std::min(n - 1, w + around); ++j)
            if (j + 1 < w || j > w + 1) sum += power[j], ++count;
        const double context = count ? std::sqrt(sum / double(count)) : 0;
        // A burst: its neighbourhood (itself left out) is 12 dB or more under it.
        if (context * 4 < std::sqrt(power[w])) gain[w] = std::min(gain[w], body * 0.5 / peak[w]);
    }
    // Smooth: each window's gain is the least of its neighbours', eased in
    // and out over a window, so the cut has no edge of its own.
    std::vector<double> held(n);
    for (size_t w = 0; w < n; ++w) held[w] = std::min({gain[w], w ? gain[w - 1] : 1.0, w + 1 < n ? gain[w + 1] : 1.0});
    for (size_t i = 0; i < n * win; ++i) {
        const double pos = (double(i) + 0.5) / double(win) - 0.5;
        const size_t w0 = size_t(std::max(0.0, std::floor(pos))), w1 = std::min(n - 1, w0 + 1);
        const double u = std::clamp(pos - double(w0), 0.0, 1.0);
        const double mix = 0.5 - 0.5 * std::cos(3.14159265358979323846 * u);
        s[i] = float(s[i] * (held[w0] * (1 - mix) + held[w1] * mix));
    }
}

void trimStart(Samples& s, int rate, double softDb, double loudDb, double lead, double latest, double maxBoostDb) {
    const float soft = float(std::pow(10.0, softDb / 20.0)), loud = float(std::pow(10.0, loudDb / 20.0));
    auto firstAbove = [&](float level) {
        return size_t(std::find_if(s.begin(), s.end(), [level](float v) { return std::fabs(v) >= level; }) - s.begin());
    };
    const size_t firstSoft = firstAbove(soft);
    if (firstSoft >= s.size()) return;
    const size_t firstLoud = std::min(firstAbove(loud), s.size() - 1);
    const long late = long(latest * rate);
    long cut = std::max(0L, long(firstSoft) - long(lead * rate));
    if (long(firstLoud) - cut > late && maxBoostDb > 0) {
        // A soft onset: raised along a ramp that ends at the loud part, as
        // little as makes its first `latest` seconds reach `loudDb`.
        const size_t span = firstLoud - size_t(cut);
        auto peakWith = [&](double boost) {
            double peak = 0;
            // Past the caller's fade-in, which will soften the first `lead` seconds.
            for (long i = long(lead * rate); i < late; ++i)
                peak = std::max(peak, std::fabs(s[size_t(cut + i)]) * std::pow(boost, 1.0 - double(i) / double(span)));
            return peak;
        };
        double lo = 1.0, hi = std::pow(10.0, maxBoostDb / 20.0);
        if (peakWith(hi) >= loud) {
            for (int step = 0; step < 30; ++step) (peakWith(0.5 * (lo + hi)) >= loud ? hi : lo) = 0.5 * (lo + hi);
            for (size_t i = 0; i < span; ++i) s[size_t(cut) + i] *= float(std::pow(hi, 1.0 - double(i) / double(span)));
            s.erase(s.begin(), s.begin() + cut);
            return;
        }
    }
    cut = std::max(cut, long(firstLoud) - late);
    s.erase(s.begin(), s.begin() + cut);
}

double heardLoudness(const Samples& s, int rate) {
    // Fourth order: two Butterworth sections, about as steep as a small speaker's roll-off.
    Biquad a = highPass(300.0, rate), b = highPass(300.0, rate);
    Samples high(s.size());
    for (size_t i = 0; i < s.size(); ++i) high[i] = float(b.run(a.run(s[i])));
    return loudness(high, rate);
}

double heardWordLevel(const Samples& s, int rate) {
    Biquad a = highPass(300.0, rate), b = highPass(300.0, rate);
    std::vector<double> high(s.size());
    for (size_t i = 0; i < s.size(); ++i) high[i] = b.run(a.run(s[i]));
    return loudBlocksDb(high, rate, 0.0);
}

QByteArray finishedWave(Samples s, double levelDb) { return waveBytes(finishSound(std::move(s), levelDb)); }

double shortLoudness(const Samples& s, int rate) { return loudBlocksDb(kWeighted(s, rate), rate, -0.691); }

void evenNotes(std::vector<Samples>& notes, int rate, double ceiling) {
    std::vector<double> levels;
    for (const Samples& n : notes) levels.push_back(shortLoudness(n, rate));
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty() || sorted[sorted.size() / 2] <= -199.0) return;
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < notes.size(); ++i) {
        float peak = 0;
        for (float v : notes[i]) peak = std::max(peak, std::fabs(v));
        if (levels[i] <= -199.0 || peak <= 0) continue;
        const double gain = std::min(std::pow(10.0, (median - levels[i]) / 20.0), ceiling / peak);
        for (float& v : notes[i]) v = float(v * gain);
    }
}

Samples finishSound(Samples s, double levelDb) {
    removeDc(s, kRate);
    trimQuiet(s, kRate, 60.0, 0.0, 0.03);
    // Levelled like the speech; a sound a small speaker would lose (its
    // energy lies low) is raised, and where its low peaks then hit the
    // ceiling, its lowest notes are thinned by a rising high pass until it
    // is heard (on a full-range speaker it keeps its body above that).
    Samples out;
    for (double cut : {0.0, 80.0, 120.0, 160.0, 220.0}) {
        out = s;
        highPassed(out, cut, kRate);
        const double base = kTargetLufs + levelDb;
        const double now = loudness(out, kRate), heard = heardLoudness(out, kRate);
        if (now <= -199.0 || heard <= -199.0) break;
        // Raised at most 3 dB above the speech, so it does not boom on a
        // full-range speaker; the rising cut does the rest.
        const double target = std::clamp(now + kHeardFloorLufs - heard, base, base + 3.0);
        normalise(out, kRate, target, kCeiling);
        if (heardLoudness(out, kRate) >= kHeardFloorLufs - 0.5) break;
    }
    // Heard at once: within a few milliseconds of the file's start.
    trimStart(out, kRate, -50.0, -40.0, 0.003, 0.0045, 0.0);
    fadeEnds(out, kRate, 0.003, 0.03);
    return out;
}

namespace {

// How far under the loudest 10 ms a recording's own noise lies: the level
// a fifth of its 10 ms windows stay under (a room's hiss or whine fills the
// pauses around a word).
double noiseBelowPeakDb(const Samples& s, int rate) {
    const size_t win = std::max(1, rate / 100);
    std::vector<double> rms;
    for (size_t start = 0; start + win <= s.size(); start += win) {
        double sum = 0;
        for (size_t i = start; i < start + win; ++i) sum += double(s[i]) * s[i];
        rms.push_back(std::sqrt(sum / double(win)) + 1e-12);
    }
    if (rms.size() < 5) return 200.0;
    const double loudest = *std::max_element(rms.begin(), rms.end());
    std::nth_element(rms.begin(), rms.begin() + long(rms.size() / 5), rms.end());
    return 20.0 * std::log10(loudest / rms[rms.size() / 5]);
}

}  // namespace

Samples finishSpeech(Samples s, int rate, bool recorded) {
    removeDc(s, rate);
    // The voice's trailing breath and soft endings ("f", "s") lie some 50 dB
    // under the vowels: keep them.
    if (recorded)
        trimQuiet(s, rate, std::min(38.0, noiseBelowPeakDb(s, rate) - 10.0), 0.01, 0.05);
    else
        trimQuiet(s, rate, 60.0, 0.03, 0.06);
    softenBursts(s, rate);
    // A word whose energy lies in the voice's fundamental is thinned below
    // a rising cut, and made at most 3 dB louder overall, until a small
    // speaker gives it near the others' level; on a full-range speaker it
    // keeps its body above the cut.
    Samples out;
    for (double cut : {0.0, 120.0, 160.0, 200.0, 240.0}) {
        out = s;
        highPassed(out, cut, rate);
        normalise(out, rate, kTargetLufs, kCeiling);
        const double short_ = kSpeechHeardFloorDb - heardWordLevel(out, rate);
        if (short_ <= 0) break;
        normalise(out, rate, kTargetLufs + std::min(short_, 3.0), kCeiling);
        if (heardWordLevel(out, rate) >= kSpeechHeardFloorDb) break;
    }
    if (recorded)
        trimStart(out, rate, -42.0, -36.0, 0.003, 0.005, 6.0);
    else
        trimStart(out, rate, -55.0, -40.0, 0.003, 0.005, 18.0);
    fadeEnds(out, rate, 0.003, 0.04);
    return out;
}

}  // namespace mkmedia::snd
