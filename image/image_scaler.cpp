/*
 * Shrinks a picture by averaging the box of source pixels under each output pixel. ScaleImageWith
 * sends whole pictures at 1/2 or 1/4 to integer block loops, portable or AVX-512, and everything
 * else to the floating-point routine. Both portable routes first add up the source rows of one box
 * row in an accumulator and then write that output row, which is what makes scaling in place
 * possible. The output size is rounded up, and the rows and columns gained that way are filled
 * with zeros.
 */
#include "image/image_scaler.h"

#include "image/image_scaler_avx512.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace image {
namespace {

// Source-sized length of one axis before the final rounding: n + (1/s) - 1
// source units at factor s, times s, truncated; ceil(n * s) when 1/s is an
// integer.
int ComputedLength(int n, float s) {
  if (!(s > 0.0f && s <= 1.0f) || n <= 0) return 0;
  float padded = static_cast<float>(n);
  if (s < 1.0f) {
    // Example: n = 5 at 1/4 gives t = -4, padded = 5 - 1 + 4 = 8 and a length of 2, which is 5 / 4
    // rounded up.
    const int t = static_cast<int>(-1.0f / s);
    padded = static_cast<float>(n - 1 - t);
  }
  return static_cast<int>(padded * s);
}

// Written as positive comparisons so that a NaN factor fails as well.
bool ValidFactors(const ScaleParams& p) {
  return p.horizontal_factor > 0.0f && p.horizontal_factor <= 1.0f && p.vertical_factor > 0.0f &&
         p.vertical_factor <= 1.0f && p.channels > 0;
}

void ZeroRows(std::uint8_t* destination, std::size_t row_bytes, int from, int to) {
  // Without this test a negative row count would turn into a huge size for memset.
  if (to > from) {
    std::memset(destination + row_bytes * from, 0, row_bytes * static_cast<std::size_t>(to - from));
  }
}

// Block means for 1/k with k = 2 or 4, region = whole source. Column sums
// of up to k rows go into a row accumulator with k spare zero pixels at the
// right, so the last box may run past the source's edge.
template <int kStep, int kChannels>
void ScaleBlocks(ScaleParams& p) {
  constexpr int kShift = kStep == 4 ? 4 : 2;  // log2(k * k)
  const int channels = kChannels ? kChannels : p.channels;
  const int w = p.source_width;
  const int h = p.source_height;
  const std::size_t src_row = static_cast<std::size_t>(channels) * w;
  const std::size_t dst_row = static_cast<std::size_t>(channels) * p.output_width;
  const int rows = (h + kStep - 1) / kStep;
  const int columns = (w + kStep - 1) / kStep;
  // 16 bits are enough: four rows of 255 add up to 1020. Only the first src_row entries are ever
  // written, so the spare ones stay zero from row to row.
  std::vector<std::uint16_t> acc(src_row + static_cast<std::size_t>(channels) * kStep, 0);
  for (int oy = 0; oy < rows && oy < p.output_height; ++oy) {
    const std::uint8_t* s = p.source + src_row * (static_cast<std::size_t>(oy) * kStep);
    // Assigning instead of adding drops the sums of the previous box row.
    for (std::size_t j = 0; j < src_row; ++j) acc[j] = s[j];
    // Rows below the picture add nothing, yet the divisor stays k * k, so a box that is partly
    // outside comes out darker.
    for (int r = 1; r < kStep && oy * kStep + r < h; ++r) {
      s += src_row;
      for (std::size_t j = 0; j < src_row; ++j) acc[j] = static_cast<std::uint16_t>(acc[j] + s[j]);
    }
    // Writing starts only after all rows of this box row have been summed, since d may point into
    // the same memory.
    std::uint8_t* d = p.destination + dst_row * oy;
    const std::uint16_t* a = acc.data();
    const int n = columns < p.output_width ? columns : p.output_width;
    for (int ox = 0; ox < n; ++ox) {
      for (int c = 0; c < channels; ++c) {
        unsigned sum = 0;
        for (int t = 0; t < kStep; ++t) sum += a[t * channels + c];
        // Truncates: a 2 x 2 box summing to 1019 gives 254, not 255.
        d[c] = static_cast<std::uint8_t>(sum >> kShift);
      }
      a += kStep * channels;
      d += channels;
    }
    // Width 5 at 1/4 has 2 real columns but an output width of 4, so the last 2 pixels are cleared
    // here.
    std::memset(d, 0, dst_row - static_cast<std::size_t>(n) * channels);
  }
  ZeroRows(p.destination, dst_row, rows, p.output_height);
}

// Comparing floats for equality works here because 0.25 and 0.5 are exact in binary.
bool IsWholeSourceBlock(const ScaleParams& p, float factor) {
  return p.horizontal_factor == factor && p.vertical_factor == factor && p.region_left == 0 &&
         p.region_top == 0 && p.region_width == p.source_width && p.region_height == p.source_height;
}

}  // namespace

// 5 pixels at 1/2 need 3 output pixels, rounded up to 4.
int ScaledWidth(int n, float s) { return (ComputedLength(n, s) + 3) / 4 * 4; }
int ScaledHeight(int n, float s) { return (ComputedLength(n, s) + 1) / 2 * 2; }

