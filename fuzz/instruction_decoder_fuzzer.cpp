// The game's bytecode walker in both of its modes on any scenario file:
// instructions follow each other without gaps, every operand lies inside
// its instruction and the code, and a walk always ends.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenario/instruction_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const job::ByteView code = scenario::CodeOf(job::ByteView(data, size));
  FUZZ_CHECK(code.size() == (size > 0x63 ? size - 0x63 : 0));
  for (const scenario::WalkMode mode : {scenario::WalkMode::kListing, scenario::WalkMode::kConversion}) {
    scenario::InstructionWalker walker(code, mode);
    scenario::DecodedInstruction ins;
    std::size_t expected_offset = 0;
    std::size_t steps = 0;
    while (walker.Next(ins)) {
      FUZZ_CHECK(++steps <= code.size());
      FUZZ_CHECK(ins.offset == expected_offset);
      FUZZ_CHECK(ins.size >= 1);
      FUZZ_CHECK(ins.offset + ins.size <= code.size());
      for (const scenario::DecodedOperand& op : ins.operands) {
        FUZZ_CHECK(op.offset >= ins.offset);
        FUZZ_CHECK(op.offset + op.size <= ins.offset + ins.size);
        if (!op.text.empty()) {
          FUZZ_CHECK(op.text.data() >= code.data() && op.text.data() + op.text.size() <= code.data() + code.size());
        }
        if (!op.complete) FUZZ_CHECK(ins.truncated);
      }
      if (ins.truncated) FUZZ_CHECK(ins.offset + ins.size == code.size());
      if (ins.final) FUZZ_CHECK(ins.offset + 1 == code.size());
      expected_offset = ins.offset + ins.size;
      FUZZ_CHECK(walker.offset() == expected_offset);
    }
  }
  return 0;
}
