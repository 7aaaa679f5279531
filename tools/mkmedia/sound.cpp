// mkmedia's sound commands: speech, synthesised sounds and notes, the blank
// recording, and the sound-related text files of the run folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QResource>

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
    // speech LIST OUTDIR WORKDIR [--festival PATH] [--sox PATH] [--stamp FILE] [--stand-ins NAMES --fallback DIR]:
    // the files named in NAMES (comma-separated: those a recording is taken
    // for) go to the fallback folder, to stand in when it cannot be had.
    if (a.size() < 3) return complain("speech", QStringLiteral("needs LIST OUTDIR WORKDIR"));
    SpeechTools tools;
    QString stamp, standIns, fallbackDir;
    for (int i = 3; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--festival"))
            tools.festival = a[i + 1];
        else if (a[i] == QLatin1String("--sox"))
            tools.sox = a[i + 1];
        else if (a[i] == QLatin1String("--stamp"))
            stamp = a[i + 1];
        else if (a[i] == QLatin1String("--stand-ins"))
            standIns = a[i + 1];
        else if (a[i] == QLatin1String("--fallback"))
            fallbackDir = a[i + 1];
        else
            return complain("speech", QStringLiteral("unknown option %1").arg(a[i]));
    }
    if (standIns.isEmpty() != fallbackDir.isEmpty())
        return complain("speech", QStringLiteral("--stand-ins and --fallback go together"));
    std::vector<SpeechEntry> list;
    QString error;
    if (!readSpeechList(a[0], &list, &error)) return complain("speech", error);
    QSet<QString> recordedNames;
    for (const QString& name : standIns.split(u',', Qt::SkipEmptyParts)) recordedNames.insert(name.trimmed().toLower());
    if (const int rc = makeSpeech(list, a[1], a[2], tools, recordedNames, fallbackDir)) return rc;
    if (!stamp.isEmpty()) {
        // Rewritten every time: the build compares its time with the inputs'.
        QFile f(stamp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(QByteArray::number(qulonglong(list.size())) + '\n') < 0)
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

// One candidate recording of a recorded sound: a file sox reads (or a
// member of a Qt resource file, "FILE.rcc:/path"), the stretch to keep, and
// its level against the speech ("speech": finished as a spoken word,
// "asis": a finished wave file, copied), and whether its ticks are taken
// out (a fifth field "ticks": only where a recording has them, since a
// frog's croak or a pig's grunt is a train of ticks itself).
struct RecordedSource {
    QString path;
    double from = 0, to = 0;  // to == 0: to the end
    QString level;
    bool ticks = false;
};

bool parseSource(const QString& field, RecordedSource* out) {
    const QStringList f = field.split(u'|');
    if (f.size() != 4 && !(f.size() == 5 && (f[4] == QLatin1String("ticks") || f[4] == QLatin1String("-"))))
        return false;
    out->ticks = f.size() == 5 && f[4] == QLatin1String("ticks");
    bool okFrom = false, okTo = true, okLevel = true;
    out->path = f[0];
    out->from = f[1].toDouble(&okFrom);
    out->to = f[2] == QLatin1String("-") ? 0.0 : f[2].toDouble(&okTo);
    out->level = f[3];
    if (out->level != QLatin1String("speech") && out->level != QLatin1String("asis")) out->level.toDouble(&okLevel);
    return !out->path.isEmpty() && okFrom && okTo && okLevel && out->from >= 0 &&
           (f[2] == QLatin1String("-") || out->to > out->from);
}

// "FILE.rcc:/member" -> the member copied out into `work`; a plain path as it is.
// Empty when the archive or the member is missing.
QString readableFile(const QString& path, const QString& work, const QString& stem) {
    const qsizetype colon = path.indexOf(QLatin1String(".rcc:/"));
    if (colon < 0) return QFileInfo::exists(path) ? path : QString();
    const QString archive = path.left(colon + 4), member = path.mid(colon + 5);
    if (!QFileInfo::exists(archive)) return {};
    // Registered under a root of its own, so no other resource is shadowed.
    const QString root = QStringLiteral("/mkmedia-recorded");
    if (!QResource::registerResource(archive, root)) return {};
    QFile in(u':' + root + member);
    QByteArray bytes;
    const bool ok = in.open(QIODevice::ReadOnly) && !(bytes = in.readAll()).isEmpty();
    in.close();
    QResource::unregisterResource(archive, root);
    if (!ok) return {};
    const QString out = work + u'/' + stem + u'.' + QFileInfo(member).suffix();
    return writeIfChanged(out, bytes) ? out : QString();
}

int recorded(const QStringList& a) {
    // recorded OUT.wav [--sox PATH] [--work DIR] --source IN|FROM|TO|LEVEL[|ticks] [--source ...]:
    // the first source that exists, cut to from..to and levelled like the rest.
    // Later sources stand in when an earlier one's package could not be had.
    if (a.isEmpty()) return complain("recorded", QStringLiteral("needs OUT.wav"));
    QString sox = QStringLiteral("sox"), work = QDir::tempPath();
    std::vector<RecordedSource> sources;
    for (qsizetype i = 1; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) return complain("recorded", QStringLiteral("%1 needs a value").arg(a[i]));
        if (a[i] == QLatin1String("--sox"))
            sox = a[i + 1];
        else if (a[i] == QLatin1String("--work"))
            work = a[i + 1];
        else if (a[i] == QLatin1String("--source")) {
            RecordedSource src;
            if (!parseSource(a[i + 1], &src))
                return complain("recorded", QStringLiteral("a source is IN|FROM|TO|LEVEL[|ticks], seconds (TO - for "
                                                           "the end, after FROM) and dB, speech or asis: %1")
                                                .arg(a[i + 1]));
            sources.push_back(src);
        } else
            return complain("recorded", QStringLiteral("unknown option %1").arg(a[i]));
    }
    if (sources.empty()) return complain("recorded", QStringLiteral("needs a --source"));
    if (!QDir().mkpath(work)) return complain("recorded", QStringLiteral("cannot make %1").arg(work));
    const QString stem = QFileInfo(a[0]).completeBaseName();
    for (const RecordedSource& src : sources) {
        const QString in = readableFile(src.path, work, stem);
        if (in.isEmpty()) continue;
        if (src.level == QLatin1String("asis")) {
            QFile f(in);
            if (!f.open(QIODevice::ReadOnly) || !writeIfChanged(a[0], f.readAll()))
                return complain("recorded", QStringLiteral("cannot copy %1 to %2").arg(in, a[0]));
            return 0;
        }
        const QString tmp = work + u'/' + stem + QStringLiteral(".float.wav");
        QStringList trim = {QStringLiteral("trim"), QString::number(src.from)};
        if (src.to > 0) trim << u'=' + QString::number(src.to);
        QString error;
        if (!runAll({{sox, soxToFloat(in, tmp, trim)}}, 1, &error))
            return complain("recorded", error + QStringLiteral("\n(sox and its Ogg Vorbis reader come from the Debian "
                                                               "packages sox and libsox-fmt-base)"));
        int rate = 0;
        Samples s = readWaveFile(tmp, &rate);
        QFile::remove(tmp);
        if (in != src.path) QFile::remove(in);
        if (s.empty() || rate != kRate)
            return complain("recorded", QStringLiteral("sox gave no usable sound for %1").arg(src.path));
        if (src.ticks) std::printf("%s: %d ticks taken out\n", qPrintable(stem), removeTicks(s, rate));
        const QByteArray wave = src.level == QLatin1String("speech") ? waveBytes(finishSpeech(std::move(s), rate, true))
                                                                     : finishedWave(std::move(s), src.level.toDouble());
        if (!writeIfChanged(a[0], wave)) return complain("recorded", QStringLiteral("cannot write %1").arg(a[0]));
        return 0;
    }
    return complain("recorded", QStringLiteral("none of the sources of %1 is there").arg(a[0]));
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
        if (!e.description.isEmpty()) out += '"' + e.file.toUtf8() + "\",\"" + e.description.toUtf8() + "\"\r\n";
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
        if (!numbers.insert(t.number).second)
            return complain("helpfile", QStringLiteral("topic %1 twice").arg(t.number));
    }
    for (int n = first; n <= last; ++n)
        if (!numbers.count(n)) return complain("helpfile", QStringLiteral("%1 has no topic %2").arg(a[0]).arg(n));
    if (!writeIfChanged(a[1], data)) return complain("helpfile", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

}  // namespace

const QList<Command>& soundCommands() {
    static const QList<Command> commands = {
        {"speech",
         "LIST OUTDIR WORKDIR [--festival PATH] [--sox PATH] [--stamp FILE] [--stand-ins NAMES --fallback DIR]",
         speech},
        {"synth", "RECIPE OUT.wav [--fluidsynth PATH] [--soundfont SF] [--work DIR]", synth},
        {"notes", "RECIPE FIRST OUTDIR [--fluidsynth PATH] [--soundfont SF] [--work DIR]", notes},
        {"recorded", "OUT.wav [--sox PATH] [--work DIR] --source IN|FROM|TO|LEVEL[|ticks] [--source ...]", recorded},
        {"blank", "OUT.wav", blank},
        {"pedit", "LIST OUT", pedit},
        {"crlf", "IN OUT", crlf},
        {"helpfile", "IN OUT FIRST LAST", helpFile},
    };
    return commands;
}

}  // namespace mkmedia
