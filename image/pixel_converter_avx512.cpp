#include "image/pixel_converter_avx512.h"

#ifdef TIDEMARK_PIXEL_AVX512

#include <immintrin.h>

#include <array>
#include <cstddef>

#include "image/low_bits.h"

namespace image::avx512 {
namespace {

// (l >> 16) / 18 as (t * kEighteenth) >> 16 for every t up to 255, the most
// a luminance capped at white gives.
constexpr std::uint32_t kEighteenth = 3641;
constexpr bool EighteenthIsExact() {
  for (std::uint32_t t = 0; t < 256; ++t) {
    if ((t * kEighteenth) >> 16 != t / 18) return false;
  }
  return true;
}
static_assert(EighteenthIsExact());

// Grey: 16 pixels a vector. The gathers put two words in each pixel's dword,
// (red, green) and (green, blue), so two multiply-adds with (19595, 19235)
// and (19235, 7471) give the luminance 19595 r + 38470 g + 7471 b without a
// weight past the signed word range. The odd bytes are zeroed by the mask.
constexpr std::array<std::uint8_t, 64> GreyGather(bool green_blue) {
  std::array<std::uint8_t, 64> lanes{};
  for (int p = 0; p < 16; ++p) {
    lanes[4 * p] = static_cast<std::uint8_t>(3 * p + (green_blue ? 1 : 2));
    lanes[4 * p + 2] = static_cast<std::uint8_t>(3 * p + (green_blue ? 0 : 1));
  }
  return lanes;
}
constexpr std::array<std::uint8_t, 64> kRedGreen = GreyGather(false);
constexpr std::array<std::uint8_t, 64> kGreenBlue = GreyGather(true);
constexpr __mmask64 kLowBytesOfWords = 0x5555555555555555ull;

// Cube: 20 pixels (60 bytes, 10 dither pairs) a vector, so every vector
// starts on an even pixel and one threshold pattern serves a whole row. A
// channel value v reaches cube level k when 255 - v + offset >= 51 k, that
// is v <= 255 + offset - 51 k; each level reached adds the channel's step
// of the index (blue's third step jumps to the second half of the cube).
constexpr int kCubePixels = 20;
constexpr int kCubeSteps = 5;
constexpr std::uint8_t CubeStep(int channel, int level) {
  if (channel == 2) return 18;  // red
  if (channel == 1) return 1;   // green
  return level == 3 ? 96 : 6;   // blue: 6, 12, 108, 114, 120
}
// Lane p of pick c takes byte 3 p + c: the pixel's channel c share.
constexpr std::array<std::uint8_t, 64> ChannelPick(int channel) {
  std::array<std::uint8_t, 64> lanes{};
  for (int p = 0; p < kCubePixels; ++p) lanes[p] = static_cast<std::uint8_t>(3 * p + channel);
  return lanes;
}
constexpr std::array<std::uint8_t, 64> kPickBlue = ChannelPick(0);
constexpr std::array<std::uint8_t, 64> kPickGreen = ChannelPick(1);
constexpr std::array<std::uint8_t, 64> kPickRed = ChannelPick(2);

inline unsigned Least(int a, int b) { return static_cast<unsigned>(a < b ? a : b); }

TIDEMARK_PIXEL_AVX512_BEGIN

// The zero-masked forms of permutes, shifts and narrowings stand in for the
// plain ones throughout: GCC 12 warns about the undefined vector the plain
// ones start from.

// Rows are converted left to right in whole vectors, each read before it is
// written, and no row writes more bytes than it reads, so in place is safe.
template <bool kMasked>
void GreyRows(const ConvertParams& c, const CellOffsets& offsets) {
  const __m512i red_green = _mm512_loadu_si512(kRedGreen.data());
  const __m512i green_blue = _mm512_loadu_si512(kGreenBlue.data());
  const __m512i weight_rg = _mm512_set1_epi32(19595 | 19235 << 16);
  const __m512i weight_gb = _mm512_set1_epi32(19235 | 7471 << 16);
  const __m512i white = _mm512_set1_epi32(0xFF0000);
  const __m512i fifteen = _mm512_set1_epi32(15);
  const __m512i eighteenth = _mm512_set1_epi32(kEighteenth);
  const __m128i high_low = _mm_set1_epi16(0x0110);  // even pixel times 16, odd times 1
  const __m128i threshold = _mm_set1_epi8(static_cast<char>(c.mask_threshold));
  const std::size_t width = static_cast<std::size_t>(c.width);
  const std::size_t out_row = (width + 1) / 2;
  for (int y = 0; y < c.height; ++y) {
    const std::uint32_t* cell = offsets.cell + 2 * (y & 1);
    const __m512i offset = _mm512_set1_epi64(static_cast<long long>(std::uint64_t{cell[1]} << 32 | cell[0]));
    const std::uint8_t* s = c.source + 3 * width * static_cast<std::size_t>(y);
    const std::uint8_t* m = kMasked ? c.mask + width * static_cast<std::size_t>(y) : nullptr;
    std::uint8_t* d = c.destination + out_row * static_cast<std::size_t>(y);
    const __mmask64 low_bytes = detail::Lanes(kLowBytesOfWords);
    for (int x = 0; x < c.width; x += 16) {
      const unsigned n = Least(16, c.width - x);
      const __mmask16 valid = static_cast<__mmask16>(_bzhi_u32(0xFFFF, n));
      const __m512i bgr = _mm512_maskz_loadu_epi8(detail::LowLanes(3 * n), s + 3 * x);
      __m512i l = _mm512_add_epi32(
          _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(low_bytes, red_green, bgr), weight_rg),
          _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(low_bytes, green_blue, bgr), weight_gb));
      l = _mm512_maskz_min_epu32(0xFFFF, _mm512_add_epi32(l, offset), white);
      __m512i level;
      if constexpr (kMasked) {
        // 1 (white) to 15 (black), 0 where the mask says transparent.
        const __m512i t = _mm512_maskz_srli_epi32(0xFFFF, l, 16);
        const __m512i q = _mm512_maskz_srli_epi32(0xFFFF, _mm512_madd_epi16(t, eighteenth), 16);
        const __m128i mask = _mm_maskz_loadu_epi8(valid, m + x);
        const __mmask16 opaque = _mm_mask_cmpge_epu8_mask(valid, mask, threshold);
        level = _mm512_maskz_sub_epi32(opaque, fifteen, q);
      } else {
        level = _mm512_maskz_sub_epi32(valid, fifteen, _mm512_maskz_srli_epi32(0xFFFF, l, 20));
      }
      const __m128i levels = _mm512_maskz_cvtepi32_epi8(0xFFFF, level);
      const __m128i pairs = _mm_maddubs_epi16(levels, high_low);
      const __m128i bytes = _mm_packus_epi16(pairs, pairs);
      _mm_mask_storeu_epi8(d + x / 2, static_cast<__mmask16>(_bzhi_u32(0xFF, (n + 1) / 2)), bytes);
    }
  }
}

