/*
 * Makes the spoken wave files from a list of names and texts. Each text is spoken by festival into
 * a cached raw wave, converted by sox to a temporary float wave, then trimmed and levelled here
 * and written to its folder. The raw wave is found by a hash of what was spoken, the temporary one
 * by the entry's file name, so entries may share the first but not the second. Each stage finishes
 * for the whole list before the next begins, and the first failure is reported and ends the run.
 */
#include "sound_speech.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>

#include "output.h"
#include "sound_dsp.h"
#include "sound_tools.h"

namespace mkmedia::snd {

namespace {

// Flushed at once, so progress shows while a long run goes on even when the output is a pipe.
void say(const QString& s) {
    std::printf("%s\n", qPrintable(s));
    std::fflush(stdout);
}

void complain(const QString& s) { std::fprintf(stderr, "mkmedia speech: %s\n", qPrintable(s)); }

// Backslashes are doubled before quotes are escaped. The other way round, the backslash put before
// a quote would itself be doubled and the quote would end the string.
QString schemeString(const QString& s) {
    QString out = s;
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'"', QLatin1String("\\\""));
    return u'"' + out + u'"';
}

// Where festival's segments put the start of a word, the carrier's last
// sound still rings for a few milliseconds (an "n", a vowel). A word that
// begins with a stop closes first: cut in the quiet of that closure, the
// quietest 2.5 ms of the first 40 before anything louder than the tail,
// when it lies 10 dB under the start.
void startAtClosure(Samples& s, int rate) {
    // At 22050 Hz the window is 55 samples and the span 882. A sound shorter than both together is
    // left as it is.
    const size_t win = size_t(rate / 400), span = size_t(rate / 25);
    if (s.size() < span + win) return;
    auto rms = [&](size_t at) {
        double sum = 0;
        for (size_t i = at; i < at + win; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(win));
    };
    // Only before the word's own first sound (a burst, a hiss) rises over the tail.
    const double start = rms(0);
    size_t best = 0;
    double quietest = start;
    // Windows overlap by about half, and the last one still ends within the span.
    for (size_t at = win / 2; at + win <= span; at += win / 2) {
        const double r = rms(at);
        // The first window louder than the start is taken as the word's own sound; a quiet spot
        // after it would lie inside the word.
        if (r > start) break;
        if (r < quietest) quietest = r, best = at;
    }
    // A factor of 0.3 is about 10 dB. From a start of 0.1, a quietest window of 0.02 is cut to,
    // while one of 0.05 changes nothing. A silent start is never cut, as nothing is below 0.
    if (quietest < 0.3 * start) s.erase(s.begin(), s.begin() + long(best));
}

}  // namespace

// Entries are appended to *out as they are read, so after an error it still holds those from the
// lines before.
bool readSpeechList(const QString& path, std::vector<SpeechEntry>* out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QSet<QString> seen;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
        const QStringList cols = line.split(u'\t');
        auto bad = [&](const QString& why) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(why);
            return false;
        };
        if (cols.size() < 2 || cols.size() > 3) return bad(QStringLiteral("expected file<TAB>text[<TAB>description]"));
        SpeechEntry e{cols[0].trimmed(), cols[1].trimmed(), cols.size() > 2 ? cols[2].trimmed() : QString(), i + 1, 1.0,
                      QString()};
        // The name is later joined to a folder's path, so it may not hold a separator or "..".
        // Five characters are the least that leave something before ".wav".
        if (!e.file.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) || e.file.size() < 5 ||
            e.file.contains(u'/') || e.file.contains(u'\\') || e.file.contains(QLatin1String("..")) ||
            e.file.contains(u'"'))
            return bad(QStringLiteral("\"%1\" is not a bare .wav file name").arg(e.file));
        // Each tag is matched at the start of the text and then removed, which fixes their order:
        // "[pace 0.9] [after the] cat" leaves a pace of 0.9, the carrier "the" and the text "cat".
        static const QRegularExpression pace(QStringLiteral("^\\[pace ([0-9.]+)\\]\\s*"));
        if (const QRegularExpressionMatch m = pace.match(e.text); m.hasMatch()) {
            bool ok = false;
            e.pace = m.captured(1).toDouble(&ok);
            // The pattern lets through digits and dots in any arrangement, so "1.2.3" is caught by
            // `ok`.
            if (!ok || e.pace < 0.5 || e.pace > 1.5) return bad(QStringLiteral("a pace is 0.5..1.5"));
            e.text = e.text.mid(m.capturedLength());
        }
        static const QRegularExpression after(QStringLiteral("^\\[after ([A-Za-z' ]+)\\]\\s*"));
        if (const QRegularExpressionMatch m = after.match(e.text); m.hasMatch()) {
            // Single spaces matter: makeSpeech counts them to find the first word to keep.
            e.carrier = m.captured(1).simplified();
            e.text = e.text.mid(m.capturedLength());
            if (e.carrier.isEmpty()) return bad(QStringLiteral("[after] needs a word"));
        }
        // A bracket still here is an unknown, malformed or misplaced tag, which would otherwise be
        // spoken as text.
        if (e.text.startsWith(u'['))
            return bad(QStringLiteral("a text begins with [pace RATE], then [after WORDS], or neither"));
        if (e.text.isEmpty()) return bad(QStringLiteral("no text for %1").arg(e.file));
        if (e.description.contains(u'"')) return bad(QStringLiteral("a description cannot hold a double quote"));
        // makeSpeech lowers the case of its temporary names, so "A.wav" and "a.wav" would use the
        // same file.
        if (seen.contains(e.file.toLower()))
            return bad(QStringLiteral("%1 is listed twice (names are matched without regard to case)").arg(e.file));
        seen.insert(e.file.toLower());
        out->push_back(e);
    }
    return true;
}

