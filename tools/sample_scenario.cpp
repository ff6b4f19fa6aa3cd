#include "tools/sample_scenario.h"

namespace tools {

// Placeholder until the archive packer and scenario assembler exist: the
// sample game then has no scenario archive.
bool WriteSampleScenario(const std::filesystem::path&) { return true; }

}  // namespace tools
