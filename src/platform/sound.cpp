#include "platform/sound.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "platform/wait.h"

Q_LOGGING_CATEGORY(lcSound, "plinkett.sound", QtWarningMsg)

namespace platform {

void SoundPlayer::play(const SoundData& data, PlayMode mode) {
    if (silenced_) {
        qCDebug(lcSound).noquote() << "silent" << (data.name.isEmpty() ? QStringLiteral("-") : data.name);
        return;
    }
    if (isPlaying()) qCDebug(lcSound).noquote() << "stop";
    qCDebug(lcSound).noquote() << "play" << (data.name.isEmpty() ? QStringLiteral("-") : data.name)
                               << (mode == PlayMode::Wait ? "wait" : "nowait");
    doPlay(data, mode);
}

void SoundPlayer::stop() {
    if (!isPlaying()) return;
    qCDebug(lcSound).noquote() << "stop";
    doStop();
}

SoundPlayer::~SoundPlayer() { QObject::disconnect(idle_); }

void SoundPlayer::silenceLeftWindow() {
    stop();
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (silenced_ || !d) return;
    silenced_ = true;
    // The main loop about to wait for input, no wait of a window's running:
    // the left window's code is over.
    idle_ = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [this] {
        if (Wait::active()) return;
        silenced_ = false;
        QObject::disconnect(idle_);
    });
}

}  // namespace platform
