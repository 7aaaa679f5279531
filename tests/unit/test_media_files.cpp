// The generated run folder: voices are level and notes in tune; the blank
// recording, the sound editor's list, the shipped settings and the help file
// are what the program expects. (That every file a window asks for is there
// and plays, tests/window/test_media_names.cpp finds by opening the windows.)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "platform/files.h"
#include "platform/help.h"
#include "platform/wave.h"
#include "shell/options.h"
#include "sound_dsp.h"

namespace {

// build/run beside the test's build/tests, unless PLINKETT_RUN_DIR says otherwise.
QString runDir() {
    const QString env = qEnvironmentVariable("PLINKETT_RUN_DIR");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../run")).absolutePath();
}

#define REQUIRE_RUN_DIR()                                                \
    if (!QFileInfo::exists(runDir() + QStringLiteral("/plinkett4.ini"))) \
    GTEST_SKIP() << "no generated run folder at " << qPrintable(runDir())

QByteArray readRun(const QString& name) {
    const QString path = platform::findFile(runDir(), name);
    return path.isEmpty() ? QByteArray() : platform::readWholeFile(path);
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
        if (r[size_t(lag)] >= 0.9 * best && r[size_t(lag)] >= r[size_t(lag) - 1] &&
            r[size_t(lag)] >= r[size_t(lag) + 1]) {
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

// The sound files made from recordings (media/recorded.tsv), with the
// synthesised calls kept where no recording is good enough.
const QStringList kRecordedCalls = {"dogsnd.wav",  "sheepsnd.wav", "horsesnd.wav", "cowsnd.wav",  "roostsnd.wav",
                                    "ducksnd.wav", "pigsnd.wav",   "owlsnd.wav",   "turksnd.wav", "lionsnd.wav",
                                    "frogsnd.wav", "catsnd.wav",   "sealsnd.wav",  "monksnd.wav", "firesnd.wav"};
const QStringList kSynthesisedCalls = {"chicksnd.wav", "snakesnd.wav"};
// What the program plays besides speech: the object sounds, the effects, the
// jingles (the notes have their own test).
const QStringList kEffects = {"phonesnd.wav", "carsnd.wav",   "drumsnd.wav",  "pianosnd.wav", "viosnd.wav",
                              "trainsnd.wav", "clocksnd.wav", "whissnd.wav",  "bellsnd.wav",  "dollsnd.wav",
                              "trumpsnd.wav", "rocksnd.wav",  "radiosnd.wav", "flutesnd.wav", "boatsnd.wav",
                              "peek.wav",     "ding.wav",     "tada.wav",     "opening.wav"};

QStringList runWaves() {
    QStringList names = QDir(runDir()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    names.removeAll(QStringLiteral("zzblank.wav"));
    return names;
}

// A second-order Butterworth high pass, run twice: about what a laptop's or a
// tablet's small speaker leaves of a sound.
std::vector<double> highPassed(const std::vector<float>& s, int rate, double hz) {
    const double K = std::tan(M_PI * hz / rate), Q = M_SQRT1_2, a0 = 1 + K / Q + K * K;
    const double b0 = 1 / a0, b1 = -2 / a0, b2 = 1 / a0, a1 = 2 * (K * K - 1) / a0, a2 = (1 - K / Q + K * K) / a0;
    std::vector<double> x(s.begin(), s.end());
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y, v = y;
        }
    }
    return x;
}

// How loud a sound is: the mean power of its 100 ms blocks that lie within
// 10 dB of its loudest block (a listener judges a short sound by its loud
// part), in dB.
double blockLevelDb(const std::vector<double>& x, int rate) {
    const size_t block = size_t(rate / 10);
    std::vector<double> power;
    for (size_t a = 0; a + block <= x.size(); a += block / 2) {
        double sum = 0;
        for (size_t i = a; i < a + block; ++i) sum += x[i] * x[i];
        power.push_back(sum / double(block));
    }
    if (power.empty()) return -200;
    const double loudest = *std::max_element(power.begin(), power.end());
    double sum = 0;
    int n = 0;
    for (double v : power)
        if (v >= loudest * 0.1) sum += v, ++n;
    return 10 * std::log10(sum / n + 1e-20);
}

// The same through a small speaker.
double heardLevelDb(const platform::Pcm& p) { return blockLevelDb(highPassed(p.samples, p.rate, 300.0), p.rate); }

// In-place radix-2 FFT.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1;
            for (size_t k = 0; k < len / 2; ++k, z *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v, a[i + k + len / 2] = u - v;
            }
        }
    }
}

