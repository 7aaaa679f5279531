// The sound module: the player and recorder on Qt Multimedia.
#include "platform/modules.h"
#include "platform/safefile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <pulse/pulseaudio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/soundstream.h"
#include "platform/afterpaint.h"
#include "platform/wave.h"

namespace platform {

namespace {

// The program's waits (the module has none of its own).
const ModuleHost* g_host = nullptr;
const ModuleHost& waits() { return *g_host; }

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
// A take's microphone must have been heard within this long, or it has none
// (a suspended one delivers nothing).
constexpr int kOpenLimitMs = 2000;
// A take shorter than this is a slip (a double click on Record), not a word.
constexpr int kShortestTakeMs = 300;
// With the sound server gone, how often a new stream is tried (besides
// whenever the device list changes).
constexpr int kRetryMs = 2000;

SampleFormat sampleFormat(QAudioFormat::SampleFormat f) {
    switch (f) {
    case QAudioFormat::UInt8: return SampleFormat::UInt8;
    case QAudioFormat::Int16: return SampleFormat::Int16;
    case QAudioFormat::Int32: return SampleFormat::Int32;
    case QAudioFormat::Float: return SampleFormat::Float;
    default: return SampleFormat::Unknown;
    }
}

bool handled(QAudioFormat::SampleFormat f) { return sampleFormat(f) != SampleFormat::Unknown; }

// ---------------------------------------------------------------------------
// The stream's source: what the sink pulls, one sound at a time. The sink may
// pull from the sound library's thread, so every step takes the lock.

class Feed : public QIODevice {
public:
    void configure(const QAudioFormat& f) {
        std::lock_guard lock(mutex_);
        stream_.configure({f.sampleRate(), f.channelCount(), sampleFormat(f.sampleFormat())},
                          {kFadeMs, kTailMs, kLeadInMs});
    }
    std::uint64_t play(std::shared_ptr<const Pcm> pcm) {
        std::uint64_t serial;
        {
            std::lock_guard lock(mutex_);
            serial = stream_.play(std::move(pcm));
        }
        emit readyRead();
        return serial;
    }
    void cut() {
        std::lock_guard lock(mutex_);
        stream_.cut();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        stream_.clear();
    }
    bool busy() const {
        std::lock_guard lock(mutex_);
        return stream_.busy();
    }
    bool drained() const {
        std::lock_guard lock(mutex_);
        return stream_.drained();
    }
    std::optional<long long> endOf(std::uint64_t serial) const {
        std::lock_guard lock(mutex_);
        return stream_.endOf(serial);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        std::lock_guard lock(mutex_);
        const qint64 more = stream_.drained() ? 0 : qint64(stream_.format().bytesPerFrame()) * 4096;
        return QIODevice::bytesAvailable() + more;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        std::lock_guard lock(mutex_);
        const int frameBytes = stream_.format().bytesPerFrame();
        if (frameBytes <= 0) return 0;
        return stream_.render(data, maxSize / frameBytes) * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex mutex_;
    SoundStream stream_;
};

// Qt 6.4's connections to the sound server (it keeps two: one for the device
// list, one for the streams) give up for good when the server is still away
// three seconds after it went: their one retry fails and nothing tries again.
// This finds those connection objects (by the queued call each gets when the
// server goes) and asks them to connect again, once their own retry has had
// its turn and the server's socket answers. With another sound library
// nothing is found and nothing done.
class ServerReconnect : public QObject {
public:
    ServerReconnect() { QCoreApplication::instance()->installEventFilter(this); }

