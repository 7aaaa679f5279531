// The real player and recorder. Tests that need a sound device skip when
// there is none; the no-device behaviour runs in a child process that is
// pointed at a sound server that does not exist. On a null sink the tests
// expect the test servers' set-up: a low-latency client kept attached (without
// one the sink's timing is lumpy and its monitor may stay silent for seconds)
// and the sink's monitor as the default microphone.
#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/audio.h"
#include "platform/modules/sound/feed.h"
#include "platform/modules/sound/wake.h"
#include "platform/wait.h"
#include "platform/wave.h"
#include "support/tempdir.h"

using platform::PlayMode;
using platform::SoundData;

namespace {

SoundData tone(double seconds, double freq = 440.0, int rate = 22050) {
    platform::Pcm p{rate, 1, {}};
    const int n = int(seconds * rate);
    for (int i = 0; i < n; ++i) p.samples.push_back(0.5f * float(std::sin(2 * M_PI * freq * i / rate)));
    return {platform::writeWave(p), QStringLiteral("tone")};
}

QByteArray blankTemplate() { return platform::writeWave(platform::Pcm{22050, 1, {}}); }

qint64 timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

bool haveOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveOutput()) GTEST_SKIP() << "no sound output device";
        player = platform::createAudioPlayer();
    }
    void TearDown() override {
        player.reset();
        platform::shutdownAudio();
    }
    std::unique_ptr<platform::SoundPlayer> player;
};

}  // namespace

TEST_F(AudioDevice, WaitedPlayLastsTheSoundAndReturns) {
    const SoundData s = tone(0.3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 ms = timed([&] { player->play(s, PlayMode::Wait); });
        EXPECT_GE(ms, 300);
        EXPECT_LT(ms, 3000);
        EXPECT_FALSE(player->isPlaying());
        // The stream closed at exit is opened again by the next sound.
        platform::shutdownAudio();
    }
}

TEST_F(AudioDevice, NextPlayCutsTheSoundOff) {
    const SoundData longTone = tone(6.0);
    // Once the stream is open (a first sound played without waiting opens it
    // a moment later), sounds are cut off on the stream itself.
    player->play(tone(0.05), PlayMode::Wait);
    EXPECT_LT(timed([&] { player->play(longTone, PlayMode::NoWait); }), 500);
    EXPECT_TRUE(player->isPlaying());

    // Were the first not cut off, this wait would last through its six seconds.
    const qint64 ms = timed([&] { player->play(tone(0.3, 660), PlayMode::Wait); });
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 4500);
    EXPECT_FALSE(player->isPlaying());

    player->play(longTone, PlayMode::NoWait);
    player->stop();
    EXPECT_FALSE(player->isPlaying());

    // Data that is no sound plays nothing at once, but still stops the old sound.
    player->play(longTone, PlayMode::NoWait);
    const qint64 junk = timed([&] { player->play({QByteArray("RIFF junk"), QStringLiteral("junk")}, PlayMode::Wait); });
    EXPECT_LT(junk, 500);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioDevice, RecordsTheMicrophoneInTheTemplatesFormat) {
    if (QMediaDevices::defaultAudioInput().isNull()) GTEST_SKIP() << "no sound input device";
    testing_support::RunFolder run;
    run.write(QStringLiteral("zzblank.wav"), blankTemplate());
    run.write(QStringLiteral("peek1.wav"), "old");
    auto recorder = platform::createAudioRecorder();

    // Give the test microphone a tone: it hears only the sink of its own that
    // the test servers name (nothing the program plays reaches it), else the
    // default output. A null sink's remapped monitor may start delivering to
    // Qt only after up to 2 s, so the recording runs long enough to keep a
    // second after that.
    const QString toneSink = qEnvironmentVariable("PLINKETT_TEST_TONE_SINK");
    QProcess toneClient;
    if (toneSink.isEmpty()) {
        player->play(tone(5.0), PlayMode::NoWait);
    } else {
        run.write(QStringLiteral("tone.wav"), tone(5.0).bytes);
        toneClient.start(QStringLiteral("paplay"),
                         {QStringLiteral("--device=") + toneSink, run.path(QStringLiteral("tone.wav"))});
        ASSERT_TRUE(toneClient.waitForStarted(5000));
    }
    platform::Wait::forMs(200);
    ASSERT_TRUE(recorder->start(run.path(QStringLiteral("peek1.wav")), run.path(QStringLiteral("zzblank.wav"))));
    EXPECT_TRUE(recorder->isRecording());
    platform::Wait::forMs(3500);
    ASSERT_EQ(recorder->stop(), platform::RecordResult::Saved);
    toneClient.kill();
    toneClient.waitForFinished(5000);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->stop(), platform::RecordResult::NothingCaptured);  // a second stop has nothing to write

    const QByteArray file = run.read(QStringLiteral("peek1.wav"));
    const auto f = platform::waveFormat(file);
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    const platform::Pcm pcm = platform::parseWave(file);
    EXPECT_GT(pcm.seconds(), 1.0);
    EXPECT_LT(pcm.seconds(), 5.0);

    // A take of a tenth of a second (Record double-clicked) is a slip, not a word.
    ASSERT_TRUE(recorder->start(run.path(QStringLiteral("peek1.wav")), run.path(QStringLiteral("zzblank.wav"))));
    platform::Wait::forMs(100);
    EXPECT_EQ(recorder->stop(), platform::RecordResult::NothingCaptured);
    EXPECT_EQ(run.read(QStringLiteral("peek1.wav")), file);
    // Only a monitor of the output is sure to have heard the tone.
    if (QMediaDevices::defaultAudioInput().description().contains(QStringLiteral("monitor"), Qt::CaseInsensitive)) {
        float peak = 0;
        for (float v : pcm.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f);
    }
}

