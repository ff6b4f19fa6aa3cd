// The whole-picture 1/2 and 1/4 box means on AVX-512, for 1 and 3 channels:
// the same bytes as the portable block loop, in place included.
#pragma once

#include "image/image_scaler.h"
#include "image/pixel_kernel.h"

namespace image::avx512 {

#ifdef TIDEMARK_PIXEL_AVX512
// Fills p.destination as ScaleImage's integer path does, with p.output_width
// and p.output_height already set. step is 2 or 4, p.channels 1 or 3; the
// caller checks that detail::PixelKernel::kAvx512 is available.
void ScaleBlocks(const ScaleParams& p, int step);
#endif

}  // namespace image::avx512
