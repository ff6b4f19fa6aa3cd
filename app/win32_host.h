// The job's door to the main dialog. Every call comes from the worker
// thread; the control calls are the window system's synchronous ones, which
// the interface thread services in its message loop.
#pragma once

#include <windows.h>

#include "job/host.h"

namespace app {

class Win32Host final : public job::Host {
 public:
  explicit Win32Host(HWND dialog) : dialog_(dialog) {}

  void SetControlText(job::Control control, std::string_view text) override;
  void EnableControl(job::Control control, bool enabled) override;
  void SetProgressPosition(int percent) override;
  void ShowMessage(job::MessageKind kind, std::string_view text) override;
  void Notice(std::string_view text) override;
  void SetCursor(job::Cursor cursor) override;
  void YieldTimeSlice() override;
  bool ListingRequested() override;

 private:
  HWND dialog_;
};

// A modal message box owned by the main dialog, caption "tidemark", one OK
// button; the dialog's own refusals use it too.
void ShowDialogMessage(HWND dialog, std::string_view cp932_text);

}  // namespace app
