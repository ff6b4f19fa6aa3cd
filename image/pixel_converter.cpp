/*
 * Quantises blue-green-red rows to 4-bit grey, colour-cube or 16-bit pixels, darker input giving
 * larger values until a mask inverts the cube and 16-bit ones. ConvertPixels picks the kernel;
 * ConvertPixelsWith sends grey and cube to the AVX-512 rows when available and everything else to
 * the portable loops here. Both paths take their dither offsets from the same tables, so a changed
 * offset reaches both. The loops use the input width throughout, so it becomes the output's bytes
 * per row only after the last row.
 */
#include "image/pixel_converter.h"

#include "image/pixel_converter_avx512.h"

#include <cstddef>

namespace image {
namespace {

// Offsets added before quantising, by (x & 1) + 2 * (y & 1); index 4 is the
// fixed offset used without dither.
constexpr std::uint32_t kGreyOffset[5] = {0, 0x80000, 0xC0000, 0x40000, 0x80000};
// Each offset stays below 51, the width of a cube level, so value 255 still gives level 0 and
// value 0 gives at most (255 + 38) / 51 = 5.
constexpr int kCubeOffset[5] = {0, 26, 38, 13, 25};
constexpr int k16Offset[5] = {0, 2, 6, 4, 4};

inline int OffsetIndex(bool dither, int x, int y) { return dither ? (x & 1) + 2 * (y & 1) : 4; }

// Luminance times 65536 plus the offset, capped at white.
inline std::uint32_t Luminance(const std::uint8_t* p, std::uint32_t offset) {
  // The weights add up to 65536, so white is 0xFF0000 before the offset. Uncapped, white plus
  // 0xC0000 would shift down to 16 and make the unmasked grey level 15 - 16 wrap around.
  const std::uint32_t l = 19595u * p[2] + 38470u * p[1] + 7471u * p[0] + offset;
  return l > 0xFF0000 ? 0xFF0000 : l;
}

template <bool kMasked>
void ConvertGrey(ConvertParams& c) {
  const std::uint8_t* s = c.source;
  const std::uint8_t* m = c.mask;
  std::uint8_t* d = c.destination;
  for (int y = 0; y < c.height; ++y) {
    unsigned held = 0;
    for (int x = 0; x < c.width; ++x, s += 3) {
      const std::uint32_t l = Luminance(s, kGreyOffset[OffsetIndex(c.dither, x, y)]);
      unsigned level;
      if (kMasked) {
        // 1 (white) to 15 (black), leaving 0 for transparent.
        level = *m++ < c.mask_threshold ? 0 : 15 - l / 0x120000;
      } else {
        level = 15 - (l >> 20);
      }
      // An even pixel waits in the high four bits until its odd neighbour completes the byte.
      if ((x & 1) == 0) {
        held = level << 4;
      } else {
        *d++ = static_cast<std::uint8_t>(held | level);
      }
    }
    // Flushes the unpaired last pixel, so the next row starts on a fresh byte: 5 pixels take 3
    // bytes.
    if (c.width & 1) *d++ = static_cast<std::uint8_t>(held);
  }
  c.width = (c.width + 1) >> 1;
}

// Each channel's share of a colour-cube index, by dither offset and channel
// value: index = red[v_r] + green[v_g] + blue[v_b]. Blue carries the jump
// to the second half of the cube (levels 3 to 5 start at 108, not 18).
struct CubeShares {
  std::uint8_t red[256];
  std::uint8_t green[256];
  std::uint8_t blue[256];
};

constexpr CubeShares MakeCubeShares(int offset) {
  CubeShares t{};
  for (int v = 0; v < 256; ++v) {
    // With offset 25, value 100 gives (155 + 25) / 51 = 3, hence shares of 54 red, 3 green or 108
    // blue.
    const int level = (255 - v + offset) / 51;
    t.red[v] = static_cast<std::uint8_t>(18 * level);
    t.green[v] = static_cast<std::uint8_t>(level);
    t.blue[v] = static_cast<std::uint8_t>(level <= 2 ? 6 * level : 108 + 6 * (level - 3));
  }
  return t;
}

constexpr CubeShares kCubeShares[5] = {MakeCubeShares(kCubeOffset[0]), MakeCubeShares(kCubeOffset[1]),
                                       MakeCubeShares(kCubeOffset[2]), MakeCubeShares(kCubeOffset[3]),
                                       MakeCubeShares(kCubeOffset[4])};

template <bool kMasked>
void ConvertCube(ConvertParams& c) {
  const std::uint8_t* s = c.source;
  const std::uint8_t* m = c.mask;
  std::uint8_t* d = c.destination;
  for (int y = 0; y < c.height; ++y) {
    // The dither offset alternates along a row: even columns, odd columns.
    const CubeShares& even = kCubeShares[OffsetIndex(c.dither, 0, y)];
    const CubeShares& odd = kCubeShares[OffsetIndex(c.dither, 1, y)];
    for (int x = 0; x < c.width; ++x, s += 3) {
      const CubeShares& t = (x & 1) ? odd : even;
      // Green fastest, then blue, then red, in two halves split on blue.
      const int index = t.red[s[2]] + t.green[s[1]] + t.blue[s[0]];
      // The index is at most 90 + 5 + 120 = 215, so an opaque pixel becomes 40 to 255 and never
      // collides with the transparent 0.
      if (kMasked) {
        *d++ = static_cast<std::uint8_t>(*m++ < c.mask_threshold ? 0 : 255 - index);
      } else {
        *d++ = static_cast<std::uint8_t>(index);
      }
    }
  }
}

void Convert16(ConvertParams& c) {
  const std::uint8_t* s = c.source;
  const std::uint8_t* m = c.mask;
  std::uint8_t* d = c.destination;
  const bool masked = c.mask_threshold > 0;
  const auto five = [](int v, int o) {
    // Value 0 with offset 6 gives 261 >> 3 = 32, which would spill into the neighbouring field
    // without the cap.
    const int q = (255 - v + o) >> 3;
    return q > 31 ? 31 : q;
  };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x, s += 3) {
      const int o = k16Offset[OffsetIndex(c.dither, x, y)];
      unsigned value = five(s[0], o) << 10 | five(s[1], o) << 5 | five(s[2], o);
      // The three fields fill bits 0 to 14, so inverting sets bit 15 in every opaque pixel: black
      // becomes 0x8000, not 0.
      if (masked) value = *m++ < c.mask_threshold ? 0 : ~value & 0xFFFF;
      d[0] = static_cast<std::uint8_t>(value);
      d[1] = static_cast<std::uint8_t>(value >> 8);
      d += 2;
    }
  }
  c.width *= 2;
}

}  // namespace