// pactl on the test servers' sound server.
bool pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(AudioDevice, ASuspendedMicrophoneNeverHoldsTheProgram) {
    const QString mic = qEnvironmentVariable("PLINKETT_TEST_MIC");
    if (mic.isEmpty() || !pactl({QStringLiteral("suspend-source"), mic, QStringLiteral("1")}))
        GTEST_SKIP() << "needs the test servers' microphone";
    // Resumed whatever happens, for the tests that follow.
    auto resume = std::shared_ptr<void>(nullptr, [mic](void*) {
        pactl({QStringLiteral("suspend-source"), mic, QStringLiteral("0")});
    });
    testing_support::RunFolder run;
    run.write(QStringLiteral("zzblank.wav"), blankTemplate());
    run.write(QStringLiteral("peek1.wav"), "old");
    const QString target = run.path(QStringLiteral("peek1.wav"));
    const QString blank = run.path(QStringLiteral("zzblank.wav"));
    auto recorder = platform::createAudioRecorder();

    // Opening it would wait until it is resumed: the take starts at once and
    // gives up on it after about two seconds, the old file kept.
    bool started = false;
    EXPECT_LT(timed([&] { started = recorder->start(target, blank); }), 500);
    ASSERT_TRUE(started);
    QElapsedTimer clock;
    clock.start();
    while (!recorder->broken() && clock.elapsed() < 5000) platform::Wait::forMs(50);
    EXPECT_TRUE(recorder->broken());
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LE(clock.elapsed(), 3000);
    EXPECT_EQ(recorder->stop(), platform::RecordResult::NoMicrophone);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(run.read(QStringLiteral("peek1.wav")), QByteArray("old"));

    // Resumed, the microphone opens for the next take.
    resume.reset();
    ASSERT_TRUE(recorder->start(target, blank));
    platform::Wait::forMs(2500);
    EXPECT_FALSE(recorder->broken());
    recorder->cancel();
}

