/*
 * Converts unpacked pixel values to RGBA for display. DepthOf picks the depth from the format
 * bits, and PixelWidth and ValueAt follow it when they turn bytes into pixels. MaskedReading
 * offers a guess that a caller can pass to PictureColours, which does the conversion. Both check
 * Fills before they index the pixels.
 */
#include "handheld/pixel_colours.h"

#include <cstddef>

namespace handheld {
namespace {

constexpr Rgba kTransparent{255, 255, 255, 0};
constexpr Rgba kNoCell{255, 0, 255, 255};

// Has no bounds check and relies on the Fills test of its callers. In grey the high half is the
// left pixel: byte 0x3A gives 3 at x = 0 and 10 at x = 1.
int ValueAt(const ImageRecord& image, ColourDepth depth, int x, int y) {
  const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row);
  if (depth == ColourDepth::kGrey4) {
    const std::uint8_t byte = image.pixels[row + static_cast<std::size_t>(x / 2)];
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
  }
  return image.pixels[row + static_cast<std::size_t>(x)];
}

bool Fills(const ImageRecord& image) {
  return image.bytes_per_row > 0 && image.rows > 0 &&
         image.pixels.size() ==
             static_cast<std::size_t>(image.bytes_per_row) * static_cast<std::size_t>(image.rows);
}

std::uint8_t Grey(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

ColourDepth DepthOf(std::uint8_t format) {
  // Bit 7 is masked out because it names the screen, not the depth: 0x90 still gives 8-bit colour.
  switch (format & 0x70) {
    case 0x00: return ColourDepth::kGrey4;
    case 0x10: return ColourDepth::kColour8;
    default: return ColourDepth::kUnsupported;
  }
}

int PixelWidth(const ImageRecord& image) {
  switch (DepthOf(image.format)) {
    case ColourDepth::kGrey4: return image.bytes_per_row * 2;
    case ColourDepth::kColour8: return image.bytes_per_row;
    default: return 0;
  }
}

Rgba CubeColour(int index) {
  if (index < 0 || index > 215) return kNoCell;
  // Index 130 lies in the second half: i = 22 gives r = 1, b = 0 + 3 and g = 4, so the colour is
  // 204, 51, 102.
  const int half = index >= 108 ? 1 : 0;
  const int i = index - 108 * half;
  const int r = i / 18;
  const int b = (i % 18) / 6 + 3 * half;
  const int g = i % 6;
  return Rgba{Grey(255 - 51 * r), Grey(255 - 51 * g), Grey(255 - 51 * b), 255};
}

bool MaskedReading(const ImageRecord& image) {
  const ColourDepth depth = DepthOf(image.format);
  if (depth == ColourDepth::kUnsupported || !Fills(image)) return false;
  if (depth == ColourDepth::kColour8) {
    // Opaque masked values are 255 - index with index up to 215, so 40 to 255; unmasked ones are 0
    // to 215. Only values outside the overlap decide.
    bool only_masked = false;
    bool only_unmasked = false;
    for (const std::uint8_t v : image.pixels) {
      only_masked |= v >= 216;
      only_unmasked |= v >= 1 && v <= 39;
    }
    if (only_unmasked) return false;
    if (only_masked) return true;
  }
  const int w = PixelWidth(image);
  const int h = image.rows;
  const bool corners_clear = ValueAt(image, depth, 0, 0) == 0 && ValueAt(image, depth, w - 1, 0) == 0 &&
                             ValueAt(image, depth, 0, h - 1) == 0 &&
                             ValueAt(image, depth, w - 1, h - 1) == 0;
  if (!corners_clear) return false;
  for (const std::uint8_t v : image.pixels) {
    if (v != 0) return true;
  }
  return false;
}

std::vector<Rgba> PictureColours(const ImageRecord& image, bool masked) {
  const ColourDepth depth = DepthOf(image.format);
  std::vector<Rgba> out;
  if (depth == ColourDepth::kUnsupported || !Fills(image)) return out;
  const int w = PixelWidth(image);
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(image.rows));
  for (int y = 0; y < image.rows; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = ValueAt(image, depth, x, y);
      if (masked && v == 0) {
        out.push_back(kTransparent);
      } else if (depth == ColourDepth::kGrey4) {
        // Masked pictures spread white to black over levels 1-15.
        const int grey = masked ? ((15 - v) * 255 + 7) / 14 : 255 - 17 * v;
        // The + 7 rounds to nearest: masked level 1 gives 255, 8 gives 128 and 15 gives 0. Masked
        // level 0 was taken above as transparent.
        out.push_back(Rgba{Grey(grey), Grey(grey), Grey(grey), 255});
      } else {
        out.push_back(CubeColour(masked ? 255 - v : v));
      }
    }
  }
  return out;
}

}  // namespace handheld
