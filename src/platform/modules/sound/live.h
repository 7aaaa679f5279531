#pragma once
// Every live player and recorder, so the module's shutdown can reach them.
// Never destroyed: a player or recorder that outlives the program's own
// teardown still finds it.
#include <vector>

namespace platform::sound {

class AudioPlayer;
class AudioRecorder;

struct Live {
    std::vector<AudioPlayer*> players;
    std::vector<AudioRecorder*> recorders;
    // A sink was made since the last shutdown: its teardown needs time.
    bool opened = false;
};
Live& live();

}  // namespace platform::sound
