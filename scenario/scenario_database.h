// Builds "sorelsen.pdb" from the game's scenario archive.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"
#include "job/worker_pool.h"

namespace scenario {

// span and base: the share of the job's 0-1000 progress range this build
// reports into. pool: the job's worker threads, if it has started them;
// otherwise the build starts its own when more than one thread is set.
void BuildScenarioDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base,
                           job::WorkerPool* pool = nullptr);

}  // namespace scenario
