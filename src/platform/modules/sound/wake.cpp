#include "platform/modules/sound/wake.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace platform::sound {

namespace {
// The sink's pull period, which is also how much one read step hands over.
constexpr qint64 kPeriodUs = 20000;
}  // namespace

std::unique_ptr<QAudioSink> SinkWake::open(const QAudioDevice& device, const QAudioFormat& format) {
    step_ = -1;
    backend_.clear();
    // Qt 6.4 gives the sink's backend the parent the sink is given: a parent
    // for a moment shows which object it is. Both are parentless after, as
    // without it (the sink deletes its backend).
    QObject holder;
    auto sink = std::make_unique<QAudioSink>(device, format, &holder);
    sink->setParent(nullptr);
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    for (QObject* o : holder.children()) {
        const int step = o->metaObject()->indexOfMethod("userFeed()");
        if (step < 0 || qstrcmp(o->metaObject()->className(), "QPulseAudioSink") != 0) continue;
        backend_ = o;
        step_ = step;
    }
#endif
    const QObjectList children = holder.children();  // a copy: setParent() changes the list
    for (QObject* o : children) o->setParent(nullptr);
    sink_ = sink.get();
    periodBytes_ = format.bytesForDuration(kPeriodUs);
    return sink;
}

// One read step: false once the server's buffer has no room for another.
bool SinkWake::stepOnce() {
    if (!backend_ || periodBytes_ <= 0) return false;
    const QAudio::State s = sink_->state();
    if (s != QAudio::ActiveState && s != QAudio::IdleState) return false;
    if (sink_->bytesFree() < periodBytes_) return false;
    return backend_->metaObject()->method(step_).invoke(backend_.data(), Qt::DirectConnection);
}

}  // namespace platform::sound
