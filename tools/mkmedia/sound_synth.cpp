/*
 * Turns the text of a sound recipe into a buffer of samples and converts between note names,
 * keyboard notes, MIDI keys and frequencies. Parser checks the text line by line and fills a
 * Recipe with settings and timed events. Each copy of each event then gets its own Renderer, which
 * makes a source signal sample by sample, filters it and shapes its loudness. renderRecipe adds
 * these parts into one mix at their start times and runs the reverb over the whole. Errors travel
 * as RecipeError up to renderRecipe, which turns them into a false result and a message.
 */
#include "sound_synth.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace mkmedia::snd {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 20.0;  // no recipe needs longer; a typo must not fill the disk

// Thrown through fail() and caught twice: Parser::parse adds the line number and throws again, and
// renderRecipe adds the recipe's name and ends the journey there. The text crosses std::string as
// UTF-8 in both directions, so non-ASCII recipe text survives in messages.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& what) { throw RecipeError(what.toStdString()); }

// Piecewise-linear value over time; frequencies interpolate in log space.
struct Contour {
    // at() does a binary search, so the order matters. Two points may share a time, which makes a
    // jump: past that moment the later one counts.
    std::vector<std::pair<double, double>> pts;  // (time, value), sorted by time
    bool logScale = false;
    bool empty() const { return pts.empty(); }
    // Holds the first value before the first point and the last value after the last. With points
    // 100@0 and 400@1, t=0.5 gives 250 on the linear scale but 200 on the log scale, the middle in
    // pitch. The log form needs both neighbours above zero and otherwise falls back to linear.
    double at(double t) const {
        if (pts.empty()) return 0;
        if (t <= pts.front().first) return pts.front().second;
        if (t >= pts.back().first) return pts.back().second;
        // Finds the first point strictly later than t. The two early returns above guarantee that
        // it exists and has a predecessor, so hi - 1 is valid.
        auto hi = std::upper_bound(pts.begin(), pts.end(), t, [](double v, const auto& p) { return v < p.first; });
        auto lo = hi - 1;
        const double span = hi->first - lo->first;
        const double u = span > 0 ? (t - lo->first) / span : 1.0;
        if (logScale && lo->second > 0 && hi->second > 0) return lo->second * std::pow(hi->second / lo->second, u);
        return lo->second + (hi->second - lo->second) * u;
    }
};

struct Formants {
    double f[4];
    double gain;
};

// Formant targets (Hz) of a mid-sized voice; "size" scales them. The
// consonant-like entries are quieter, which makes m-a, w-a, l-a onsets.
const std::map<QString, Formants>& vowelTable() {
    // Built once, on the first call. The parser compares the result of find() with end() from a
    // second call, which works because both refer to this one table.
    static const std::map<QString, Formants> table = {
        {QStringLiteral("i"), {{270, 2290, 3010, 3600}, 1.0}},  {QStringLiteral("ih"), {{390, 1990, 2550, 3600}, 1.0}},
        {QStringLiteral("e"), {{530, 1840, 2480, 3600}, 1.0}},  {QStringLiteral("ae"), {{660, 1720, 2410, 3600}, 1.0}},
        {QStringLiteral("a"), {{730, 1090, 2440, 3600}, 1.0}},  {QStringLiteral("aw"), {{570, 840, 2410, 3600}, 1.0}},
        {QStringLiteral("o"), {{500, 900, 2400, 3600}, 1.0}},   {QStringLiteral("u"), {{300, 870, 2240, 3600}, 1.0}},
        {QStringLiteral("uh"), {{640, 1190, 2390, 3600}, 1.0}}, {QStringLiteral("er"), {{490, 1350, 1690, 3600}, 1.0}},
        {QStringLiteral("m"), {{250, 1000, 2200, 3600}, 0.2}},  {QStringLiteral("n"), {{250, 1600, 2500, 3600}, 0.2}},
        {QStringLiteral("w"), {{290, 610, 2150, 3600}, 0.5}},   {QStringLiteral("y"), {{260, 2070, 3020, 3600}, 0.5}},
        {QStringLiteral("r"), {{310, 1060, 1380, 3600}, 0.6}},  {QStringLiteral("l"), {{360, 1000, 2600, 3600}, 0.6}},
        {QStringLiteral("g"), {{250, 1500, 2500, 3600}, 0.05}},
    };
    return table;
}

