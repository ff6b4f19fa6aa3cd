// The values the whole program shares: set up once by the main window on
// the interface thread and read by the dialog, the About box and the job.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "app/processor_features.h"
#include "job/conversion_settings.h"

namespace app {

// Posted to the main dialog when the job changes the cursor: only the
// interface thread can change the cursor the user sees over its windows.
inline constexpr UINT kMsgRefreshCursor = WM_APP + 1;

struct Program {
  HINSTANCE instance = nullptr;
  HWND main_window = nullptr;
  HWND main_dialog = nullptr;
  HCURSOR arrow_cursor = nullptr;
  HCURSOR wait_cursor = nullptr;
  std::wstring program_path;  // full path of tidemark.exe
  ProcessorFeatures processor;
  job::ConversionSettings settings;
  // The cursor the job asked for; the dialog shows it over its windows.
  std::atomic<bool> show_wait_cursor{false};
};

Program& TheProgram();

}  // namespace app
