#include "app/win32_host.h"

#include <commctrl.h>

#include "app/program.h"
#include "app/wide_text.h"
#include "job/texts.h"

namespace app {

void ShowDialogMessage(HWND dialog, std::string_view cp932_text) {
  MessageBoxW(dialog, WideFromCp932(cp932_text).c_str(), WideFromCp932(job::text::kMessageCaption).c_str(),
              MB_OK);
}

void Win32Host::SetControlText(job::Control control, std::string_view text) {
  SetDlgItemTextW(dialog_, static_cast<int>(control), WideFromCp932(text).c_str());
}

void Win32Host::EnableControl(job::Control control, bool enabled) {
  EnableWindow(GetDlgItem(dialog_, static_cast<int>(control)), enabled ? TRUE : FALSE);
}

void Win32Host::SetProgressPosition(int percent) {
  SendDlgItemMessageW(dialog_, static_cast<int>(job::Control::kProgressBar), PBM_SETPOS,
                      static_cast<WPARAM>(percent), 0);
}

void Win32Host::ShowMessage(job::MessageKind, std::string_view text) {
  // Every kind looks alike: the user reads the text and presses OK, and the
  // job waits for that before it goes on.
  ShowDialogMessage(dialog_, text);
}

void Win32Host::Notice(std::string_view text) {
  // A worked-around flaw in a game file is no reason to stop the user at a
  // box for each one; it goes to the debugger output, where a developer
  // looking into a game's conversion can read it.
  std::wstring line = WideFromCp932(text);
  line += L"\n";
  OutputDebugStringW(line.c_str());
}

void Win32Host::SetCursor(job::Cursor cursor) {
  TheProgram().show_wait_cursor.store(cursor == job::Cursor::kWait);
  PostMessageW(dialog_, kMsgRefreshCursor, 0, 0);
}

void Win32Host::YieldTimeSlice() { Sleep(0); }

bool Win32Host::ListingRequested() {
  // The worker has no keyboard state of its own; the asynchronous state is
  // the key as it is at this moment.
  return (GetAsyncKeyState('D') & 0x8000) != 0;
}

}  // namespace app
