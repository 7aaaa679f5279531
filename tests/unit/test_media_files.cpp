// The generated run folder: the wave files of the windows still to come are
// there and play, voices are level and notes in tune; the blank recording,
// the sound editor's list, the shipped settings and the help file are what
// the program expects.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/help.h"
#include "platform/wave.h"
#include "shell/options.h"

namespace {

// build/run beside the test's build/tests, unless PLINKETT_RUN_DIR says otherwise.
QString runDir() {
    const QString env = qEnvironmentVariable("PLINKETT_RUN_DIR");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../run")).absolutePath();
}

#define REQUIRE_RUN_DIR()                                                                       \
    if (!QFileInfo::exists(runDir() + QStringLiteral("/plinkett4.ini")))                        \
    GTEST_SKIP() << "no generated run folder at " << qPrintable(runDir())

QByteArray readRun(const QString& name) {
    const QString path = platform::findFile(runDir(), name);
    return path.isEmpty() ? QByteArray() : platform::readWholeFile(path);
}

// The wave files of the windows still to come, spelled as they will ask for
// them. The windows already built are checked against the run folder by
// opening them (tests/window/test_media_names.cpp), so their names live only
// in their own tables.
QStringList expectedWaves() {
    QStringList names;
    // Doodle: the ding and the digits it speaks.
    names << "ding.wav";
    for (int k = 0; k <= 9; ++k) names << QStringLiteral("n%1.wav").arg(k);
    // Peek-a-Boo: the door, the six custom items' spoken names and the name of its drawn picture.
    names << "peek.wav" << "XYLO.wav";
    for (int i = 1; i <= 6; ++i) names << QStringLiteral("peek%1.wav").arg(i);
    // Music: 17 notes for each of three instruments.
    for (int k = 0; k <= 50; ++k) names << QStringLiteral("key%1.wav").arg(k, 2, 10, QLatin1Char('0'));
    return names;
}

double peakOf(const platform::Pcm& p) {
    float m = 0;
    for (float v : p.samples) m = std::max(m, std::fabs(v));
    return m;
}

// The fundamental of a stretch of a note: the first lag whose normalised
// autocorrelation comes near the best one (so an octave below never wins),
// refined by a parabola through its neighbours.
double pitchOf(const platform::Pcm& p, double from, double to) {
    const auto& s = p.samples;
    const size_t a = size_t(from * p.rate), b = std::min(s.size(), size_t(to * p.rate));
    const int minLag = p.rate / 1200, maxLag = p.rate / 150;
    if (b <= a + size_t(maxLag) * 2) return 0;
    std::vector<double> r(size_t(maxLag) + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = a; i + size_t(lag) < b; ++i) {
            xy += double(s[i]) * s[i + size_t(lag)];
            xx += double(s[i]) * s[i];
            yy += double(s[i + size_t(lag)]) * s[i + size_t(lag)];
        }
        r[size_t(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    const double best = *std::max_element(r.begin() + minLag, r.begin() + maxLag + 1);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[size_t(lag)] >= 0.9 * best && r[size_t(lag)] >= r[size_t(lag) - 1] && r[size_t(lag)] >= r[size_t(lag) + 1]) {
            const double y0 = r[size_t(lag) - 1], y1 = r[size_t(lag)], y2 = r[size_t(lag) + 1];
            const double d = y0 - 2 * y1 + y2;
            const double shift = d != 0 ? 0.5 * (y0 - y2) / d : 0.0;
            return p.rate / (lag + shift);
        }
    }
    return 0;
}

// RMS of the loud part of a sound, in dB: the samples within 30 dB of the peak.
double activeLevelDb(const platform::Pcm& p) {
    const double floor = peakOf(p) * 0.03;
    double sum = 0;
    size_t n = 0;
    for (float v : p.samples)
        if (std::fabs(v) >= floor) sum += double(v) * v, ++n;
    return n ? 10 * std::log10(sum / double(n)) : -200;
}

}  // namespace

TEST(MediaFiles, EveryWaveTheComingWindowsReadIsThereInTheRunFormatAndNotSilent) {
    REQUIRE_RUN_DIR();
    for (const QString& name : expectedWaves()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = readRun(name);
        ASSERT_FALSE(data.isEmpty()) << "missing";
        const platform::WaveFormat f = platform::waveFormat(data);
        EXPECT_EQ(f.rate, 22050);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.bitsPerSample, 16);
        const platform::Pcm pcm = platform::parseWave(data);
        EXPECT_GT(pcm.seconds(), 0.1);
        EXPECT_LT(pcm.seconds(), 4.0);
        EXPECT_GT(peakOf(pcm), 0.1);
        EXPECT_LT(peakOf(pcm), 1.0);  // never clipped
    }
}

TEST(MediaFiles, EverySpokenFileIsAboutAsLoudAsTheOthers) {
    REQUIRE_RUN_DIR();
    // Without levelling, the voice's own output differs by some 10 dB from word to word.
    const QStringList spoken = {"A.wav", "W.wav", "APPLE.wav", "ELEPHANT.wav", "N7.wav", "N20.wav", "reCTANGs.wav",
                                "blue.wav", "sheep.wav", "fire.wav", "praise1.wav", "praise4.wav", "uhoh.wav"};
    std::vector<double> levels;
    for (const QString& name : spoken) levels.push_back(activeLevelDb(platform::parseWave(readRun(name))));
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*hi - *lo, 6.0) << "quietest " << qPrintable(spoken[int(lo - levels.begin())]) << ", loudest "
                              << qPrintable(spoken[int(hi - levels.begin())]);
}

