#include "scenario/offset_map.h"

#include "scenario/handheld_emitter.h"
#include "scenario/handheld_translation.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

std::uint32_t MapScenarioOffsets(job::ByteView file, OffsetMap& map) {
  const job::ByteView code = CodeOf(file);
  map.Reset(code.size());
  std::uint32_t out = 0;
  std::uint32_t split = 0;
  InstructionWalker walker(code, WalkMode::kConversion);
  DecodedInstruction ins;
  while (walker.Next(ins)) {
    if (ins.final) break;
    map.Set(ins.offset, out);
    HandheldEmitter counter;
    EmitInstruction(ins, counter);
    out += static_cast<std::uint32_t>(counter.size());
    for (const DecodedOperand& op : ins.operands) {
      if (op.kind == DecodedKind::kKeyWait) map.Set(op.offset, out);
    }
    // Execution never runs on from an unconditional jump, so the marker
    // can stand right after one without being executed.
    if (ins.opcode == 0x1C && counter.size() > 0 && out > kSplitThreshold && split == 0) {
      split = out;
      if (out % 2 != 0) ++out;
      out += 4;
    }
  }
  return split;
}

}  // namespace scenario
