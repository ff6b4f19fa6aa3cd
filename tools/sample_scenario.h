// The sample game's scenario archive, dat/seen.txt.
#pragma once

#include <filesystem>

namespace tools {

// Writes dat/seen.txt under game_folder. Returns false if it could not.
bool WriteSampleScenario(const std::filesystem::path& game_folder);

}  // namespace tools
