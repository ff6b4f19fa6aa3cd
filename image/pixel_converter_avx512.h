// The grey and colour-cube conversions on AVX-512: the same bytes as the
// portable loops, in place included.
#pragma once

#include <cstdint>

#include "image/pixel_converter.h"
#include "image/pixel_kernel.h"

namespace image::avx512 {

#ifdef TIDEMARK_PIXEL_AVX512
// The offset added before quantising in each dither cell, by
// (x & 1) + 2 * (y & 1); all four alike without dither.
struct CellOffsets {
  std::uint32_t cell[4];
};

// Write what ConvertPixels writes for the grey and cube modes, masked when
// c.mask_threshold > 0; c itself (its width) is left as it is. The caller
// checks that detail::PixelKernel::kAvx512 is available.
void ConvertGrey(const ConvertParams& c, const CellOffsets& offsets);
void ConvertCube(const ConvertParams& c, const CellOffsets& offsets);
#endif

}  // namespace image::avx512
