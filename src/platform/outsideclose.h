#pragma once
// A window of ours that someone else destroyed on the X server (a tool that
// destroys windows, a faulty desktop), rather than asked to close through the
// window manager, is closed as if the window manager had asked: without it
// the program would go on with no window to show and no way back to the menu.

class QWidget;

namespace platform {

// Installs the watch on the application (once; after QApplication exists).
void closeWindowsDestroyedOutside();

// Whether the native window of `w` was destroyed by someone else since this
// was last asked: a window that lives on after its close has to make a new
// one before it is shown again. Asking forgets it.
bool takeDestroyedOutside(QWidget* w);

}  // namespace platform
