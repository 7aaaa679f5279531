#pragma once
// The real sound player and recorder on Qt Multimedia (the desktop's sound
// server), in the sound module (modules.h): the player loads it once the
// first window is on the screen, the recorder at its first recording.
//
// The player keeps one output stream open in the device's own rate and feeds
// it from memory, converting each sound as it goes: opening a stream costs
// more than a click may wait. A sound that is cut off fades out over a few
// milliseconds instead of clicking. With no output device everything is
// silent, but a sound played with waiting still takes its length.
#include <memory>

#include "platform/sound.h"

namespace platform {

std::unique_ptr<SoundPlayer> createAudioPlayer();
std::unique_ptr<Recorder> createAudioRecorder();
// Stops every sink and source and lets their teardown finish (about 200 ms of
// event loop) before the program quits. A player used afterwards opens its
// stream again.
void shutdownAudio();

}  // namespace platform
