#pragma once
// Qt 6.4's PulseAudio sink pulls its source on a 20 ms timer that it starts
// only when the source says it has data, so a sound queued into a stream that
// had run dry reached the server one whole period late. The sink's own read
// step is a slot: SinkWake calls it at once, until the server's buffer is
// full, and the timer goes on from there. With another sink it does nothing.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QPointer>

#include <memory>

namespace platform::sound {

class SinkWake {
public:
    // A sink on `device` in `format`; the wake is bound to it.
    std::unique_ptr<QAudioSink> open(const QAudioDevice& device, const QAudioFormat& format);
    // Hands the server what the source has, up to a full buffer; `more` says
    // whether the source still has anything to give.
    template <typename More>
    void now(More more) {
        for (int n = 0; n < kMaxSteps && step_ >= 0 && sink_ && more(); ++n)
            if (!stepOnce()) break;
    }

private:
    static constexpr int kMaxSteps = 16;
    bool stepOnce();

    QPointer<QAudioSink> sink_;
    QPointer<QObject> backend_;
    int step_ = -1;
    qint64 periodBytes_ = 0;
};

}  // namespace platform::sound
