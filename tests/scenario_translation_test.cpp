// The written form of every kind of instruction, one case per line: the
// game's bytes in, the handheld's bytes out (before the pad byte that makes
// a file's length even). Texts are the file's own: the first at position
// 2 (00 00 02), the second at 4 when both are one byte long.
#include <gtest/gtest.h>

#include "tests/scenario_test_support.h"

namespace {

using scenario::WarningKind;
using scenario_test::Conversion;
using scenario_test::Hex;
using scenario_test::ScenarioFile;
using scenario_test::ToHex;

// The in and out strings use the notation of Hex, where a quoted token such as 'CG01' stands for
// its ASCII bytes. The out string leaves out the pad byte, which the comparison adds itself.
struct Case {
  const char* what;
  const char* in;
  const char* out;
};

// Takes a half-open range of rows. Warnings are not checked here, so a row passes on its bytes
// alone; the tests further down check the warnings. The offset check inside Conversion still fails
// a row whose instruction lands elsewhere than mapped.
void ExpectTranslations(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    // A new Conversion per row starts with an empty text pool, which is why the first text of a
    // row is expected at 00 00 02 whatever the rows before it held.
    Conversion conversion({ScenarioFile(Hex(c->in))});
    job::Bytes expected = Hex(c->out);
    // "0B 10 40 4D 05" has five bytes, so a sixth byte 00 is expected; "0B 01 00 05" has four and
    // stays as it is.
    if (expected.size() % 2 != 0) expected.push_back(0);
    EXPECT_EQ(ToHex(conversion.Code(0)), ToHex(expected)) << c->in;
  }
}

