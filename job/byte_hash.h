// A quick 64-bit hash of a byte string, for telling contents apart in
// memory (it is never written anywhere): eight bytes a step, each mixed by
// a multiply, so long inputs cost well under a cycle a byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "job/bytes.h"

namespace job {

namespace detail {

inline std::uint64_t LoadWord(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t MixWord(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xFF51AFD7ED558CCDu;
  return h ^ (h >> 32);
}

}  // namespace detail

#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-tree-slp-vectorize")]]
#endif
inline std::uint64_t HashBytes(ByteView bytes) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ n;
  std::size_t i = 0;
  if (n >= 64) {
    // Whole files are hashed too: four words a step, in four lanes whose
    // multiplies overlap instead of each waiting for the one before. The
    // lanes start apart, so words that trade places change the result.
    // Kept as scalars: as a vector of 64-bit multiplies, which x86 builds
    // without AVX-512 lack, the lanes run slower than one after another.
    std::uint64_t a = h;
    std::uint64_t b = h ^ 0x2545F4914F6CDD1Du;
    std::uint64_t c = h ^ 0x94D049BB133111EBu;
    std::uint64_t d = h ^ 0xBF58476D1CE4E5B9u;
    for (; i + 32 <= n; i += 32) {
      a = detail::MixWord(a, detail::LoadWord(p + i));
      b = detail::MixWord(b, detail::LoadWord(p + i + 8));
      c = detail::MixWord(c, detail::LoadWord(p + i + 16));
      d = detail::MixWord(d, detail::LoadWord(p + i + 24));
    }
    h = detail::MixWord(detail::MixWord(detail::MixWord(a, b), c), d);
  }
  for (; i + 8 <= n; i += 8) h = detail::MixWord(h, detail::LoadWord(p + i));
  std::uint64_t tail = 0;
  if (i < n) std::memcpy(&tail, p + i, n - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

}  // namespace job
