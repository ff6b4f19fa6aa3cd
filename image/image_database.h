// Builds "sorelpdt.pdb": one record per row of the image name table.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"

namespace image {

class ImageWorkers;

// span and base: the share of the job's 0-1000 progress range this build
// reports into. started_workers, if given, is a pool already converting
// the pictures (started by the job while it builds the scenario database);
// otherwise the build starts its own when more than one thread is set.
void BuildImageDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base,
                        ImageWorkers* started_workers = nullptr);

}  // namespace image