int ScaleImageFloat(ScaleParams& p) {
  if (!ValidFactors(p)) {
    p.output_width = p.output_height = 0;
    return 0;
  }
  p.output_width = ScaledWidth(p.region_width, p.horizontal_factor);
  p.output_height = ScaledHeight(p.region_height, p.vertical_factor);
  const int channels = p.channels;
  const std::size_t length = static_cast<std::size_t>(channels) * p.source_width;
  const std::size_t dst_row = static_cast<std::size_t>(channels) * p.output_width;
  // The source row's values plus 16 spare zeros for boxes past the right edge.
  std::vector<float> acc(length + 16, 0.0f);
  const float step_x = 1.0f / p.horizontal_factor;
  const float step_y = 1.0f / p.vertical_factor;
  const float area = p.horizontal_factor * p.vertical_factor;

  const auto add_row = [&](int row, float weight) {
    // The limit is the source, not the region: a box that crosses the region's lower edge still
    // takes in real rows beyond it.
    if (row < 0 || row >= p.source_height) return;  // below the picture: zero
    const std::uint8_t* s = p.source + length * static_cast<std::size_t>(row);
    for (std::size_t j = 0; j < length; ++j) acc[j] += weight * static_cast<float>(s[j]);
  };
  const auto column = [&](int col, int c) {
    // Columns left of the source or past the spare zeros read as zero, so wide boxes at small
    // factors stay within acc.
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(col) * channels + c;
    return at >= 0 && static_cast<std::size_t>(at) < acc.size() ? acc[static_cast<std::size_t>(at)] : 0.0f;
  };

  int out_y = 0;
  const float y_end = static_cast<float>(p.region_top) + static_cast<float>(p.region_height);
  for (float y = static_cast<float>(p.region_top); y < y_end && out_y < p.output_height; y += step_y, ++out_y) {
    const float fy_floor = std::floor(y);
    const int iy = static_cast<int>(fy_floor);
    const float fy = y - fy_floor;
    std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(length), 0.0f);
    add_row(iy, 1.0f - fy);
    // Weight left after the first, partly covered row. step_y is at least 1, so r is not negative.
    // With a step of 2.5 and y = 2.5, row 2 weighs 0.5, r is 2, and rows 3 and 4 weigh 1 each: 2.5
    // in all.
    float r = fy + step_y - 1.0f;
    int row = iy + 1;
    for (; r >= 1.0f; r -= 1.0f, ++row) add_row(row, 1.0f);
    if (r > 0.0f) add_row(row, r);

    std::uint8_t* d = p.destination + dst_row * out_y;
    int out_x = 0;
    const float x_end = static_cast<float>(p.region_left) + static_cast<float>(p.region_width);
    for (float x = static_cast<float>(p.region_left); x < x_end && out_x < p.output_width; x += step_x, ++out_x) {
      const float fx_floor = std::floor(x);
      const int ix = static_cast<int>(fx_floor);
      const float fx = x - fx_floor;
      // channels is a byte, so 256 entries hold every possible count.
      float sum[256];
      for (int c = 0; c < channels; ++c) sum[c] = (1.0f - fx) * column(ix, c);
      float rx = fx + step_x - 1.0f;
      int col = ix + 1;
      for (; rx >= 1.0f; rx -= 1.0f, ++col) {
        for (int c = 0; c < channels; ++c) sum[c] += column(col, c);
      }
      if (rx > 0.0f) {
        for (int c = 0; c < channels; ++c) sum[c] += rx * column(col, c);
      }
      // The cast through int truncates, as the shift in the block loops does; rounding here would
      // make the two paths differ.
      for (int c = 0; c < channels; ++c) d[c] = static_cast<std::uint8_t>(static_cast<int>(area * sum[c]));
      d += channels;
    }
    std::memset(d, 0, dst_row - static_cast<std::size_t>(out_x) * channels);
  }
  ZeroRows(p.destination, dst_row, out_y, p.output_height);
  return 0;
}

int ScaleImage(ScaleParams& p) { return detail::ScaleImageWith(p, detail::FastestPixelKernel()); }

namespace detail {

int ScaleImageWith(ScaleParams& p, PixelKernel kernel) {
  // ScaleImageFloat handles bad factors by setting an empty output size.
  if (!ValidFactors(p)) return ScaleImageFloat(p);
  const bool quarter = IsWholeSourceBlock(p, 0.25f);
  const bool half = IsWholeSourceBlock(p, 0.5f);
  if (!quarter && !half) return ScaleImageFloat(p);
  p.output_width = ScaledWidth(p.source_width, p.horizontal_factor);
  p.output_height = ScaledHeight(p.source_height, p.vertical_factor);
#ifdef TIDEMARK_PIXEL_AVX512
  // An unavailable kernel or another channel count falls through to the portable loops.
  if (kernel == PixelKernel::kAvx512 && Available(kernel) && (p.channels == 1 || p.channels == 3)) {
    avx512::ScaleBlocks(p, quarter ? 4 : 2);
    return 0;
  }
#else
  (void)kernel;
#endif
  // Fixed channel counts let the compiler unroll the inner loops; 0 means the count is read from p
  // at run time.
  if (quarter) {
    if (p.channels == 3) ScaleBlocks<4, 3>(p);
    else if (p.channels == 1) ScaleBlocks<4, 1>(p);
    else ScaleBlocks<4, 0>(p);
  } else {
    if (p.channels == 3) ScaleBlocks<2, 3>(p);
    else if (p.channels == 1) ScaleBlocks<2, 1>(p);
    else ScaleBlocks<2, 0>(p);
  }
  return 0;
}

}  // namespace detail

}  // namespace image