// One struct serves all three kinds, and the parser accepts every key for each of them. A key that
// the kind does not use is stored without effect, such as color= on a tone.
struct Event {
    QString kind;
    int line = 0;
    double at = 0, dur = 0.5;
    int repeat = 1;
    double every = 0, step = 0, fall = 0, gainDb = 0;
    // The short default attack and release keep an event from starting or stopping with a click. A
    // decay of 0 means no exponential decay.
    double attack = 0.005, release = 0.02, decay = 0;
    // An empty contour means the setting is off: no filter for lp, hp and bp, a constant 1 for amp
    // and index.
    Contour amp, f, lp, hp, bp, index;
    // res shapes lp and hp, q shapes bp. At 0.707 the low-pass and high-pass have no peak at their
    // corner frequency.
    double res = 0.707, q = 4;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    // tone
    QString wave = QStringLiteral("sine");
    double width = 0.5;
    std::vector<double> partials;
    double stretch = 0, hdecay = 0, detune = 0, fm = 0;
    // noise
    QString color = QStringLiteral("white");
    // voice
    std::vector<std::pair<double, Formants>> vowels;
    double size = 1, breath = 0.05, rough = 0, tilt = 1800, bw = 1;
};

struct Recipe {
    // A length of 0 makes renderRecipe work out the length from the events.
    double level = 0, length = 0;
    double reverbWet = 0, reverbRoom = 0.5, reverbDamp = 0.5;
    std::vector<Event> events;
};

class Parser {
public:
    Parser(double noteHz) : noteHz_(noteHz) {}

    // Refuses infinities and NaN as well as text that is no number, so the range checks further on
    // can rely on ordinary comparisons.
    double number(const QString& s) const {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || !std::isfinite(v)) fail(QStringLiteral("not a number: \"%1\"").arg(s));
        return v;
    }

    // Tries a note name first, then a multiple of the played note, then plain Hz. With noteHz_ at
    // 220, "2.01x" gives 442.2 Hz.
    double frequency(const QString& s) const {
        if (const int midi = midiKey(s); midi >= 0) return keyFrequency(midi);
        if (s.endsWith(u'x')) {
            if (noteHz_ <= 0) fail(QStringLiteral("\"%1\": multiples of the note only work in an instrument").arg(s));
            return number(s.chopped(1)) * noteHz_;
        }
        return number(s);
    }

    Contour contour(const QString& s, bool isFrequency) const {
        Contour c;
        c.logScale = isFrequency;
        for (const QString& item : s.split(u',', Qt::SkipEmptyParts)) {
            const qsizetype atSign = item.indexOf(u'@');
            const QString v = atSign < 0 ? item : item.left(atSign);
            // Only the first point may leave out its time, which is then 0. A later point without
            // one gets -1, so the check below refuses it together with times that were written as
            // negative.
            const double t = atSign < 0 ? (c.pts.empty() ? 0.0 : -1.0) : number(item.mid(atSign + 1));
            if (t < 0) fail(QStringLiteral("\"%1\": every point after the first needs @time").arg(s));
            if (!c.pts.empty() && t < c.pts.back().first) fail(QStringLiteral("\"%1\": times must not go back").arg(s));
            c.pts.emplace_back(t, isFrequency ? frequency(v) : number(v));
        }
        if (c.pts.empty()) fail(QStringLiteral("empty value"));
        return c;
    }

    // A positive want demands exactly that many numbers; the default takes any count but zero.
    std::vector<double> list(const QString& s, int want = -1) const {
        std::vector<double> v;
        for (const QString& item : s.split(u',', Qt::SkipEmptyParts)) v.push_back(number(item));
        if (want > 0 && int(v.size()) != want) fail(QStringLiteral("\"%1\" needs %2 numbers").arg(s).arg(want));
        if (v.empty()) fail(QStringLiteral("empty list"));
        return v;
    }

    // Unlike in contour(), a point without a time counts as time 0 wherever it stands, and the
    // order check then decides whether it may follow the point before it.
    std::vector<std::pair<double, Formants>> vowels(const QString& s, const QString& original) const {
        std::vector<std::pair<double, Formants>> out;
        for (const QString& item : s.split(u',', Qt::SkipEmptyParts)) {
            const qsizetype atSign = item.indexOf(u'@');
            const QString v = atSign < 0 ? item : item.left(atSign);
            const double t = atSign < 0 ? 0.0 : number(item.mid(atSign + 1));
            auto it = vowelTable().find(v);
            if (it == vowelTable().end()) fail(QStringLiteral("unknown vowel \"%1\" in \"%2\"").arg(v, original));
            if (!out.empty() && t < out.back().first)
                fail(QStringLiteral("\"%1\": times must not go back").arg(original));
            out.emplace_back(t, it->second);
        }
        if (out.empty()) fail(QStringLiteral("empty vowel list"));
        return out;
    }

    Recipe parse(const QString& text) const {
        Recipe r;
        const QStringList lines = text.split(u'\n');
        for (int ln = 0; ln < lines.size(); ++ln) {
            try {
                parseLine(lines[ln], ln + 1, r);
            } catch (const RecipeError& e) {
                // This throw leaves the catch block as a new RecipeError, so the prefix is added
                // once and the rest of the recipe is not read.
                fail(QStringLiteral("line %1: %2").arg(ln + 1).arg(QString::fromStdString(e.what())));
            }
        }
        return r;
    }

