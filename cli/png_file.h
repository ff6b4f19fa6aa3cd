// Writing a picture as a PNG file through libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace cli {

// pixels: height rows of width x channels bytes, channels 3 (RGB) or 4
// (RGBA). Returns false, leaving no partial file, if it cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, int channels,
              std::span<const std::uint8_t> pixels);

}  // namespace cli
