// Builds "sorelpdt.pdb": one record per row of the image name table.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"

namespace image {

// span and base: the share of the job's 0-1000 progress range this build
// reports into.
void BuildImageDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base);

}  // namespace image
