// The About box: program name, version, maker and what the processor offers.
#pragma once

#include <windows.h>

namespace app {

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Writes "Version.<major>.<minor, two digits>" of the file version in the
// program's version resource into a control; leaves it as it is when the
// resource cannot be read.
void SetVersionText(HWND dialog, int control);

}  // namespace app
