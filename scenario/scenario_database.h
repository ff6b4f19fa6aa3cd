// Builds "sorelsen.pdb" from the game's scenario archive.
#pragma once

#include "job/conversion_settings.h"
#include "job/host.h"

namespace scenario {

// span and base: the share of the job's 0-1000 progress range this build
// reports into.
void BuildScenarioDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base);

}  // namespace scenario