// Covers instructions that leave bytes behind, including the neighbouring rule that drops a jump
// to its own successor: "1C 05 00 00 00" is five bytes long and names offset 5, so only the 01
// after it is written.
TEST(ScenarioTranslation, KeptForms) {
  // Input values carry four bits in the first byte, then eight bits per further byte, lowest
  // first: 25 34 is 0x345. Output values use groups of six bits, highest first, with 0x40 set on
  // every byte but the last: 0x345 gives 4D 05. So 0xFFF still fits two bytes, while 0x1000 needs
  // three, 41 40 00. Scenario numbers are read the same way: 22 03 is 0x32, or 50.
  const Case cases[] = {
      {"wait for a key", "01", "01"},
      {"picture with image name, value dropped", "0B 01 'CG01' 00 15", "0B 01 00 05"},
      {"picture 0x03 and 0x05 alike", "0B 03 'BG02' 00 15 0B 05 'XX' 00 16", "0B 03 01 23 0B 05 00 00"},
      {"picture named by a string variable", "0B 01 40 12 15", "0B 01 00 00"},
      {"picture with 15 values keeps opcode and subcode", "0B 02 'CG01' 00 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F",
       "0B 02"},
      {"0x0B 0x10 literal: image number and H", "0B 10 'CG01' 00 25 34", "0B 10 00 05 4D 05"},
      {"0x0B 0x10 variable: 0x40 and H, one byte shorter", "0B 10 40 12 25 34", "0B 10 40 4D 05"},
      {"image items: count, kinds, kind 2 with its image",
       "0B 22 03 'X' 00 15 01 'A' 00 02 'BG02' 00 17 07", "0B 22 03 01 02 01 23 07"},
      {"image items of 0x24, kinds 3 and 4",
       "0B 24 02 15 16 03 'A' 00 11 12 13 14 15 16 04 'B' 00 11 12 13 14 15 16 17", "0B 24 02 03 04"},
      {"0x0B 0x23, 0x25, 0x31, 0x30, unknown", "0B 23 05 15 0B 25 05 15 0B 31 15 0B 30 0B 00",
       "0B 23 0B 25 0B 31 0B 30 0B 00"},
      {"music: last run of digits", "0E 01 'BGM12' 00 0E 07 '300' 00 0E 03 00", "0E 01 0C 0E 07 2C 0E 03 00"},
      {"0x0E 0x10 keeps the value's low byte", "0E 10 25 34", "0E 10 45"},
      {"condition: '(' dropped, ')' kept, J24", "15 28 3B 15 16 29 00 00 00 00", "15 3B 05 06 29 00 00 00"},
      {"nested condition with connectives and skip", "15 28 28 37 12 11 29 26 2A 3A 13 14 29 00 00 00 00",
       "15 28 37 02 01 29 26 2A 3A 03 04 29 00 00 00"},
      {"condition ended by a byte that is no token", "15 28 99 01", "15 99 01"},
      {"scenario numbers 50, 166, 500", "16 01 22 03 16 02 26 0A 16 07 24 1F",
       "16 01 00 01 16 02 00 0C 16 07 00 3F"},
      {"scenario number below 50 and without a row", "16 01 21 03 16 01 2C 03", "16 01 FF FF 16 01 00 00"},
      {"0x18 0x01 and another subcode", "18 01 15 18 02", "18 01 05 18 02"},
      {"0x19 forms", "19 01 15 19 02 15 16 19 03 19 06 17", "19 01 05 19 02 05 06 19 03 19 06 07"},
      {"subroutine call", "1B 00 00 00 00", "1B 00 00 00"},
      {"jump elsewhere keeps its 4 bytes", "1C 00 00 00 00", "1C 00 00 00"},
      {"jump to the next instruction is dropped", "1C 05 00 00 00 01", "01"},
      {"indirect jumps keep count and targets, not the flag", "1D 02 15 00 00 00 00 00 00 00 00 1E 00 16",
       "1D 02 00 00 00 00 00 00 1E 00"},
      {"0x20 copies its byte", "20 03", "20 03"},
      {"flag arithmetic", "37 15 16 39 11 12 3B 13 14 43 15 16 49 17 18 51 19 1A",
       "37 05 06 39 01 02 3B 03 04 43 05 06 49 07 08 51 09 0A"},
      {"random numbers", "56 15 57 15 16 17", "56 05 57 05 06 07"},
      {"choice: two texts and one 0x10 0x02 item in input order",
       "58 01 15 FF 'A' 00 22 10 02 13 14 FE 'B' 00 28 23", "58 02 00 00 02 02 03 04 00 00 04"},
      {"choice without a text: count 0 and the items' bytes", "58 03 15 16 10 01 17 10 03 18 10 09 23",
       "58 00 01 07 03 08 09"},
      {"choice subcode 0 is the lone opcode", "58 00", "58"},
      {"choice subcode 4 has no items; a text after it is its own", "58 04 FF 'A' 00", "58 FF 00 00 02"},
      {"0x59 0x01: variable and image number", "59 01 12 'CG01' 00", "59 01 02 00 05"},
      {"0x59 0x02 to 0x05", "59 02 11 12 59 03 11 12 13 59 04 11 12 59 05 11 12",
       "59 02 01 02 59 03 01 02 03 59 04 01 02 59 05 01 02"},
      {"0x59 0x06 and 0x08 keep the first value only", "59 06 15 16 17 59 08 15 16", "59 06 05 59 08 05"},
      {"0x59 0x07 and unknown subcodes keep their value", "59 07 15 59 09 16", "59 07 05 59 09 06"},
      {"value list without its 0x00", "5B 01 15 16 10 17 00 5B 02 11 00", "5B 01 05 06 00 07 5B 02 01"},
      {"0x5B unknown subcode", "5B 03", "5B 03"},
      {"0x5C and 0x5D, unknown subcodes too", "5C 01 15 16 17 5D 00 11 12 13", "5C 01 05 06 07 5D 00 01 02 03"},
      {"0x5F 0x01 with kinds 0x02 and unknown", "5F 01 15 02 16 17 5F 01 15 09", "5F 01 05 02 06 07 5F 01 05 09"},
      {"0x5F 0x10, 0x20 and unknown", "5F 10 15 16 17 5F 20 02 15 16 17 18 5F 00", "5F 10 05 06 07 5F 20 5F 00"},
      {"texts", "FE 'A' 00 FF 'B' 00", "FE 00 00 02 FF 00 00 04"},
      {"text with its key wait", "FE 'A' 00 01 FF 'B' 00 01", "FC 00 00 02 FD 00 00 04"},
      {"text, key wait, then a wait of its own", "FF 'A' 00 01 01", "FD 00 00 02 01"},
      {"values of every encoded size: 0xFFF, 0x1000, 0x3FFFF, 0x3F", "37 2F FF 30 00 01 37 3F FF 3F 2F 03",
       "37 7F 3F 41 40 00 37 7F 7F 3F 3F"},
  };
  ExpectTranslations(std::begin(cases), std::end(cases));
}

