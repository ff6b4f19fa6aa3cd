// The command line's side of a conversion: progress on stderr, messages as
// UTF-8 lines, the listing flag from the command line.
#pragma once

#include <cstdio>
#include <string>

#include "job/host.h"

namespace cli {

class TerminalHost : public job::Host {
 public:
  TerminalHost(std::FILE* out, bool interactive, bool listing_requested)
      : out_(out), interactive_(interactive), listing_requested_(listing_requested) {}

  void SetControlText(job::Control control, std::string_view text) override;
  void EnableControl(job::Control, bool) override {}
  void SetProgressPosition(int percent) override { percent_ = percent; }
  void ShowMessage(job::MessageKind kind, std::string_view text) override;
  void Notice(std::string_view text) override;
  void SetCursor(job::Cursor) override {}
  void YieldTimeSlice() override {}
  bool ListingRequested() override { return listing_requested_; }

  bool failure_reported() const { return failure_reported_; }
  // True when the job closed with its cancelled message.
  bool cancelled() const { return cancelled_; }

 private:
  void DrawBar();
  void ClearBar();
  void PrintLine(std::string_view prefix, std::string_view cp932_text);

  std::FILE* out_;
  bool interactive_;
  bool listing_requested_;
  bool failure_reported_ = false;
  bool cancelled_ = false;
  bool bar_shown_ = false;
  int percent_ = 0;
  int last_plain_decile_ = -1;
  std::string percent_text_ = "0.0%";
  std::string item_;  // UTF-8
};

}  // namespace cli
