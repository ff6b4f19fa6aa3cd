// The job's only door to the outside world while it runs. The Win32 program
// implements it with window calls, the command line with a terminal, the
// tests with a recorder; the job never reaches past it.
#pragma once

#include <string_view>

namespace job {

// Control numbers of the main dialog that the job and the builds update.
enum class Control : int {
  kStartStop = 1,
  kGameFolder = 1001,
  kOutputFolder = 1002,
  kProgressBar = 1003,
  kGameBrowse = 1004,
  kOutputBrowse = 1005,
  kFormatList = 1006,
  kModeList = 1007,
  kPercent = 1008,
  kStatus = 1010,
};

enum class Cursor { kArrow, kWait };

// What a modal message is about; the GUI shows them all alike, the command
// line uses the kind for its exit status.
enum class MessageKind {
  kClosing,  // the job's closing message
  kWarning,  // something the user should know, the conversion goes on
  kFailure,  // something was not written
};

class Host {
 public:
  virtual ~Host() = default;

  // Texts are code page 932 bytes.
  virtual void SetControlText(Control control, std::string_view text) = 0;
  virtual void EnableControl(Control control, bool enabled) = 0;
  virtual void SetProgressPosition(int percent) = 0;  // 0 to 100
  // A modal message box (caption "tidemark", one OK button): returns when
  // the user has dismissed it.
  virtual void ShowMessage(MessageKind kind, std::string_view text) = 0;
  // A note about bad input that the conversion worked around without a
  // message box (a broken picture, a refused archive entry). The GUI may
  // drop it; the command line prints it.
  virtual void Notice(std::string_view text) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // Gives up the rest of the time slice so the UI thread stays responsive.
  virtual void YieldTimeSlice() = 0;
  // True while the user asks for the scenario listing instead of the
  // scenario database (the D key in the GUI, a flag on the command line).
  virtual bool ListingRequested() = 0;
};

}  // namespace job
