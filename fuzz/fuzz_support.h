// Shared pieces of the fuzz targets: a host that stays quiet, and a check
// that stops the run with a message, since a broken round trip or contract
// is a finding even when no sanitizer fires.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "job/host.h"

#define FUZZ_CHECK(cond)                                                         \
  do {                                                                           \
    if (!(cond)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

namespace fuzzing {

// Counts what the code under test tells the user, and otherwise drops it.
class QuietHost : public job::Host {
 public:
  void SetControlText(job::Control, std::string_view) override {}
  void EnableControl(job::Control, bool) override {}
  void SetProgressPosition(int) override {}
  void ShowMessage(job::MessageKind, std::string_view) override { ++messages; }
  void Notice(std::string_view) override { ++notices; }
  void SetCursor(job::Cursor) override {}
  void YieldTimeSlice() override {}
  bool ListingRequested() override { return false; }

  int messages = 0;
  int notices = 0;
};

}  // namespace fuzzing