    // Asks the connections to reconnect; false when there is nothing to ask.
    bool tryAgain() {
        std::erase_if(engines_, [](const QPointer<QObject>& e) { return e.isNull(); });
        if (engines_.empty() || !failed_.isValid() || failed_.elapsed() < kOwnRetryMs) return false;
        // Asked while the server is still away, the connection does not come
        // back even once the server does.
        if (!serverAnswers()) {
            qCDebug(lcSound).noquote() << "sound server away";
            return false;
        }
        // A failure in there retries once by itself, three seconds on: the
        // next request comes after that.
        failed_.start();
        qCDebug(lcSound).noquote() << "reconnecting to the sound server";
        bool asked = false;
        for (const QPointer<QObject>& e : engines_) asked |= QMetaObject::invokeMethod(e.data(), "prepare", Qt::DirectConnection);
        return asked;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MetaCall && o != this && std::strcmp(o->metaObject()->className(), "QPulseAudioEngine") == 0) {
            if (std::find(engines_.begin(), engines_.end(), o) == engines_.end()) engines_.emplace_back(o);
            failed_.start();
        }
        return false;
    }

private:
    // The server's local socket takes a connection (a server elsewhere is
    // assumed to answer).
    static bool serverAnswers() {
        QByteArray path = qgetenv("PULSE_SERVER");
        if (!path.isEmpty()) {
            path = path.split(' ').value(0);
            if (path.startsWith("unix:")) path = path.mid(5);
            else if (!path.startsWith('/')) return true;
        } else {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (runtime.isEmpty()) return true;
            path = runtime + "/pulse/native";
        }
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof(addr.sun_path)) return true;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return true;
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
        ::close(fd);
        return ok;
    }

    // The connection's own retry comes three seconds after a failure.
    static constexpr int kOwnRetryMs = 4000;
    std::vector<QPointer<QObject>> engines_;
    QElapsedTimer failed_;
};

// Every live player and recorder, so shutdownAudio() can reach them. Never
// destroyed: a player or recorder that outlives the program's own teardown
// still finds it.
class AudioPlayer;
class AudioRecorder;
struct Live {
    std::vector<AudioPlayer*> players;
    std::vector<AudioRecorder*> recorders;
    // A sink or source was made since the last shutdown: its teardown needs time.
    bool opened = false;
};
Live& live() {
    static Live* l = new Live;
    return *l;
}

// ---------------------------------------------------------------------------

// Plays under way (a wait inside one runs timers).
int g_playsUnderWay = 0;

// Qt's sound sinks and sources process every pending event, the user's input
// included, as they are destroyed. Done inside a play, a wait or a click's
// answer, that delivers held clicks and keys in the middle of the answer (and
// their answers inside it, in reverse order). So they are destroyed here, from
// the main event loop, when no wait runs and no play is under way.
class Disposal : public QObject {
public:
    static Disposal& instance() {
        static Disposal* d = new Disposal;  // never destroyed: the program ends with _exit
        return *d;
    }
    void later(std::unique_ptr<QObject> o) {
        if (!o) return;
        QObject::disconnect(o.get(), nullptr, nullptr, nullptr);
        items_.push_back(std::move(o));
        if (!timer_.isActive()) timer_.start(0);
    }
    // At the program's end (input dropped by then).
    void now() {
        auto old = std::move(items_);
        items_.clear();
        old.clear();
    }

private:
    Disposal() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (!waits().waitActive() && g_playsUnderWay == 0) now();  // else when the waits end
        });
        waits().whenWaitsEnd(this, [this] {
            if (!items_.empty()) timer_.start(0);
        });
    }
    std::vector<std::unique_ptr<QObject>> items_;
    QTimer timer_;
};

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
        const PlayGuard guard(g_playsUnderWay);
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
            if (!pending_) new AfterNextPaint(&idle_, [this] { openPending(); }, 100);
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
        const std::uint64_t serial = feed_.play(std::move(pcm));
        if (sink_->state() == QAudio::SuspendedState) sink_->resume();
        if (mode == PlayMode::Wait) waitFor(serial, lengthMs);
    }

    void stop() override {
        pending_.reset();
        feed_.cut();
    }

    void prepare() override {
        if (!sink_ && !reopen_ && !waits().waitActive() && g_playsUnderWay == 0) openSink();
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
        feed_.play(std::move(pcm));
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
        if (waits().waitActive() || g_playsUnderWay > 0) return;  // again when the waits end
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
        lastOpen_.start();
        sink_ = std::make_unique<QAudioSink>(device, format);
        live().opened = true;
        sink_->setBufferSize(format.bytesForDuration(qint64(kSinkBufferMs) * 1000));
        QAudioSink* sink = sink_.get();
        QObject::connect(sink, &QAudioSink::stateChanged, &idle_, [this, sink](QAudio::State s) {
            if (sink == sink_.get()) onState(s);
        });
        feed_.configure(format);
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
    // run dry after it). A stream that fails part way still keeps the
    // sound's length.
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
        waits().waitUntil(done, kPollMs, lengthMs + kStallMs);
        if (sinkFailed()) {
            scheduleUpkeep();
            waits().waitForMs(lengthMs - int(clock.elapsed()));
        }
    }

    Feed feed_;
    std::shared_ptr<const Pcm> pending_;  // waiting for the stream to open
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QMediaDevices> devices_;
    std::unique_ptr<ServerReconnect> reconnect_;
    QAudioDevice device_;
    QElapsedTimer lastOpen_;
    bool stale_ = false;    // the default output changed: replace the sink when quiet
    bool reopen_ = false;   // a sink was set aside: the upkeep opens the next
    bool upkeepDue_ = false;
    QTimer idle_;
    QTimer upkeep_;
    QTimer retry_;
};

