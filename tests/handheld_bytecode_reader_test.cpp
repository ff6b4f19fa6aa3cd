// The handheld bytecode reader: every written form read back field by
// field, the value encoding, malformed bytes, and the split layout.
#include "handheld/handheld_bytecode_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/image_test_support.h"

namespace {

using handheld::DecodeInstruction;
using handheld::DecodeScenarioCode;
using handheld::FieldKind;
using handheld::Instruction;
using image_test::Hex;

// "0B/10 W0005 H07": opcode, subcode, then each field by kind and value.
std::string Render(const Instruction& ins) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X", ins.opcode);
  std::string out = text;
  if (ins.subcode >= 0) {
    std::snprintf(text, sizeof text, "/%02X", ins.subcode);
    out += text;
  }
  for (const handheld::Field& f : ins.fields) {
    switch (f.kind) {
      case FieldKind::kByte: std::snprintf(text, sizeof text, " B%02X", f.value); break;
      case FieldKind::kValue: std::snprintf(text, sizeof text, " H%X", f.value); break;
      case FieldKind::kW16: std::snprintf(text, sizeof text, " W%04X", f.value); break;
      case FieldKind::kP24: std::snprintf(text, sizeof text, " P%06X", f.value); break;
      case FieldKind::kJ24: std::snprintf(text, sizeof text, " J%06X", f.value); break;
    }
    out += text;
  }
  return out;
}

struct FormCase {
  const char* bytes;
  const char* expected;  // Render of the instruction at offset 0
  std::uint32_t size;
};

// Every row of the written column of the translation, as the converter
// writes it; trailing bytes after the instruction show where it ends.
TEST(HandheldBytecodeReader, ReadsEveryWrittenForm) {
  const FormCase cases[] = {
      {"01 01", "01", 1},
      {"0B 01 00 0C", "0B/01 W000C", 4},
      {"0B 03 03 38", "0B/03 W0338", 4},
      {"0B 05 00 00", "0B/05 W0000", 4},
      {"0B 02 01", "0B/02", 2},
      {"0B 10 00 05 07", "0B/10 W0005 H7", 5},
      {"0B 10 40 07", "0B/10 B40 H7", 4},  // a string variable: one byte shorter
      {"0B 22 03 01 02 00 03 04", "0B/22 B03 B01 B02 W0003 B04", 8},
      {"0B 24 00 01", "0B/24 B00", 3},
      {"0B 23 01", "0B/23", 2},
      {"0B 31", "0B/31", 2},
      {"0B 50", "0B/50", 2},
      {"0E 01 05", "0E/01 B05", 3},
      {"0E 07 2C", "0E/07 B2C", 3},
      {"0E 10 FF", "0E/10 BFF", 3},
      {"15 37 05 41 00 29 00 00 10", "15 B37 H5 H40 B29 J000010", 9},
      {"15 28 3B 01 02 29 26 2A 49 03 04 29 00 01 00", "15 B28 B3B H1 H2 B29 B26 B2A B49 H3 H4 B29 J000100", 15},
      {"16 01 00 02", "16/01 W0002", 4},
      {"16 02 FF FF", "16/02 WFFFF", 4},
      {"18 01 3F", "18/01 H3F", 3},
      {"18 02 01", "18/02", 2},
      {"19 01 05", "19/01 H5", 3},
      {"19 02 01 02", "19/02 H1 H2", 4},
      {"19 05 01 41 00", "19/05 H1 H40", 5},
      {"19 06 3F", "19/06 H3F", 3},
      {"19 03 01", "19/03", 2},
      {"1B 00 01 00", "1B J000100", 4},
      {"1C 01 00 00", "1C J010000", 4},
      {"1D 02 00 00 04 00 00 08", "1D B02 J000004 J000008", 8},
      {"1E 00 01", "1E B00", 2},  // count 0: no targets
      {"20 03 01", "20/03", 2},
      {"37 01 02", "37 H1 H2", 3},
      {"39 01 02", "39 H1 H2", 3},
      {"3B 05 7F 3F", "3B H5 HFFF", 4},
      {"43 01 02", "43 H1 H2", 3},
      {"49 01 02", "49 H1 H2", 3},
      {"51 01 02", "51 H1 H2", 3},
      {"56 41 40 00", "56 H1000", 4},
      {"57 01 02 03", "57 H1 H2 H3", 4},
      {"58 02 00 00 02 00 00 09", "58 B02 P000002 P000009", 8},
      {"58 00 01", "58 B00", 2},
      {"59 01 05 00 07", "59/01 H5 W0007", 5},
      {"59 02 05 06", "59/02 H5 H6", 4},
      {"59 03 05 06 07", "59/03 H5 H6 H7", 5},
      {"59 06 05 01", "59/06 H5", 3},
      {"59 08 05", "59/08 H5", 3},
      {"59 09 05", "59/09 H5", 3},  // unknown subcode: still one value
      {"5B 03 01", "5B/03", 2},
      {"5C 01 01 02 03", "5C/01 H1 H2 H3", 5},
      {"5D 02 01 02 41 00", "5D/02 H1 H2 H40", 6},
      {"5F 01 05 02 06 07", "5F/01 H5 B02 H6 H7", 6},
      {"5F 01 05 11 06 01", "5F/01 H5 B11 H6", 5},
      {"5F 01 05 09 01", "5F/01 H5 B09", 4},
      {"5F 10 01 02 03", "5F/10 H1 H2 H3", 5},
      {"5F 20 01", "5F/20", 2},
      {"FC 00 00 02", "FC P000002", 4},
      {"FD 01 00 00", "FD P010000", 4},
      {"FE 00 80 00", "FE P008000", 4},
      {"FF 1E FF FE", "FF P1EFFFE", 4},
  };
  for (const FormCase& c : cases) {
    const job::Bytes bytes = Hex(c.bytes);
    const Instruction ins = DecodeInstruction(bytes, 0, 0, nullptr);
    EXPECT_EQ(Render(ins), c.expected) << c.bytes;
    EXPECT_EQ(ins.size, c.size) << c.bytes;
    EXPECT_EQ(ins.fault, "") << c.bytes;
  }
}

