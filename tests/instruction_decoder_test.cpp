// The operand readers and the instruction walker, checked against byte
// sequences written out by hand from the format's instruction rows.
#include "scenario/instruction_decoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenario/value_reader.h"
#include "tools/hex.h"

namespace scenario {
namespace {

using tools::Hex;

// In the first byte, bits 0-3 are the lowest bits of the number, bits 4-6 give the total size in
// bytes and bit 7 is the flag. Later byte n (from 1) is shifted left by 4 + 8 x (n - 1), so 35 34
// 12 is 5 + 0x340 + 0x12000 = 0x12345.
TEST(ValueReaderTest, VariableLengthValues) {
  struct Case {
    const char* bytes;
    std::uint32_t number;
    bool flag;
    // Total bytes used, the first one included. A size of 0 in bits 4-6, as in 05, still means one
    // byte.
    std::size_t size;
  } cases[] = {
      {"05", 5, false, 1},
      {"15", 5, false, 1},                  // L = 1 is one byte too
      {"25 34", 0x345, false, 2},
      {"35 34 12", 0x12345, false, 3},
      {"9A", 10, true, 1},                  // the flag bit never changes the number
      {"45 01 02 03", 0x302015, false, 4},
      {"55 00 00 00 FF", 0xF0000005, false, 5},  // byte 4 lands on bits 28-31 only
      {"75 00 00 00 00 01 02", 0x2015, false, 7},  // bytes 5 and 6 wrap to bits 4 and 12
      {"10", 0, false, 1},
  };
  for (const Case& c : cases) {
    const job::Bytes bytes = Hex(c.bytes);
    job::ByteReader reader(bytes);
    const Value v = ReadValue(reader);
    EXPECT_EQ(v.number, c.number) << c.bytes;
    EXPECT_EQ(v.flag_bit, c.flag) << c.bytes;
    // The number alone would not show a wrong size: 05 and 15 both give 5, and a reader left one
    // byte off would misread everything after it.
    EXPECT_EQ(reader.position(), c.size) << c.bytes;
    EXPECT_FALSE(reader.overrun()) << c.bytes;
  }
}

// 35 announces three bytes but only two exist. The 34 still counts and the absent byte adds
// nothing, giving 5 + 0x340. That is also the number of the complete value 25 34, so a caller can
// tell the two apart only by asking overrun().
TEST(ValueReaderTest, ValueCutByTheEndIsReportedNotInvented) {
  const job::Bytes bytes = Hex("35 34");
  job::ByteReader reader(bytes);
  EXPECT_EQ(ReadValue(reader).number, 0x345u);
  EXPECT_TRUE(reader.overrun());
  // The position stops at the end of the bytes, not where the full value would have ended.
  EXPECT_EQ(reader.position(), 2u);
}

// One reader runs through all nine bytes, so each check relies on the earlier reads having
// consumed exactly their share: the positions after them are 3, 4, 6, 7 and 9.
TEST(ValueReaderTest, StringsAndStringOperands) {
  const job::Bytes bytes = Hex("41 42 00 00 40 12 00 43 00");
  job::ByteReader reader(bytes);
  const job::ByteView ab = ReadString(reader);
  EXPECT_EQ(std::string(ab.begin(), ab.end()), "AB");
  EXPECT_TRUE(ReadString(reader).empty());  // an empty string is the single byte 0x00
  // 40 is '@' and marks a variable. Its number follows as a variable-length value: 12 has size 1
  // and number 2. Such an operand has no closing 0x00.
  const StringOperand variable = ReadStringOperand(reader);
  EXPECT_TRUE(variable.is_variable);
  EXPECT_EQ(variable.variable, 2u);
  EXPECT_EQ(StringOperandText(variable), "@0002");
  EXPECT_EQ(reader.position(), 6u);  // the 0x00 after @0002 is not part of it
  // The 0x00 that the variable left behind now reads as an empty string of its own, which moves
  // the reader on to the 43.
  EXPECT_TRUE(ReadString(reader).empty());
  const StringOperand literal = ReadStringOperand(reader);
  EXPECT_FALSE(literal.is_variable);
  EXPECT_EQ(StringOperandText(literal), "C");
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.overrun());
  // The name is hexadecimal, and four digits are a minimum: 2 is padded to 0002, while a longer
  // number keeps all its digits.
  EXPECT_EQ(StringVariableName(0x12345), "@12345");
}

// Without a closing 0x00 the string runs to the end of the bytes and is still returned; only
// overrun() tells it from a complete one.
TEST(ValueReaderTest, UnterminatedAndOverlongStrings) {
  const job::Bytes bytes = Hex("41 42");
  job::ByteReader reader(bytes);
  EXPECT_EQ(ReadString(reader).size(), 2u);
  EXPECT_TRUE(reader.overrun());

  job::Bytes longer(300, 'x');
  longer.push_back(0);
  job::ByteReader long_reader(longer);
  // Length does not stop the reader. All 300 bytes come back, and whether that is too long is a
  // separate question for the caller.
  const job::ByteView text = ReadString(long_reader);
  EXPECT_EQ(text.size(), 300u);
  EXPECT_TRUE(IsOverlongString(text));
  EXPECT_FALSE(IsOverlongString(job::ByteView(longer).first(255)));
}

// Length of the first instruction of the bytes in both modes.
std::size_t Length(const job::Bytes& code, WalkMode mode) {
  DecodedInstruction ins;
  // EXPECT rather than ASSERT: GoogleTest's ASSERT macros leave the function with a plain return,
  // which does not compile in one that returns a size. After a failed check the size is still
  // handed back.
  EXPECT_TRUE(DecodeInstruction(code, 0, mode, ins));
  EXPECT_FALSE(ins.truncated);
  return ins.size;
}

// The byte after the instruction matters in two ways: a decoder that reads too far gives a wrong
// size here rather than running into the end, and a 00 followed by something is not the final one.
struct LengthCase {
  const char* what;
  const char* bytes;  // the instruction followed by a marker byte 0x99 where useful
  // Counts the opcode, any subcode, terminators and jump targets, but not the marker. For 1D 02 05
  // with two targets of four bytes each that is 1 + 1 + 1 + 8 = 11.
  std::size_t size;
  // An unknown instruction still needs an exact size, because the next one is read from where it
  // ends: 07 takes one byte, 0B 40 takes two, and 16 07 takes three since its value is read all
  // the same.
  bool known;
};

// One case per row kind; sizes worked out from the rows by hand. Both modes
// read the same bytes for all of these.
const LengthCase kLengthCases[] = {
    {"00 mid-code", "00 99", 1, true},
    {"01", "01 99", 1, true},
    {"02 byte", "02 07 99", 2, true},
    {"03", "03 99", 1, true},
    {"05 value", "05 25 34 99", 3, true},
    {"unknown opcode 07", "07 99", 1, false},
    {"unknown opcode 77", "77 05 99", 1, false},
    {"0B 01 name, value", "0B 01 41 00 05 99", 5, true},
    {"0B 10 variable, value", "0B 10 40 12 05 99", 5, true},
    {"0B 02 name, 15 values", "0B 02 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 99", 18, true},
    {"0B 22 two items", "0B 22 02 41 00 05 01 42 00 02 43 00 07 99", 13, true},
    {"0B 24 items 3 and 4", "0B 24 02 01 02 03 41 00 01 02 03 04 05 06 04 42 00 01 02 03 04 05 06 07 99", 24, true},
    {"0B 24 unknown item kind", "0B 24 01 01 02 09 99", 6, true},
    {"0B 23 byte, value", "0B 23 07 05 99", 4, true},
    {"0B 30", "0B 30 99", 2, true},
    {"0B 33 value", "0B 33 05 99", 3, true},
    {"0B 40 unknown", "0B 40 99", 2, false},
    {"0C 11 value list", "0C 11 41 00 05 10 06 00 99", 8, true},
    {"0C 13 name, 4 values", "0C 13 41 00 01 02 03 04 99", 8, true},
    {"0C 16 name, 3 values", "0C 16 40 05 01 02 03 99", 7, true},
    {"0C 21", "0C 21 99", 2, true},
    {"0E 01 music", "0E 01 42 47 4D 30 31 00 99", 8, true},
    {"0E 04 unknown", "0E 04 99", 2, false},
    {"0E 10 value", "0E 10 05 99", 3, true},
    {"0E 31 wave, value", "0E 31 41 00 05 99", 5, true},
    {"0E 50 string, 4 values", "0E 50 41 00 01 02 03 04 99", 8, true},
    {"0E 60", "0E 60 99", 2, true},
    {"13 03 3 values", "13 03 01 02 03 99", 5, true},
    {"15 one comparison", "15 28 45 05 06 29 10 00 00 00 99", 10, true},
    {"15 nested", "15 28 28 37 01 01 29 26 3B 02 03 29 20 00 00 00 99", 16, true},
    {"16 01 scenario", "16 01 25 34 99", 4, true},
    {"16 07 unknown still reads its value", "16 07 05 99", 3, false},
    {"17 01", "17 01 05 99", 3, true},
    {"18 02 unknown", "18 02 99", 2, false},
    {"19 02 value, flag", "19 02 05 06 99", 4, true},
    {"19 03", "19 03 99", 2, true},
    {"1B target", "1B 10 00 00 00 99", 5, true},
    {"1C target", "1C 10 00 00 00 99", 5, true},
    {"1D two targets", "1D 02 05 10 00 00 00 20 00 00 00 99", 11, true},
    {"1D count 0", "1D 00 05 99", 3, true},
    {"20 01", "20 01 99", 2, true},
    {"20 07 unknown", "20 07 99", 2, false},
    {"2C 01", "2C 01 05 99", 3, true},
    {"37 bit flag, number", "37 05 06 99", 3, true},
    {"43 flag, number", "43 05 06 99", 3, true},
    {"51 flag, flag", "51 05 06 99", 3, true},
    {"57 3 values", "57 01 02 03 99", 4, true},
    {"58 01 choice", "58 01 05 FF 41 00 22 10 02 01 02 FE 42 00 28 10 09 00 23 99", 19, true},
    {"58 03 choice", "58 03 05 06 10 01 07 10 03 08 23 99", 11, true},
    {"58 04", "58 04 99", 2, true},
    {"58 00 unknown", "58 00 99", 2, false},
    {"59 01 variable, string", "59 01 05 41 00 99", 5, true},
    {"59 03 3 values", "59 03 01 02 03 99", 5, true},
    {"59 08 2 values", "59 08 01 02 99", 4, true},
    {"59 09 unknown reads a value", "59 09 05 99", 3, false},
    {"5B 01 list", "5B 01 05 10 25 34 00 99", 7, true},
    {"5B 03 unknown", "5B 03 99", 2, false},
    {"5C 01", "5C 01 01 02 03 99", 5, true},
    {"5C 00 unknown reads 3 values", "5C 00 01 02 03 99", 5, false},
    {"5D 05 unknown reads 3 values", "5D 05 01 02 03 99", 5, false},
    {"5F 01 kind 02", "5F 01 05 02 06 07 99", 6, true},
    {"5F 01 kind 11", "5F 01 05 11 06 99", 5, true},
    {"5F 01 kind 05", "5F 01 05 05 99", 4, true},
    {"5F 10", "5F 10 01 02 03 99", 5, true},
    {"5F 20 count 2", "5F 20 02 01 02 03 04 99", 7, true},
    {"5F 00 unknown", "5F 00 99", 2, false},
    {"60 04 byte, string, byte", "60 04 01 41 00 02 99", 6, true},
    {"60 15 value, flag", "60 15 01 02 99", 4, true},
    {"63 01 5 values", "63 01 01 02 03 04 05 99", 7, true},
    {"64 32 16 values", "64 32 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 01 99", 18, true},
    {"67 22 18 values", "67 22 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 01 02 03 99", 20, true},
    {"68 10 5 values", "68 10 01 02 03 04 05 99", 7, true},
    {"69 6 values", "69 01 02 03 04 05 06 99", 7, true},
    {"6A 03 2 values, string, value", "6A 03 01 02 41 00 03 99", 7, true},
    {"6A 21 names", "6A 21 07 02 01 02 03 41 00 05 42 00 06 99", 13, true},
    {"6D 21", "6D 21 99", 2, true},
    {"70 03", "70 03 05 99", 3, true},
    {"73 01 2 flags", "73 01 05 06 99", 4, true},
    {"73 30 flag", "73 30 05 99", 3, true},
    {"73 14 unknown (row 2 has no subcode)", "73 14 05 99", 2, false},
    {"73 2B unknown (row 13 has no subcode)", "73 2B 05 99", 2, false},
    {"73 31 unknown", "73 31 05 99", 2, false},
    {"74 04", "74 04 01 02 99", 4, true},
    {"75 24", "75 24 05 99", 3, true},
    {"75 05 unknown", "75 05 99", 2, false},
    {"76", "76 05 99", 2, true},
    {"FE text", "FE 41 42 00 99", 4, true},
    {"FF text and key wait", "FF 41 42 00 01 01", 5, true},  // only the first 0x01 belongs
};

TEST(InstructionDecoderTest, LengthsOfEveryRowKind) {
  for (const LengthCase& c : kLengthCases) {
    const job::Bytes code = Hex(c.bytes);
    for (WalkMode mode : {WalkMode::kListing, WalkMode::kConversion}) {
      DecodedInstruction ins;
      // Stops at the first failure, as the fields checked below mean nothing if decoding did not
      // succeed.
      ASSERT_TRUE(DecodeInstruction(code, 0, mode, ins)) << c.what;
      EXPECT_EQ(ins.size, c.size) << c.what << (mode == WalkMode::kListing ? " (listing)" : " (passes)");
      EXPECT_EQ(ins.known, c.known) << c.what;
      EXPECT_FALSE(ins.truncated) << c.what;
      EXPECT_FALSE(ins.final) << c.what;
    }
  }
}

// The listing reads 10, its subcode 02 and the values 05 and 03. In conversion mode the
// instruction is the opcode byte alone, so a walk would read its next instruction from the 02.
TEST(InstructionDecoderTest, Opcode10IsOneByteForThePasses) {
  const job::Bytes code = Hex("10 02 05 03 99");
  EXPECT_EQ(Length(code, WalkMode::kListing), 4u);
  DecodedInstruction ins;
  ASSERT_TRUE(DecodeInstruction(code, 0, WalkMode::kConversion, ins));
  EXPECT_EQ(ins.size, 1u);
  EXPECT_FALSE(ins.known);
  // There is no row to point to here, so code that handles instructions in conversion mode must
  // check shape before using it.
  EXPECT_EQ(ins.shape, nullptr);
}

TEST(InstructionDecoderTest, ConditionOpeningByteByMode) {
  // A condition that does not open with '(': the passes take the 45 as '('
  // and read on to the ')', the listing reads 45 as a comparison.
  const job::Bytes code = Hex("15 45 05 06 29 10 00 00 00");
  DecodedInstruction listing;
  ASSERT_TRUE(DecodeInstruction(code, 0, WalkMode::kListing, listing));
  // The 29 is therefore not seen as ')', and the last 00 is left over for the next instruction.
  EXPECT_EQ(listing.condition, ConditionEnd::kClosed);  // depth 0 right after the comparison
  EXPECT_EQ(listing.size, 8u);                           // 15 45 05 06 + target 29 10 00 00
  DecodedInstruction passes;
  ASSERT_TRUE(DecodeInstruction(code, 0, WalkMode::kConversion, passes));
  EXPECT_EQ(passes.condition, ConditionEnd::kBadToken);  // 05 is no token
  // The bytes 15, 45 and the offending 05. After a bad token no target is read, so the 29 is never
  // reached either.
  EXPECT_EQ(passes.size, 3u);
  EXPECT_EQ(passes.operands[0].kind, DecodedKind::kConditionOpen);
  // The operand keeps the byte that was really there, not 28, so an unusual opening can still be
  // recognised from it.
  EXPECT_EQ(passes.operands[0].number, 0x45u);
}

// DecodeInstruction returns true for a malformed condition too. The outcome is in the condition
// field, which a caller has to look at before expecting a target.
TEST(InstructionDecoderTest, MalformedConditions) {
  DecodedInstruction ins;
  const job::Bytes bad = Hex("15 28 99 01");  // 99 is no token: consumed, no target
  // These bytes do open with '(', so both modes must agree on them.
  for (WalkMode mode : {WalkMode::kListing, WalkMode::kConversion}) {
    ASSERT_TRUE(DecodeInstruction(bad, 0, mode, ins));
    EXPECT_EQ(ins.condition, ConditionEnd::kBadToken);
    EXPECT_EQ(ins.size, 3u);
    // The offending byte is kept as the last operand, and the 01 after it is left for the next
    // instruction.
    EXPECT_EQ(ins.operands.back().kind, DecodedKind::kConditionToken);
    EXPECT_EQ(ins.operands.back().number, 0x99u);
  }
  // Run in listing mode alone, since that is the mode that treats the first byte as an ordinary
  // token.
  const job::Bytes closing = Hex("15 29 00 00 00 00");
  ASSERT_TRUE(DecodeInstruction(closing, 0, WalkMode::kListing, ins));
  // A ')' at depth 0 would take the depth to -1, so the condition ends there. The four zeros are
  // not taken as its target, which leaves 15 29 as the whole instruction.
  EXPECT_EQ(ins.condition, ConditionEnd::kBelowZero);
  EXPECT_EQ(ins.size, 2u);
}

TEST(InstructionDecoderTest, DecodedOperandsCarryRolesOffsetsAndTexts) {
  const job::Bytes code = Hex("00 0B 22 01 40 12 05 02 44 41 59 53 00 03");
  DecodedInstruction ins;
  ASSERT_TRUE(DecodeInstruction(code, 1, WalkMode::kConversion, ins));
  // In reading order: the count 01, the name 40 12, the value 05, the item kind 02, the string and
  // its value 03. The count covers the items only, not the name and value before them.
  ASSERT_EQ(ins.operands.size(), 6u);
  EXPECT_EQ(ins.operands[0].kind, DecodedKind::kCount);
  EXPECT_EQ(ins.operands[1].kind, DecodedKind::kStringOperand);
  EXPECT_TRUE(ins.operands[1].is_variable);
  EXPECT_EQ(ins.operands[1].number, 2u);
  // Offsets count from the start of the code, not from the instruction at byte 1: the 40 is byte 4
  // of the whole sequence.
  EXPECT_EQ(ins.operands[1].offset, 4u);
  EXPECT_EQ(ins.operands[1].size, 2u);
  EXPECT_EQ(ins.operands[3].kind, DecodedKind::kImageItemKind);
  // One operand of the row can unfold into several decoded ones; source tells which operand of the
  // row they came from.
  EXPECT_EQ(ins.operands[3].source, OperandKind::kImageItems);
  EXPECT_EQ(ins.operands[4].kind, DecodedKind::kString);
  // The text leaves out the closing 0x00.
  EXPECT_EQ(std::string(ins.operands[4].text.begin(), ins.operands[4].text.end()), "DAYS");
  EXPECT_EQ(ins.operands[4].offset, 8u);
  EXPECT_EQ(ins.operands[5].number, 3u);
  EXPECT_EQ(ins.operands[5].role, ValueRole::kNumber);

  const job::Bytes roles = Hex("59 03 05 06 07");
  // The same object is used again after holding six operands, so the decoder has to clear it
  // first; otherwise the count of three below would fail.
  ASSERT_TRUE(DecodeInstruction(roles, 0, WalkMode::kListing, ins));
  ASSERT_EQ(ins.operands.size(), 3u);
  // Roles come from the position in the row, not from the bytes: all three operands here are plain
  // one-byte values.
  EXPECT_EQ(ins.operands[0].role, ValueRole::kFlag);
  EXPECT_EQ(ins.operands[1].role, ValueRole::kStringVariable);
  EXPECT_EQ(ins.operands[2].role, ValueRole::kStringVariable);
}

// A 00 is final only as the last byte of the code. The one at offset 0 is an ordinary instruction,
// and the walk carries on past it.
TEST(InstructionDecoderTest, WalkEndsAtTheFinalZeroOnly) {
  const job::Bytes code = Hex("00 01 00");
  InstructionWalker walker(code, WalkMode::kConversion);
  DecodedInstruction ins;
  std::vector<std::size_t> offsets;
  std::vector<bool> finals;
  // The final instruction is still handed out with true; the call after it returns false.
  while (walker.Next(ins)) {
    offsets.push_back(ins.offset);
    finals.push_back(ins.final);
  }
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(finals, (std::vector<bool>{false, false, true}));
}

// A cut instruction is handed out once, marked as truncated and reaching to the end of the code,
// and the walk then stops.
TEST(InstructionDecoderTest, TruncatedInstructionsStopTheWalk) {
  struct Case {
    const char* bytes;
    // An element with at least one byte present is kept, while one with none is not. So 05 35 34
    // keeps its cut value, but 0B 01 41 00 keeps only the name.
    std::size_t operands;  // complete or cut elements kept
  } cases[] = {
      {"0B", 0},                      // subcode missing
      {"0B 01 41 42", 1},             // string without its 0x00
      {"0B 01 41 00", 1},             // value missing
      {"05 35 34", 1},                // value cut
      {"1C 10 00", 1},                // target cut
      {"15 28 45 05", 3},             // second value missing
      {"15 28 45 05 06 29 10", 6},    // target cut
      {"58 01 05 FF 41 00", 3},       // no 0x23
      {"5B 01 05 10", 2},             // no list end
      {"0B 22 03 41 00 05 01 42 00", 5},  // fewer items than counted
      {"6A 10 01 02 01 02 03", 5},    // name entries missing
  };
  for (const Case& c : cases) {
    // A complete instruction goes first, so the cut one starts at offset 1 and a size measured
    // from the start of the code would fail the sum below.
    job::Bytes code = Hex("01");
    const job::Bytes tail = Hex(c.bytes);
    code.insert(code.end(), tail.begin(), tail.end());
    for (WalkMode mode : {WalkMode::kListing, WalkMode::kConversion}) {
      InstructionWalker walker(code, mode);
      DecodedInstruction ins;
      ASSERT_TRUE(walker.Next(ins));
      ASSERT_TRUE(walker.Next(ins)) << c.bytes;
      EXPECT_TRUE(ins.truncated) << c.bytes;
      EXPECT_EQ(ins.offset + ins.size, code.size()) << c.bytes;
      EXPECT_EQ(ins.operands.size(), c.operands) << c.bytes;
      // Cut elements must not claim bytes beyond the end, or code that slices by offset and size
      // would read outside the buffer.
      for (const DecodedOperand& op : ins.operands) EXPECT_LE(op.offset + op.size, code.size()) << c.bytes;
      EXPECT_FALSE(walker.Next(ins)) << c.bytes;
    }
  }
}

TEST(InstructionShapesTest, TableIsConsistent) {
  // Every subcode resolves to at most one row of its own, the lookup finds
  // the first row that covers it (its own, else the opcode's row for other
  // subcodes), and the 0x10 forms inside choices read as many values as the
  // 0x10 instructions.
  for (int opcode = 0; opcode < 256; ++opcode) {
    // Opcodes without a subcode are left out, as the lookup below is by opcode and subcode
    // together.
    if (!OpcodeHasSubcode(static_cast<std::uint8_t>(opcode))) continue;
    // The counter is an int on purpose: a std::uint8_t goes from 255 back to 0, and the loop would
    // never end.
    for (int sub = 0; sub < 256; ++sub) {
      int own = 0;
      const InstructionShape* first = nullptr;
      for (const InstructionShape& row : InstructionShapes()) {
        if (row.opcode != opcode || !row.has_subcode || !row.covers(static_cast<std::uint8_t>(sub))) continue;
        // Only known rows count as a subcode's own. A row for the opcode's other subcodes may
        // cover the same one without being a duplicate.
        if (row.known) ++own;
        if (first == nullptr) first = &row;
      }
      EXPECT_LE(own, 1) << std::hex << opcode << " " << sub;
      // Compares addresses, so the lookup must return the stored row and not a copy. Where no row
      // covers the subcode, first is still null and the lookup must return null too.
      EXPECT_EQ(FindSubcodeShape(static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(sub)), first)
          << std::hex << opcode << " " << sub;
    }
  }
  for (std::uint8_t kind : {0x01, 0x02, 0x03}) {
    const InstructionShape* row = FindSubcodeShape(0x10, kind);
    ASSERT_NE(row, nullptr);
    int values = 0;
    // One operand shape can stand for several values in a row, so the repeats are added up rather
    // than the shapes counted. For kind 02 the sum is 2, matching 10 02 05 03.
    for (const OperandShape& o : row->operands()) values += o.repeat;
    EXPECT_EQ(values, InlineValueShapeOf(kind).count) << int(kind);
  }
  // Setting rows name rows that exist and are not the unused ones.
  for (const InstructionShape& row : InstructionShapes()) {
    // A negative base marks a row that has no settings.
    if (row.setting_base < 0) continue;
    // A row may cover only every so many subcodes, so the loop moves by the row's own step; a step
    // of 0 would never end.
    for (int sub = row.subcode_first; sub <= row.subcode_last; sub += row.subcode_step) {
      const int setting = row.SettingRow(static_cast<std::uint8_t>(sub));
      EXPECT_FALSE(SettingName(setting).empty()) << std::hex << int(row.opcode) << " " << sub;
      if (row.opcode == 0x73) {
        EXPECT_TRUE(setting != 2 && setting != 13) << sub;
      }
    }
  }
  // Compared byte for byte, with the bytes outside ASCII written as escapes so that the encoding
  // of this source file does not matter.
  EXPECT_EQ(SettingName(17), "WAV\x8d\xc4\x90\xb6");
  EXPECT_EQ(SettingName(16), "#GAME_SPECK_INIT");
}

}  // namespace
}  // namespace scenario