// How much noise lies under a sound's partials: in each loud 46 ms frame,
// the power of the quietest fifth of the spectrum between 300 Hz and 3.5 kHz
// (the band every call has, and even an 8 kHz recording keeps) against the
// band's mean, in dB; the median over the frames. A steady tone or a clean
// harmonic glide has next to nothing between its partials; a recording's
// breath, rasp and room fill the gaps.
double noiseFloorDb(const platform::Pcm& p) {
    const size_t n = 1024;
    const size_t lo = size_t(300.0 * n / p.rate), hi = size_t(3500.0 * n / p.rate);
    std::vector<std::pair<double, double>> frames;  // (energy, noise floor)
    for (size_t a = 0; a + n <= p.samples.size(); a += n / 2) {
        std::vector<std::complex<double>> f(n);
        double energy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
            f[i] = p.samples[a + i] * w;
            energy += std::norm(f[i]);
        }
        fft(f);
        std::vector<double> band;
        double sum = 0;
        for (size_t k = lo; k < hi; ++k) band.push_back(std::norm(f[k]) + 1e-15), sum += band.back();
        std::nth_element(band.begin(), band.begin() + long(band.size() / 5), band.end());
        frames.push_back({energy, 10 * std::log10(band[band.size() / 5] / (sum / double(band.size())))});
    }
    if (frames.empty()) return 0;
    const double loudest = std::max_element(frames.begin(), frames.end())->first;
    std::vector<double> loud;
    for (const auto& [energy, floor] : frames)
        if (energy >= loudest * 0.1) loud.push_back(floor);
    std::nth_element(loud.begin(), loud.begin() + long(loud.size() / 2), loud.end());
    return loud[loud.size() / 2];
}

// The quietest 20 ms of a sound's inside (its fades left out), in dB under
// its loudest 20 ms: a recording never falls below the noise of its room and
// microphone, a synthesised sound falls to silence between its events.
double quietestDb(const platform::Pcm& p) {
    const size_t n = size_t(p.rate / 50), edge = size_t(p.rate * 0.06);
    std::vector<double> power;
    for (size_t a = edge; a + n + edge <= p.samples.size(); a += n) {
        double sum = 0;
        for (size_t i = a; i < a + n; ++i) sum += double(p.samples[i]) * p.samples[i];
        power.push_back(sum / double(n) + 1e-20);
    }
    if (power.empty()) return 0;
    return 10 *
           std::log10(*std::min_element(power.begin(), power.end()) / *std::max_element(power.begin(), power.end()));
}

}  // namespace

TEST(MediaFiles, EverySpokenFileIsAboutAsLoudAsTheOthers) {
    REQUIRE_RUN_DIR();
    // Without levelling, the voice's own output differs by some 10 dB from word to word.
    const QStringList spoken = {"A.wav",       "W.wav",        "APPLE.wav", "ELEPHANT.wav", "N7.wav",
                                "N20.wav",     "reCTANGs.wav", "blue.wav",  "sheep.wav",    "fire.wav",
                                "praise1.wav", "praise4.wav",  "uhoh.wav"};
    std::vector<double> levels;
    for (const QString& name : spoken) levels.push_back(activeLevelDb(platform::parseWave(readRun(name))));
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*hi - *lo, 6.0) << "quietest " << qPrintable(spoken[int(lo - levels.begin())]) << ", loudest "
                              << qPrintable(spoken[int(hi - levels.begin())]);
}

