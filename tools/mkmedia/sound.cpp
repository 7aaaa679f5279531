// mkmedia's sound commands: speech, synthesised sounds and notes, the blank
// recording, and the sound-related text files of the run folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <set>

#include "commands.h"
#include "output.h"
#include "platform/help.h"
#include "sound_dsp.h"
#include "sound_speech.h"
#include "sound_synth.h"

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

// Every synthesised sound ends the same way: no leading or trailing quiet,
// no click at either end, and the loudness of the speech (plus the recipe's
// own level), so a click on a picture is neither a whisper nor a shout.
QByteArray finish(Samples s, double levelDb) {
    trimQuiet(s, kRate, 60.0, 0.0, 0.03);
    fadeEnds(s, kRate, 0.002, 0.03);
    normalise(s, kRate, kTargetLufs + levelDb, kCeiling);
    return waveBytes(s);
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

int synth(const QStringList& a) {
    // synth RECIPE OUT.wav
    if (a.size() != 2) return complain("synth", QStringLiteral("needs RECIPE OUT.wav"));
    QString text, error;
    if (!readText(a[0], &text)) return complain("synth", QStringLiteral("cannot read %1").arg(a[0]));
    RenderedSound r;
    if (!renderRecipe(text, QFileInfo(a[0]).completeBaseName(), 0, &r, &error)) return complain("synth", error);
    if (!writeIfChanged(a[1], finish(std::move(r.samples), r.levelDb)))
        return complain("synth", QStringLiteral("cannot write %1").arg(a[1]));
    return 0;
}

int notes(const QStringList& a) {
    // notes RECIPE FIRST OUTDIR: key<FIRST>.wav .. key<FIRST+16>.wav, one per key
    bool ok = false;
    const int first = a.size() == 3 ? a[1].toInt(&ok) : -1;
    if (!ok || first < 0 || first + 16 > 99) return complain("notes", QStringLiteral("needs RECIPE FIRST OUTDIR"));
    QString text, error;
    if (!readText(a[0], &text)) return complain("notes", QStringLiteral("cannot read %1").arg(a[0]));
    for (int n = 0; n <= 16; ++n) {
        RenderedSound r;
        const QString name = QStringLiteral("key%1").arg(first + n, 2, 10, QLatin1Char('0'));
        if (!renderRecipe(text, name, noteFrequency(n), &r, &error)) return complain("notes", error);
        if (!writeIfChanged(a[2] + u'/' + name + QStringLiteral(".wav"), finish(std::move(r.samples), r.levelDb)))
            return complain("notes", QStringLiteral("cannot write %1/%2.wav").arg(a[2], name));
    }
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
        {"synth", "RECIPE OUT.wav", synth},
        {"notes", "RECIPE FIRST OUTDIR", notes},
        {"blank", "OUT.wav", blank},
        {"pedit", "LIST OUT", pedit},
        {"crlf", "IN OUT", crlf},
        {"helpfile", "IN OUT FIRST LAST", helpFile},
    };
    return commands;
}

}  // namespace mkmedia
