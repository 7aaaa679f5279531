#pragma once

namespace activities {
// Registers every activity window that exists with the menu, under its index.
void registerAll();
}
