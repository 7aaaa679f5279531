#pragma once

namespace activities {
// Registers every activity window and activity dialog that exists, under its window id.
void registerAll();
}
