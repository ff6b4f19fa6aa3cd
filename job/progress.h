// Progress display and cancel poll, called once per item by every loop.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"

namespace job {

// value: 0 to 1000 in tenths of a percent for the whole job.
void ReportProgress(Host& host, int value);

// Yields, then returns the cancel flag (nonzero: stop).
int PollCancel(Host& host, const ConversionSettings& settings);

}  // namespace job
