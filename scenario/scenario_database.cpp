#include "scenario/scenario_database.h"

namespace scenario {

// The scenario side is being built; until it lands, a scenario build
// converts nothing and writes nothing.
void BuildScenarioDatabase(const job::ConversionSettings&, job::Host&, int, int) {}

}  // namespace scenario
