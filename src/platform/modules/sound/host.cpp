/*
 * Keeps the host pointer; setHost() must come before waits(), which dereferences it.
 */
#include "platform/modules/sound/host.h"

namespace platform::sound {

namespace {
const ModuleHost* g_host = nullptr;
}  // namespace

const ModuleHost& waits() { return *g_host; }
void setHost(const ModuleHost* host) { g_host = host; }

int playsUnderWay = 0;

}  // namespace platform::sound
