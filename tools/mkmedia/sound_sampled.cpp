/*
 * Turns a recipe of notes into samples through a MIDI file and one run of fluidsynth. The recipe
 * text is parsed, each written key is resolved against every played key, and the notes are laid
 * one after another on a single timeline. The rendered wave is then cut back into one piece per
 * played key, so the placing and the cutting must use the same slot length and sample rate. A step
 * that fails returns false with its reason in *error.
 */
#include "sound_sampled.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "output.h"
#include "sound_synth.h"
#include "sound_tools.h"

namespace mkmedia::snd {

namespace {

constexpr double kMaxSeconds = 20.0;  // no recipe needs longer; a typo must not fill the disk
// A MIDI file of 1 ms ticks: 500 ticks to the quarter note at 120 beats a minute.
constexpr int kTicksPerQuarter = 500;

// Times are in seconds, `level` in dB. A `length` of 0 means not given, and parse then works it
// out from the notes. A note's key stays text because "played" stands for a different number at
// each played key.
struct SampledRecipe {
    int program = 0;
    bool drums = false;
    double level = 0, length = 0;
    int tuneCents = 0;
    struct Note {
        double at = 0, dur = 0.5;
        QString key;
        int velocity = 100;
    };
    std::vector<Note> notes;
};

// A note with its key resolved and its start counted from the beginning of the whole MIDI file.
struct MidiNote {
    double at = 0, dur = 0.5;
    int key = 60, velocity = 100;
};

// Fills *r line by line, so after a false return it holds whatever was read before the bad line.
bool parse(const QString& text, SampledRecipe* r, QString* error) {
    const QStringList lines = text.split(u'\n');
    bool haveProgram = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        auto bad = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        // Both bounds are included. *v is overwritten even when the answer is false, so it may be
        // used only after true.
        auto number = [&](const QString& s, double lo, double hi, double* v) {
            bool ok = false;
            *v = s.toDouble(&ok);
            return ok && std::isfinite(*v) && *v >= lo && *v <= hi;
        };
        const QString& word = words[0];
        double v = 0;
        // Level, length and tune check their range in the condition itself, so "level 50" matches
        // no branch and ends at the "cannot read" error.
        if (word == QLatin1String("program") && words.size() == 2) {
            if (words[1] == QLatin1String("drums"))
                r->drums = true;
            else if (number(words[1], 0, 127, &v) && v == std::floor(v))
                r->program = int(v);
            else
                return bad(QStringLiteral("a program is 0..127 or \"drums\""));
            haveProgram = true;
        } else if (word == QLatin1String("level") && words.size() == 2 && number(words[1], -40, 20, &v)) {
            r->level = v;
        } else if (word == QLatin1String("length") && words.size() == 2 && number(words[1], 0.05, kMaxSeconds, &v)) {
            r->length = v;
        } else if (word == QLatin1String("tune") && words.size() == 2 && number(words[1], -100, 100, &v)) {
            r->tuneCents = int(std::lround(v));
        } else if (word == QLatin1String("note")) {
            SampledRecipe::Note n;
            for (const QString& kv : words.mid(1)) {
                const qsizetype eq = kv.indexOf(u'=');
                const QString k = kv.left(eq), val = kv.mid(eq + 1);
                // Without "=" the position is -1 and both halves hold the whole word, so this test
                // must come before they are used.
                if (eq < 0) return bad(QStringLiteral("expected name=value, not \"%1\"").arg(kv));
                if (k == QLatin1String("at") && number(val, 0, kMaxSeconds, &v))
                    n.at = v;
                else if (k == QLatin1String("dur") && number(val, 0.01, kMaxSeconds, &v))
                    n.dur = v;
                else if (k == QLatin1String("vel") && number(val, 1, 127, &v))
                    n.velocity = int(v);
                else if (k == QLatin1String("key"))
                    n.key = val;
                else
                    return bad(QStringLiteral("cannot use \"%1\"").arg(kv));
            }
            if (n.key.isEmpty()) return bad(QStringLiteral("a note needs key="));
            r->notes.push_back(n);
        } else {
            return bad(QStringLiteral("cannot read \"%1\"").arg(line));
        }
    }
    if (!haveProgram) {
        *error = QStringLiteral("no program line");
        return false;
    }
    if (r->notes.empty()) {
        *error = QStringLiteral("no notes");
        return false;
    }
    // Takes the latest end, not the last line's: notes at 1 and at 0, each lasting 0.5, give 1 +
    // 0.5 + 0.6 = 2.1 seconds.
    if (r->length <= 0)
        for (const SampledRecipe::Note& n : r->notes) r->length = std::max(r->length, n.at + n.dur + 0.6);
    r->length = std::min(r->length, kMaxSeconds);
    return true;
}

// A key as written: a number, a note name, or "played[+-N]".
bool resolveKey(const QString& key, int played, int* out, QString* error) {
    // The forms are tried in turn: relative, note name, plain number. With 60 played, "played+12"
    // gives 72 and "played" alone 60.
    static const QRegularExpression relative(QStringLiteral("^played([+-]\\d+)?$"));
    const QRegularExpressionMatch m = relative.match(key);
    bool ok = true;
    int k = -1;
    if (m.hasMatch()) {
        if (played < 0) {
            *error = QStringLiteral("key=%1 only works in an instrument").arg(key);
            return false;
        }
        k = played + (m.captured(1).isEmpty() ? 0 : m.captured(1).toInt());
    } else if ((k = midiKey(key)) < 0) {
        k = key.toInt(&ok);
    }
    // A failed toInt gives 0, which is a valid key, so `ok` must be tested beside the range. The
    // range also stops a relative key that runs off the end, such as 120 + 12.
    if (!ok || k < 0 || k > 127) {
        *error = QStringLiteral("\"%1\" is not a key").arg(key);
        return false;
    }
    *out = k;
    return true;
}

// MIDI's variable-length number: seven bits to a byte, highest first, with the top bit set on all
// but the last. The bytes are collected lowest first and appended in reverse: 500 becomes 83 74 in
// hex.
void putVarLength(QByteArray& out, quint32 v) {
    char bytes[5];
    int n = 0;
    bytes[n++] = char(v & 0x7f);
    while (v >>= 7) bytes[n++] = char(0x80 | (v & 0x7f));
    while (n) out.append(bytes[--n]);
}

void putBig32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// A standard MIDI file (format 0) of the notes.
QByteArray midiFile(int program, bool drums, int bendCents, const std::vector<MidiNote>& notes) {
    // General MIDI keeps channel 9, counted from 0, for percussion.
    const char channel = drums ? 9 : 0;
    struct Event {
        quint32 tick;
        int order;  // at the same tick: set-up first, then note-offs, then note-ons
        QByteArray bytes;
    };
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values) b.append(char(v));
        return b;
    };
    std::vector<Event> events;
    events.push_back({0, 0, bytes({int(0xC0 | channel), int(program)})});
    // The default bend range is two semitones either way.
    const int bend = std::clamp(8192 + int(std::lround(bendCents / 200.0 * 8192)), 0, 16383);
    // The bend is a 14-bit number with 8192 as its centre, sent low seven bits first. A tune of 3
    // cents gives 8192 + 123 = 8315, sent as 123 and 64.
    events.push_back({0, 0, bytes({int(0xE0 | channel), int(bend & 0x7f), int(bend >> 7)})});
    quint32 end = 0;
    for (const MidiNote& n : notes) {
        const quint32 on = quint32(std::lround(n.at * 1000)), off = quint32(std::lround((n.at + n.dur) * 1000));
        events.push_back({on, 2, bytes({int(0x90 | channel), int(n.key), int(n.velocity)})});
        events.push_back({off, 1, bytes({int(0x80 | channel), int(n.key), int(0)})});
        end = std::max(end, off);
    }
    // A key that ends and starts again at the same tick must get its note-off first, or the new
    // note would be stopped as it begins. The stable sort keeps events of equal rank in the order
    // they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // The lengths of the literals below are given because they hold zero bytes, where a C string
    // would end.
    QByteArray track;
    // Tempo: 500000 us to the quarter, so a tick is a millisecond.
    track.append("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    quint32 now = 0;
    for (const Event& e : events) {
        // The file stores the time since the previous event: ticks 0, 500, 500 are written as 0,
        // 500, 0. The sort keeps this unsigned difference from wrapping.
        putVarLength(track, e.tick - now);
        track.append(e.bytes);
        now = e.tick;
    }
    putVarLength(track, end + 1000 - now);  // a second for the last note to ring
    track.append("\xFF\x2F\x00", 3);
    QByteArray file("MThd", 4);
    putBig32(file, 6);
    file.append("\x00\x00\x00\x01", 4);  // format 0, one track
    file.append(char(kTicksPerQuarter >> 8)).append(char(kTicksPerQuarter & 0xff));
    file.append("MTrk", 4);
    // The chunk's length goes before its data, which is why the track is built on its own first.
    putBig32(file, quint32(track.size()));
    return file + track;
}

}  // namespace

