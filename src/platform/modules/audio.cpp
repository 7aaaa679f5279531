// The sound module: the player on Qt Multimedia and the recorder (its parts
// in sound/: the player's feed, the server reconnect, the live streams, their
// disposal, the recorder, the input filter of the program's end).
#include "platform/modules.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/afterpaint.h"
#include "platform/modules/sound/disposal.h"
#include "platform/modules/sound/dropinput.h"
#include "platform/modules/sound/feed.h"
#include "platform/modules/sound/host.h"
#include "platform/modules/sound/live.h"
#include "platform/modules/sound/reconnect.h"
#include "platform/modules/sound/recorder.h"
#include "platform/modules/sound/wake.h"
#include "platform/wave.h"

namespace platform::sound {

namespace {

// Below about 45 ms of buffer the sound server gives silence or underruns
// without reporting an error, and 60 ms still dropped out now and then on a
// busy machine. The buffer is also how late a cut-off takes effect.
constexpr int kSinkBufferMs = 80;
// A cut-off sound ramps down over this long instead of stopping mid-wave.
constexpr int kFadeMs = 6;
// Silence fed after each sound, so that its last samples are pushed through
// the stream's buffers and the played position moves past them.
constexpr int kTailMs = kSinkBufferMs + 60;
// A stream that has run dry drops the first few milliseconds it is given
// next; this much silence goes first, so the sound itself starts whole.
constexpr int kLeadInMs = 5;
// The stream's played position follows what is heard; this much past a
// sound's last frame it has certainly been heard.
constexpr int kHeardMarginMs = 10;
// How often a waiting play looks at the stream's position.
constexpr int kPollMs = 10;
// A waiting play gives up this long after the sound should have ended, in
// case the stream stalls without saying so.
constexpr int kStallMs = 3000;
// After this long without a sound the stream is suspended, so the sound
// server can let the device rest.
constexpr int kSuspendAfterMs = 3000;
// With the sound server gone, how often a new stream is tried (besides
// whenever the device list changes).
constexpr int kRetryMs = 2000;

}  // namespace

// The sound output on one sink. A sink that failed or is no longer wanted is
// handed to the Disposal (see there for why), and the new stream is opened
// from the main event loop too, never inside a play or a wait.
class AudioPlayer : public SoundOutput {
public:
    AudioPlayer() {
        live().players.push_back(this);
        idle_.setSingleShot(true);
        idle_.setInterval(kSuspendAfterMs);
        QObject::connect(&idle_, &QTimer::timeout, [this] { suspendIfIdle(); });
        upkeep_.setSingleShot(true);
        QObject::connect(&upkeep_, &QTimer::timeout, [this] { upkeep(); });
        waits().whenWaitsEnd(&upkeep_, [this] {
            if (upkeepDue_) upkeep_.start(0);
        });
        retry_.setSingleShot(true);
        retry_.setInterval(kRetryMs);
        QObject::connect(&retry_, &QTimer::timeout, [this] { scheduleUpkeep(); });
    }
    ~AudioPlayer() override {
        std::erase(live().players, this);
        release();
    }

    bool isPlaying() const override { return pending_ || feed_.busy(); }

    // Closes the stream at once; the next sound opens it again. Only for the
    // program's teardown (and tests), where no input is waiting.
    void release() {
        idle_.stop();
        upkeep_.stop();
        retry_.stop();
        upkeepDue_ = false;
        reopen_ = false;
        pending_.reset();
        feed_.clear();
        if (sink_) {
            QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
            sink_->stop();
            sink_.reset();
        }
        if (feed_.isOpen()) feed_.close();
        devices_.reset();
        reconnect_.reset();
    }

    void play(const SoundData& data, PlayMode mode) override {
        const PlayGuard guard(playsUnderWay);
        auto pcm = std::make_shared<const Pcm>(parseWave(data.bytes));
        if (pcm->empty()) {
            // Like the system call given data it cannot play: the old sound
            // still stops, nothing new starts.
            pending_.reset();
            feed_.cut();
            return;
        }
        const int lengthMs = int(std::min(std::ceil(pcm->seconds() * 1000.0), 1e9));
        if (!sink_ && !reopen_ && mode == PlayMode::NoWait) {
            // Opening the stream (the first time, connecting to the sound
            // server too) takes milliseconds that nobody waits for: the
            // window being shown paints first, the stream opens right after.
            if (!pending_)
                new AfterNextPaint(
                    &idle_, [this] { openPending(); }, 100);
            pending_ = std::move(pcm);
            return;
        }
        pending_.reset();
        // The first sound opens the stream itself, when nothing waits; after
        // a failure only the upkeep opens it again.
        if (!sink_ && !reopen_ && !waits().waitActive()) openSink();
        if (!working()) {
            feed_.clear();
            // Silent, but the window keeps the sound's rhythm.
            if (mode == PlayMode::Wait) waits().waitForMs(lengthMs);
            return;
        }
        idle_.stop();
        const std::uint64_t serial = lastSerial_ = feed_.play(std::move(pcm));
        if (sink_->state() == QAudio::SuspendedState) sink_->resume();
        handOver();
        if (mode == PlayMode::Wait) waitFor(serial, lengthMs);
    }

