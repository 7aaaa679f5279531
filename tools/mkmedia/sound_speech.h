#pragma once
// The speech list (media/speech.tsv) and the speech pipeline: festival for
// the voice, sox for the rate, our own trimming, fades and loudness.
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace mkmedia::snd {

struct SpeechEntry {
    QString file;         // wave file name as the windows ask for it
    QString text;         // what the voice says, spelled for the voice
    QString description;  // the sound editor's caption; empty: not listed
    int line = 0;
    double pace = 1.0;  // speaking rate: "[pace 0.8] see" says "see" a fifth slower
    // Words the voice says first and the file leaves out: "[after one] chick"
    // keeps "chick" from "one chick", its first consonant closed and
    // released as in running speech rather than faded in out of nothing.
    QString carrier;
};

// Tab-separated lines "file<TAB>text[<TAB>description]"; '#' starts a comment
// line; a text may begin with "[pace RATE]" (0.5..1.5), then "[after WORDS]". Refuses (with the line number) names that
// are not bare .wav names, names that differ only in case from an earlier one, empty texts and double quotes where the
// sound editor's list could not hold them.
bool readSpeechList(const QString& path, std::vector<SpeechEntry>* out, QString* error);

// Tools the pipeline runs (paths or names on PATH).
struct SpeechTools {
    QString festival = QStringLiteral("festival");
    QString sox = QStringLiteral("sox");
    QString voice = QStringLiteral("cmu_us_slt_arctic_hts");
};

// Makes every entry's wave file in outDir, or in fallbackDir for the files
// named in `fallbacks` (lower case: those a recording is taken for when it
// can be had). The voice's raw output is cached in workDir by text, so only
// new or changed texts are spoken again.
int makeSpeech(const std::vector<SpeechEntry>& list, const QString& outDir, const QString& workDir,
               const SpeechTools& tools, const QSet<QString>& fallbacks = {}, const QString& fallbackDir = {});

}  // namespace mkmedia::snd
