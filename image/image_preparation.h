// Shrinks a decoded picture to the handheld screen and converts it to the
// handheld's pixel format, in place in its planes.
#pragma once

#include "image/pdt_image.h"
#include "image/pixel_kernel.h"

namespace image {

// The scale factor a format code asks for: 1/2 for the 320-pixel screens
// (bit 7 set), 1/4 for the 160-pixel screens.
float ScaleFactorOf(int format_code);

// Scales the mask (when the picture has one) and the pixels, then converts
// the pixels with dither on and a mask threshold of 248. Afterwards width is
// the bytes per row and height the row count of the converted picture in the
// pixel plane. image must hold a decoded picture.
//
// A picture 1 pixel wide at 1/2 scales to rows 4 pixels wide, more than its
// plane's rows can be overwritten in place with; it alone is scaled from a
// copy, and its planes grow if the result needs more room than they have.
void PrepareImage(PdtImage& image, int format_code);

namespace detail {
// PrepareImage on the given scaler and converter kernel (the portable loops
// when it is not available here), for the benchmark that compares them.
void PrepareImageWith(PdtImage& image, int format_code, PixelKernel kernel);
}  // namespace detail

}  // namespace image
