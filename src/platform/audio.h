#pragma once
// The real sound player and recorder on Qt Multimedia (the desktop's sound server).
#include <memory>

#include "platform/sound.h"

namespace platform {

std::unique_ptr<SoundPlayer> createAudioPlayer();
std::unique_ptr<Recorder> createAudioRecorder();
// Stops every sink and source and lets their teardown finish (about 200 ms of
// event loop) before the program quits.
void shutdownAudio();

}  // namespace platform
