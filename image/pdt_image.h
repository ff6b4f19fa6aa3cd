// The working state of one picture on its way from PDT file to image record:
// decoded, then scaled, then converted, all in place in its two planes.
// One PdtImage belongs to one worker at a time; nothing about a picture is
// kept anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {

// The largest picture the planes hold: 800 x 600 pixels.
inline constexpr int kMaxPlanePixels = 800 * 600;

struct PdtImage {
  // Pixels per row and rows after decoding; bytes per row and rows after
  // PrepareImage.
  int width = 0;
  int height = 0;
  bool has_mask = false;
  // Blue, green, red per pixel, rows top to bottom, no row padding.
  // At least kMaxPlanePixels * 3 bytes.
  std::vector<std::uint8_t> pixels;
  // One opacity byte per pixel (255 opaque), same geometry.
  // At least kMaxPlanePixels bytes.
  std::vector<std::uint8_t> mask;
};

// A PdtImage with both planes allocated at full size (and zero), ready to be
// reused for every picture a worker handles.
inline PdtImage MakePdtImage() {
  PdtImage image;
  image.pixels.assign(static_cast<std::size_t>(kMaxPlanePixels) * 3, 0);
  image.mask.assign(static_cast<std::size_t>(kMaxPlanePixels), 0);
  return image;
}

}  // namespace image
