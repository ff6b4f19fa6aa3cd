// A quick 64-bit hash of a byte string, for telling contents apart in
// memory (it is never written anywhere): eight bytes a step, each mixed by
// a multiply, so long inputs cost well under a cycle a byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "job/bytes.h"

namespace job {

inline std::uint64_t HashBytes(ByteView bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

}  // namespace job
