#pragma once
// The program's run: what it works out for itself and never saves.
#include <array>

#include "platform/geometry.h"
#include "platform/sound.h"

namespace shell {

// Values of this run, worked out at start (and by windows that lay out the
// whole screen); none of them is a setting.
struct RunValues {
    int scaleFactor = 1;                                // screen scale factor, from the menu's design size
    platform::Twips clientWidth = 0, clientHeight = 0;  // program-wide client size
    std::array<platform::SoundData, 6> praise;          // the praise sounds, slots 1..5
};

// The run values of the running program.
RunValues& runValues();

}  // namespace shell
