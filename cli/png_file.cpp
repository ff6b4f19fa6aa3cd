/*
 * Checks a pixel buffer against its stated size and writes it through libpng to a temporary name,
 * which is renamed to the final path only after the write succeeded.
 */
#include "cli/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <system_error>

namespace cli {

bool WritePng(const std::filesystem::path& path, int width, int height, int channels,
              std::span<const std::uint8_t> pixels) {
  // The signs are tested before the casts, and the product is formed in size_t: 50000 x 50000 x 4
  // would overflow an int.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                          static_cast<std::size_t>(channels)) {
    return false;
  }
  // libpng's simplified interface reports errors by its return value, so
  // no longjmp crosses this C++ code.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::filesystem::path temporary = path;
  temporary += ".part";
  // The row stride of 0 tells libpng that the rows are packed without padding.
  const bool ok = png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  std::error_code error;
  if (ok) std::filesystem::rename(temporary, path, error);
  if (!ok || error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace cli