TEST(MediaFiles, NotesAreInTuneLevelAndShortWhereMusicWaits) {
    REQUIRE_RUN_DIR();
    // White keys C4 D4 E4 F4 G4 A4 B4 C5 D5 E5, then C#4 D#4 F#4 G#4 A#4 C#5 D#5.
    const int semis[17] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 1, 3, 6, 8, 10, 13, 15};
    for (int instrument = 0; instrument < 3; ++instrument) {
        std::vector<double> levels;
        for (int note = 0; note < 17; ++note) {
            const QString name = QStringLiteral("key%1.wav").arg(note + 17 * instrument, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE(name.toStdString());
            const platform::Pcm pcm = platform::parseWave(readRun(name));
            ASSERT_GT(pcm.seconds(), 0.3);
            const double want = 261.6256 * std::pow(2.0, semis[note] / 12.0);
            const double cents = 1200 * std::log2(pitchOf(pcm, 0.06, 0.25) / want);
            EXPECT_NEAR(cents, 0.0, 5.0);
            // Measured as the tool levels them: how loud the strike of a note sounds.
            levels.push_back(mkmedia::snd::shortLoudness(pcm.samples, pcm.rate));
            if (instrument == 2) {
                EXPECT_LT(pcm.seconds(), 0.45);  // Music waits for each of these
            }
        }
        const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_LT(*hi - *lo, 2.0) << "instrument " << instrument << ": quietest key" << (lo - levels.begin())
                                  << ", loudest key " << (hi - levels.begin());
    }
}

TEST(MediaFiles, EveryCallAndEffectIsThereAndOfASensibleLength) {
    REQUIRE_RUN_DIR();
    for (const QString& name : kRecordedCalls + kSynthesisedCalls + kEffects) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = readRun(name);
        ASSERT_FALSE(data.isEmpty()) << "missing";
        EXPECT_EQ(platform::waveFormat(data).rate, 22050);
        const platform::Pcm pcm = platform::parseWave(data);
        EXPECT_GT(pcm.seconds(), 0.4);
        EXPECT_LT(pcm.seconds(), 3.5);  // a click is answered, not a concert
        EXPECT_GT(peakOf(pcm), 0.1);
        EXPECT_LT(peakOf(pcm), 1.0);
    }
}

TEST(MediaFiles, EverySoundIsHeardFromTheFirstMilliseconds) {
    REQUIRE_RUN_DIR();
    // A tapped letter must not wait for the silence at the head of its file.
    const QStringList names = runWaves();
    ASSERT_GT(names.size(), 150);
    for (const QString& name : names) {
        const platform::Pcm pcm = platform::parseWave(readRun(name));
        const auto first =
            std::find_if(pcm.samples.begin(), pcm.samples.end(), [](float v) { return std::fabs(v) >= 0.01f; });
        const double ms = 1000.0 * double(first - pcm.samples.begin()) / pcm.rate;
        EXPECT_LT(ms, 10.0) << qPrintable(name) << " is first heard at " << ms << " ms";
    }
}

TEST(MediaFiles, NoSoundIsLostOnASmallSpeaker) {
    REQUIRE_RUN_DIR();
    // The speech sets the level: a sound whose energy lies below 300 Hz
    // (a drum, a rocket) must still be heard beside it on a laptop.
    std::vector<double> speech;
    for (const char* name : {"A.wav", "M.wav", "APPLE.wav", "ELEPHANT.wav", "N7.wav", "blue.wav", "sheep.wav",
                             "fire.wav", "praise1.wav", "uhoh.wav"})
        speech.push_back(heardLevelDb(platform::parseWave(readRun(QLatin1String(name)))));
    std::sort(speech.begin(), speech.end());
    const double reference = speech[speech.size() / 2];
    for (const QString& name : kRecordedCalls + kSynthesisedCalls + kEffects + QStringList{"key17.wav", "key26.wav"}) {
        const double heard = heardLevelDb(platform::parseWave(readRun(name)));
        EXPECT_GT(heard, reference - 4.0)
            << qPrintable(name) << " is heard " << reference - heard << " dB under the speech";
    }
}

