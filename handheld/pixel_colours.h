// What the handheld shows for the pixel values of an unpacked picture:
// 4-bit grey levels (0 white to 15 black) two to a byte, or 8-bit indices
// into a 6 x 6 x 6 colour cube whose levels are inverted (level 0 is full
// intensity) and numbered in two halves by blue level.
//
// A picture drawn with a mask keeps 0 for its transparent pixels and moves
// its opaque values out of the way (grey 1-15; colour 255 - index). The
// record does not say which kind a picture is, so MaskedReading guesses:
//  - colour: a value 216-255 exists only in masked pictures, a value 1-39
//    only in unmasked ones; when the values tell, they decide (both at once
//    cannot come from the converter and read as unmasked);
//  - otherwise (every grey picture, and colour pictures whose values fit
//    both readings): masked when all four corners are 0 and some pixel is
//    not, since a sprite almost always has transparent corners and a
//    background rarely has pure white ones.
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/image_unpacker.h"

namespace handheld {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class ColourDepth { kGrey4, kColour8, kUnsupported };

// Bits 4-6 of the format: 0x00 grey, 0x10 8-bit colour; 0x20 (16-bit)
// and the unused patterns are not shown.
ColourDepth DepthOf(std::uint8_t format);

// Pixels per row: two per byte in grey, one per byte in colour.
int PixelWidth(const ImageRecord& image);

// The colour-cube cell of index 0-215; other indices name no cell and
// show as magenta, which no picture of the game uses as such.
Rgba CubeColour(int index);

bool MaskedReading(const ImageRecord& image);

// PixelWidth x rows colours, rows top to bottom; empty for an unsupported
// depth or a picture whose pixels do not fill its rows.
std::vector<Rgba> PictureColours(const ImageRecord& image, bool masked);

}  // namespace handheld
