#include "image/image_scaler_avx512.h"

#ifdef TIDEMARK_PIXEL_AVX512

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/low_bits.h"

namespace image::avx512 {
namespace {

// Output bytes one vector makes. With 3 channels a chunk holds whole pixels,
// so one gather pattern serves every chunk of a row.
constexpr int ChunkOut(int step, int channels) {
  if (channels == 3) return step == 2 ? 30 : 15;
  return step == 2 ? 32 : 16;
}

// Gather pattern for interleaved pixels: lane step * o + t takes the source
// byte of channel o % 3 in the t-th pixel of output byte o's box, so each
// box's bytes sit side by side for the pairwise adds. Lanes past the chunk
// take byte 0; their sums land in output bytes that are never stored.
template <int kStep>
constexpr std::array<std::uint8_t, 64> BoxGather() {
  std::array<std::uint8_t, 64> lanes{};
  constexpr int kOut = ChunkOut(kStep, 3);
  for (int o = 0; o < kOut; ++o) {
    const int first = kStep * (o - o % 3) + o % 3;
    for (int t = 0; t < kStep; ++t) lanes[kStep * o + t] = static_cast<std::uint8_t>(first + 3 * t);
  }
  return lanes;
}

constexpr std::array<std::uint8_t, 64> kHalfGather = BoxGather<2>();
constexpr std::array<std::uint8_t, 64> kQuarterGather = BoxGather<4>();

inline std::size_t Least(std::size_t a, std::size_t b) { return a < b ? a : b; }

TIDEMARK_PIXEL_AVX512_BEGIN

// The zero-masked forms of permutes, shifts and narrowings stand in for the
// plain ones throughout: GCC 12 warns about the undefined vector the plain
// ones start from.

// One chunk: the box sums of the kStep source rows load(r) gives, their
// means stored as the first `stored` bytes at d.
template <int kStep, int kChannels, typename Load>
inline void ScaleChunk(Load load, __m512i gather, std::uint8_t* d, unsigned stored) {
  const __m512i ones8 = _mm512_set1_epi8(1);
  __m512i sums = _mm512_setzero_si512();  // pairs of box bytes, as words
  for (int r = 0; r < kStep; ++r) {
    __m512i bytes = load(r);
    if constexpr (kChannels == 3) bytes = _mm512_maskz_permutexvar_epi8(~0ull, gather, bytes);
    sums = _mm512_add_epi16(sums, _mm512_maddubs_epi16(bytes, ones8));
  }
  if constexpr (kStep == 2) {
    const __m256i means = _mm512_maskz_cvtepi16_epi8(~0u, _mm512_srli_epi16(sums, 2));
    _mm256_mask_storeu_epi8(d, _bzhi_u32(~0u, stored), means);
  } else {
    const __m512i boxes = _mm512_madd_epi16(sums, _mm512_set1_epi16(1));
    const __m128i means = _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, boxes, 4));
    _mm_mask_storeu_epi8(d, static_cast<__mmask16>(_bzhi_u32(~0u, stored)), means);
  }
}

// One output row at a time, one chunk at a time: the chunk's source bytes of
// every box row are read before its output bytes are written, and the output
// runs no faster than 1/step of the source, so in place never overwrites a
// byte still to be read. Source bytes past the row's end load as zero, which
// gives the zero columns of the last box and the zero tail of the row.
template <int kStep, int kChannels>
void ScaleRows(const ScaleParams& p) {
  constexpr int kOut = ChunkOut(kStep, kChannels);
  constexpr std::size_t kIn = static_cast<std::size_t>(kOut) * kStep;
  const __m512i gather = _mm512_loadu_si512(kStep == 2 ? kHalfGather.data() : kQuarterGather.data());
  const std::size_t src_row = static_cast<std::size_t>(kChannels) * p.source_width;
  const std::size_t dst_row = static_cast<std::size_t>(kChannels) * p.output_width;
  const int rows = (p.source_height + kStep - 1) / kStep;
  const int computed = rows < p.output_height ? rows : p.output_height;
  for (int oy = 0; oy < computed; ++oy) {
    const std::uint8_t* box_row[kStep];
    const int first_row = oy * kStep;
    const int present = p.source_height - first_row < kStep ? p.source_height - first_row : kStep;
    // Box rows below the picture read nothing, so they add zeros; every
    // chunk then takes the same kStep loads, which the compiler unrolls.
    bool row_present[kStep];
    for (int r = 0; r < kStep; ++r) {
      row_present[r] = r < present;
      box_row[r] = p.source + src_row * static_cast<std::size_t>(first_row + (r < present ? r : 0));
    }
    std::uint8_t* d = p.destination + dst_row * static_cast<std::size_t>(oy);
    std::size_t out = 0, in = 0;
    if (present == kStep) {
      // Chunks whose loads stay inside the row need no masks: most of them.
      for (; in + 64 <= src_row && out + kOut <= dst_row; out += kOut, in += kIn) {
        ScaleChunk<kStep, kChannels>([&](int r) { return _mm512_loadu_si512(box_row[r] + in); }, gather, d + out,
                                     kOut);
      }
    }
    for (; out < dst_row; out += kOut, in += kIn) {
      const std::size_t left = in < src_row ? Least(src_row - in, kIn) : 0;
      const std::size_t at = left ? in : 0;  // no pointer past the row when nothing is read
      const __mmask64 load = detail::LowLanes(static_cast<unsigned>(left));
      ScaleChunk<kStep, kChannels>(
          [&](int r) { return _mm512_maskz_loadu_epi8(row_present[r] ? load : 0, box_row[r] + at); }, gather,
          d + out, static_cast<unsigned>(Least(dst_row - out, kOut)));
    }
  }
  if (p.output_height > computed) {
    std::memset(p.destination + dst_row * static_cast<std::size_t>(computed), 0,
                dst_row * static_cast<std::size_t>(p.output_height - computed));
  }
}

TIDEMARK_PIXEL_AVX512_END

}  // namespace

void ScaleBlocks(const ScaleParams& p, int step) {
  if (step == 2) {
    p.channels == 3 ? ScaleRows<2, 3>(p) : ScaleRows<2, 1>(p);
  } else {
    p.channels == 3 ? ScaleRows<4, 3>(p) : ScaleRows<4, 1>(p);
  }
}

}  // namespace image::avx512

#endif  // TIDEMARK_PIXEL_AVX512
