// The conversion proper: pass 1 over every scenario file of the work
// folder, the text layout, passes 2 and 3, and the database write.
#pragma once

#include <filesystem>

#include "job/conversion_settings.h"
#include "job/host.h"
#include "job/worker_pool.h"

namespace scenario {

// Reads the table's files from work_folder (already extracted) and writes
// "sorelsen.pdb" into the output folder unless the job is cancelled.
// span and base: this build's share of the job's progress range. pool:
// where the files are decoded and rewritten side by side; without one, the
// conversion starts its own when more than one thread is set.
void ConvertScenarioFiles(const job::ConversionSettings& settings, job::Host& host,
                          const std::filesystem::path& work_folder, int span, int base,
                          job::WorkerPool* pool = nullptr);

}  // namespace scenario