// The multiline option lets the line stand below comments or other lines; a commented-out "#
// program" does not match.
bool isSampledRecipe(const QString& recipe) {
    static const QRegularExpression program(QStringLiteral("^\\s*program\\s"), QRegularExpression::MultilineOption);
    return program.match(recipe).hasMatch();
}

// Pieces come back in the order of `playedKeys`. *out and *levelDb are touched only once the sound
// has been read and found usable.
bool renderSampled(const QString& recipe, const QString& name, const std::vector<int>& playedKeys,
                   const SampledTools& tools, std::vector<Samples>* out, double* levelDb, QString* error) {
    SampledRecipe r;
    if (!parse(recipe, &r, error)) {
        *error = name + QStringLiteral(": ") + *error;
        return false;
    }
    // Every played note in one file, each in a slot of its own long enough
    // for the one before to have died away.
    const double slot = r.length + 2.0;
    std::vector<MidiNote> notes;
    for (size_t i = 0; i < playedKeys.size(); ++i)
        for (const SampledRecipe::Note& n : r.notes) {
            // With a length of 1.5 s a slot is 3.5 s, so the third key's notes start from 7.0 s.
            MidiNote m{double(i) * slot + n.at, n.dur, 0, n.velocity};
            if (!resolveKey(n.key, playedKeys[i], &m.key, error)) {
                *error = name + QStringLiteral(": ") + *error;
                return false;
            }
            notes.push_back(m);
        }
    if (!QDir().mkpath(tools.workDir)) {
        *error = QStringLiteral("cannot make %1").arg(tools.workDir);
        return false;
    }
    const QString midi = tools.workDir + u'/' + name + QStringLiteral(".mid");
    const QString wave = tools.workDir + u'/' + name + QStringLiteral(".wav");
    // A wave left by an earlier run must go first, or it could be read as the result of this one.
    QFile::remove(wave);
    if (!writeIfChanged(midi, midiFile(r.program, r.drums, r.tuneCents, notes))) {
        *error = QStringLiteral("cannot write %1").arg(midi);
        return false;
    }
    // Dry (no reverb, no chorus): the room is the child's own. The synthesiser
    // renders at our rate, so no conversion follows, and it decodes only the
    // samples the notes use (a compressed SoundFont takes seconds of
    // processor time to decode whole).
    const QStringList args = {QStringLiteral("-n"),
                              QStringLiteral("-i"),
                              QStringLiteral("-q"),
                              QStringLiteral("-o"),
                              QStringLiteral("synth.dynamic-sample-loading=1"),
                              QStringLiteral("-R"),
                              QStringLiteral("0"),
                              QStringLiteral("-C"),
                              QStringLiteral("0"),
                              QStringLiteral("-g"),
                              QStringLiteral("0.5"),
                              QStringLiteral("-r"),
                              QString::number(kRate),
                              QStringLiteral("-O"),
                              QStringLiteral("float"),
                              QStringLiteral("-T"),
                              QStringLiteral("wav"),
                              QStringLiteral("-F"),
                              wave,
                              tools.soundFont,
                              midi};
    if (!runAll({{tools.fluidsynth, args}}, 1, error)) {
        *error += QStringLiteral("\n(fluidsynth comes from the Debian package fluidsynth)");
        return false;
    }
    int rate = 0;
    const Samples all = readWaveFile(wave, &rate);
    QFile::remove(wave);
    // The cuts below count samples at kRate, so a wave at another rate would be cut in the wrong
    // places.
    if (all.empty() || rate != kRate) {
        *error = QStringLiteral("%1: fluidsynth made no usable sound from %2").arg(name, tools.soundFont);
        return false;
    }
    // The recipe's level is not applied to the samples, only handed back for the caller to use.
    out->clear();
    for (size_t i = 0; i < playedKeys.size(); ++i) {
        // For the third key of a 1.5 s recipe this is sample 7.0 * 22050 = 154350, and the piece
        // runs for 33075 samples. Both ends are held to the wave's size, so a short render gives a
        // short or empty piece.
        const size_t from = std::min(all.size(), size_t(double(i) * slot * kRate));
        const size_t to = std::min(all.size(), from + size_t(r.length * kRate));
        out->emplace_back(all.begin() + long(from), all.begin() + long(to));
        // A note still ringing at the cut fades out rather than stops.
        fadeEnds(out->back(), kRate, 0.0, std::min(0.15, r.length * 0.2));
    }
    *levelDb = r.level;
    return true;
}

}  // namespace mkmedia::snd