private:
    void parseLine(QString line, int ln, Recipe& r) const {
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0) line.truncate(hash);
        const QStringList tok = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (tok.isEmpty()) return;
        const QString& kind = tok[0];
        if (kind == QLatin1String("level") || kind == QLatin1String("length")) {
            if (tok.size() != 2) fail(QStringLiteral("%1 takes one number").arg(kind));
            (kind == QLatin1String("level") ? r.level : r.length) = number(tok[1]);
            // Runs after a level line too, which does no harm because length is then still 0 or a
            // value that passed before.
            if (r.length < 0 || r.length > kMaxSeconds) fail(QStringLiteral("length out of range"));
            return;
        }
        QHash<QString, QString> kv;
        for (int i = 1; i < tok.size(); ++i) {
            const qsizetype eq = tok[i].indexOf(u'=');
            // Refuses both a word without '=' and one that begins with it, so keys are not empty.
            // Only the first '=' splits; when a key is repeated on a line, the last value wins.
            if (eq <= 0) fail(QStringLiteral("expected key=value, found \"%1\"").arg(tok[i]));
            kv.insert(tok[i].left(eq), tok[i].mid(eq + 1));
        }
        // Removes each key it hands out. What remains in kv after all known keys are taken must be
        // a misspelled or unknown one, which the isEmpty() check below reports; a new setting
        // therefore has to be taken before that check.
        auto take = [&](const char* key) -> std::optional<QString> {
            auto it = kv.find(QLatin1String(key));
            if (it == kv.end()) return std::nullopt;
            QString v = *it;
            kv.erase(it);
            return v;
        };
        // Leaves the target alone when the key is absent, so the struct's initial values act as
        // the defaults.
        auto num = [&](const char* key, double& into) {
            if (auto v = take(key)) into = number(*v);
        };
        if (kind == QLatin1String("reverb")) {
            num("wet", r.reverbWet);
            num("room", r.reverbRoom);
            num("damp", r.reverbDamp);
            // addReverb relies on this range: its feedback stays below 1 only while room is at
            // most 1.
            r.reverbRoom = std::clamp(r.reverbRoom, 0.0, 1.0);
            r.reverbDamp = std::clamp(r.reverbDamp, 0.0, 1.0);
        } else if (kind == QLatin1String("tone") || kind == QLatin1String("noise") || kind == QLatin1String("voice")) {
            Event e;
            e.kind = kind;
            e.line = ln;
            num("at", e.at);
            num("dur", e.dur);
            double rep = 1;
            num("repeat", rep);
            // Drops any fraction, so repeat=2.9 makes two copies.
            e.repeat = int(rep);
            num("every", e.every);
            num("step", e.step);
            num("fall", e.fall);
            num("gain", e.gainDb);
            num("attack", e.attack);
            num("release", e.release);
            num("decay", e.decay);
            num("res", e.res);
            num("q", e.q);
            if (auto v = take("amp")) e.amp = contour(*v, false);
            if (auto v = take("f")) e.f = contour(*v, true);
            if (auto v = take("lp")) e.lp = contour(*v, true);
            if (auto v = take("hp")) e.hp = contour(*v, true);
            if (auto v = take("bp")) e.bp = contour(*v, true);
            if (auto v = take("index")) e.index = contour(*v, false);
            if (auto v = take("vib")) {
                const auto l = list(*v, 2);
                e.vibRate = l[0], e.vibDepth = l[1];
            }
            if (auto v = take("trem")) {
                const auto l = list(*v, 2);
                e.tremRate = l[0], e.tremDepth = l[1];
            }
            if (auto v = take("wave")) e.wave = *v;
            num("width", e.width);
            if (auto v = take("partials")) e.partials = list(*v);
            num("stretch", e.stretch);
            num("hdecay", e.hdecay);
            num("detune", e.detune);
            num("fm", e.fm);
            if (auto v = take("color")) e.color = *v;
            if (auto v = take("vowel")) e.vowels = vowels(*v, *v);
            num("size", e.size);
            num("breath", e.breath);
            num("rough", e.rough);
            num("tilt", e.tilt);
            num("bw", e.bw);
            if (!kv.isEmpty()) fail(QStringLiteral("unknown setting \"%1\" for %2").arg(kv.keys().first(), kind));
            static const QStringList waves = {QStringLiteral("sine"), QStringLiteral("tri"), QStringLiteral("saw"),
                                              QStringLiteral("square"), QStringLiteral("pulse")};
            static const QStringList colors = {QStringLiteral("white"), QStringLiteral("pink"),
                                               QStringLiteral("brown")};
            if (!waves.contains(e.wave)) fail(QStringLiteral("unknown wave \"%1\"").arg(e.wave));
            if (!colors.contains(e.color)) fail(QStringLiteral("unknown noise colour \"%1\"").arg(e.color));
            // Tests the end of the last copy, not just the first. With at=1, every=0.5, repeat=4
            // and dur=0.5 the last copy ends at 1 + 1.5 + 0.5 = 3 seconds. The limits also bound
            // the rendering work and keep buffer sizes positive.
            if (e.dur <= 0 || e.at < 0 || e.repeat < 1 || e.repeat > 200 || e.every < 0 ||
                e.at + e.every * (e.repeat - 1) + e.dur > kMaxSeconds)
                fail(QStringLiteral("timing out of range"));
            // vowelAt() reads the first and last vowel unchecked, so a voice must leave the parser
            // with at least one.
            if (kind == QLatin1String("voice") && e.vowels.empty()) e.vowels = vowels(QStringLiteral("a"), {});
            if (kind != QLatin1String("noise") && e.f.empty()) fail(QStringLiteral("%1 needs f=").arg(kind));
            if (e.partials.size() > 64) fail(QStringLiteral("at most 64 partials"));
            r.events.push_back(std::move(e));
        } else {
            fail(QStringLiteral("unknown statement \"%1\"").arg(kind));
        }
    }

    double noteHz_;
};

