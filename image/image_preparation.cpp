/*
 * Takes a decoded picture through two steps, scaling and pixel conversion, with both results
 * written back into the picture's own planes. The format code picks the scale factor and the
 * colour mode. The mask is scaled by the same factor as the pixels, so the converter can pair them
 * one to one, and the picture's size is replaced only after both planes are done.
 */
#include "image/image_preparation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image_scaler.h"
#include "image/pixel_converter.h"

namespace image {
namespace {

constexpr std::uint8_t kMaskThreshold = 248;

// Scales the first width x height pixels of plane in place, or from a copy
// when the output would overtake the source rows still to be read.
void ScalePlane(std::vector<std::uint8_t>& plane, int channels, int width, int height, float factor,
                detail::PixelKernel kernel, int& out_width, int& out_height) {
  const int step = static_cast<int>(1.0f / factor);
  const int scaled_width = ScaledWidth(width, factor);
  const int scaled_height = ScaledHeight(height, factor);
  const std::size_t needed = static_cast<std::size_t>(channels) * scaled_width * scaled_height;
  // Width 1 at 1/2 gives 4 output pixels against 1 * 2 and needs the copy; width 1 at 1/4 gives 4
  // against 4 and stays in place.
  const bool in_place = static_cast<long long>(scaled_width) <= static_cast<long long>(width) * step;
  std::vector<std::uint8_t> copy;
  if (!in_place) {
    copy.assign(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(channels) * width * height);
  }
  // Growing the plane may move its bytes, so the copy is taken before this and the pointers below
  // after it.
  if (plane.size() < needed) plane.resize(needed);

  ScaleParams params;
  params.source = in_place ? plane.data() : copy.data();
  params.channels = static_cast<std::uint8_t>(channels);
  params.source_width = params.region_width = width;
  params.source_height = params.region_height = height;
  params.destination = plane.data();
  params.horizontal_factor = params.vertical_factor = factor;
  detail::ScaleImageWith(params, kernel);
  out_width = params.output_width;
  out_height = params.output_height;
}

}  // namespace

float ScaleFactorOf(int format_code) { return (format_code & 0x80) ? 0.5f : 0.25f; }

void PrepareImage(PdtImage& image, int format_code) {
  detail::PrepareImageWith(image, format_code, detail::FastestPixelKernel());
}

void detail::PrepareImageWith(PdtImage& image, int format_code, PixelKernel kernel) {
  const float factor = ScaleFactorOf(format_code);
  const long long pixels = static_cast<long long>(image.width) * image.height;
  // The sign tests come first because a negative product cast to unsigned would be meaningless.
  // Pixels need three bytes each, the mask one.
  if (image.width < 0 || image.height < 0 || static_cast<unsigned long long>(pixels) * 3 > image.pixels.size() ||
      (image.has_mask && static_cast<unsigned long long>(pixels) > image.mask.size())) {
    // Not a decoded picture: nothing to scale, nothing to pack.
    image.width = image.height = 0;
    return;
  }
  int width = 0;
  int height = 0;
  // Both calls start from the unchanged image size and so arrive at the same width and height.
  if (image.has_mask) ScalePlane(image.mask, 1, image.width, image.height, factor, kernel, width, height);
  ScalePlane(image.pixels, 3, image.width, image.height, factor, kernel, width, height);

  ConvertParams params;
  // These pointers are fetched only now, since scaling may have reallocated either plane.
  params.source = image.pixels.data();
  params.mask = image.mask.data();
  params.destination = image.pixels.data();
  params.width = width;
  params.height = height;
  params.colour_mode = ColourModeOf(format_code);
  params.dither = true;
  params.mask_threshold = image.has_mask ? kMaskThreshold : 0;
  detail::ConvertPixelsWith(params, kernel);
  // The converter changes params.width from pixels to bytes per converted row.
  image.width = params.width;
  image.height = params.height;
}

}  // namespace image