struct CubeRowPattern {
  __m512i limit[kCubeSteps];  // per byte: the largest value that reaches the level
  __m512i step[kCubeSteps];   // per byte: the index step of its channel
};

CubeRowPattern MakeCubeRowPattern(const std::uint32_t* cell) {
  CubeRowPattern pattern;
  for (int k = 0; k < kCubeSteps; ++k) {
    alignas(64) std::uint8_t limit[64] = {};
    alignas(64) std::uint8_t step[64] = {};
    for (int b = 0; b < 3 * kCubePixels; ++b) {
      const int offset = static_cast<int>(cell[(b / 3) & 1]);
      limit[b] = static_cast<std::uint8_t>(255 + offset - 51 * (k + 1));
      step[b] = CubeStep(b % 3, k + 1);
    }
    pattern.limit[k] = _mm512_load_si512(limit);
    pattern.step[k] = _mm512_load_si512(step);
  }
  return pattern;
}

template <bool kMasked>
void CubeRows(const ConvertParams& c, const CellOffsets& offsets) {
  const CubeRowPattern rows[2] = {MakeCubeRowPattern(offsets.cell), MakeCubeRowPattern(offsets.cell + 2)};
  const __m512i pick_blue = _mm512_loadu_si512(kPickBlue.data());
  const __m512i pick_green = _mm512_loadu_si512(kPickGreen.data());
  const __m512i pick_red = _mm512_loadu_si512(kPickRed.data());
  const __m512i all = _mm512_set1_epi8(static_cast<char>(255));
  const __m512i threshold = _mm512_set1_epi8(static_cast<char>(c.mask_threshold));
  const std::size_t width = static_cast<std::size_t>(c.width);
  for (int y = 0; y < c.height; ++y) {
    const CubeRowPattern& pattern = rows[y & 1];
    const std::uint8_t* s = c.source + 3 * width * static_cast<std::size_t>(y);
    const std::uint8_t* m = kMasked ? c.mask + width * static_cast<std::size_t>(y) : nullptr;
    std::uint8_t* d = c.destination + width * static_cast<std::size_t>(y);
    // The n pixels from x on; n is the constant kCubePixels for every
    // vector but a row's last, so those need no masks worked out.
    const auto convert = [&](int x, unsigned n) __attribute__((always_inline)) {
      const __mmask64 valid = detail::LowLanes(n);
      const __m512i bgr = _mm512_maskz_loadu_epi8(detail::LowLanes(3 * n), s + 3 * x);
      __m512i share = _mm512_setzero_si512();
      for (int k = 0; k < kCubeSteps; ++k) {
        share = _mm512_mask_add_epi8(share, _mm512_cmple_epu8_mask(bgr, pattern.limit[k]), share, pattern.step[k]);
      }
      __m512i index = _mm512_add_epi8(_mm512_maskz_permutexvar_epi8(valid, pick_blue, share),
                                      _mm512_maskz_permutexvar_epi8(valid, pick_green, share));
      index = _mm512_add_epi8(index, _mm512_maskz_permutexvar_epi8(valid, pick_red, share));
      if constexpr (kMasked) {
        const __m512i mask = _mm512_maskz_loadu_epi8(valid, m + x);
        index = _mm512_maskz_sub_epi8(_mm512_mask_cmpge_epu8_mask(valid, mask, threshold), all, index);
      }
      _mm512_mask_storeu_epi8(d + x, valid, index);
    };
    int x = 0;
    for (; x + kCubePixels <= c.width; x += kCubePixels) convert(x, kCubePixels);
    if (x < c.width) convert(x, static_cast<unsigned>(c.width - x));
  }
}

TIDEMARK_PIXEL_AVX512_END

}  // namespace

void ConvertGrey(const ConvertParams& c, const CellOffsets& offsets) {
  c.mask_threshold > 0 ? GreyRows<true>(c, offsets) : GreyRows<false>(c, offsets);
}

void ConvertCube(const ConvertParams& c, const CellOffsets& offsets) {
  c.mask_threshold > 0 ? CubeRows<true>(c, offsets) : CubeRows<false>(c, offsets);
}

}  // namespace image::avx512

#endif  // TIDEMARK_PIXEL_AVX512
