// The in-memory hash tells apart the contents it is used on: texts of a few
// bytes and whole scenario files.
#include "job/byte_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Every length around the step sizes and the switch to lanes, and a file's.
constexpr std::size_t kLengths[] = {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 1000, 48003};

TEST(ByteHash, AnyChangedByteChangesTheHash) {
  for (std::size_t n : kLengths) {
    if (n == 0) continue;
    const std::vector<std::uint8_t> bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::uint64_t hash = job::HashBytes(bytes);
    for (std::size_t at = 0; at < n; at += (n > 200 ? 97 : 1)) {
      std::vector<std::uint8_t> changed = bytes;
      changed[at] ^= 0x01;
      EXPECT_NE(job::HashBytes(changed), hash) << "length " << n << ", byte " << at;
    }
  }
}

TEST(ByteHash, WordsThatTradePlacesAndZerosAppendedChangeTheHash) {
  for (std::size_t n : kLengths) {
    const std::vector<std::uint8_t> bytes = RandomBytes(n, 7 + static_cast<std::uint32_t>(n));
    const std::uint64_t hash = job::HashBytes(bytes);
    // Eight-byte words of different lanes, or of one lane in different steps.
    for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 8}, {8, 24}, {0, 32}, {16, 48}}) {
      if (b + 8 > n) continue;
      std::vector<std::uint8_t> swapped = bytes;
      std::swap_ranges(swapped.begin() + a, swapped.begin() + a + 8, swapped.begin() + b);
      if (swapped != bytes) {
        EXPECT_NE(job::HashBytes(swapped), hash) << "length " << n << ", words " << a << " " << b;
      }
    }
    // The first two words of every 32 bytes all trade places at once.
    if (n >= 64) {
      std::vector<std::uint8_t> traded = bytes;
      for (std::size_t at = 0; at + 32 <= n; at += 32) {
        std::swap_ranges(traded.begin() + at, traded.begin() + at + 8, traded.begin() + at + 8);
      }
      EXPECT_NE(job::HashBytes(traded), hash) << "length " << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(job::HashBytes(longer), hash) << "length " << n;
  }
}

TEST(ByteHash, ShortTextsOfAPoolSpreadOverTheTable) {
  // The text pool keeps its texts in a table indexed by the hash's low bits.
  std::set<std::uint64_t> buckets;
  constexpr int kTexts = 4096;
  for (int k = 0; k < kTexts; ++k) {
    const std::vector<std::uint8_t> text = RandomBytes(2 + k % 90, 1000 + static_cast<std::uint32_t>(k));
    buckets.insert(job::HashBytes(text) & (kTexts - 1));
  }
  // Random placement fills about 63 % of the buckets.
  EXPECT_GT(buckets.size(), kTexts * 6 / 10);
}

}  // namespace