// ---------------------------------------------------------------------------
// The recorder. Qt's sound source cannot be asked for the microphone safely:
// opening it waits inside the sound library until a suspended microphone is
// resumed (the window frozen meanwhile), the device it hands out is deleted
// under us when the stream fails, and it cannot live on a thread of its own
// (the sound library's connection is torn down under it when the server
// goes). So a take talks to the sound server itself, asynchronously, on a
// client connection and thread of its own that nothing else shares.

// One take's microphone stream. Everything but the constructor's connect and
// the destructor happens on the connection's own thread, under its lock.
class Microphone {
public:
    // What the take came to so far.
    struct Take {
        bool failed = false;  // the connection or the stream broke
        bool heard = false;   // the microphone delivered something
        QByteArray bytes;     // 16-bit samples, interleaved
    };

    Microphone(int rate, int channels, qsizetype limitBytes) : limit_(limitBytes) {
        spec_.format = PA_SAMPLE_S16LE;
        spec_.rate = uint32_t(rate);
        spec_.channels = uint8_t(channels);
    }
    ~Microphone() {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // Starts connecting; the stream follows once the server answers. Never
    // waits for the server. False when not even that can start.
    bool open() {
        if (!pa_sample_spec_valid(&spec_)) return false;
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Plinkett");
        if (!context_) return false;
        pa_context_set_state_callback(context_, &Microphone::contextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
        return pa_threaded_mainloop_start(loop_) >= 0;
    }

    // Takes what was captured so far.
    Take take() {
        pa_threaded_mainloop_lock(loop_);
        Take t{failed_, heard_, std::exchange(bytes_, {})};
        pa_threaded_mainloop_unlock(loop_);
        return t;
    }
    // Whether the take can no longer be had, or has not been heard yet.
    std::pair<bool, bool> state() {
        pa_threaded_mainloop_lock(loop_);
        const std::pair<bool, bool> s{failed_, heard_};
        pa_threaded_mainloop_unlock(loop_);
        return s;
    }

private:
    static void contextChanged(pa_context* c, void* self) {
        auto* m = static_cast<Microphone*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: m->connectStream(); break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: m->failed_ = true; break;
        default: break;
        }
    }

    void connectStream() {
        stream_ = pa_stream_new(context_, "Recording", &spec_, nullptr);
        if (!stream_) {
            failed_ = true;
            return;
        }
        pa_stream_set_state_callback(stream_, &Microphone::streamChanged, this);
        pa_stream_set_read_callback(stream_, &Microphone::readable, this);
        // Delivered in small pieces, so a take's start and end are not lost
        // in a large buffer.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(kFragmentMs * 1000, &spec_));
        if (pa_stream_connect_record(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) failed_ = true;
    }

    static void streamChanged(pa_stream* s, void* self) {
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<Microphone*>(self)->failed_ = true;
    }

    static void readable(pa_stream* s, size_t, void* self) {
        auto* m = static_cast<Microphone*>(self);
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            size_t size = 0;
            if (pa_stream_peek(s, &data, &size) < 0) {
                m->failed_ = true;
                return;
            }
            if (size == 0) return;
            // No data with a size is a hole in the stream: dropped, like silence never heard.
            if (data) {
                m->heard_ = true;
                const qsizetype room = m->limit_ - m->bytes_.size();
                if (room > 0) m->bytes_.append(static_cast<const char*>(data), std::min(room, qsizetype(size)));
            }
            pa_stream_drop(s);
        }
    }

    static constexpr int kFragmentMs = 50;
    pa_sample_spec spec_{};
    qsizetype limit_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // Under the connection's lock.
    QByteArray bytes_;
    bool failed_ = false;
    bool heard_ = false;
};

class AudioRecorder : public Recorder {
public:
    AudioRecorder() { live().recorders.push_back(this); }
    ~AudioRecorder() override {
        std::erase(live().recorders, this);
        abandon();
    }

