// A synthetic game folder for trying the converter and for end-to-end
// tests: gameexe.ini, pictures for some rows of the image name table and
// the scenario archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pdt_encoder.h"

namespace tools {

struct SamplePicture {
  std::string name;  // image name, without marker letter
  PdtPicture picture;
};

// The pictures of the sample game, in table order: about 60 rows, the first
// and the last row of the table among them; deterministic.
std::vector<SamplePicture> MakeSamplePictures();

// Writes the whole sample game under folder (created if needed). Returns
// false when a file could not be written.
bool WriteSampleGame(const std::filesystem::path& folder);

}  // namespace tools
