// The scenario assembler against the operand readers it writes for.
#include "tools/scenario_assembler.h"

#include <gtest/gtest.h>

#include "scenario/instruction_decoder.h"
#include "scenario/value_reader.h"

namespace {

// Values go out through num() and come back through the scenario reader, so writer and reader are
// held to one encoding.
TEST(ScenarioAssemblerTest, ValuesReadBackInTheirShortestForm) {
  struct Case {
    std::uint32_t v;
    // The first byte gives four bits to flag and length and four to the number, so n bytes hold 8n
    // - 4 bits: 15 fits one byte, 0xFFF two, 0xFFFFF three.
    std::size_t size;
  } cases[] = {{0, 1}, {15, 1}, {16, 2}, {0xFFF, 2}, {0x1000, 3}, {0xFFFFF, 3}, {0x100000, 4}, {0xFFFFFFFF, 5}};
  for (const Case& c : cases) {
    tools::Script s;
    s.num(c.v);
    const job::Bytes code = s.Code();
    EXPECT_EQ(code.size(), c.size) << c.v;
    EXPECT_NE(code[0], 0x00) << c.v;  // never the end of a value list
    job::ByteReader reader(code);
    EXPECT_EQ(scenario::ReadValue(reader).number, c.v);
    EXPECT_TRUE(reader.at_end());
  }
  tools::Script flagged;
  // 0x345 in two bytes puts its low nibble 5 beside the length 2, then 0x34.
  flagged.value(10, 1, true).value(0x345, 2);
  EXPECT_EQ(flagged.Code(), (job::Bytes{0x9A, 0x25, 0x34}));
}

TEST(ScenarioAssemblerTest, LabelsResolveForwardAndBackward) {
  tools::Script s;
  // A jump takes five bytes, so the opcodes fall on 0, 1, 6, 11 and 15. Targets count from the
  // start of the code, not of the file.
  s.label("top").op(0x01).op(0x1C).target("end").op(0x1B).target("top").op(0xFE).str("AB").label("end").op(0x01);
  const job::Bytes file = s.File();
  ASSERT_EQ(file.size(), 0x63u + 16 + 1);
  EXPECT_EQ(file.back(), 0x00);
  const job::ByteView code = scenario::CodeOf(file);
  scenario::DecodedInstruction ins;
  ASSERT_TRUE(scenario::DecodeInstruction(code, 1, scenario::WalkMode::kConversion, ins));
  EXPECT_EQ(ins.operands[0].number, 15u);  // "end"
  ASSERT_TRUE(scenario::DecodeInstruction(code, 6, scenario::WalkMode::kConversion, ins));
  EXPECT_EQ(ins.operands[0].number, 0u);  // "top"
  EXPECT_EQ(code[15], 0x01);
}

}  // namespace