// Zavalishin's state-variable filter: stays stable while its frequency moves.
struct Svf {
    double ic1 = 0, ic2 = 0;
    // Returns {low, band, high}.
    std::array<double, 3> run(double x, double hz, double q) {
        // Near half the sample rate the tangent below grows without bound; the clamp keeps it
        // finite and positive for whatever a contour asks.
        hz = std::clamp(hz, 10.0, 0.49 * kRate);
        const double g = std::tan(kPi * hz / kRate), k = 1.0 / std::max(q, 0.05);
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// Band-limited step correction for the saw and square oscillators.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A second-order resonator with unity gain at 0 Hz, as in cascade formant synthesis.
struct Resonator {
    double y1 = 0, y2 = 0;
    double run(double x, double hz, double bwHz) {
        hz = std::min(hz, 0.45 * kRate);
        const double T = 1.0 / kRate;
        const double C = -std::exp(-2 * kPi * bwHz * T);
        const double B = 2 * std::exp(-kPi * bwHz * T) * std::cos(2 * kPi * hz * T);
        // For a constant input the output settles at A / (1 - B - C), so this choice makes that
        // gain exactly 1 and lets resonators be chained without shifting the level of low
        // frequencies.
        const double A = 1 - B - C;
        const double y = A * x + B * y1 + C * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

class Renderer {
public:
    // Keeps a reference to the event, which must outlive the renderer. Copies are numbered from 0,
    // so the first one has neither step nor fall applied.
    Renderer(const Event& e, int copy, uint64_t seed) : e_(e), copy_(copy), noise_(seed) {}

    // Renders one copy from its own time zero; the caller places it in the mix. All oscillator and
    // filter state lives in local variables and the noise generator, so the samples must be made
    // strictly in order.
    Samples run() {
        const size_t n = size_t(e_.dur * kRate);
        Samples out(n);
        // Step counts in semitones per copy: step=12 puts copy 2 two octaves up, a factor of 4.
        // Fall is subtracted, so a positive value makes later copies quieter: gain=-6 with fall=3
        // gives copy 2 a level of -12 dB, about a quarter.
        const double transpose = std::pow(2.0, e_.step * copy_ / 12.0);
        const double gain = std::pow(10.0, (e_.gainDb - e_.fall * copy_) / 20.0);
        // Two phases per partial, side by side, for the plain and the detuned string.
        std::vector<double> phases(std::max<size_t>(1, e_.partials.size()) * 2, 0.0);
        double phase = 0, modPhase = 0, pink[7] = {}, brown = 0, tiltState = 0, lastVoice = 0;
        double periodFactor = 1, periodAmp = 1;
        int periodCount = 0;
        Resonator formants[5];
        Svf lp, hp, bp;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            double vib = 0;
            if (e_.vibDepth != 0) vib = e_.vibDepth * std::sin(2 * kPi * e_.vibRate * t);
            // Vibrato depth is in semitones to either side, so it is applied as a factor and
            // sounds equally wide at each pitch.
            const double f = (e_.f.empty() ? 0.0 : e_.f.at(t)) * transpose * std::pow(2.0, vib / 12.0);
            double x = 0;
            if (e_.kind == QLatin1String("tone")) {
                x = tone(t, f, phases, phase, modPhase);
            } else if (e_.kind == QLatin1String("noise")) {
                const double w = noise_.next();
                if (e_.color == QLatin1String("white")) {
                    x = w;
                } else if (e_.color == QLatin1String("pink")) {
                    // Paul Kellet's economy pink filter.
                    pink[0] = 0.99886 * pink[0] + w * 0.0555179;
                    pink[1] = 0.99332 * pink[1] + w * 0.0750759;
                    pink[2] = 0.96900 * pink[2] + w * 0.1538520;
                    pink[3] = 0.86650 * pink[3] + w * 0.3104856;
                    pink[4] = 0.55000 * pink[4] + w * 0.5329522;
                    pink[5] = -0.7616 * pink[5] - w * 0.0168980;
                    x = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362) * 0.2;
                    // Stored after x is formed, because the sum uses the contribution of the
                    // previous sample's noise.
                    pink[6] = w * 0.115926;
                } else {
                    // A running sum of noise with a slight leak; without the leak it would wander
                    // ever further from zero.
                    brown = 0.995 * brown + w * 0.1;
                    x = brown * 3;
                }
            } else {
                // Voice: a buzz with per-period jitter and shimmer (roughness),
                // softened, plus breath, through five cascaded formants.
                const double fp = f * periodFactor, dt = fp / kRate;
                // Roughness is redrawn only when a period ends, so pitch and strength stay
                // constant within a period and the wave does not break in the middle.
                phase += dt;
                if (phase >= 1.0) {
                    phase -= 1.0;
                    ++periodCount;
                    periodFactor = 1.0 + e_.rough * 0.06 * noise_.next();
                    periodAmp = 1.0 - e_.rough * 0.35 * (0.5 + 0.5 * noise_.next());
                    // Weakening every second period makes the pattern repeat at half the pitch,
                    // which adds a growl an octave below. With rough=0.4 those periods are scaled
                    // by 0.8.
                    if (e_.rough > 0 && (periodCount & 1)) periodAmp *= 1.0 - 0.5 * e_.rough;
                }
                double buzz = (2.0 * phase - 1.0) - polyBlep(phase, dt);
                buzz = -buzz * periodAmp;
                // Coefficient of a one-pole low-pass at tilt Hz; a lower tilt gives a duller,
                // softer voice.
                const double a = std::exp(-2 * kPi * e_.tilt / kRate);
                tiltState = (1 - a) * buzz + a * tiltState;
                double src = tiltState * 3.0 + e_.breath * noise_.next();
                const auto [fm, g] = vowelAt(t);
                // The formants run in series, each with its own state. Bandwidth grows with
                // frequency: 50 + 0.06 * 730 is about 94 Hz for the first formant of "a". Size
                // moves the formants in proportion but widens them only by its square root, so a
                // size above 1 sounds like a smaller speaker.
                for (int k = 0; k < 4; ++k)
                    src = formants[k].run(src, fm[k] * e_.size, (50.0 + 0.06 * fm[k]) * e_.bw * std::sqrt(e_.size));
                src = formants[4].run(src, std::min(4500.0 * e_.size, 0.45 * kRate), 300.0);
                // The mouth radiates the flow's change, not the flow: +6 dB per octave.
                x = (src - lastVoice) * 4.0 * g;
                lastVoice = src;
            }
            if (!e_.lp.empty()) x = lp.run(x, e_.lp.at(t), e_.res)[0];
            if (!e_.hp.empty()) x = hp.run(x, e_.hp.at(t), e_.res)[2];
            if (!e_.bp.empty()) x = bp.run(x, e_.bp.at(t), e_.q)[1];
            // The envelope factors multiply, so they may overlap. With dur=0.01 and release=0.02
            // the release factor already starts at 0.5 and the sound never reaches full level.
            double env = e_.amp.empty() ? 1.0 : e_.amp.at(t);
            if (e_.attack > 0 && t < e_.attack) env *= t / e_.attack;
            const double left = e_.dur - t;
            if (e_.release > 0 && left < e_.release) env *= std::max(0.0, left / e_.release);
            // tone() already decays each partial of an additive tone by itself; applying the decay
            // here too would count it twice.
            if (e_.decay > 0 && !additive()) env *= std::exp(-t / e_.decay);
            // Tremolo only lowers the level, swinging between 1 and 1 - depth.
            if (e_.tremDepth != 0) env *= 1.0 - e_.tremDepth * (0.5 + 0.5 * std::sin(2 * kPi * e_.tremRate * t));
            out[i] = float(x * env * gain);
        }
        return out;
    }

private:
    bool additive() const { return !e_.partials.empty(); }

    // Blends the two vowels around t, formants in plain Hz and gain alike. Halfway from "m" to "a"
    // the first formant is 490 Hz and the gain 0.6. A single vowel holds throughout, as do the
    // first and last beyond their times.
    std::pair<std::array<double, 4>, double> vowelAt(double t) const {
        const auto& v = e_.vowels;
        if (t <= v.front().first || v.size() == 1) return {arr(v.front().second), v.front().second.gain};
        if (t >= v.back().first) return {arr(v.back().second), v.back().second.gain};
        // The return above ensures t lies before the last vowel, so the search stops within the
        // list.
        size_t k = 1;
        while (v[k].first < t) ++k;
        const double span = v[k].first - v[k - 1].first;
        const double u = span > 0 ? (t - v[k - 1].first) / span : 1.0;
        std::array<double, 4> f;
        for (int j = 0; j < 4; ++j) f[j] = v[k - 1].second.f[j] + (v[k].second.f[j] - v[k - 1].second.f[j]) * u;
        return {f, v[k - 1].second.gain + (v[k].second.gain - v[k - 1].second.gain) * u};
    }
    static std::array<double, 4> arr(const Formants& f) { return {f.f[0], f.f[1], f.f[2], f.f[3]}; }

    // Advances the phases by the current frequency instead of computing them from t, since f may
    // glide or vibrate and a phase taken from f * t would jump. Must be called once per sample.
    double tone(double t, double f, std::vector<double>& phases, double& phase, double& modPhase) {
        const double nyquist = 0.45 * kRate;
        if (additive()) {
            // Partials of a (possibly stiff) string, each decaying at its own
            // rate; "detune" adds a second, slightly sharp string that beats.
            double x = 0;
            const int sets = e_.detune != 0 ? 2 : 1;
            for (int s = 0; s < sets; ++s) {
                // Detune is in cents. At 440 Hz, detune=4 puts the second string near 441 Hz, so
                // the fundamentals beat about once a second.
                const double fs = f * (s ? std::pow(2.0, e_.detune / 1200.0) : 1.0);
                for (size_t k = 0; k < e_.partials.size(); ++k) {
                    const double n = double(k + 1);
                    // Stretch raises the higher partials above whole multiples: with 0.0004 the
                    // tenth lies at 10 * sqrt(1.04), about 10.2 times the fundamental.
                    const double fk = fs * n * std::sqrt(1.0 + e_.stretch * n * n);
                    double& ph = phases[k * 2 + size_t(s)];
                    ph += fk / kRate;
                    ph -= std::floor(ph);
                    // Skips partials too high for the sample rate, but only after their phase has
                    // moved on, so one that glides back into range continues smoothly.
                    if (fk >= nyquist) continue;
                    double a = e_.partials[k];
                    // With decay=2 and hdecay=0.5 the fifth partial fades three times as fast as
                    // the first, with a time constant of 0.67 seconds.
                    if (e_.decay > 0) a *= std::exp(-t * (1.0 + e_.hdecay * (n - 1)) / e_.decay);
                    x += a * std::sin(2 * kPi * ph);
                }
            }
            return x / sets;
        }
        const double dt = f / kRate;
        phase += dt;
        phase -= std::floor(phase);
        if (e_.wave == QLatin1String("sine")) {
            // The modulator runs at fm times the carrier's frequency and shifts its phase by up to
            // index radians, so the timbre keeps its character as the pitch moves.
            if (e_.fm > 0) {
                modPhase += e_.fm * dt;
                modPhase -= std::floor(modPhase);
                const double index = e_.index.empty() ? 1.0 : e_.index.at(t);
                return std::sin(2 * kPi * phase + index * std::sin(2 * kPi * modPhase));
            }
            return std::sin(2 * kPi * phase);
        }
        if (e_.wave == QLatin1String("tri")) return 1.0 - 4.0 * std::fabs(phase - 0.5);
        if (e_.wave == QLatin1String("saw")) return (2.0 * phase - 1.0) - polyBlep(phase, dt);
        const double w = e_.wave == QLatin1String("square") ? 0.5 : std::clamp(e_.width, 0.05, 0.95);
        double x = phase < w ? 1.0 : -1.0;
        x += polyBlep(phase, dt);
        // The phase counted from the falling edge at w. The pulse jumps up at 0 and down at w, so
        // it needs one correction at each, with opposite signs.
        double p2 = phase - w + 1.0;
        p2 -= std::floor(p2);
        x -= polyBlep(p2, dt);
        return x;
    }

    const Event& e_;
    int copy_;
    Noise noise_;
};

// A small Schroeder reverb (four damped combs into two all-passes).
void addReverb(Samples& s, double wet, double room, double damp) {
    if (wet <= 0) return;
    const int combLen[4] = {558, 594, 638, 678}, apLen[2] = {278, 220};
    // Runs from 0.7 to 0.98 as room goes from 0 to 1. At 1 or more the combs would not die away.
    const double feedback = 0.7 + 0.28 * room;
    std::vector<std::vector<float>> comb(4), ap(2);
    for (int k = 0; k < 4; ++k) comb[k].assign(size_t(combLen[k]), 0.0f);
    for (int k = 0; k < 2; ++k) ap[k].assign(size_t(apLen[k]), 0.0f);
    size_t ci[4] = {}, ai[2] = {};
    double store[4] = {};
    for (float& v : s) {
        const double in = v * 0.25;
        double acc = 0;
        for (int k = 0; k < 4; ++k) {
            const double y = comb[k][ci[k]];
            // A low-pass inside the feedback loop, so each pass round the comb loses more treble;
            // a higher damp darkens the tail faster.
            store[k] = y * (1 - damp) + store[k] * damp;
            comb[k][ci[k]] = float(in + store[k] * feedback);
            ci[k] = (ci[k] + 1) % comb[k].size();
            acc += y;
        }
        for (int k = 0; k < 2; ++k) {
            const double b = ap[k][ai[k]];
            ap[k][ai[k]] = float(acc + b * 0.5);
            acc = b - acc;
            ai[k] = (ai[k] + 1) % ap[k].size();
        }
        v = float(v * (1 - wet) + acc * wet);
    }
}

// The same name, line and copy give the same noise on each run, which QHash's per-process seeding
// would not promise. Copies of an event differ from each other, and moving an event to another
// line changes its noise.
uint64_t seedFor(const QString& name, int line, int copy) {
    const QByteArray h = QCryptographicHash::hash(QStringLiteral("%1:%2:%3").arg(name).arg(line).arg(copy).toUtf8(),
                                                  QCryptographicHash::Sha1);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | uint8_t(h[i]);
    return v;
}

}  // namespace

// Writes *out only on success and *error only on failure. The recipe's level is passed on without
// being applied to the samples.
bool renderRecipe(const QString& text, const QString& name, double noteHz, RenderedSound* out, QString* error) {
    try {
        const Recipe r = Parser(noteHz).parse(text);
        if (r.events.empty()) fail(QStringLiteral("no events"));
        double end = r.length;
        if (end <= 0) {
            for (const Event& e : r.events) end = std::max(end, e.at + e.every * (e.repeat - 1) + e.dur);
            // Leaves time for the reverb to ring out, 0.9 seconds at room=0.5. An explicit length
            // gets no such extra.
            if (r.reverbWet > 0) end += 0.3 + 1.2 * r.reverbRoom;
        }
        end = std::min(end, kMaxSeconds);
        Samples mix(size_t(end * kRate), 0.0f);
        for (const Event& e : r.events) {
            for (int c = 0; c < e.repeat; ++c) {
                const Samples part = Renderer(e, c, seedFor(name, e.line, c)).run();
                const size_t from = size_t((e.at + e.every * c) * kRate);
                // Parts are summed without limiting, so the mix may exceed full scale. What runs
                // past the end of the mix is cut off.
                for (size_t i = 0; i < part.size() && from + i < mix.size(); ++i) mix[from + i] += part[i];
            }
        }
        addReverb(mix, r.reverbWet, r.reverbRoom, r.reverbDamp);
        out->samples = std::move(mix);
        out->levelDb = r.level;
        return true;
    } catch (const RecipeError& e) {
        *error = QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what()));
        return false;
    }
}

int midiKey(const QString& name) {
    static const QRegularExpression note(QStringLiteral("^([A-G])([#b]?)(-?\\d)$"));
    const QRegularExpressionMatch m = note.match(name);
    if (!m.hasMatch()) return -1;
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = semis[m.captured(1)[0].unicode() - 'A'];
    if (m.captured(2) == QLatin1String("#")) ++n;
    if (m.captured(2) == QLatin1String("b")) --n;
    // Bb3 gives 12 * 4 + 11 - 1 = 58. The lower bound keeps a valid name such as Cb-1 from
    // returning -1, which means "not a note".
    return std::max(0, 12 * (m.captured(3).toInt() + 1) + n);
}

int noteKey(int note) {
    // Semitones above middle C, in the order of the note numbers: note 9 is 60 + 16 = 76, and note
    // 10, the first black key, is 61.
    static const int semis[17] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 1, 3, 6, 8, 10, 13, 15};
    return note < 0 || note > 16 ? -1 : 60 + semis[note];
}

double keyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

}  // namespace mkmedia::snd
