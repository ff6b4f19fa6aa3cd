// The low n bits of a 64-bit lane mask, for the vector kernels' loads and
// stores at the end of a row or of the data. Written out rather than with
// BMI2's bzhi, which has no 64-bit form on 32-bit x86: the kernels build
// for both, and the mask is made once per vector, not per lane.
#pragma once

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace image::detail {

constexpr std::uint64_t LowBits(unsigned n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// A 64-lane AVX-512 mask of the given bits. In 32-bit code a 64-bit
// integer reaches a mask register only through memory, as two 32-bit
// stores read back by one 64-bit load, which stalls every vector of a row;
// its two halves moved in one by one and joined there do not.
inline __attribute__((always_inline, target("avx512f,avx512bw"))) __mmask64 Lanes(std::uint64_t bits) {
#if defined(__x86_64__)
  return bits;
#else
  return _mm512_kunpackd(_cvtu32_mask32(static_cast<std::uint32_t>(bits >> 32)),
                         _cvtu32_mask32(static_cast<std::uint32_t>(bits)));
#endif
}

// The low n lanes of a 64-lane mask.
inline __attribute__((always_inline, target("avx512f,avx512bw"))) __mmask64 LowLanes(unsigned n) {
  return Lanes(LowBits(n));
}
#endif

}  // namespace image::detail
