// The translation of every instruction of the game's bytecode into the
// handheld's: what is kept, in which order, in which field form, and which
// instructions are dropped. The operands come from the shared instruction
// decoder; this is only the written side.
#pragma once

#include "scenario/handheld_emitter.h"
#include "scenario/instruction_decoder.h"

namespace scenario {

// Emits the written form of one instruction decoded in WalkMode::kConversion.
// Writes nothing for a dropped instruction, for the final 0x00, for an
// instruction the data ends inside (its fields would be guesses) and for
// an unconditional jump to the very next instruction.
void EmitInstruction(const DecodedInstruction& ins, HandheldEmitter& out);

// 0x1C whose target is the next instruction: execution goes there anyway.
inline bool IsDroppedJump(const DecodedInstruction& ins) {
  return ins.opcode == 0x1C && !ins.operands.empty() && ins.operands[0].kind == DecodedKind::kTarget &&
         ins.operands[0].number == ins.offset + ins.size;
}

inline bool IsChoiceWithItems(const DecodedInstruction& ins) {
  return ins.opcode == 0x58 && ins.shape != nullptr && ins.known && ins.subcode >= 0x01 && ins.subcode <= 0x03;
}

// Calls visit with every message and choice text of an instruction, in the
// order they are written: what pass 1 pools is what pass 3 looks up.
template <typename Visit>
void ForEachMessageText(const DecodedInstruction& ins, Visit visit) {
  if (ins.truncated) return;
  if (ins.opcode == 0xFE || ins.opcode == 0xFF || IsChoiceWithItems(ins)) {
    for (const DecodedOperand& op : ins.operands) {
      if (op.kind == DecodedKind::kString) visit(op.text);
    }
  }
}

}  // namespace scenario
