// A Host that records every call in order, so tests can assert the exact
// sequence of control updates, messages and polls a job makes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "job/host.h"

namespace testing_support {

class RecordingHost : public job::Host {
 public:
  void SetControlText(job::Control control, std::string_view text) override {
    Record("text " + std::to_string(static_cast<int>(control)) + " " + std::string(text));
    if (on_text) on_text(control, text);
  }
  void EnableControl(job::Control control, bool enabled) override {
    Record("enable " + std::to_string(static_cast<int>(control)) + (enabled ? " on" : " off"));
  }
  void SetProgressPosition(int percent) override { Record("bar " + std::to_string(percent)); }
  void ShowMessage(job::MessageKind kind, std::string_view text) override {
    const char* k = kind == job::MessageKind::kClosing ? "closing" : kind == job::MessageKind::kWarning ? "warning" : "failure";
    Record(std::string("message ") + k + " " + std::string(text));
    messages.emplace_back(text);
  }
  void Notice(std::string_view text) override {
    Record("notice " + std::string(text));
    notices.emplace_back(text);
  }
  void SetCursor(job::Cursor cursor) override { Record(cursor == job::Cursor::kWait ? "cursor wait" : "cursor arrow"); }
  void YieldTimeSlice() override {
    Record("yield");
    ++polls;
    if (on_yield) on_yield(polls);
  }
  bool ListingRequested() override { return listing_requested; }

  // Calls whose text starts with prefix, in order.
  std::vector<std::string> Matching(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events) {
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<std::string> notices;
  int polls = 0;
  bool listing_requested = false;
  // Hooks that let a test act at a given moment (press cancel, say).
  std::function<void(int poll)> on_yield;
  std::function<void(job::Control, std::string_view)> on_text;

 private:
  void Record(std::string e) { events.push_back(std::move(e)); }
};

}  // namespace testing_support