TEST(HandheldBytecodeReader, ValueEncodingLimits) {
  const struct {
    const char* bytes;
    std::uint32_t value;
    std::uint8_t size;
  } cases[] = {
      {"00", 0, 1},          {"3F", 0x3F, 1},          {"41 00", 0x40, 2},
      {"7F 3F", 0xFFF, 2},   {"41 40 00", 0x1000, 3},  {"7F 7F 3F", 0x3FFFF, 3},
  };
  for (const auto& c : cases) {
    const job::Bytes bytes = Hex(std::string("56 ") + c.bytes);
    const Instruction ins = DecodeInstruction(bytes, 0, 0, nullptr);
    ASSERT_EQ(ins.fields.size(), 1u) << c.bytes;
    EXPECT_EQ(ins.fields[0].value, c.value) << c.bytes;
    EXPECT_EQ(ins.fields[0].size, c.size) << c.bytes;
    EXPECT_FALSE(ins.fields[0].overlong) << c.bytes;
    EXPECT_FALSE(ins.fields[0].flag) << c.bytes;
  }
  // Readable but not what the converter writes: the checker reports these.
  EXPECT_TRUE(DecodeInstruction(Hex("56 40 05"), 0, 0, nullptr).fields[0].overlong);
  EXPECT_TRUE(DecodeInstruction(Hex("56 40 40 3F"), 0, 0, nullptr).fields[0].overlong);
  const Instruction flagged = DecodeInstruction(Hex("56 85"), 0, 0, nullptr);
  EXPECT_TRUE(flagged.fields[0].flag);
  EXPECT_EQ(flagged.fields[0].value, 5u);
}

