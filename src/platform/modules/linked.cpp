// The modules linked into a test program or tool: each is registered before
// main(), so the program uses them in place of module files it may not have
// beside it.
#include "platform/modules.h"

PLINKETT_MODULE_EXPORT const void* plinkett_sound_module(const platform::ModuleHost* host);
PLINKETT_MODULE_EXPORT const void* plinkett_print_module(const platform::ModuleHost* host);
PLINKETT_MODULE_EXPORT const void* plinkett_svg_module(const platform::ModuleHost* host);

namespace {

[[maybe_unused]] const bool g_linked = platform::linkModule("sound", &plinkett_sound_module) &&
                                       platform::linkModule("print", &plinkett_print_module) &&
                                       platform::linkModule("svg", &plinkett_svg_module);

}  // namespace
