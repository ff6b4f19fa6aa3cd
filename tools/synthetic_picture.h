// Made-up pictures that look, to a compressor, like the game's: smooth
// gradients, flat areas, hard-edged shapes, grain and a soft-edged mask.
#pragma once

#include <cstdint>

#include "tools/pdt_encoder.h"

namespace tools {

// The same seed gives the same picture on every machine.
PdtPicture MakeScenePicture(int width, int height, bool with_mask, std::uint32_t seed);

}  // namespace tools