// The sound server may keep the sink suspended while the program plays (another
// program holds the device): nothing moves in the stream, and no sound is
// heard. The window must still go on at the sounds' own pace, and a sound cut
// off (the window left) must let its wait go at once.
TEST_F(AudioDevice, ASuspendedSinkNeverHoldsTheProgram) {
    const QString sinkName = qEnvironmentVariable("PLINKETT_TEST_SINK");
    if (sinkName.isEmpty()) GTEST_SKIP() << "needs the test servers' sink";
    player->play(tone(0.05), PlayMode::Wait);  // the stream is open and running
    ASSERT_TRUE(pactl({QStringLiteral("suspend-sink"), sinkName, QStringLiteral("1")}));
    auto resume = std::shared_ptr<void>(nullptr, [sinkName](void*) {
        pactl({QStringLiteral("suspend-sink"), sinkName, QStringLiteral("0")});
    });
    // Cut off a moment into its six seconds, a sound ends its wait then.
    QTimer::singleShot(200, [this] { player->stop(); });
    qint64 ms = timed([&] { player->play(tone(6.0), PlayMode::Wait); });
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 1500);

    // A sound is given up on a while after its length ...
    const SoundData s = tone(0.3);
    ms = timed([&] { player->play(s, PlayMode::Wait); });
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 5000);
    // ... and while the stream stays where it was, sounds keep their length.
    for (int round = 0; round < 2; ++round) {
        ms = timed([&] { player->play(s, PlayMode::Wait); });
        EXPECT_GE(ms, 300);
        EXPECT_LT(ms, 1500);
    }
    // Resumed, sounds are heard again: the wait follows the stream, not a guess.
    resume.reset();
    ms = timed([&] { player->play(s, PlayMode::Wait); });
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(player->isPlaying());
}

// The sink pulls on a timer of its own; a sound queued into a stream that ran
// dry, or was suspended, must reach the server before the program goes back to
// its event loop (there a paint may come first), not at the timer's next turn.
TEST_F(AudioDevice, AQueuedSoundIsHandedToTheServerAtOnce) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    ASSERT_TRUE(device.isFormatSupported(format));
    auto settle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "ran dry");
        platform::sound::Feed feed;
        platform::sound::SinkWake wake;
        std::unique_ptr<QAudioSink> sink = wake.open(device, format);
        sink->setBufferSize(format.bytesForDuration(80000));
        feed.configure(format, {6, 140, 5});
        feed.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink->start(&feed);
        settle(300);  // the empty source: the sink goes idle and stops pulling
        ASSERT_EQ(sink->state(), QAudio::IdleState);
        if (suspended) sink->suspend();
        const qsizetype room = suspended ? sink->bufferSize() : sink->bytesFree();

        feed.play(std::make_shared<const platform::Pcm>(platform::parseWave(tone(0.3).bytes)));
        if (suspended) sink->resume();
        wake.now([&] { return !feed.drained(); });
        // No event has run since the sound was queued: the server's buffer
        // is full already.
        EXPECT_LT(sink->bytesFree(), room);
        EXPECT_LE(sink->bytesFree(), format.bytesForDuration(20000));
        sink->stop();
    }
}

TEST(AudioNoDevice, SilentButKeepsTheRhythm) {
    if (!qEnvironmentVariableIsSet("PLINKETT_TEST_NO_AUDIO")) GTEST_SKIP() << "run by SilentInAChildProcess";
    ASSERT_FALSE(haveOutput());
    auto player = platform::createAudioPlayer();
    const qint64 ms = timed([&] { player->play(tone(0.3), PlayMode::Wait); });
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 3000);
    EXPECT_LT(timed([&] { player->play(tone(2.0), PlayMode::NoWait); }), 500);
    EXPECT_LT(timed([&] { player->play({QByteArray("junk"), {}}, PlayMode::Wait); }), 500);

    testing_support::RunFolder run;
    run.write(QStringLiteral("zzblank.wav"), blankTemplate());
    run.write(QStringLiteral("peek1.wav"), "old");
    auto recorder = platform::createAudioRecorder();
    EXPECT_FALSE(recorder->start(run.path(QStringLiteral("peek1.wav")), run.path(QStringLiteral("zzblank.wav"))));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->stop(), platform::RecordResult::NothingCaptured);
    EXPECT_EQ(run.read(QStringLiteral("peek1.wav")), QByteArray("old"));
    platform::shutdownAudio();
}

TEST(AudioNoDevice, SilentInAChildProcess) {
    if (qEnvironmentVariableIsSet("PLINKETT_TEST_NO_AUDIO")) GTEST_SKIP();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLINKETT_TEST_NO_AUDIO"), QStringLiteral("1"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/plinkett/pulse.sock"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AudioNoDevice.SilentButKeepsTheRhythm")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}
