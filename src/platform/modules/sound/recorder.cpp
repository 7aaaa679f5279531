#include "platform/modules/sound/recorder.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <cstdint>
#include <utility>

#include <pulse/pulseaudio.h>

#include "platform/files.h"
#include "platform/modules/sound/live.h"
#include "platform/safefile.h"
#include "platform/soundstream.h"
#include "platform/wave.h"

namespace platform::sound {

namespace {
// A recording longer than the longest sound the program plays is not kept in
// memory: it could never be played back.
constexpr int kMaxRecordSeconds = int(kLongestSound);
// A take's microphone must have been heard within this long, or it has none
// (a suspended one delivers nothing).
constexpr int kOpenLimitMs = 2000;
// A take shorter than this is a slip (a double click on Record), not a word.
constexpr int kShortestTakeMs = 300;
}  // namespace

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
    // Whether the take has failed (the connection or the stream broke), and
    // whether the microphone has delivered anything yet.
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

AudioRecorder::AudioRecorder() { live().recorders.push_back(this); }

AudioRecorder::~AudioRecorder() {
    std::erase(live().recorders, this);
    abandon();
}

bool AudioRecorder::start(const QString& path, const QString& templatePath) {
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

RecordResult AudioRecorder::stop() {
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

bool AudioRecorder::broken() const {
    if (!mic_) return false;
    const auto [failed, heard] = mic_->state();
    return failed || (!heard && opening_.elapsed() >= kOpenLimitMs);
}

void AudioRecorder::abandon() { mic_.reset(); }

}  // namespace platform::sound
