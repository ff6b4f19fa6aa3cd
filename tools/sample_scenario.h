// The sample game's scenario archive, dat/seen.txt: a short story in the
// table's files that uses every instruction form the converter reads. Two
// rows of the table have no file, one file (SEEN600.TXT) has no row, one
// chapter (SEEN100) is long enough to be split into two records, and one
// instruction (0x0E 0x04 in SEEN150) is one the converter does not know.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "job/bytes.h"

namespace tools {

// The files of the archive, unpacked: name and bytes, in archive order.
// Deterministic.
std::vector<std::pair<std::string, job::Bytes>> MakeSampleScenarioFiles();

// Writes dat/seen.txt under game_folder. Returns false if it could not.
bool WriteSampleScenario(const std::filesystem::path& game_folder);

}  // namespace tools
