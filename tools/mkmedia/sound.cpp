// mkmedia's sound commands: speech, synthesised sounds and notes, the blank
// recording, and the sound-related text files of the run folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <set>

#include "commands.h"
#include "output.h"
#include "platform/help.h"
#include "sound_dsp.h"
#include "sound_sampled.h"
#include "sound_speech.h"
#include "sound_synth.h"
#include "sound_tools.h"

namespace mkmedia {

namespace {

using namespace snd;

int complain(const char* command, const QString& s) {
    std::fprintf(stderr, "mkmedia %s: %s\n", command, qPrintable(s));
    return 1;
}

bool readText(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}

int speech(const QStringList& a) {
    // speech LIST OUTDIR WORKDIR [--festival PATH] [--sox PATH] [--stamp FILE]
    if (a.size() < 3) return complain("speech", QStringLiteral("needs LIST OUTDIR WORKDIR"));
    SpeechTools tools;
    QString stamp;
    for (int i = 3; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--festival")) tools.festival = a[i + 1];
        else if (a[i] == QLatin1String("--sox")) tools.sox = a[i + 1];
        else if (a[i] == QLatin1String("--stamp")) stamp = a[i + 1];
        else return complain("speech", QStringLiteral("unknown option %1").arg(a[i]));
    }
    std::vector<SpeechEntry> list;
    QString error;
    if (!readSpeechList(a[0], &list, &error)) return complain("speech", error);
    if (const int rc = makeSpeech(list, a[1], a[2], tools)) return rc;
    if (!stamp.isEmpty()) {
        // Rewritten every time: the build compares its time with the inputs'.
        QFile f(stamp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray::number(qulonglong(list.size())) + '\n') < 0)
            return complain("speech", QStringLiteral("cannot write %1").arg(stamp));
    }
    return 0;
}

// "--name value" options after `positional` arguments; false on an unknown one.
bool readOptions(const QStringList& a, qsizetype positional, const QStringList& known, QHash<QString, QString>* out,
                 QString* error) {
    for (qsizetype i = positional; i < a.size(); i += 2) {
        if (!a[i].startsWith(QLatin1String("--")) || !known.contains(a[i].mid(2)) || i + 1 >= a.size()) {
            *error = QStringLiteral("unknown option or missing value: %1").arg(a[i]);
            return false;
        }
        out->insert(a[i].mid(2), a[i + 1]);
    }
    return true;
}

const QStringList kSampledOptions = {QStringLiteral("fluidsynth"), QStringLiteral("soundfont"), QStringLiteral("work")};

SampledTools sampledTools(const QHash<QString, QString>& o) {
    SampledTools t;
    t.fluidsynth = o.value(QStringLiteral("fluidsynth"), t.fluidsynth);
    t.soundFont = o.value(QStringLiteral("soundfont"));
    t.workDir = o.value(QStringLiteral("work"), QDir::tempPath());
    return t;
}

// Renders a recipe of either kind, once per played key (-1: not an instrument).
bool render(const QString& recipePath, const QString& name, const std::vector<int>& keys,
            const QHash<QString, QString>& options, std::vector<Samples>* out, double* levelDb, QString* error) {
    QString text;
    if (!readText(recipePath, &text)) {
        *error = QStringLiteral("cannot read %1").arg(recipePath);
        return false;
    }
    if (isSampledRecipe(text)) {
        if (!options.contains(QStringLiteral("soundfont"))) {
            *error = QStringLiteral("%1 is played from a SoundFont: give --soundfont").arg(recipePath);
            return false;
        }
        return renderSampled(text, name, keys, sampledTools(options), out, levelDb, error);
    }
    out->clear();
    for (int key : keys) {
        RenderedSound r;
        const double hz = key < 0 ? 0.0 : keyFrequency(key);
        if (!renderRecipe(text, name, hz, &r, error)) return false;
        out->push_back(std::move(r.samples));
        *levelDb = r.levelDb;
    }
    return true;
}

int synth(const QStringList& a) {
    // synth RECIPE OUT.wav [--fluidsynth PATH] [--soundfont SF] [--work DIR]
    QHash<QString, QString> options;
    QString error;
    if (a.size() < 2 || !readOptions(a, 2, kSampledOptions, &options, &error))
        return complain("synth", QStringLiteral("needs RECIPE OUT.wav [options] %1").arg(error));
    std::vector<Samples> sounds;
    double level = 0;
    if (!render(a[0], QFileInfo(a[0]).completeBaseName(), {-1}, options, &sounds, &level, &error))
        return complain("synth", error);
    if (!writeIfChanged(a[1], finishedWave(std::move(sounds[0]), level)))
        return complain("synth", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

int notes(const QStringList& a) {
    // notes RECIPE FIRST OUTDIR [options]: key<FIRST>.wav .. key<FIRST+16>.wav, one per key
    bool ok = false;
    const int first = a.size() >= 3 ? a[1].toInt(&ok) : -1;
    QHash<QString, QString> options;
    QString error;
    if (!ok || first < 0 || first + 16 > 99 || !readOptions(a, 3, kSampledOptions, &options, &error))
        return complain("notes", QStringLiteral("needs RECIPE FIRST OUTDIR [options] %1").arg(error));
    std::vector<int> keys;
    for (int n = 0; n <= 16; ++n) keys.push_back(noteKey(n));
    std::vector<Samples> sounds;
    double level = 0;
    if (!render(a[0], QFileInfo(a[0]).completeBaseName(), keys, options, &sounds, &level, &error))
        return complain("notes", error);
    for (Samples& s : sounds) s = finishSound(std::move(s), level);
    evenNotes(sounds, kRate, kCeiling);
    for (int n = 0; n <= 16; ++n) {
        const QString name = QStringLiteral("key%1").arg(first + n, 2, 10, QLatin1Char('0'));
        if (!writeIfChanged(a[2] + u'/' + name + QStringLiteral(".wav"), waveBytes(sounds[size_t(n)])))
            return complain("notes", QStringLiteral("cannot write %1/%2.wav").arg(a[2], name));
    }
    return 0;
}

int recorded(const QStringList& a) {
    // recorded IN OUT.wav [--from S] [--to S] [--level DB] [--sox PATH] [--work DIR]:
    // a recording (any format sox reads) cut to from..to, levelled like the rest.
    QHash<QString, QString> o;
    QString error;
    const QStringList known = {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("level"), QStringLiteral("sox"),
                               QStringLiteral("work")};
    if (a.size() < 2 || !readOptions(a, 2, known, &o, &error))
        return complain("recorded", QStringLiteral("needs IN OUT.wav [options] %1").arg(error));
    bool okFrom = true, okTo = true, okLevel = true;
    const double from = o.value(QStringLiteral("from"), QStringLiteral("0")).toDouble(&okFrom);
    const QString toText = o.value(QStringLiteral("to"), QStringLiteral("-"));
    const double to = toText == QLatin1String("-") ? 0.0 : toText.toDouble(&okTo);
    const double level = o.value(QStringLiteral("level"), QStringLiteral("0")).toDouble(&okLevel);
    if (!okFrom || !okTo || !okLevel || from < 0 || (toText != QLatin1String("-") && to <= from))
        return complain("recorded", QStringLiteral("--from, --to and --level are seconds and dB, from before to"));
    const QString work = o.value(QStringLiteral("work"), QDir::tempPath());
    const QString tmp = work + u'/' + QFileInfo(a[1]).completeBaseName() + QStringLiteral(".float.wav");
    if (!QDir().mkpath(work)) return complain("recorded", QStringLiteral("cannot make %1").arg(work));
    QStringList trim = {QStringLiteral("trim"), QString::number(from)};
    if (toText != QLatin1String("-")) trim << u'=' + QString::number(to);
    const QString sox = o.value(QStringLiteral("sox"), QStringLiteral("sox"));
    if (!runAll({{sox, soxToFloat(a[0], tmp, trim)}}, 1, &error))
        return complain("recorded", error + QStringLiteral("\n(sox and its Ogg Vorbis reader come from the Debian "
                                                           "packages sox and libsox-fmt-base)"));
    int rate = 0;
    Samples s = readWaveFile(tmp, &rate);
    QFile::remove(tmp);
    if (s.empty() || rate != kRate) return complain("recorded", QStringLiteral("sox gave no usable sound for %1").arg(a[0]));
    if (!writeIfChanged(a[1], finishedWave(std::move(s), level)))
        return complain("recorded", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

int blank(const QStringList& a) {
    // The recording template: a valid header in the recording format, no samples.
    if (a.size() != 1) return complain("blank", QStringLiteral("needs OUT.wav"));
    if (!writeIfChanged(a[0], waveBytes({}))) return complain("blank", QStringLiteral("cannot write %1").arg(a[0]));
    return 0;
}

int pedit(const QStringList& a) {
    // pedit LIST OUT: the sound editor's list, one "file","description" line
    // per described entry of the speech list, in its order.
    if (a.size() != 2) return complain("pedit", QStringLiteral("needs LIST OUT"));
    std::vector<SpeechEntry> list;
    QString error;
    if (!readSpeechList(a[0], &list, &error)) return complain("pedit", error);
    QByteArray out;
    for (const SpeechEntry& e : list)
        if (!e.description.isEmpty())
            out += '"' + e.file.toUtf8() + "\",\"" + e.description.toUtf8() + "\"\r\n";
    if (!writeIfChanged(a[1], out)) return complain("pedit", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

int crlf(const QStringList& a) {
    // crlf IN OUT: the shipped text files end their lines with CR LF.
    if (a.size() != 2) return complain("crlf", QStringLiteral("needs IN OUT"));
    QFile f(a[0]);
    if (!f.open(QIODevice::ReadOnly)) return complain("crlf", QStringLiteral("cannot read %1").arg(a[0]));
    QByteArray text = f.readAll();
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    if (!writeIfChanged(a[1], text)) return complain("crlf", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

int helpFile(const QStringList& a) {
    // helpfile IN OUT FIRST LAST: copies the help text after checking that the
    // viewer reads it and finds every topic FIRST..LAST in it.
    bool ok1 = false, ok2 = false;
    const int first = a.size() == 4 ? a[2].toInt(&ok1) : 0, last = a.size() == 4 ? a[3].toInt(&ok2) : 0;
    if (!ok1 || !ok2) return complain("helpfile", QStringLiteral("needs IN OUT FIRST LAST"));
    QFile f(a[0]);
    if (!f.open(QIODevice::ReadOnly)) return complain("helpfile", QStringLiteral("cannot read %1").arg(a[0]));
    const QByteArray data = f.readAll();
    const std::vector<platform::HelpTopic> topics = platform::parseHelpFile(data);
    std::set<int> numbers;
    for (const platform::HelpTopic& t : topics) {
        if (t.title.isEmpty() || t.body.isEmpty())
            return complain("helpfile", QStringLiteral("topic %1 has no title or no text").arg(t.number));
        if (!numbers.insert(t.number).second) return complain("helpfile", QStringLiteral("topic %1 twice").arg(t.number));
    }
    for (int n = first; n <= last; ++n)
        if (!numbers.count(n)) return complain("helpfile", QStringLiteral("%1 has no topic %2").arg(a[0]).arg(n));
    if (!writeIfChanged(a[1], data)) return complain("helpfile", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

}  // namespace

const QList<Command>& soundCommands() {
    static const QList<Command> commands = {
        {"speech", "LIST OUTDIR WORKDIR [--festival PATH] [--sox PATH] [--stamp FILE]", speech},
        {"synth", "RECIPE OUT.wav [--fluidsynth PATH] [--soundfont SF] [--work DIR]", synth},
        {"notes", "RECIPE FIRST OUTDIR [--fluidsynth PATH] [--soundfont SF] [--work DIR]", notes},
        {"recorded", "IN OUT.wav [--from S] [--to S] [--level DB] [--sox PATH] [--work DIR]", recorded},
        {"blank", "OUT.wav", blank},
        {"pedit", "LIST OUT", pedit},
        {"crlf", "IN OUT", crlf},
        {"helpfile", "IN OUT FIRST LAST", helpFile},
    };
    return commands;
}

}  // namespace mkmedia
