#include "platform/sound.h"

Q_LOGGING_CATEGORY(lcSound, "plinkett.sound", QtWarningMsg)

namespace platform {

void SoundPlayer::play(const SoundData& data, PlayMode mode) {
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

}  // namespace platform
