// The vector scaler and pixel converter against the portable loops: any
// picture size, content, box and mode must give the same bytes, in place
// and not, and neither may touch a byte outside the buffers the build
// gives them (each buffer here is exactly that size, for the sanitizer).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "image/image_scaler.h"
#include "image/pixel_converter.h"
#include "image/pixel_kernel.h"

namespace {

using image::detail::PixelKernel;

// Picture bytes from the input, repeated; zeros when there is none.
std::vector<std::uint8_t> Fill(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::uint8_t> out(count, 0);
  if (size == 0) return out;
  for (std::size_t i = 0; i < count; ++i) out[i] = data[i % size];
  return out;
}

void CheckScale(int width, int height, int channels, float factor, bool in_place, const std::uint8_t* data,
                std::size_t size) {
  const std::size_t source_bytes = static_cast<std::size_t>(channels) * width * height;
  const std::size_t output_bytes = static_cast<std::size_t>(channels) * image::ScaledWidth(width, factor) *
                                   static_cast<std::size_t>(image::ScaledHeight(height, factor));
  const std::vector<std::uint8_t> source = Fill(data, size, source_bytes);
  // As PrepareImage, in place only where the output rows cannot overtake
  // the source rows still to be read.
  const int step = static_cast<int>(1.0f / factor);
  in_place = in_place && image::ScaledWidth(width, factor) <= width * step;
  std::vector<std::vector<std::uint8_t>> results;
  for (PixelKernel kernel : {PixelKernel::kScalar, PixelKernel::kAvx512}) {
    if (!image::detail::Available(kernel)) continue;
    // In place the plane is as large as the larger picture, as PrepareImage
    // makes it; otherwise the output has a buffer of its own.
    std::vector<std::uint8_t> plane = source;
    if (in_place) plane.resize(std::max(source_bytes, output_bytes), 0);
    std::vector<std::uint8_t> output(in_place ? 0 : output_bytes, 0xA5);
    image::ScaleParams params;
    params.source = plane.data();
    params.channels = static_cast<std::uint8_t>(channels);
    params.source_width = params.region_width = width;
    params.source_height = params.region_height = height;
    params.destination = in_place ? plane.data() : output.data();
    params.horizontal_factor = params.vertical_factor = factor;
    image::detail::ScaleImageWith(params, kernel);
    results.push_back(in_place ? std::vector<std::uint8_t>(plane.begin(), plane.begin() + output_bytes) : output);
  }
  for (const auto& r : results) FUZZ_CHECK(r == results.front());
}

void CheckConvert(int width, int height, std::uint8_t mode, bool dither, std::uint8_t threshold, bool in_place,
                  const std::uint8_t* data, std::size_t size) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const std::vector<std::uint8_t> source = Fill(data, size, pixels * 3);
  std::vector<std::uint8_t> mask = Fill(data + size / 2, size - size / 2, pixels);
  std::vector<std::vector<std::uint8_t>> results;
  for (PixelKernel kernel : {PixelKernel::kScalar, PixelKernel::kAvx512}) {
    if (!image::detail::Available(kernel)) continue;
    std::vector<std::uint8_t> plane = source;
    std::vector<std::uint8_t> output(in_place ? 0 : pixels * 3, 0xA5);
    image::ConvertParams params;
    params.source = plane.data();
    params.mask = mask.data();
    params.destination = in_place ? plane.data() : output.data();
    params.width = width;
    params.height = height;
    params.colour_mode = mode;
    params.dither = dither;
    params.mask_threshold = threshold;
    image::detail::ConvertPixelsWith(params, kernel);
    results.push_back(in_place ? plane : output);
  }
  for (const auto& r : results) FUZZ_CHECK(r == results.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  // Sizes up to the planes' 800 x 600; the rest of the input is the picture.
  const int width = 1 + (data[0] | (data[1] & 0x03) << 8) % 800;
  const int height = 1 + (data[2] | (data[3] & 0x03) << 8) % 600;
  const std::uint8_t flags = data[4];
  const std::uint8_t threshold = data[5];
  data += 6;
  size -= 6;
  const bool in_place = flags & 1;
  if (flags & 2) {
    CheckScale(width, height, (flags & 4) ? 3 : 1, (flags & 8) ? 0.5f : 0.25f, in_place, data, size);
  } else {
    const std::uint8_t mode = (flags & 4) ? image::kColourCube8 : image::kColourGrey4;
    CheckConvert(width, height, mode, (flags & 8) != 0, (flags & 16) ? threshold : 0, in_place, data, size);
  }
  return 0;
}