    bool start(const QString& path, const QString& templatePath) override {
        abandon();
        if (!QCoreApplication::instance()) return false;

        // The file's format comes from the template; without one it is the
        // program's own recording format. The sound server converts the
        // microphone's own to it.
        WaveFormat want = waveFormat(readWholeFile(templatePath));
        if (!want.valid() || want.rate < 8000 || want.rate > 192000) want = WaveFormat{22050, 1, 16, false};
        rate_ = want.rate;
        channels_ = std::clamp(want.channels, 1, 2);
        bits_ = want.isFloat ? 16 : want.bitsPerSample;

        // No microphone at all (or no sound server): told at once.
        if (QMediaDevices::defaultAudioInput().isNull()) return false;
        auto mic = std::make_unique<Microphone>(rate_, channels_, qsizetype(kMaxRecordSeconds) * rate_ * channels_ * 2);
        if (!mic->open()) return false;
        mic_ = std::move(mic);
        path_ = path;
        opening_.start();
        return true;
    }

    RecordResult stop() override {
        if (!mic_) return RecordResult::NothingCaptured;
        const Microphone::Take take = mic_->take();
        const bool late = opening_.elapsed() >= kOpenLimitMs;
        abandon();
        if (!take.heard) return take.failed || late ? RecordResult::NoMicrophone : RecordResult::NothingCaptured;
        // A take cut short by a failing stream is not what the parent meant to keep.
        if (take.failed) return RecordResult::NothingCaptured;

        const qsizetype frameBytes = 2 * channels_;
        const qsizetype frames = take.bytes.size() / frameBytes;
        if (frames * 1000 < qsizetype(kShortestTakeMs) * rate_) return RecordResult::NothingCaptured;
        Pcm pcm;
        pcm.rate = rate_;
        pcm.channels = channels_;
        pcm.samples.reserve(size_t(frames) * size_t(channels_));
        for (qsizetype i = 0; i < frames * channels_; ++i)
            pcm.samples.push_back(readSample(take.bytes.constData() + 2 * i, SampleFormat::Int16));

        // Written aside and renamed over the old file, so a failure never
        // leaves a half-written recording in its place.
        error_.clear();
        if (!writeFileSafely(path_, writeWave(pcm, bits_), &error_)) return RecordResult::SaveFailed;
        return RecordResult::Saved;
    }

    void cancel() override { abandon(); }

    QString lastError() const override { return error_; }

    bool isRecording() const override { return mic_ != nullptr; }

    bool broken() const override {
        if (!mic_) return false;
        const auto [failed, heard] = mic_->state();
        return failed || (!heard && opening_.elapsed() >= kOpenLimitMs);
    }

    // Ends the take and drops what it captured.
    void abandon() { mic_.reset(); }

private:
    std::unique_ptr<Microphone> mic_;
    QElapsedTimer opening_;
    QString path_;
    QString error_;
    int rate_ = 22050;
    int channels_ = 1;
    int bits_ = 16;
};

// The program is ending: input that arrives now (delivered by a sink's
// destruction, or during the settling below) has nothing left to answer.
class DropInput : public QObject {
public:
    DropInput() {
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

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

}  // namespace platform

PLINKETT_MODULE_EXPORT const void* plinkett_sound_module(const platform::ModuleHost* host) {
    if (!host || host->abi != platform::kModuleAbi) return nullptr;
    platform::g_host = host;
    return &platform::kTable;
}