    void stop() override {
        pending_.reset();
        feed_.cut();
        // Whoever waits for a sound cut off goes on now: its fade is heard
        // after, and a stream that is not being played (its sink suspended)
        // would never get to the fade at all.
        cutUpTo_ = lastSerial_;
    }

    void prepare() override {
        if (!sink_ && !reopen_ && !waits().waitActive() && playsUnderWay == 0) openSink();
    }

private:
    struct PlayGuard {
        explicit PlayGuard(int& n) : n_(n) { ++n_; }
        ~PlayGuard() { --n_; }
        int& n_;
    };

    void openPending() {
        if (!pending_) return;
        auto pcm = std::exchange(pending_, nullptr);
        if (!sink_ && !reopen_) openSink();
        if (!working()) return;
        idle_.stop();
        lastSerial_ = feed_.play(std::move(pcm));
        handOver();
    }

    // The sound goes to the server now, not at the sink's next pull.
    void handOver() {
        wake_.now([this] { return !feed_.drained(); });
    }

    bool sinkFailed() const {
        return !sink_ || (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError);
    }
    // A stream is open and has not failed. One that failed is left for the
    // upkeep to replace.
    bool working() {
        if (sink_ && sinkFailed()) scheduleUpkeep();
        return sink_ && !sinkFailed();
    }

    void scheduleUpkeep() {
        upkeepDue_ = true;
        if (!upkeep_.isActive()) upkeep_.start(0);
    }

    // From the main event loop only: sets aside a failed or outdated sink,
    // destroys the ones set aside, and opens a new stream if one is wanted.
    void upkeep() {
        if (waits().waitActive() || playsUnderWay > 0) return;  // again when the waits end
        upkeepDue_ = false;
        if (sink_ && (sinkFailed() || (stale_ && !feed_.busy()))) retire();
        if (sink_ || !reopen_) return;
        // A stream that fails as soon as it opens is not tried again at once.
        if (lastOpen_.isValid() && lastOpen_.elapsed() < kRetryMs) {
            if (!retry_.isActive()) retry_.start(int(kRetryMs - lastOpen_.elapsed()));
            return;
        }
        if (!openSink() && reconnect_ && reconnect_->tryAgain()) openSink();
        if (!sink_ && !retry_.isActive()) retry_.start();
    }

    void retire() {
        feed_.clear();
        Disposal::instance().later(std::move(sink_));
        reopen_ = true;
    }

    bool openSink() {
        if (sink_) return true;
        if (!QCoreApplication::instance()) return false;
        if (!reconnect_) reconnect_ = std::make_unique<ServerReconnect>();
        if (!devices_) {
            devices_ = std::make_unique<QMediaDevices>();
            // The sound library tells of new devices from its own thread: the
            // context object brings the news to the main thread.
            QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, &upkeep_, [this] {
                if (sink_ && QMediaDevices::defaultAudioOutput() != device_) stale_ = true;
                if (stale_ || reopen_) scheduleUpkeep();
            });
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        const QAudioFormat format = chooseFormat(device);
        if (!format.isValid()) return false;

        device_ = device;
        stale_ = false;
        stalledAt_.reset();
        lastOpen_.start();
        sink_ = wake_.open(device, format);
        live().opened = true;
        sink_->setBufferSize(format.bytesForDuration(qint64(kSinkBufferMs) * 1000));
        QAudioSink* sink = sink_.get();
        QObject::connect(sink, &QAudioSink::stateChanged, &idle_, [this, sink](QAudio::State s) {
            if (sink == sink_.get()) onState(s);
        });
        feed_.configure(format, {kFadeMs, kTailMs, kLeadInMs});
        if (!feed_.isOpen()) feed_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_->start(&feed_);
        qCDebug(lcSound).noquote() << "stream opened" << (sinkFailed() ? "and failed" : "");
        if (sinkFailed()) {
            // Destroyed, and tried again, by a later upkeep.
            retire();
            retry_.start();
            return false;
        }
        reopen_ = false;
        return true;
    }