TEST(MediaFiles, EveryCallMadeFromARecordingSoundsRecorded) {
    REQUIRE_RUN_DIR();
    // A synthesised call slipped in for a recording is far more tonal, or
    // falls silent between its sounds. The pig's recording itself holds an
    // edited gap of digital silence between its two oinks. A clean meow or
    // hoot is tonal too, its noise some 40 dB under its partials.
    for (const QString& name : kRecordedCalls) {
        const platform::Pcm pcm = platform::parseWave(readRun(name));
        const double noise = noiseFloorDb(pcm), quietest = quietestDb(pcm);
        EXPECT_GT(noise, -43.0) << qPrintable(name) << ": the noise between the partials is " << noise << " dB";
        if (name != QLatin1String("pigsnd.wav")) {
            EXPECT_GT(quietest, -90.0) << qPrintable(name) << " falls to " << quietest << " dB inside";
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

TEST(MediaFiles, EverySpokenFileReachesASmallSpeakerNearTheMedianWord) {
    REQUIRE_RUN_DIR();
    // The voice's fundamental carries much of a word like "snake"; a laptop
    // plays next to nothing of it. Every spoken file of the list is heard
    // there within 3 dB of the median word.
    QFile list(QStringLiteral(PLINKETT_TEST_DATA "/../../media/speech.tsv"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    std::vector<std::pair<double, QString>> heard;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        const QString name = QString::fromUtf8(line.split('\t').first());
        heard.push_back({heardLevelDb(platform::parseWave(readRun(name))), name});
    }
    ASSERT_GT(heard.size(), 100u);
    std::vector<std::pair<double, QString>> sorted = heard;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2].first;
    for (const auto& [level, name] : heard)
        EXPECT_GT(level, median - 3.0) << qPrintable(name) << " is heard " << median - level << " dB under the median";
}

TEST(MediaFiles, CallsCarryNoOffsetAndLowSoundsDoNotBoom) {
    REQUIRE_RUN_DIR();
    // An offset left in a recording is ramped in and out by the fades: a thump.
    for (const QString& name : kRecordedCalls) {
        const platform::Pcm pcm = platform::parseWave(readRun(name));
        double mean = 0;
        for (float v : pcm.samples) mean += v;
        mean /= double(std::max<size_t>(1, pcm.samples.size()));
        EXPECT_LT(std::fabs(mean), 0.002) << qPrintable(name) << " has an offset of " << mean;
    }
    // The floor that keeps low sounds audible on a small speaker must not
    // make them boom on a full-range one: within 3 dB of the speech.
    std::vector<double> speech;
    for (const char* name : {"A.wav", "APPLE.wav", "N7.wav", "blue.wav", "sheep.wav", "praise1.wav"})
        speech.push_back(mkmedia::snd::shortLoudness(platform::parseWave(readRun(QLatin1String(name))).samples, 22050));
    std::sort(speech.begin(), speech.end());
    const double reference = speech[speech.size() / 2];
    for (const char* name : {"rocksnd.wav", "boatsnd.wav", "drumsnd.wav"}) {
        const double level =
            mkmedia::snd::shortLoudness(platform::parseWave(readRun(QLatin1String(name))).samples, 22050);
        EXPECT_NEAR(level, reference, 3.0) << name;
    }
}

TEST(MediaTool, RecordedSoundTakesTheFirstSourceThereOutOfAResourceFileWithoutItsOffsetOrTicks) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../mkmedia");
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    if (!QFileInfo::exists(tool) || !QFileInfo::exists(rcc)) GTEST_SKIP() << "mkmedia or rcc is not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A recording with a large offset: a tone riding on +0.2.
    platform::Pcm in;
    in.rate = 22050;
    in.channels = 1;
    for (int i = 0; i < 22050 * 6 / 10; ++i)
        in.samples.push_back(float(0.2 + 0.3 * std::sin(2 * M_PI * 440.0 * i / 22050)));
    in.samples[6000] += 0.4f;  // and a tick
    const QString wave = dir.filePath(QStringLiteral("call.wav")), out = dir.filePath(QStringLiteral("out.wav"));
    QFile f(wave), qrc(dir.filePath(QStringLiteral("calls.qrc")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(platform::writeWave(in)) > 0 && f.flush());
    ASSERT_TRUE(qrc.open(QIODevice::WriteOnly) &&
                qrc.write("<RCC><qresource prefix=\"/animals\"><file>call.wav</file></qresource></RCC>") > 0 &&
                qrc.flush());
    ASSERT_EQ(QProcess::execute(rcc, {QStringLiteral("-binary"), qrc.fileName(), QStringLiteral("-o"),
                                      dir.filePath(QStringLiteral("calls.rcc"))}),
              0);
    auto recorded = [&](const QStringList& sources) {
        QStringList args = {QStringLiteral("recorded"), out, QStringLiteral("--work"),
                            dir.filePath(QStringLiteral("work"))};
        for (const QString& s : sources) args << QStringLiteral("--source") << dir.filePath(s);
        return QProcess::execute(tool, args);
    };

    // A missing package's recording is passed over for the next source.
    ASSERT_EQ(recorded({QStringLiteral("gone/call.ogg|0|-|0"), QStringLiteral("calls.rcc:/animals/call.wav|0|-|0")}),
              0);
    const platform::Pcm got = platform::parseWave(platform::readWholeFile(out));
    ASSERT_GT(got.seconds(), 0.5);
    double mean = 0;
    for (float v : got.samples) mean += v;
    mean /= double(got.samples.size());
    EXPECT_LT(std::fabs(mean), 0.002);
    // Faded to nothing at both ends, so no thump: the offset went before the fades.
    EXPECT_LT(std::fabs(got.samples.front()) + std::fabs(got.samples.back()), 0.01);
    EXPECT_GT(peakOf(got), 0.1);
    // The tick is kept unless asked for: a frog's croak is a train of them.
    auto sharpest = [&] {
        const platform::Pcm p = platform::parseWave(platform::readWholeFile(out));
        double m = 0;
        for (size_t i = 1; i + 1 < p.samples.size(); ++i)
            m = std::max(m, double(std::fabs(p.samples[i + 1] - 2 * p.samples[i] + p.samples[i - 1])));
        return m;
    };
    const double kept = sharpest();
    ASSERT_EQ(recorded({QStringLiteral("call.wav|0|-|0|ticks")}), 0);
    EXPECT_LT(sharpest(), kept / 4) << "with the tick " << kept;

    // A finished stand-in is copied as it is; with no source there at all, the tool fails.
    ASSERT_EQ(recorded({QStringLiteral("calls.rcc:/animals/none.wav|0|-|0"), QStringLiteral("call.wav|0|-|asis")}), 0);
    EXPECT_EQ(platform::readWholeFile(out), platform::readWholeFile(wave));
    EXPECT_NE(recorded({QStringLiteral("gone/call.ogg|0|-|0")}), 0);
    EXPECT_NE(recorded({QStringLiteral("call.wav|2|1|0")}), 0);  // a stretch that ends before it starts
}

TEST(MediaTool, SpeechAfterCarrierWordsKeepsOnlyTheWordFromItsFirstConsonant) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../mkmedia");
    if (!QFileInfo::exists(tool) || QStandardPaths::findExecutable(QStringLiteral("festival")).isEmpty())
        GTEST_SKIP() << "mkmedia or festival is not here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto speak = [&](const QByteArray& list) {
        QFile f(dir.filePath(QStringLiteral("speech.tsv")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(list) < 0 || !f.flush()) return -1;
        return QProcess::execute(tool, {QStringLiteral("speech"), f.fileName(), dir.filePath(QStringLiteral("out")),
                                        dir.filePath(QStringLiteral("work"))});
    };
    ASSERT_EQ(speak("both.wav\tone chick\nkept.wav\t[after one] chick\n"), 0);
    const platform::Pcm both =
        platform::parseWave(platform::readWholeFile(dir.filePath(QStringLiteral("out/both.wav"))));
    const platform::Pcm kept =
        platform::parseWave(platform::readWholeFile(dir.filePath(QStringLiteral("out/kept.wav"))));
    ASSERT_GT(kept.seconds(), 0.2);
    EXPECT_LT(kept.seconds(), both.seconds() - 0.15) << "\"one\" is left out";
    // It begins with the hiss of "ch", not the hum of "w": how much of the
    // first 40 ms lies in sample-to-sample change.
    auto brightness = [](const platform::Pcm& p) {
        double level = 0, change = 0;
        for (size_t i = 1; i < size_t(p.rate / 25); ++i)
            level += double(p.samples[i]) * p.samples[i],
                change += std::pow(double(p.samples[i] - p.samples[i - 1]), 2);
        return change / (level + 1e-12);
    };
    EXPECT_GT(brightness(kept), 4 * brightness(both));
    EXPECT_NE(speak("bad.wav\t[after ] chick\n"), 0);
}