TEST(HandheldBytecodeReader, MalformedBytesGiveFaultsNotCrashes) {
  const struct {
    const char* bytes;
    std::uint32_t size;
    const char* fault_part;
    bool cut;
  } cases[] = {
      {"02 01", 1, "no opcode", false},
      {"00", 1, "no opcode", false},
      {"0E 30 01", 2, "drops", false},
      {"56 41 41 41 00", 4, "past 3 bytes", false},
      {"56 C1 00", 2, "bit 7", false},
      {"1C 00 00", 3, "runs past the end", true},
      {"15 37 05", 3, "runs past the end", true},
      {"0B", 1, "runs past the end", true},
      {"0B 22 05 01", 4, "runs past the end", true},
      {"1D 03 00 00 04", 5, "runs past the end", true},
      {"FF 00", 2, "runs past the end", true},
      {"56 41", 2, "runs past the end", true},
  };
  for (const auto& c : cases) {
    const job::Bytes bytes = Hex(c.bytes);
    const Instruction ins = DecodeInstruction(bytes, 0, 0, nullptr);
    EXPECT_EQ(ins.size, c.size) << c.bytes;
    EXPECT_NE(ins.fault.find(c.fault_part), std::string::npos) << c.bytes << ": " << ins.fault;
    EXPECT_EQ(ins.cut_off, c.cut) << c.bytes;
  }
}

TEST(HandheldBytecodeReader, ConditionCutByANonToken) {
  // The byte that ends a broken condition is written through; no target.
  const Instruction ins = DecodeInstruction(Hex("15 37 05 06 99 01"), 0, 0, nullptr);
  EXPECT_TRUE(ins.condition_cut);
  EXPECT_EQ(ins.size, 5u);
  EXPECT_EQ(Render(ins), "15 B37 H5 H6 B99");
}

TEST(HandheldBytecodeReader, ValueListReadUpToAByteThatStartsNoValue) {
  const Instruction ins = DecodeInstruction(Hex("5B 01 05 01 41 00 FF 00 00 02"), 0, 0, nullptr);
  EXPECT_EQ(Render(ins), "5B/01 H5 H1 H40");
  EXPECT_TRUE(ins.open_ended);
  EXPECT_FALSE(ins.list_runs_on);
  // The pad byte at the end of a record is not a list value.
  const Instruction padded = DecodeInstruction(Hex("5B 02 05 01 02 00"), 0, 0, nullptr);
  EXPECT_EQ(Render(padded), "5B/02 H5 H1 H2");
  EXPECT_FALSE(padded.list_runs_on);
}

TEST(HandheldBytecodeReader, ValueListThatRunsOnOverAnInstruction) {
  job::Bytes r0, r1;
  const handheld::TextRecords texts = [&] {
    r0 = Hex("00 00 61 00 62 00");
    const job::ByteView records[] = {r0};
    return handheld::ReadTextRecords(records);
  }();
  const struct {
    const char* name;
    const char* bytes;
    const char* expected;  // the list, cut back
    std::uint32_t runs_on_at;
  } cases[] = {
      // The jump's last byte has bit 7 set and starts no text.
      {"jump ending in a byte with bit 7", "5B 01 05 01 02 1C 00 00 9B 01 FE 00 00 02", "5B/01 H5 H1 H2", 5},
      // The jump's last byte looks like a text opcode, but 01 FE 00 names no text.
      {"jump ending in FC", "5B 01 05 01 1C 00 28 FC 01 FE 00 00 02", "5B/01 H5 H1", 4},
      // 42 92 would be a value with the flag bit, which the converter never writes.
      {"jump ending in a flagged value", "5B 01 05 01 02 1C 00 42 92 01 FE 00 00 04", "5B/01 H5 H1 H2", 5},
  };
  for (const auto& c : cases) {
    const job::Bytes bytes = Hex(c.bytes);
    const Instruction ins = DecodeInstruction(bytes, 0, 0, &texts);
    EXPECT_TRUE(ins.list_runs_on) << c.name;
    EXPECT_EQ(Render(ins), c.expected) << c.name;
    EXPECT_EQ(ins.list_runs_on_at, c.runs_on_at) << c.name;
    // What follows reads as the jump it is.
    const handheld::ScenarioCode code = DecodeScenarioCode(bytes, nullptr, &texts);
    ASSERT_GE(code.instructions.size(), 2u) << c.name;
    EXPECT_EQ(code.instructions[1].opcode, 0x1C) << c.name;
    EXPECT_EQ(code.instructions[1].fault, "") << c.name;
  }
  // A value in more bytes than it needs proves a run-on too, wherever the
  // reader then cuts the list.
  EXPECT_TRUE(DecodeInstruction(Hex("5B 01 05 01 1C 00 40 03 01 FE 00 00 02"), 0, 0, &texts).list_runs_on);
}

