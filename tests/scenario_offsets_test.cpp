// Rewritten offsets of jump targets and the split of a long file into two
// records, on files built from 4-byte text instructions.
#include <gtest/gtest.h>

#include "job/byte_reader.h"
#include "scenario/offset_map.h"
#include "tests/scenario_test_support.h"

namespace {

using scenario_test::Conversion;
using scenario_test::Hex;
using scenario_test::ScenarioFile;
using scenario_test::ToHex;

TEST(ScenarioOffsets, TargetsLandOnTheNextWrittenInstruction) {
  const struct {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"a jump to a dropped instruction lands on the one after it", "1B 05 00 00 00 05 15 01", "1B 00 00 04 01"},
      {"a jump to the 0x01 of a text lands after the text", "1B 09 00 00 00 FF 'A' 00 01 01",
       "1B 00 00 08 FD 00 00 02 01"},
      {"a backward jump", "01 01 FE 'A' 00 1C 02 00 00 00", "01 01 FE 00 00 02 1C 00 00 02"},
      {"a forward jump over a text", "1C 08 00 00 00 FE 'A' 00 56 15", "1C 00 00 08 FE 00 00 02 56 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion conversion({ScenarioFile(Hex(c.in))});
    job::Bytes expected = Hex(c.out);
    if (expected.size() % 2 != 0) expected.push_back(0);
    EXPECT_EQ(ToHex(conversion.Code(0)), ToHex(expected));
    EXPECT_TRUE(conversion.warnings.empty());
  }
}

// Code made of `ones` one-byte waits (first, so no text takes them in),
// `texts` text instructions of 4 written bytes each, then what follows.
job::Bytes Filler(int texts, int ones, const char* then) {
  job::Bytes code;
  for (int i = 0; i < ones; ++i) code.push_back(0x01);
  for (int i = 0; i < texts; ++i) code.insert(code.end(), {0xFE, 'A', 0x00});
  const job::Bytes tail = Hex(then);
  code.insert(code.end(), tail.begin(), tail.end());
  return code;
}

constexpr const char* kJump = "1C 00 00 00 00";  // to code offset 0: never the next instruction

struct SplitCase {
  const char* what;
  int texts;
  int ones;
  bool text_after_jump;
  std::uint32_t split;
  std::size_t length;
  std::uint32_t marker_at;  // 0: no marker
};

TEST(ScenarioOffsets, SplitAfterTheJumpPastTheThreshold) {
  const SplitCase cases[] = {
      // The jump occupies 62,000 to 62,003: marker 62,008 at 62,004.
      {"jump ending at 62,004", 15500, 0, true, 62004, 62012, 62004},
      // The jump ends at 62,005: pad byte, marker 62,010 at 62,006.
      {"jump ending at 62,005", 15500, 1, true, 62005, 62014, 62006},
      {"splitting jump as the last instruction", 15500, 0, false, 62004, 62004, 0},
      {"splitting jump as the last instruction, odd", 15500, 1, false, 62005, 62006, 0},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string then = std::string(kJump) + (c.text_after_jump ? " FF 'B' 00" : "");
    Conversion conversion({ScenarioFile(Filler(c.texts, c.ones, then.c_str()))});
    const scenario::ConvertedFile& f = conversion.converted[0];
    EXPECT_EQ(f.split, c.split);
    EXPECT_EQ(f.length, c.length);
    const job::ByteView code = conversion.Code(0);
    const std::size_t second = c.split + c.split % 2;
    EXPECT_EQ(f.first_record, second);
    EXPECT_EQ(f.second_record, c.length - second);
    // The jump itself right before the split offset.
    EXPECT_EQ(ToHex(code.subspan(c.split - 4, 4)), "1C 00 00 00");
    if (c.marker_at != 0) {
      if (c.split % 2 != 0) {
        EXPECT_EQ(code[c.split], 0);
      }
      EXPECT_EQ(job::LoadU32BE(code, c.marker_at), c.marker_at + 4);
      EXPECT_EQ(ToHex(code.subspan(c.marker_at + 4, 4)), "FF 00 00 04");
    }
    const std::vector<job::RecordEntry> entries = conversion.builder().RecordEntries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].unique_id, 0x34F300u);
    EXPECT_EQ(entries[0].offset, 0u);
    EXPECT_EQ(entries[1].unique_id, 0x34F400u);
    EXPECT_EQ(entries[1].offset, second);
    EXPECT_EQ(entries[2].unique_id, 0x34F500u);  // the text records follow
    EXPECT_EQ(entries[2].offset, c.length);
  }
}

TEST(ScenarioOffsets, ThresholdAndTheOnlyJumpsThatSplit) {
  const struct {
    const char* what;
    job::Bytes code;
    std::uint32_t split;
    std::size_t length;
  } cases[] = {
      // 15,359 texts end at 61,436; the jump ends at exactly 0xF000.
      {"a jump ending at 0xF000 exactly does not split", Filler(15359, 0, kJump), 0, 61440},
      {"the next kept jump beyond 0xF000 does",
       Filler(15359, 0, "1C 00 00 00 00 FE 'A' 00 1C 00 00 00 00 FE 'A' 00"), 61448, 61456},
      // The jump at code offset 46,200 names 46,205, its next instruction.
      {"a dropped jump never splits", Filler(15400, 0, "1C 7D B4 00 00 FE 'A' 00"), 0, 61604},
      {"a conditional jump or a call never splits",
       Filler(15400, 0, "15 28 3B 11 12 29 00 00 00 00 1B 00 00 00 00 FE 'A' 00"), 0, 61616},
      {"a file past 0xF000 without a later jump stays whole", Filler(16000, 0, ""), 0, 64000},
      {"only the first qualifying jump splits",
       Filler(15500, 0, "1C 00 00 00 00 FE 'A' 00 1C 00 00 00 00 FE 'A' 00"), 62004, 62020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion conversion({ScenarioFile(c.code)});
    EXPECT_EQ(conversion.converted[0].split, c.split);
    EXPECT_EQ(conversion.converted[0].length, c.length);
    EXPECT_TRUE(conversion.warnings.empty());
  }
}

TEST(ScenarioOffsets, LengthIsEvenAndTheOffsetMapBelongsToOneFile) {
  scenario::OffsetMap map;
  const job::Bytes file = ScenarioFile(Hex("01 FE 'A' 00 01 05 15"));
  EXPECT_EQ(scenario::MapScenarioOffsets(file, map), 0u);
  EXPECT_EQ(map.Find(0), 0u);
  EXPECT_EQ(map.Find(1), 1u);
  EXPECT_EQ(map.Find(4), 5u);  // the 0x01 taken into the text
  EXPECT_EQ(map.Find(5), 5u);  // dropped 0x05
  EXPECT_EQ(map.Find(2), std::nullopt);
  EXPECT_EQ(map.Find(7), std::nullopt);  // the final 0x00 starts no instruction
  scenario::MapScenarioOffsets(ScenarioFile(Hex("01")), map);
  EXPECT_EQ(map.Find(4), std::nullopt);

  Conversion conversion({ScenarioFile(Hex("01 FE 'A' 00 01 05 15"))});
  EXPECT_EQ(ToHex(conversion.Code(0)), "01 FC 00 00 02 00");
}

}  // namespace