TEST(MediaFiles, NotesAreInTuneAndTheVoiceIsShort) {
    REQUIRE_RUN_DIR();
    // White keys C4 D4 E4 F4 G4 A4 B4 C5 D5 E5, then C#4 D#4 F#4 G#4 A#4 C#5 D#5.
    const int semis[17] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 1, 3, 6, 8, 10, 13, 15};
    for (int instrument = 0; instrument < 3; ++instrument) {
        for (int note : {0, 5, 9, 10, 14, 16}) {
            const QString name = QStringLiteral("key%1.wav").arg(note + 17 * instrument, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE(name.toStdString());
            const platform::Pcm pcm = platform::parseWave(readRun(name));
            const double want = 261.6256 * std::pow(2.0, semis[note] / 12.0);
            const double got = pitchOf(pcm, 0.06, 0.25);
            EXPECT_NEAR(got / want, 1.0, 0.03) << got << " Hz, want " << want;
            if (instrument == 2) {
                EXPECT_LT(pcm.seconds(), 0.45);  // Music waits for each of these
            }
        }
    }
}

TEST(MediaFiles, OpeningJingleIsShort) {
    REQUIRE_RUN_DIR();
    EXPECT_LT(platform::parseWave(readRun(QStringLiteral("opening.wav"))).seconds(), 3.0);
}

TEST(MediaFiles, BlankRecordingIsAnEmptyWaveInTheRecordingFormat) {
    REQUIRE_RUN_DIR();
    const QByteArray data = readRun(QStringLiteral("zzblank.wav"));
    ASSERT_FALSE(data.isEmpty());
    const platform::WaveFormat f = platform::waveFormat(data);
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_FALSE(f.isFloat);
    EXPECT_EQ(platform::parseWave(data).frames(), 0);
}

TEST(MediaFiles, SoundEditorListNamesExistingSpokenFiles) {
    REQUIRE_RUN_DIR();
    const QByteArray data = readRun(QStringLiteral("pedit4.ini"));
    ASSERT_TRUE(data.endsWith("\r\n"));
    EXPECT_EQ(data.count('\n'), data.count("\r\n"));
    const QStringList lines = QString::fromUtf8(data.chopped(2)).split(QStringLiteral("\r\n"));
    static const QRegularExpression entry(QStringLiteral("^\"([^\"]+)\",\"([^\"]+)\"$"));
    QSet<QString> files;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entry.match(line);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(line);
        const QString file = m.captured(1);
        // The exact name: the editor copies the blank over it, so a case
        // mismatch would leave a second file beside the one the windows read.
        EXPECT_TRUE(QFileInfo::exists(runDir() + u'/' + file)) << qPrintable(file);
        EXPECT_FALSE(files.contains(file.toLower())) << qPrintable(file) << " twice";
        files.insert(file.toLower());
        EXPECT_GT(platform::parseWave(readRun(file)).seconds(), 0.1) << qPrintable(file);
    }
    // Every letter, number word and praise can be re-recorded.
    for (const char* f : {"a.wav", "z.wav", "n1.wav", "n20.wav", "praise5.wav", "uhoh.wav", "xylo.wav", "car.wav"})
        EXPECT_TRUE(files.contains(QLatin1String(f))) << f;
}

TEST(MediaFiles, ShippedSettingsParseCompleteWithQuizzesOffAndCustomItemsThatExist) {
    REQUIRE_RUN_DIR();
    const QByteArray data = readRun(QStringLiteral("plinkett4.ini"));
    EXPECT_EQ(data.count("\r\n"), 17);
    EXPECT_EQ(data.count('\n'), 17);
    shell::OptionState s;
    EXPECT_TRUE(shell::parseSettings(data, s).complete);
    EXPECT_EQ(shell::formatSettings(s), data);
    for (int mode : {s.letMode, s.numMode, s.colMode, s.shaMode, s.aniMode, s.souMode, s.peekMode}) EXPECT_EQ(mode, 0);
    EXPECT_EQ(s.peekShowNames, 1);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(s.customWord[i].isEmpty());
        EXPECT_FALSE(platform::findFile(runDir(), s.customPicture[i]).isEmpty()) << qPrintable(s.customPicture[i]);
        // The picture shows the word it is called by.
        EXPECT_EQ(QFileInfo(s.customPicture[i]).completeBaseName().toLower(), s.customWord[i].toLower());
    }
}

TEST(MediaFiles, HelpFileHasEveryTopic) {
    REQUIRE_RUN_DIR();
    const std::vector<platform::HelpTopic> topics = platform::parseHelpFile(readRun(QStringLiteral("plinkett.hlp")));
    for (int n = 1; n <= 12; ++n) {
        const int i = platform::findHelpTopic(topics, n);
        ASSERT_GE(i, 0);
        EXPECT_EQ(topics[size_t(i)].number, n);
        EXPECT_GT(topics[size_t(i)].body.size(), 200) << n;
    }
}