// Text record 0 holds "a" at 2 and "b" at 4; record 1 holds "c" at 0x010000.
handheld::TextRecords SmallTexts(job::Bytes& r0, job::Bytes& r1) {
  r0 = Hex("00 00 61 00 62 00");
  r1 = Hex("63 00");
  const job::ByteView records[] = {r0, r1};
  return handheld::ReadTextRecords(records);
}

TEST(HandheldBytecodeReader, ChoiceItemsToldApartByTheTexts) {
  job::Bytes r0, r1;
  const handheld::TextRecords texts = SmallTexts(r0, r1);
  ASSERT_TRUE(texts.faults.empty());
  const struct {
    const char* bytes;
    const char* expected;
    std::uint32_t size;
    bool lone;
  } cases[] = {
      // Two texts with an inline value between them.
      {"58 02 00 00 02 02 05 06 00 00 04", "58 B02 P000002 B02 H5 H6 P000004", 11, false},
      {"58 01 01 03 00 00 04", "58 B01 B01 H3 P000004", 7, false},
      // Record index 1 looks like the inline value kind 1; it names a text.
      {"58 01 01 00 00", "58 B01 P010000", 5, false},
      {"58 00 01", "58 B00", 2, false},
      // Not enough texts follow: the one-byte form of an unknown subcode.
      {"58 FF 00 00 02 01", "58", 1, true},
      {"58 02 00 00 02 FF 00 00 04", "58", 1, true},
      {"58 01 00 00 07", "58", 1, true},  // 000007 is no text start
  };
  for (const auto& c : cases) {
    const job::Bytes bytes = Hex(c.bytes);
    const Instruction ins = DecodeInstruction(bytes, 0, 0, &texts);
    EXPECT_EQ(Render(ins), c.expected) << c.bytes;
    EXPECT_EQ(ins.size, c.size) << c.bytes;
    EXPECT_EQ(ins.lone_choice, c.lone) << c.bytes;
    EXPECT_EQ(ins.fault, "") << c.bytes;
  }
}

// A first record of `fill` one-byte instructions, then a jump to 0, then
// the pad byte the jump's odd end needs.
job::Bytes FirstRecord(std::size_t fill) {
  job::Bytes out(fill, 0x01);
  const job::Bytes jump = Hex("1C 00 00 00");
  out.insert(out.end(), jump.begin(), jump.end());
  if (out.size() % 2) out.push_back(0);
  return out;
}

