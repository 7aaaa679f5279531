#pragma once

namespace activities {
// Registers the menu's buttons with their activity windows, and the activity
// dialogs the shell opens by name, in place of any earlier registration.
void registerAll();
}  // namespace activities