std::uint8_t ColourModeOf(int format_code) {
  // Only bits 4 to 6 count: 0x25 selects 16-bit, while 0x30 to 0x70 select no conversion.
  switch (format_code & 0x70) {
    case 0x00: return kColourGrey4;
    case 0x10: return kColourCube8;
    case 0x20: return kColour16;
    default: return kColourNone;
  }
}

int ConvertPixels(ConvertParams& params) {
  return detail::ConvertPixelsWith(params, detail::FastestPixelKernel());
}

namespace detail {

int ConvertPixelsWith(ConvertParams& params, PixelKernel kernel) {
  if (params.width < 0 || params.height < 0) return 0;
  const bool masked = params.mask_threshold > 0;
#ifdef TIDEMARK_PIXEL_AVX512
  if (kernel == PixelKernel::kAvx512 && Available(kernel)) {
    const auto cells = [&](const auto& table) {
      avx512::CellOffsets offsets{};
      // Without dither all four cells get the fixed offset, so the vector rows need no separate
      // case for it.
      for (int i = 0; i < 4; ++i) offsets.cell[i] = static_cast<std::uint32_t>(table[params.dither ? i : 4]);
      return offsets;
    };
    if (params.colour_mode == kColourGrey4) {
      avx512::ConvertGrey(params, cells(kGreyOffset));
      // The vector rows take the parameters as const, so the packed width is set here.
      params.width = (params.width + 1) >> 1;
      return 0;
    }
    if (params.colour_mode == kColourCube8) {
      avx512::ConvertCube(params, cells(kCubeOffset));
      return 0;
    }
  }
#else
  (void)kernel;
#endif
  switch (params.colour_mode) {
    case kColourGrey4:
      masked ? ConvertGrey<true>(params) : ConvertGrey<false>(params);
      break;
    case kColourCube8:
      masked ? ConvertCube<true>(params) : ConvertCube<false>(params);
      break;
    case kColour16:
      Convert16(params);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace detail

}  // namespace image
