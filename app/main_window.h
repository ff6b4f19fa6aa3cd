// The main window: the menu and the frame around the main dialog.
#pragma once

#include <windows.h>

namespace app {

// Registers the window class, creates the window and the main dialog in it
// and shows it. False when the window could not be created.
bool CreateMainWindow(HINSTANCE instance);

}  // namespace app