// Each row ends in a plain 0x01 that must be the only byte written. It shows that the dropped
// instructions consumed exactly their own operands: had 0E 04 read one, it would have swallowed
// the 01, and an operand left unread would be taken as an opcode.
TEST(ScenarioTranslation, DroppedForms) {
  const Case cases[] = {
      {"0x00 inside the code and opcodes without a row", "00 03 07 0A 21 FD 01", "01"},
      {"0x02 to 0x06", "02 7F 04 33 05 25 34 06 15 01", "01"},
      {"0x0C forms", "0C 10 'A' 00 15 0C 11 'A' 00 15 16 10 00 0C 13 'A' 00 11 12 13 14 0C 16 'A' 00 11 12 13 "
                     "0C 21 0C 25 0C 7F 01",
       "01"},
      {"0x0E 0x04 reads no operand", "0E 04 01", "01"},
      {"0x0E other forms", "0E 30 'W' 00 0E 31 'W' 00 15 0E 37 15 0E 50 'M' 00 11 12 13 14 0E 51 11 12 13 14 "
                           "0E 52 'M' 00 0E 60 0E 11 0E 7F 01",
       "01"},
      {"0x10 is one byte outside a choice", "10 03 01", "01"},
      {"0x13, 0x17, 0x2C", "13 01 15 13 02 15 16 13 04 11 12 13 14 13 00 17 01 15 17 02 2C 01 15 01", "01"},
      {"0x60 forms", "60 04 01 'T' 00 02 60 15 11 12 60 02 15 60 01 01", "01"},
      {"0x63 to 0x68", "63 01 11 12 13 14 15 64 32 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 10 "
                       "67 22 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 10 11 12 68 10 11 12 13 14 15 01",
       "01"},
      {"0x69 and 0x76", "69 11 12 13 14 15 16 76 15 01", "01"},
      {"0x6A name entries", "6A 10 01 02 15 16 17 'A' 00 15 'B' 00 16 6A 03 11 12 'N' 00 13 01", "01"},
      {"0x6D, 0x70, 0x73 to 0x75", "6D 01 11 12 13 70 01 11 12 13 14 73 2C 15 73 14 74 03 11 12 75 21 15 01", "01"},
  };
  ExpectTranslations(std::begin(cases), std::end(cases));
}

// The callback given to the builder records each name in call order. The list gathers the calls of
// both CollectFile and ConvertFile, so a lookup repeated in the other pass would show up as a
// duplicate entry.
TEST(ScenarioTranslation, ImageNamesAreLookedUpOncePerInstruction) {
  // Four instructions give three lookups. In the first, 40 marks a string variable and 12 is the
  // value 2, hence "@0002".
  Conversion conversion({ScenarioFile(Hex("0B 01 40 12 15 0B 10 40 13 15 59 01 11 'CG01' 00 0B 22 01 'X' 00 15 02 'BG02' 00 15"))});
  // A variable in 0x0B 0x10 is no name; in 0x0B 0x01 it is looked up by its
  // "@%04x" form; the string operand of 0x0B 0x22 is no image name.
  EXPECT_EQ(conversion.images_looked_up, (std::vector<std::string>{"@0002", "CG01", "BG02"}));
}

// Like Case, with the kind of the single warning the input must raise.
struct WarningCase {
  const char* what;
  const char* in;
  const char* out;
  WarningKind warning;
};

