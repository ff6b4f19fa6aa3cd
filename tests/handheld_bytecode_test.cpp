/*
 * Pins the number encodings of the handheld bytecode: values of one to three bytes, fixed 16- and
 * 24-bit fields, and the music number taken from a name. A table fixes known byte sequences and
 * sizes. A sweep then decodes the writer's output with its own small loop, so the writer and
 * EncodedValueSize are checked against each other as well.
 */
#include "scenario/handheld_bytecode.h"

#include <gtest/gtest.h>

#include <string>

namespace scenario {
namespace {

using job::Bytes;

struct ValueCase {
  std::uint32_t value;
  Bytes encoded;
};

TEST(HandheldValue, EncodingsAndSizesAgree) {
  const ValueCase cases[] = {
      {0, {0x00}},
      {0x3F, {0x3F}},
      {0x40, {0x41, 0x00}},
      {0x345, {0x4D, 0x05}},
      {0xFFF, {0x7F, 0x3F}},
      {0x1000, {0x41, 0x40, 0x00}},
      {0x12345, {0x52, 0x4D, 0x05}},
      {0x3FFFF, {0x7F, 0x7F, 0x3F}},
      // No encoding exists beyond 18 bits: the largest one is written.
      {0x40000, {0x7F, 0x7F, 0x3F}},
      {0xFFFFFFFF, {0x7F, 0x7F, 0x3F}},
  };
  for (const ValueCase& c : cases) {
    // The byte already in the buffer makes a writer that replaces the contents instead of
    // appending fail.
    Bytes out = {0xAA};
    WriteValue(out, c.value);
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.encoded) << std::hex << c.value;
    EXPECT_EQ(EncodedValueSize(c.value), c.encoded.size()) << std::hex << c.value;
  }
}

TEST(HandheldValue, EveryValueDecodesBackAndOnlyTheLastByteHasBit6Clear) {
  // Steps of 1 up to 0x2000 cross both length changes, at 0x40 and 0x1000.
  for (std::uint32_t v = 0; v <= kMaxHandheldValue; v += (v < 0x2000 ? 1 : 37)) {
    Bytes out;
    WriteValue(out, v);
    ASSERT_EQ(out.size(), EncodedValueSize(v));
    std::uint32_t back = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ((out[i] & 0x40) != 0, i + 1 < out.size()) << v;
      ASSERT_EQ(out[i] & 0x80, 0) << v;
      back = (back << 6) | (out[i] & 0x3F);
    }
    ASSERT_EQ(back, v);
  }
}

TEST(HandheldFields, BigEndianLowBits) {
  Bytes out;
  WriteW16(out, 0xFFFFFFFF);  // LookupScenarioNumber's -1
  WriteW16(out, 0x0123);
  WriteP24(out, 0x020004);
  WriteJ24(out, 0xF238);
  EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0x01, 0x23, 0x02, 0x00, 0x04, 0x00, 0xF2, 0x38}));
}

TEST(MusicNumber, LastRunOfDigitsModulo256) {
  // Digits count only at the end of the name, so 12ab gives 0; 300 wraps to 300 - 256 = 44.
  const struct {
    std::string name;
    int number;
  } cases[] = {{"BGM01", 1}, {"abc12", 12}, {"1a2", 2}, {"300", 44}, {"", 0}, {"BGM", 0}, {"12ab", 0}};
  for (const auto& c : cases) {
    const Bytes name(c.name.begin(), c.name.end());
    EXPECT_EQ(MusicNumber(name), c.number) << c.name;
  }
}

}  // namespace
}  // namespace scenario
