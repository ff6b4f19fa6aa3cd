// One conversion from start to closing message.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"

namespace job {

// Runs the builds the conversion mode asks for, shows the closing message,
// and clears the running and cancel flags. The caller's thread is the
// worker: the Win32 program ends that thread afterwards, the command line
// simply returns.
void RunConversionJob(ConversionSettings& settings, Host& host);

}  // namespace job