// The replacement bytes alone do not reveal the problem: "1B 00 00 00" is also what a valid call
// to code offset 0 becomes. That is why each row checks the warning along with the output.
TEST(ScenarioTranslation, WhatTheHandheldCannotExpressIsWrittenSafelyAndReported) {
  // The bytes 30 00 40 give 0x40 shifted left by 12, or 0x40000, one more than three groups of six
  // bits can hold. In "01 1C 02 00 00 00" the jump starts at offset 1, so its target 2 is its own
  // first operand byte. The call in the last row fills offsets 0 to 4, which puts the final 0x00
  // at 5.
  const WarningCase cases[] = {
      {"a value of 0x40000 becomes 0x3FFFF", "56 30 00 40", "56 7F 7F 3F", WarningKind::kValueTooLarge},
      {"a music name in a string variable becomes track 0", "0E 02 40 13", "0E 02 00",
       WarningKind::kMusicNameIsVariable},
      {"a target inside an instruction becomes 0", "01 1C 02 00 00 00", "01 1C 00 00 00",
       WarningKind::kBadJumpTarget},
      {"a target past the code becomes 0", "1B 00 10 00 00", "1B 00 00 00", WarningKind::kBadJumpTarget},
      {"a target on the final 0x00 becomes 0", "1B 05 00 00 00", "1B 00 00 00", WarningKind::kBadJumpTarget},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion conversion({ScenarioFile(Hex(c.in))});
    job::Bytes expected = Hex(c.out);
    if (expected.size() % 2 != 0) expected.push_back(0);
    EXPECT_EQ(ToHex(conversion.Code(0)), ToHex(expected));
    // The warnings of both passes are gathered in one list, so a size of 1 also means that only
    // one pass reports the problem. The assertion must stop the test here, because the next line
    // indexes the first element.
    ASSERT_EQ(conversion.warnings.size(), 1u);
    EXPECT_EQ(conversion.warnings[0].kind, c.warning);
  }
}

TEST(ScenarioTranslation, WellFormedInstructionsRaiseNoWarning) {
  // Holds the nearest valid neighbours of the warning cases: 3F FF 3F is 0x3FFFF, the largest
  // value that can be written, the jump names a real instruction start at offset 0, and the music
  // name is a literal ending in a digit.
  Conversion conversion({ScenarioFile(Hex("FF 'A' 00 01 58 01 15 FE 'B' 00 23 1C 00 00 00 00 0E 01 'B1' 00 56 3F FF 3F"))});
  EXPECT_TRUE(conversion.warnings.empty());
}

// A jump target of file 2 that was an instruction start only in file 1
// must not pick up file 1's offset.
TEST(ScenarioTranslation, OffsetsOfAnEarlierFileAreNeverUsed) {
  // In file 1 each of the offsets 0 to 3 starts a wait, so offset 3 has a mapping there. If it
  // survived into file 2, the jump would be written as 1C 00 00 03 without a warning.
  Conversion conversion({ScenarioFile(Hex("01 01 01 01")), ScenarioFile(Hex("1C 03 00 00 00"))});
  // File 2: its code offset 3 lies inside its jump.
  EXPECT_EQ(ToHex(conversion.Code(1)), "1C 00 00 00");
  EXPECT_TRUE(conversion.HasWarning(WarningKind::kBadJumpTarget));
}

// Data that ends inside an instruction: what was read of it is not
// written, everything before it is.
TEST(ScenarioTranslation, InstructionCutByTheEndOfTheDataIsNotWritten) {
  // In each row a complete 01 comes first, so the output shows both that earlier code is kept and
  // that nothing of the cut instruction follows it.
  const Case cases[] = {
      {"text without its zero", "01 FF 'AB'", "01"},
      {"jump with two target bytes", "01 1C 00 00", "01"},
      {"value cut", "01 56 30 00", "01"},
      {"choice without its end", "01 58 01 15 FF 'A' 00", "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The final 0x00 has to be left out, since it would act as data: it would end the text 'AB'
    // and supply the last byte of the value 30 00, making both instructions complete.
    Conversion conversion({ScenarioFile(Hex(c.in), /*final_zero=*/false)});
    // One written byte and its pad byte.
    EXPECT_EQ(ToHex(conversion.Code(0)), "01 00");
    // The choice row has already read the whole text 'A' when the data runs out, so an empty pool
    // shows that texts of an unfinished instruction are not stored either.
    EXPECT_EQ(conversion.builder().text_pool().size(), 0u);
  }
}

}  // namespace