job::Bytes SecondRecord(std::uint32_t marker) {
  job::Bytes out = {static_cast<std::uint8_t>(marker >> 24), static_cast<std::uint8_t>(marker >> 16),
                    static_cast<std::uint8_t>(marker >> 8), static_cast<std::uint8_t>(marker)};
  const job::Bytes tail = Hex("1C 00 F0 04 01 00");  // a jump back into the first record, then wait
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::string AllFaults(const handheld::ScenarioCode& code) {
  std::string out;
  for (const std::string& f : code.faults) out += f + "; ";
  return out;
}

TEST(HandheldBytecodeReader, SplitAfterTheFirstJumpPastTheThreshold) {
  // Jump at F000-F003: the first record is F004 bytes, the marker F008.
  const job::Bytes first = FirstRecord(0xF000);
  const job::Bytes second = SecondRecord(0xF008);
  const job::ByteView second_view(second);
  const handheld::ScenarioCode code = DecodeScenarioCode(first, &second_view, nullptr);
  EXPECT_TRUE(code.faults.empty()) << AllFaults(code);
  EXPECT_EQ(code.split_offset, 0xF004u);
  ASSERT_GE(code.instructions.size(), 2u);
  const Instruction& after_marker = code.instructions[code.instructions.size() - 2];
  EXPECT_EQ(after_marker.offset, 0xF008u);
  EXPECT_EQ(after_marker.opcode, 0x1C);
  EXPECT_TRUE(code.IsInstructionStart(0xF004 - 4));
  EXPECT_FALSE(code.IsInstructionStart(0xF004));  // the marker is no instruction
  EXPECT_EQ(code.instructions.back().offset, 0xF00Cu);
  EXPECT_EQ(code.pad_offsets, std::vector<std::uint32_t>{0xF00Du});
}

TEST(HandheldBytecodeReader, SplitAtAnOddJumpEndKeepsThePadInTheFirstRecord) {
  const job::Bytes first = FirstRecord(0xF001);  // jump ends at F005, pad at F005
  ASSERT_EQ(first.size(), 0xF006u);
  const job::Bytes second = SecondRecord(0xF00A);
  const job::ByteView second_view(second);
  const handheld::ScenarioCode code = DecodeScenarioCode(first, &second_view, nullptr);
  EXPECT_TRUE(code.faults.empty()) << AllFaults(code);
  EXPECT_EQ(code.pad_offsets.front(), 0xF005u);
}

TEST(HandheldBytecodeReader, SplitLayoutFaults) {
  const job::Bytes good_first = FirstRecord(0xF000);
  const job::Bytes early_first = FirstRecord(0xF000 - 4);  // the jump ends at F000 exactly: no split point
  job::Bytes no_jump_first(0xF004, 0x01);
  const job::Bytes two_jumps = [] {
    job::Bytes b = FirstRecord(0xF000);
    const job::Bytes more = FirstRecord(6);
    b.insert(b.end(), more.begin(), more.end());
    return b;
  }();
  const job::Bytes good_second = SecondRecord(0xF008);
  const job::Bytes bad_marker = SecondRecord(0xF004);
  const job::Bytes short_second = Hex("00 00");
  const job::Bytes empty;
  const struct {
    const char* name;
    const job::Bytes& first;
    const job::Bytes* second;
    const char* fault_part;
  } cases[] = {
      {"marker holds the split offset itself", good_first, &bad_marker, "split marker holds"},
      {"second record too short for a marker", good_first, &short_second, "too few"},
      {"first record ends without a jump", no_jump_first, &good_second, "does not end with an unconditional jump"},
      {"split where no jump passes the threshold", early_first, &empty, "no jump in it passes"},
      {"split after a later jump than the first", two_jumps, &empty, "not after the first jump"},
      {"long file left unsplit", good_first, nullptr, "not split"},
  };
  for (const auto& c : cases) {
    const job::ByteView view = c.second ? job::ByteView(*c.second) : job::ByteView();
    const handheld::ScenarioCode code = DecodeScenarioCode(c.first, c.second ? &view : nullptr, nullptr);
    EXPECT_NE(AllFaults(code).find(c.fault_part), std::string::npos) << c.name << ": " << AllFaults(code);
  }
  // The splitting jump as the file's last instruction leaves the second record empty.
  const job::ByteView none;
  EXPECT_TRUE(DecodeScenarioCode(good_first, &none, nullptr).faults.empty());
}

TEST(HandheldBytecodeReader, WalkStopsAtAnInstructionCutByTheRecordEnd) {
  const handheld::ScenarioCode code = DecodeScenarioCode(Hex("01 02 1C 00"), nullptr, nullptr);
  ASSERT_EQ(code.instructions.size(), 3u);
  EXPECT_EQ(code.instructions[1].fault.find("no opcode") != std::string::npos, true);
  EXPECT_TRUE(code.instructions[2].cut_off);
}

}  // namespace
