#include "scenario/scenario_conversion.h"

namespace scenario {

// Placeholder until the passes exist: converts nothing, writes nothing.
void ConvertScenarioFiles(const job::ConversionSettings&, job::Host&, const std::filesystem::path&, int,
                          int) {}

}  // namespace scenario
