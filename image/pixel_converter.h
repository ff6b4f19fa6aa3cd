// Turns scaled blue-green-red pixels into the handheld's pixel formats with
// a 2 x 2 ordered dither, folding the mask into the pixel values so that 0
// marks a transparent pixel.
#pragma once

#include <cstdint>

#include "image/pixel_kernel.h"

namespace image {

// Colour modes, from bits 4-6 of the format code.
inline constexpr std::uint8_t kColourNone = 0;    // pixels left as they are
inline constexpr std::uint8_t kColourGrey4 = 1;   // 4-bit grey, two pixels a byte
inline constexpr std::uint8_t kColourCube8 = 2;   // 8-bit index into a 6x6x6 cube
inline constexpr std::uint8_t kColour16 = 3;      // 16-bit, low byte first

// The colour mode a format code asks for.
std::uint8_t ColourModeOf(int format_code);

struct ConvertParams {
  const std::uint8_t* source = nullptr;  // 3 bytes a pixel: blue, green, red
  const std::uint8_t* mask = nullptr;    // 1 byte a pixel; read only when mask_threshold > 0
  std::uint8_t* destination = nullptr;   // may equal source
  int width = 0;                         // pixels per row in; bytes per row out
  int height = 0;                        // rows
  std::uint8_t colour_mode = kColourNone;
  bool dither = true;                    // false: a fixed rounding offset instead
  std::uint8_t mask_threshold = 0;       // 0: no mask; else mask < threshold is transparent
};

// Converts height rows of width pixels. On return width is the bytes per
// row of the output: (width + 1) / 2 for grey, width for the colour cube,
// width x 2 for 16-bit, unchanged for mode 0 (nothing is converted). A grey
// row of odd width ends on a byte whose low four bits are 0. Never writes
// more bytes per pixel than it reads, so in place is safe. Always returns 0.
int ConvertPixels(ConvertParams& params);

namespace detail {

// ConvertPixels on the given kernel (the portable loops where it is not
// available; 16-bit pixels always take the portable loop).
int ConvertPixelsWith(ConvertParams& params, PixelKernel kernel);

}  // namespace detail

}  // namespace image
