#include "platform/audio.h"

#include "platform/safefile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/wait.h"
#include "platform/wave.h"

namespace platform {

namespace {

// Runs `then` once the next window paint has been delivered, or after limitMs
// when nothing paints: opening the sound stream (connecting to the sound
// server the first time) then never holds up a window that is being shown.
class AfterNextPaint : public QObject {
public:
    AfterNextPaint(QObject* parent, std::function<void()> then, int limitMs)
        : QObject(parent), then_(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(limitMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire() {
        if (!then_) return;
        QCoreApplication::instance()->removeEventFilter(this);
        auto then = std::exchange(then_, nullptr);
        deleteLater();
        then();
    }
    std::function<void()> then_;
};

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
// A recording longer than this is not kept in memory.
constexpr int kMaxRecordSeconds = 60;

// ---------------------------------------------------------------------------
// Sample conversion

// One sample of `pcm` in the layout of `channels` output channels: mono is
// spread to every channel, stereo fills the first two (or is mixed for mono).
inline float channelSample(const Pcm& pcm, long long frame, int ch, int outChannels) {
    const float* f = pcm.samples.data() + size_t(frame) * size_t(pcm.channels);
    if (pcm.channels == 1) return (outChannels > 2 && ch >= 2) ? 0.0f : f[0];
    if (outChannels == 1) return 0.5f * (f[0] + f[1]);
    return ch < 2 ? f[ch] : 0.0f;
}

// Output frame `n` of `pcm` resampled to `outRate`, by linear interpolation.
// The source position is exact integer arithmetic, so long sounds do not drift.
inline float resampled(const Pcm& pcm, long long n, int outRate, int ch, int outChannels) {
    const long long num = n * pcm.rate;
    const long long i = num / outRate;
    const long long last = pcm.frames() - 1;
    const float a = channelSample(pcm, std::min(i, last), ch, outChannels);
    const long long rem = num % outRate;
    if (rem == 0 || i >= last) return a;
    const float b = channelSample(pcm, i + 1, ch, outChannels);
    return a + (b - a) * float(double(rem) / outRate);
}

long long resampledLength(const Pcm& pcm, int outRate) {
    return (pcm.frames() * outRate + pcm.rate - 1) / pcm.rate;
}

Pcm convert(const Pcm& in, int rate, int channels) {
    if (in.empty() || (in.rate == rate && in.channels == channels)) return in;
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    const long long n = resampledLength(in, rate);
    out.samples.resize(size_t(n) * size_t(channels));
    float* o = out.samples.data();
    for (long long f = 0; f < n; ++f)
        for (int ch = 0; ch < channels; ++ch) *o++ = resampled(in, f, rate, ch, channels);
    return out;
}

void writeSample(char* p, QAudioFormat::SampleFormat fmt, float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    switch (fmt) {
    case QAudioFormat::UInt8: {
        const auto u = std::uint8_t(std::lrint(v * 127.0f) + 128);
        std::memcpy(p, &u, 1);
        break;
    }
    case QAudioFormat::Int16: {
        const auto s = std::int16_t(std::lrint(v * 32767.0f));
        std::memcpy(p, &s, 2);
        break;
    }
    case QAudioFormat::Int32: {
        const auto s = std::int32_t(std::llrint(double(v) * 2147483647.0));
        std::memcpy(p, &s, 4);
        break;
    }
    case QAudioFormat::Float:
        std::memcpy(p, &v, 4);
        break;
    default:
        std::memset(p, 0, 1);
        break;
    }
}

float readSample(const char* p, QAudioFormat::SampleFormat fmt) {
    switch (fmt) {
    case QAudioFormat::UInt8:
        return (int(static_cast<unsigned char>(*p)) - 128) / 128.0f;
    case QAudioFormat::Int16: {
        std::int16_t s;
        std::memcpy(&s, p, 2);
        return s / 32768.0f;
    }
    case QAudioFormat::Int32: {
        std::int32_t s;
        std::memcpy(&s, p, 4);
        return float(s / 2147483648.0);
    }
    case QAudioFormat::Float: {
        float f;
        std::memcpy(&f, p, 4);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

bool handled(QAudioFormat::SampleFormat f) {
    return f == QAudioFormat::UInt8 || f == QAudioFormat::Int16 || f == QAudioFormat::Int32 ||
           f == QAudioFormat::Float;
}

// ---------------------------------------------------------------------------
// The stream's source: what the sink pulls, one sound at a time.

class Feed : public QIODevice {
public:
    void configure(const QAudioFormat& f) {
        std::lock_guard lock(mutex_);
        format_ = f;
        frameBytes_ = f.bytesPerFrame();
        fadeFrames_ = std::max(1, f.sampleRate() * kFadeMs / 1000);
        tailFrames_ = f.sampleRate() * kTailMs / 1000;
        leadFrames_ = f.sampleRate() * kLeadInMs / 1000;
        clearLocked();
        pulled_ = 0;
    }

    // Queues a sound; the one playing fades out first. Returns its serial.
    std::uint64_t play(std::shared_ptr<const Pcm> pcm) {
        std::uint64_t serial;
        {
            std::lock_guard lock(mutex_);
            serial = ++serial_;
            Voice v{std::move(pcm), 0, 0, serial};
            v.length = resampledLength(*v.pcm, format_.sampleRate());
            if (current_) {
                if (fadeLeft_ == 0) fadeLeft_ = fadeFrames_;
                next_ = std::move(v);
            } else {
                // Still flowing (in the tail of the last sound) or run dry.
                leadLeft_ = tailLeft_ > 0 ? 0 : leadFrames_;
                current_ = std::move(v);
                tailLeft_ = 0;
            }
        }
        emit readyRead();
        return serial;
    }

    // Fades out whatever is playing.
    void cut() {
        std::lock_guard lock(mutex_);
        next_.reset();
        if (current_ && fadeLeft_ == 0) fadeLeft_ = fadeFrames_;
    }

    // Drops everything at once (the stream is going away).
    void clear() {
        std::lock_guard lock(mutex_);
        clearLocked();
    }

    // A sound is playing or queued; one that is fading out no longer counts.
    bool busy() const {
        std::lock_guard lock(mutex_);
        return (current_ && fadeLeft_ == 0) || next_;
    }
    // Nothing more to give: no sound and no tail of silence.
    bool drained() const {
        std::lock_guard lock(mutex_);
        return !current_ && !next_ && tailLeft_ == 0;
    }
    // The frame count at which sound `serial` ended (fully handed over or cut
    // off), once it has.
    std::optional<long long> endOf(std::uint64_t serial) const {
        std::lock_guard lock(mutex_);
        if (ended_ >= serial) return endFrame_;
        return std::nullopt;
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        std::lock_guard lock(mutex_);
        const bool more = current_ || next_ || tailLeft_ > 0;
        return QIODevice::bytesAvailable() + (more ? qint64(frameBytes_) * 4096 : 0);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        std::lock_guard lock(mutex_);
        if (frameBytes_ <= 0) return 0;
        const qint64 want = maxSize / frameBytes_;
        const int channels = format_.channelCount();
        const int bytesPerSample = format_.bytesPerSample();
        const auto sf = format_.sampleFormat();
        const int rate = format_.sampleRate();
        qint64 n = 0;
        char* p = data;
        const char silence = sf == QAudioFormat::UInt8 ? char(0x80) : 0;
        auto fillSilence = [&](long long& left) {
            const qint64 k = std::min<qint64>(left, want - n);
            std::memset(p, silence, size_t(k * frameBytes_));
            p += k * frameBytes_;
            n += k;
            pulled_ += k;
            left -= k;
        };
        while (n < want) {
            if (leadLeft_ > 0) {
                fillSilence(leadLeft_);
            } else if (current_) {
                Voice& v = *current_;
                float gain = 1.0f;
                if (fadeLeft_ > 0) gain = float(fadeLeft_) / float(fadeFrames_ + 1);
                for (int ch = 0; ch < channels; ++ch, p += bytesPerSample)
                    writeSample(p, sf, gain * resampled(*v.pcm, v.pos, rate, ch, channels));
                ++v.pos;
                ++n;
                ++pulled_;
                const bool faded = fadeLeft_ > 0 && --fadeLeft_ == 0;
                if (faded || v.pos >= v.length) endCurrentLocked();
            } else if (tailLeft_ > 0) {
                fillSilence(tailLeft_);
            } else {
                break;
            }
        }
        return n * frameBytes_;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        long long pos = 0;     // next output frame
        long long length = 0;  // output frames in all
        std::uint64_t serial = 0;
    };

    void endCurrentLocked() {
        ended_ = current_->serial;
        endFrame_ = pulled_;
        current_ = std::move(next_);
        next_.reset();
        fadeLeft_ = 0;
        tailLeft_ = current_ ? 0 : tailFrames_;
    }
    void clearLocked() {
        if (current_) ended_ = std::max(ended_, current_->serial);
        if (next_) ended_ = std::max(ended_, next_->serial);
        endFrame_ = pulled_;
        current_.reset();
        next_.reset();
        fadeLeft_ = 0;
        tailLeft_ = 0;
        leadLeft_ = 0;
    }

    mutable std::mutex mutex_;
    QAudioFormat format_;
    int frameBytes_ = 0;
    int fadeFrames_ = 1;
    int tailFrames_ = 0;
    std::optional<Voice> current_;
    std::optional<Voice> next_;
    int fadeLeft_ = 0;
    long long tailLeft_ = 0;
    long long leadFrames_ = 0;
    long long leadLeft_ = 0;
    long long pulled_ = 0;  // frames handed to the sink since it started
    std::uint64_t serial_ = 0;
    std::uint64_t ended_ = 0;
    long long endFrame_ = 0;
};

// Every live player and recorder, so shutdownAudio() can reach them.
class AudioPlayer;
class AudioRecorder;
std::vector<AudioPlayer*> g_players;
std::vector<AudioRecorder*> g_recorders;
// A sink or source was made since the last shutdown: its teardown needs time.
bool g_opened = false;

// ---------------------------------------------------------------------------

class AudioPlayer : public SoundPlayer {
public:
    AudioPlayer() {
        g_players.push_back(this);
        idle_.setSingleShot(true);
        idle_.setInterval(kSuspendAfterMs);
        QObject::connect(&idle_, &QTimer::timeout, [this] { suspendIfIdle(); });
    }
    ~AudioPlayer() override {
        std::erase(g_players, this);
        release();
    }

    bool isPlaying() const override { return pending_ || feed_.busy(); }

    // Closes the stream; the next sound opens it again.
    void release() {
        idle_.stop();
        pending_.reset();
        feed_.clear();
        if (sink_) {
            QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
            sink_->stop();
            sink_.reset();
        }
        if (feed_.isOpen()) feed_.close();
        devices_.reset();
    }

protected:
    void doPlay(const SoundData& data, PlayMode mode) override {
        auto pcm = std::make_shared<const Pcm>(parseWave(data.bytes));
        if (pcm->empty()) {
            // Like the system call given data it cannot play: the old sound
            // still stops, nothing new starts.
            pending_.reset();
            feed_.cut();
            return;
        }
        const int lengthMs = int(std::min(std::ceil(pcm->seconds() * 1000.0), 1e9));
        if (!sink_ && mode == PlayMode::NoWait) {
            // Opening the stream (the first time, connecting to the sound
            // server too) takes milliseconds that nobody waits for: the
            // window being shown paints first, the stream opens right after.
            if (!pending_) new AfterNextPaint(&idle_, [this] { openPending(); }, 100);
            pending_ = std::move(pcm);
            return;
        }
        pending_.reset();
        if (!openSink()) {
            if (mode == PlayMode::Wait) Wait::forMs(lengthMs);
            return;
        }
        idle_.stop();
        const std::uint64_t serial = feed_.play(std::move(pcm));
        if (sink_->state() == QAudio::SuspendedState) sink_->resume();
        if (mode == PlayMode::Wait) waitFor(serial, lengthMs);
    }

    void doStop() override {
        pending_.reset();
        feed_.cut();
    }

private:
    void openPending() {
        if (!pending_) return;
        auto pcm = std::exchange(pending_, nullptr);
        if (!openSink()) return;
        idle_.stop();
        feed_.play(std::move(pcm));
    }

    bool sinkFailed() const {
        return !sink_ || (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError);
    }

    bool openSink() {
        if (sink_ && (sinkFailed() || (stale_ && !feed_.busy()))) release();
        if (sink_) return true;
        if (!QCoreApplication::instance()) return false;
        if (!devices_) {
            devices_ = std::make_unique<QMediaDevices>();
            QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, [this] {
                if (sink_ && QMediaDevices::defaultAudioOutput() != device_) stale_ = true;
            });
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        const QAudioFormat format = chooseFormat(device);
        if (!format.isValid()) return false;

        device_ = device;
        stale_ = false;
        sink_ = std::make_unique<QAudioSink>(device, format);
        g_opened = true;
        sink_->setBufferSize(format.bytesForDuration(qint64(kSinkBufferMs) * 1000));
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, [this](QAudio::State s) { onState(s); });
        feed_.configure(format);
        if (!feed_.isOpen()) feed_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_->start(&feed_);
        if (sinkFailed()) {
            release();
            return false;
        }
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
        if (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) feed_.clear();
    }

    void suspendIfIdle() {
        if (sink_ && feed_.drained() && sink_->state() == QAudio::IdleState) sink_->suspend();
    }

    long long playedFrames() const {
        return sink_ ? sink_->processedUSecs() * sink_->format().sampleRate() / 1000000 : 0;
    }

    // Returns when the sound's last sample has been heard: it has been handed
    // over and the stream's played position has passed it (or the stream has
    // run dry after it), or the stream failed.
    void waitFor(std::uint64_t serial, int lengthMs) {
        QElapsedTimer clock;
        clock.start();
        const QAudioFormat format = sink_->format();
        const long long margin = format.sampleRate() * kHeardMarginMs / 1000;
        auto done = [&] {
            if (sinkFailed()) return true;
            const auto end = feed_.endOf(serial);
            if (!end) return false;
            if (playedFrames() >= *end + margin) return true;
            return feed_.drained() && sink_->state() == QAudio::IdleState;
        };
        if (!done()) {
            Wait w;
            QTimer poll;
            poll.setInterval(kPollMs);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (done()) w.finish();
            });
            poll.start();
            w.runWithLimit(lengthMs + kStallMs);
        }
        // A stream that failed part way still keeps the window's rhythm.
        if (sinkFailed()) Wait::forMs(lengthMs - int(clock.elapsed()));
    }

    Feed feed_;
    std::shared_ptr<const Pcm> pending_;  // waiting for the stream to open
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QMediaDevices> devices_;
    QAudioDevice device_;
    bool stale_ = false;
    QTimer idle_;
};

// ---------------------------------------------------------------------------

class AudioRecorder : public Recorder {
public:
    AudioRecorder() { g_recorders.push_back(this); }
    ~AudioRecorder() override {
        std::erase(g_recorders, this);
        abandon();
    }

    bool start(const QString& path, const QString& templatePath) override {
        abandon();
        if (!QCoreApplication::instance()) return false;

        // The file's format comes from the template; without one it is the
        // program's own recording format.
        WaveFormat want = waveFormat(readWholeFile(templatePath));
        if (!want.valid()) want = WaveFormat{22050, 1, 16, false};
        rate_ = want.rate;
        channels_ = std::clamp(want.channels, 1, 2);
        bits_ = want.isFloat ? 16 : want.bitsPerSample;

        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return false;
        QAudioFormat f;
        f.setSampleRate(rate_);
        f.setChannelCount(channels_);
        f.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(f)) {
            f = device.preferredFormat();
            if (!handled(f.sampleFormat()) || f.channelCount() < 1 || f.sampleRate() <= 0) return false;
        }

        source_ = std::make_unique<QAudioSource>(device, f);
        g_opened = true;
        io_ = source_->start();
        if (!io_ || source_->error() != QAudio::NoError || source_->state() == QAudio::StoppedState) {
            abandon();
            return false;
        }
        path_ = path;
        captured_.clear();
        limit_ = f.bytesForDuration(qint64(kMaxRecordSeconds) * 1000000);
        QObject::connect(io_, &QIODevice::readyRead, [this] { take(); });
        return true;
    }

    RecordResult stop() override {
        if (!source_) return RecordResult::NothingCaptured;
        take();
        const QAudioFormat f = source_->format();
        abandon();
        const QByteArray bytes = std::exchange(captured_, {});

        const int frameBytes = f.bytesPerFrame();
        if (frameBytes <= 0) return RecordResult::NothingCaptured;
        Pcm pcm;
        pcm.rate = f.sampleRate();
        pcm.channels = std::min(f.channelCount(), 2);
        const qsizetype frames = bytes.size() / frameBytes;
        pcm.samples.reserve(size_t(frames) * size_t(pcm.channels));
        for (qsizetype i = 0; i < frames; ++i) {
            const char* p = bytes.constData() + i * frameBytes;
            for (int ch = 0; ch < pcm.channels; ++ch)
                pcm.samples.push_back(readSample(p + ch * f.bytesPerSample(), f.sampleFormat()));
        }
        if (pcm.empty()) return RecordResult::NothingCaptured;
        pcm = convert(pcm, rate_, channels_);

        // Written aside and renamed over the old file, so a failure never
        // leaves a half-written recording in its place.
        error_.clear();
        if (!writeFileSafely(path_, writeWave(pcm, bits_), &error_)) return RecordResult::SaveFailed;
        return RecordResult::Saved;
    }

    void cancel() override {
        abandon();
        captured_.clear();
    }

    QString lastError() const override { return error_; }

    bool isRecording() const override { return source_ != nullptr; }

    // Stops the source and drops what it captured.
    void abandon() {
        if (io_) QObject::disconnect(io_, nullptr, nullptr, nullptr);
        io_ = nullptr;
        if (source_) {
            source_->stop();
            source_.reset();
        }
    }

private:
    void take() {
        if (!io_) return;
        const QByteArray chunk = io_->readAll();
        const qsizetype room = limit_ - captured_.size();
        if (room > 0) captured_.append(chunk.constData(), std::min(room, chunk.size()));
    }

    std::unique_ptr<QAudioSource> source_;
    QIODevice* io_ = nullptr;  // owned by source_
    QString path_;
    QString error_;
    QByteArray captured_;
    qsizetype limit_ = 0;
    int rate_ = 22050;
    int channels_ = 1;
    int bits_ = 16;
};

}  // namespace

std::unique_ptr<SoundPlayer> createAudioPlayer() { return std::make_unique<AudioPlayer>(); }
std::unique_ptr<Recorder> createAudioRecorder() { return std::make_unique<AudioRecorder>(); }

void shutdownAudio() {
    for (AudioRecorder* r : g_recorders) r->abandon();
    for (AudioPlayer* p : g_players) p->release();
    if (!std::exchange(g_opened, false) || !QCoreApplication::instance()) return;
    // Qt's sound-server teardown finishes on the event loop; quitting at once
    // crashed now and then.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
