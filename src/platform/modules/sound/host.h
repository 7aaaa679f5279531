#pragma once
// What the parts of the sound module share. The module carries its own copy
// of the platform code, so the program's waits reach it only through the
// host the program hands over when it loads the module (never through the
// copy's own platform::Wait, which no window runs).
#include "platform/modules.h"

namespace platform::sound {

// The program's waits.
const ModuleHost& waits();
void setHost(const ModuleHost* host);

// Plays under way (a wait inside one runs timers): nothing is disposed of
// meanwhile.
extern int playsUnderWay;

}  // namespace platform::sound
