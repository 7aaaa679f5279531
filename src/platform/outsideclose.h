#pragma once
// A window of ours that someone else destroyed on the X server (a tool that
// destroys windows, a faulty desktop), rather than asked to close through the
// window manager, is closed as if the window manager had asked: without it
// the program would go on with no window to show and no way back to the menu.

namespace platform {

// Installs the watch on the application (once; after QApplication exists).
void closeWindowsDestroyedOutside();

}  // namespace platform