    // The device's own rate and at most two channels, in a sample format we
    // write: no reopening for each sound's format, and no resampling twice.
    static QAudioFormat chooseFormat(const QAudioDevice& device) {
        const QAudioFormat pref = device.preferredFormat();
        QAudioFormat f;
        const int rate = pref.sampleRate();
        f.setSampleRate(rate >= 8000 && rate <= 192000 ? rate : 48000);
        f.setChannelCount(device.maximumChannelCount() >= 2 ? 2 : 1);
        for (auto sf : {pref.sampleFormat(), QAudioFormat::Int16, QAudioFormat::Float}) {
            if (!handled(sf)) continue;
            f.setSampleFormat(sf);
            if (device.isFormatSupported(f)) return f;
        }
        if (handled(pref.sampleFormat()) && pref.channelCount() > 0) return pref;
        return {};
    }

    void onState(QAudio::State s) {
        if (s == QAudio::IdleState && feed_.drained()) idle_.start();
        if (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) {
            qCDebug(lcSound).noquote() << "stream failed";
            feed_.clear();
            scheduleUpkeep();
        }
    }

    void suspendIfIdle() {
        if (sink_ && feed_.drained() && sink_->state() == QAudio::IdleState) sink_->suspend();
    }

    long long playedFrames() const {
        return sink_ ? sink_->processedUSecs() * sink_->format().sampleRate() / 1000000 : 0;
    }

    // Returns when the sound's last sample has been heard: it has been handed
    // over and the stream's played position has passed it (or the stream has
    // run dry after it), or when it is cut off. A stream that fails part way
    // still keeps the sound's length. A sound not heard by its length and
    // kStallMs is given up on: the stream has stalled (the server keeps its
    // sink suspended while another program holds the device). While its
    // position stays about where it was then, the next sounds keep only their
    // length, like sounds with no device, rather than hold the window seconds
    // longer each.
    void waitFor(std::uint64_t serial, int lengthMs) {
        QElapsedTimer clock;
        clock.start();
        const QAudioFormat format = sink_->format();
        const long long margin = format.sampleRate() * kHeardMarginMs / 1000;
        const long long still = format.sampleRate() * kSinkBufferMs / 1000;
        const long long startedAt = playedFrames();
        const bool stalled = stalledAt_ && startedAt - *stalledAt_ < still;
        bool heard = false;
        auto done = [&] {
            if (sinkFailed() || serial <= cutUpTo_) return true;
            const long long played = playedFrames();
            if (stalled && played - startedAt < still) return clock.elapsed() >= lengthMs;
            const auto end = feed_.endOf(serial);
            if (!end) return false;
            heard = played >= *end + margin || (feed_.drained() && sink_->state() == QAudio::IdleState);
            return heard;
        };
        waits().waitUntil(done, kPollMs, lengthMs + kStallMs);
        if (sinkFailed()) {
            scheduleUpkeep();
            waits().waitForMs(lengthMs - int(clock.elapsed()));
        } else if (heard) {
            stalledAt_.reset();
        } else if (serial > cutUpTo_ && !stalled) {
            qCDebug(lcSound).noquote() << "stream stalled";
            stalledAt_ = playedFrames();
        }
    }

    Feed feed_;
    SinkWake wake_;
    std::shared_ptr<const Pcm> pending_;  // waiting for the stream to open
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QMediaDevices> devices_;
    std::unique_ptr<ServerReconnect> reconnect_;
    QAudioDevice device_;
    QElapsedTimer lastOpen_;
    std::uint64_t lastSerial_ = 0;  // the last sound handed to the feed
    std::uint64_t cutUpTo_ = 0;     // sounds up to this one were cut off
    // Where the played position stood when a waited sound was given up on.
    std::optional<long long> stalledAt_;
    bool stale_ = false;   // the default output changed: replace the sink when quiet
    bool reopen_ = false;  // a sink was set aside: the upkeep opens the next
    bool upkeepDue_ = false;
    QTimer idle_;
    QTimer upkeep_;
    QTimer retry_;
};

namespace {

void shutdown() {
    const DropInput dropInput;
    for (AudioRecorder* r : live().recorders) r->abandon();
    for (AudioPlayer* p : live().players) p->release();
    Disposal::instance().now();
    if (!std::exchange(live().opened, false) || !QCoreApplication::instance()) return;
    // Qt's sound-server teardown finishes on the event loop; quitting at once
    // crashed now and then.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec(QEventLoop::ExcludeUserInputEvents);
}

const SoundModule kTable = {
    kModuleAbi,
    [] { return std::unique_ptr<SoundOutput>(std::make_unique<AudioPlayer>()); },
    [] { return std::unique_ptr<Recorder>(std::make_unique<AudioRecorder>()); },
    &shutdown,
};

}  // namespace

}  // namespace platform::sound

PLINKETT_MODULE_EXPORT const void* plinkett_sound_module(const platform::ModuleHost* host) {
    if (!host || host->abi != platform::kModuleAbi) return nullptr;
    platform::sound::setHost(host);
    return &platform::sound::kTable;
}
