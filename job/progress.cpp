/*
 * Shows progress through the host and lets a loop check for a cancel.
 */
#include "job/progress.h"

#include <cstdio>

namespace job {

void ReportProgress(Host& host, int value) {
  host.SetProgressPosition(value / 10);
  char percent[32];
  // 437 puts the bar at 43 and shows 43.7%.
  std::snprintf(percent, sizeof percent, "%d.%d%%", value / 10, value % 10);
  host.SetControlText(Control::kPercent, percent);
}

int PollCancel(Host& host, const ConversionSettings& settings) {
  host.YieldTimeSlice();
  return settings.cancel.load();
}

}  // namespace job