// Returns 0 when every file is written and 1 at the first failure; files written before it stay.
// The names in `fallbacks` must be in lower case, as they are looked up that way.
int makeSpeech(const std::vector<SpeechEntry>& list, const QString& outDir, const QString& workDir,
               const SpeechTools& tools, const QSet<QString>& fallbacks, const QString& fallbackDir) {
    const QString rawDir = workDir + QStringLiteral("/raw"), tmpDir = workDir + QStringLiteral("/tmp");
    if (!QDir().mkpath(rawDir) || !QDir().mkpath(tmpDir) || !QDir().mkpath(outDir) ||
        (!fallbacks.isEmpty() && !QDir().mkpath(fallbackDir))) {
        complain(QStringLiteral("cannot make %1 or %2").arg(workDir, outDir));
        return 1;
    }
    // The voice's own output, cached by voice and text: the slow step is
    // done once per text, and a renamed entry costs nothing.
    auto rawPath = [&](const SpeechEntry& e) {
        // Pace and carrier join the key only when they are set, so "cat" alone and "cat" after
        // "the" are cached apart.
        const QString paced = e.pace == 1.0 ? QString() : QStringLiteral("\n%1").arg(e.pace);
        const QString carried = e.carrier.isEmpty() ? QString() : QStringLiteral("\nafter ") + e.carrier;
        const QByteArray key = QCryptographicHash::hash((tools.voice + u'\n' + e.text + paced + carried).toUtf8(),
                                                        QCryptographicHash::Sha1);
        return rawDir + u'/' + QString::fromLatin1(key.toHex()) + QStringLiteral(".wav");
    };
    // Where the kept words begin in the voice's output, for an entry with a
    // carrier: written by festival beside the wave.
    auto fromPath = [&](const SpeechEntry& e) { return rawPath(e) + QStringLiteral(".from"); };
    auto cached = [&](const SpeechEntry& e) {
        return QFileInfo::exists(rawPath(e)) && (e.carrier.isEmpty() || QFileInfo::exists(fromPath(e)));
    };
    // Texts still to be spoken, one for each raw path, so two entries with the same text are
    // spoken once. The pointers lead into `list`, which stays unchanged throughout.
    std::vector<const SpeechEntry*> missing;
    QSet<QString> queued;
    for (const SpeechEntry& e : list)
        if (!cached(e) && !queued.contains(rawPath(e))) missing.push_back(&e), queued.insert(rawPath(e));

    QString error;
    if (!missing.empty()) {
        // One festival process per core, at most four, each with a share of
        // the list: the voice takes a moment to load, so a process per file
        // would spend most of its time starting up.
        const int procs = int(std::clamp<size_t>((missing.size() + 19) / 20, 1, size_t(std::min(cores(), 4))));
        say(QStringLiteral("speech: speaking %1 texts with festival (%2 processes)").arg(missing.size()).arg(procs));
        std::vector<Job> jobs;
        // One process serves up to 20 texts: 45 texts give (45 + 19) / 20 = 3, if there are that
        // many cores.
        for (int p = 0; p < procs; ++p) {
            QString script = QStringLiteral("(voice_%1)\n").arg(tools.voice);
            // The voice's synthesis engine takes the pace as its speed rate.
            const QString params = QStringLiteral("%1::hts_engine_params").arg(tools.voice);
            // Texts are dealt out in turn: of three processes, the second takes 1, 4, 7 and so on,
            // counted from 0.
            for (size_t i = size_t(p); i < missing.size(); i += size_t(procs)) {
                const SpeechEntry& e = *missing[i];
                // The carrier is spoken in front and cut off later. Its number of words is also
                // the index, from 0, of the first word to keep: 2 for "say the".
                const QString spoken = e.carrier.isEmpty() ? e.text : e.carrier + u' ' + e.text;
                // The rate is set anew for each text from the voice's own parameters, so one
                // entry's pace does not carry over to the next. All four values go into one arg
                // call, which fills them in a single pass; chained calls would take a "%2" inside
                // a text for a placeholder.
                script += QStringLiteral(
                              "(set! hts_engine_params (append %1 (list '(\"-r\" %2))))\n"
                              "(set! utt (SynthText %3))\n(utt.save.wave utt %4 'riff)\n")
                              .arg(params, QString::number(e.pace), schemeString(spoken),
                                   schemeString(rawPath(e) + QStringLiteral(".part")));
                // The start of the first segment of the first kept word.
                if (!e.carrier.isEmpty())
                    script += QStringLiteral(
                                  "(set! w (nth %1 (utt.relation.items utt 'Word)))\n"
                                  "(set! fd (fopen %2 \"w\"))\n"
                                  "(format fd \"%f\\n\" (item.feat (item.daughter1 (item.daughter1 "
                                  "(item.relation w 'SylStructure))) \"segment_start\"))\n(fclose fd)\n")
                                  .arg(e.carrier.count(u' ') + 1)
                                  .arg(schemeString(fromPath(e) + QStringLiteral(".part")));
            }
            const QString scriptPath = tmpDir + QStringLiteral("/speak%1.scm").arg(p);
            QFile f(scriptPath);
            if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) {
                complain(QStringLiteral("cannot write %1").arg(scriptPath));
                return 1;
            }
            f.close();
            jobs.push_back({tools.festival, {QStringLiteral("-b"), scriptPath}});
        }
        if (!runAll(jobs, procs, &error)) {
            complain(error + QStringLiteral("\n(festival and its voice %1 come from the Debian packages festival "
                                            "and festvox-us-slt-hts)")
                                 .arg(tools.voice));
            return 1;
        }
        // Results get their final names only after all processes have succeeded, so an interrupted
        // run leaves ".part" files, which `cached` does not count.
        for (const SpeechEntry* e : missing) {
            const QString part = rawPath(*e) + QStringLiteral(".part");
            // QFile::rename does not overwrite, and an entry with only one of its two files counts
            // as missing, so the other may still be there.
            QFile::remove(rawPath(*e));
            QFile::remove(fromPath(*e));
            // The time first, the wave last: a wave is only ever taken with its time.
            if (!e->carrier.isEmpty() && !QFile::rename(fromPath(*e) + QStringLiteral(".part"), fromPath(*e))) {
                complain(QStringLiteral("festival gave no start for \"%1\" after \"%2\" (%3)")
                             .arg(e->text, e->carrier, e->file));
                return 1;
            }
            // Festival's script can end without having made a wave; the missing ".part" then shows
            // here as a failed rename.
            if (!QFile::rename(part, rawPath(*e))) {
                complain(QStringLiteral("festival made no sound for %1 (\"%2\"). Is the voice %3 installed "
                                        "(Debian package festvox-us-slt-hts)?")
                             .arg(e->file, e->text, tools.voice));
                return 1;
            }
        }
    }

    // sox converts the voice's rate to ours, reproducibly (-R); our own code
    // then trims, fades and evens the loudness, which needs the whole file.
    std::vector<Job> jobs;
    // Named by the entry, not by the text: entries sharing a raw wave are converted at the same
    // time and need separate outputs.
    auto floatPath = [&](const SpeechEntry& e) { return tmpDir + u'/' + e.file.toLower(); };
    for (const SpeechEntry& e : list) {
        QStringList trim;
        if (!e.carrier.isEmpty()) {
            QFile f(fromPath(e));
            bool ok = false;
            const double from = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toDouble(&ok) : 0.0;
            // A file that did not open leaves `ok` false too, so both failures end here.
            if (!ok || from < 0) {
                complain(QStringLiteral("cannot read where \"%1\" begins in %2").arg(e.text, fromPath(e)));
                return 1;
            }
            trim = {QStringLiteral("trim"), QString::number(from)};
        }
        jobs.push_back({tools.sox, soxToFloat(rawPath(e), floatPath(e), trim)});
    }
    say(QStringLiteral("speech: %1 files").arg(list.size()));
    size_t lastShown = 0;
    auto progress = [&](size_t done) {
        // Shows a line when another tenth is reached: of 200 files, 19 done gives 0 and 20 gives
        // 1.
        if (done * 10 / jobs.size() != lastShown * 10 / jobs.size() || done == jobs.size()) {
            say(QStringLiteral("speech: converted %1/%2").arg(done).arg(jobs.size()));
            lastShown = done;
        }
    };
    if (!runAll(jobs, cores(), &error, progress)) {
        complain(error + QStringLiteral("\n(sox comes from the Debian package sox)"));
        return 1;
    }
    for (const SpeechEntry& e : list) {
        int rate = 0;
        Samples s = readWaveFile(floatPath(e), &rate);
        QFile::remove(floatPath(e));
        // waveBytes below writes kRate into the header, so samples at another rate would play at
        // the wrong speed.
        if (s.empty() || rate != kRate) {
            complain(QStringLiteral("sox gave no usable sound for %1").arg(e.file));
            return 1;
        }
        // Only an entry with a carrier can begin with another word's tail. It goes before
        // finishSpeech, which would otherwise trim and level the sound with that tail still in it.
        if (!e.carrier.isEmpty()) startAtClosure(s, rate);
        s = finishSpeech(std::move(s), rate);
        const QString dir = fallbacks.contains(e.file.toLower()) ? fallbackDir : outDir;
        if (!writeIfChanged(dir + u'/' + e.file, waveBytes(s))) {
            complain(QStringLiteral("cannot write %1/%2").arg(dir, e.file));
            return 1;
        }
    }
    return 0;
}

}  // namespace mkmedia::snd
