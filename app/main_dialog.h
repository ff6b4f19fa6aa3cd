// The main dialog: the settings, the start/stop button and the job's
// progress display. Modeless, it fills the whole main window.
#pragma once

#include <windows.h>

namespace app {

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace app
