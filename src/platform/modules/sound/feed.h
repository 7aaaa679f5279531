/*
 * Puts one lock around a SoundStream and offers it to a sink as a sequential, read-only device.
 * Sounds enter through play(), which announces them with readyRead, and leave as rendered bytes
 * through readData(). configure() sets the format from which both reading and the reported byte
 * count take their frame size.
 */
#pragma once
// The stream's source: what the sink pulls, one sound at a time. The sink may
// pull from the sound library's thread, so every step takes the lock.
#include <QAudioFormat>
#include <QIODevice>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/soundstream.h"

namespace platform::sound {

// The sample format of ours that stands for Qt's (Unknown for one we do not write).
inline SampleFormat sampleFormat(QAudioFormat::SampleFormat f) {
    switch (f) {
    case QAudioFormat::UInt8: return SampleFormat::UInt8;
    case QAudioFormat::Int16: return SampleFormat::Int16;
    case QAudioFormat::Int32: return SampleFormat::Int32;
    case QAudioFormat::Float: return SampleFormat::Float;
    default: return SampleFormat::Unknown;
    }
}

inline bool handled(QAudioFormat::SampleFormat f) { return sampleFormat(f) != SampleFormat::Unknown; }

class Feed : public QIODevice {
public:
    void configure(const QAudioFormat& f, const StreamTiming& timing) {
        std::lock_guard lock(mutex_);
        stream_.configure({f.sampleRate(), f.channelCount(), sampleFormat(f.sampleFormat())}, timing);
    }
    std::uint64_t play(std::shared_ptr<const Pcm> pcm) {
        std::uint64_t serial;
        {
            std::lock_guard lock(mutex_);
            serial = stream_.play(std::move(pcm));
        }
        // Emitted after the lock is released: a directly connected slot may read at once, and this
        // mutex is not recursive, so readData() would deadlock.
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
        // A nominal 4096 frames until the stream has drained, not a measured amount: at 4 bytes a
        // frame this adds 16384 bytes.
        const qint64 more = stream_.drained() ? 0 : qint64(stream_.format().bytesPerFrame()) * 4096;
        return QIODevice::bytesAvailable() + more;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        std::lock_guard lock(mutex_);
        const int frameBytes = stream_.format().bytesPerFrame();
        if (frameBytes <= 0) return 0;
        // Only whole frames are requested: with 4-byte frames, a maxSize of 4098 asks for 1024
        // frames, and the last 2 bytes stay unused.
        return stream_.render(data, maxSize / frameBytes) * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex mutex_;
    SoundStream stream_;
};

}  // namespace platform::sound
