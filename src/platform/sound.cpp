#include "platform/sound.h"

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
    if (silenced_) return;
    silenced_ = true;
    // The left window's code is over once the program waits for input again;
    // the silence ends before held input (a click on the menu meanwhile) is
    // handled, so the window that click opens is heard.
    idle_ = QObject::connect(&WaitNotifier::instance(), &WaitNotifier::inputResumes, [this] {
        silenced_ = false;
        QObject::disconnect(idle_);
    });
}

}  // namespace platform
