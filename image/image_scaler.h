// Area-averaging downscaler: every output value is the mean of the source
// values under the output pixel's box, partly covered pixels weighted by
// the part covered. Works in place for the factors the handheld uses.
#pragma once

#include <cstdint>

#include "image/pixel_kernel.h"

namespace image {

struct ScaleParams {
  const std::uint8_t* source = nullptr;  // first byte of the source picture
  std::uint8_t channels = 0;             // bytes per pixel: 1 mask, 3 blue-green-red
  int source_width = 0;                  // pixels per source row
  int source_height = 0;                 // source rows
  int region_left = 0;                   // the part of the source to scale
  int region_top = 0;
  int region_width = 0;
  int region_height = 0;
  std::uint8_t* destination = nullptr;   // may equal source
  int output_width = 0;                  // set by the scaler
  int output_height = 0;                 // set by the scaler
  float horizontal_factor = 1.0f;        // output size per source size, in (0, 1]
  float vertical_factor = 1.0f;
};

// Output pixels per row for n source pixels at factor s: ceil(n * s) for the
// factors in use, rounded up to a multiple of 4.
int ScaledWidth(int n, float s);
// Output rows: the same count rounded up to a multiple of 2.
int ScaledHeight(int n, float s);

// Scales the region into destination, output_height rows of
// channels x output_width bytes, and sets the output size. Rows of the box
// below the source picture and columns right of it count as zero; output
// rows that no source row maps to (the padding to an even count) and the
// tail of each row up to output_width are zero. Factors outside (0, 1]
// give an empty output.
//
// The destination must hold channels x output_width x output_height bytes.
// In place (destination == source) is safe when every output row ends before
// the first source byte the next output row needs: for factors 1/2 and 1/4
// with a region at the origin, channels x output_width <= channels x
// source_width / factor, which fails only for a 1-pixel-wide source at 1/2.
//
// With both factors 1/4 or both 1/2 and the region covering the whole
// source, an integer path computes the truncated block mean directly; it
// gives exactly the bytes of ScaleImageFloat. Always returns 0.
int ScaleImage(ScaleParams& params);

// The general single-precision algorithm that ScaleImage's integer path
// must match byte for byte.
int ScaleImageFloat(ScaleParams& params);

namespace detail {

// ScaleImage on the given kernel (the portable loops where it is not
// available, or for the AVX-512 one, for channel counts other than 1 and 3).
int ScaleImageWith(ScaleParams& params, PixelKernel kernel);

}  // namespace detail

}  // namespace image
