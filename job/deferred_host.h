// A Host for work done on a worker thread: it keeps every call, in order,
// and makes them on the job's own host when the job reaches that work. The
// real host is only ever called from the job's thread, and the user sees
// what the work reported exactly where doing it in turn would have shown it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "job/host.h"

namespace job {

class DeferredHost : public Host {
 public:
  void SetControlText(Control control, std::string_view text) override {
    Keep([control, text = std::string(text)](Host& host) { host.SetControlText(control, text); });
  }
  void EnableControl(Control control, bool enabled) override {
    Keep([control, enabled](Host& host) { host.EnableControl(control, enabled); });
  }
  void SetProgressPosition(int percent) override {
    Keep([percent](Host& host) { host.SetProgressPosition(percent); });
  }
  void ShowMessage(MessageKind kind, std::string_view text) override {
    Keep([kind, text = std::string(text)](Host& host) { host.ShowMessage(kind, text); });
  }
  void Notice(std::string_view text) override {
    Keep([text = std::string(text)](Host& host) { host.Notice(text); });
  }
  void SetCursor(Cursor cursor) override {
    Keep([cursor](Host& host) { host.SetCursor(cursor); });
  }
  void YieldTimeSlice() override {
    Keep([](Host& host) { host.YieldTimeSlice(); });
  }
  // An answer cannot wait for the replay, and the user's state may not be
  // read off the job's thread: work handed to a worker never asks.
  bool ListingRequested() override { return false; }

  // Makes the kept calls on host, in the order they were made here.
  void ReplayTo(Host& host) const {
    for (const auto& call : calls_) call(host);
  }

 private:
  void Keep(std::function<void(Host&)> call) { calls_.push_back(std::move(call)); }

  std::vector<std::function<void(Host&)>> calls_;
};

}  // namespace job
