#include "scenario/handheld_translation.h"

#include <string_view>

#include "scenario/value_reader.h"

namespace scenario {
namespace {

std::string_view AsName(job::ByteView text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// Every value of the instruction as H, in order.
void Values(const DecodedInstruction& ins, HandheldEmitter& out) {
  for (const DecodedOperand& op : ins.operands) {
    if (op.kind == DecodedKind::kValue) out.Value(op.number);
  }
}

// The first value only (0x59 0x06 and 0x08 keep nothing more).
void FirstValue(const DecodedInstruction& ins, HandheldEmitter& out) {
  for (const DecodedOperand& op : ins.operands) {
    if (op.kind == DecodedKind::kValue) {
      out.Value(op.number);
      return;
    }
  }
}

void OpcodeAndSubcode(const DecodedInstruction& ins, HandheldEmitter& out) {
  out.Byte(ins.opcode);
  out.Byte(ins.subcode);
}

// The image name of a string operand; a string variable is looked up by
// its "@%04x" name, which names no image.
void ImageOfStringOperand(const DecodedOperand& op, HandheldEmitter& out) {
  if (op.is_variable) {
    out.ImageNumber(StringVariableName(op.number));
  } else {
    out.ImageNumber(AsName(op.text));
  }
}

void Pictures(const DecodedInstruction& ins, HandheldEmitter& out) {
  OpcodeAndSubcode(ins, out);
  if (ins.shape == nullptr) return;
  const auto& ops = ins.operands;
  switch (ins.subcode) {
    case 0x01:
    case 0x03:
    case 0x05:  // the value is not kept
      ImageOfStringOperand(ops[0], out);
      break;
    case 0x10:  // a string variable keeps only a 0x40 mark
      if (ops[0].is_variable) {
        out.Byte(0x40);
      } else {
        out.ImageNumber(AsName(ops[0].text));
      }
      out.Value(ops[1].number);
      break;
    case 0x22:
    case 0x24:  // count, then each item's kind, kind 2 with its image number
      for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind == DecodedKind::kCount) out.Byte(ops[i].number);
        if (ops[i].kind == DecodedKind::kImageItemKind) {
          out.Byte(ops[i].number);
          if (ops[i].number == 0x02) out.ImageNumber(AsName(ops[i + 1].text));
        }
      }
      break;
    default:  // the other forms keep opcode and subcode only
      break;
  }
}

void Sound(const DecodedInstruction& ins, HandheldEmitter& out) {
  if (ins.shape == nullptr) return;  // unknown subcodes (0x04 among them) are dropped
  const std::uint8_t sub = ins.subcode;
  if ((sub >= 0x01 && sub <= 0x03) || (sub >= 0x05 && sub <= 0x07)) {
    OpcodeAndSubcode(ins, out);
    const DecodedOperand& name = ins.operands[0];
    out.MusicNumber(name.is_variable, name.text);
  } else if (sub == 0x10) {
    OpcodeAndSubcode(ins, out);
    out.Byte(ins.operands[0].number & 0xFF);
  }
}

// The opening '(' is not written; every token is, comparisons with their
// two values, and the target when the condition closed.
void Condition(const DecodedInstruction& ins, HandheldEmitter& out) {
  out.Byte(0x15);
  for (const DecodedOperand& op : ins.operands) {
    switch (op.kind) {
      case DecodedKind::kConditionToken:
        out.Byte(op.number);
        break;
      case DecodedKind::kValue:
        out.Value(op.number);
        break;
      case DecodedKind::kTarget:
        out.WriteJumpTarget(op.number);
        break;
      default:
        break;
    }
  }
}

// 0x1D, 0x1E: the count and every target; the flag is not kept.
void IndirectJump(const DecodedInstruction& ins, HandheldEmitter& out) {
  out.Byte(ins.opcode);
  for (const DecodedOperand& op : ins.operands) {
    if (op.kind == DecodedKind::kCount) out.Byte(op.number);
    if (op.kind == DecodedKind::kTarget) out.WriteJumpTarget(op.number);
  }
}

// 0x58 0x01-0x03: the leading values are not kept; a count of texts, then
// in item order each text's position and each inline value's kind and
// values. Every other item byte, the ending 0x23 included, is dropped.
void Choice(const DecodedInstruction& ins, HandheldEmitter& out) {
  out.Byte(0x58);
  const std::size_t count_at = out.ReserveByte();
  unsigned texts = 0;
  for (const DecodedOperand& op : ins.operands) {
    if (op.source != OperandKind::kChoiceItems) continue;
    switch (op.kind) {
      case DecodedKind::kString:
        out.Text(op.text);
        ++texts;
        break;
      case DecodedKind::kInlineValueKind:
        out.Byte(op.number);
        break;
      case DecodedKind::kValue:
        out.Value(op.number);
        break;
      default:
        break;
    }
  }
  out.PatchByte(count_at, static_cast<std::uint8_t>(texts & 0xFF));
}

void StringVariables(const DecodedInstruction& ins, HandheldEmitter& out) {
  OpcodeAndSubcode(ins, out);
  switch (ins.subcode) {
    case 0x01:  // the variable, then the image number of the string
      out.Value(ins.operands[0].number);
      out.ImageNumber(AsName(ins.operands[1].text));
      break;
    case 0x06:
    case 0x08:
      FirstValue(ins, out);
      break;
    default:
      Values(ins, out);
      break;
  }
}

// 0x5F 0x01: the flag, the kind byte k and k's values.
void FlagSum(const DecodedInstruction& ins, HandheldEmitter& out) {
  OpcodeAndSubcode(ins, out);
  if (ins.subcode == 0x01) {
    for (const DecodedOperand& op : ins.operands) {
      if (op.kind == DecodedKind::kValue) out.Value(op.number);
      if (op.kind == DecodedKind::kFlagSumKind) out.Byte(op.number);
    }
  } else if (ins.subcode == 0x10) {
    Values(ins, out);
  }
}

void MessageText(const DecodedInstruction& ins, HandheldEmitter& out) {
  bool key_wait = false;
  for (const DecodedOperand& op : ins.operands) key_wait = key_wait || op.kind == DecodedKind::kKeyWait;
  // 0xFC / 0xFD: display, then wait for a key.
  out.Byte(key_wait ? ins.opcode - 2 : ins.opcode);
  out.Text(ins.operands[0].text);
}

}  // namespace

void EmitInstruction(const DecodedInstruction& ins, HandheldEmitter& out) {
  if (ins.final || ins.truncated) return;
  out.SetInstruction(ins.offset);
  switch (ins.opcode) {
    case 0x01:
      out.Byte(0x01);
      break;
    case 0x0B:
      Pictures(ins, out);
      break;
    case 0x0E:
      Sound(ins, out);
      break;
    case 0x15:
      Condition(ins, out);
      break;
    case 0x16:
      OpcodeAndSubcode(ins, out);
      out.ScenarioIndex(ins.operands[0].number);
      break;
    case 0x18:
    case 0x19:
    case 0x5C:
    case 0x5D:
      OpcodeAndSubcode(ins, out);
      Values(ins, out);
      break;
    case 0x1B:
      out.Byte(0x1B);
      out.WriteJumpTarget(ins.operands[0].number);
      break;
    case 0x1C:
      if (IsDroppedJump(ins)) break;
      out.Byte(0x1C);
      out.WriteJumpTarget(ins.operands[0].number);
      break;
    case 0x1D:
    case 0x1E:
      IndirectJump(ins, out);
      break;
    case 0x20:
      OpcodeAndSubcode(ins, out);
      break;
    case 0x37:
    case 0x39:
    case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x43:
    case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F: case 0x50: case 0x51:
    case 0x56:
    case 0x57:
      out.Byte(ins.opcode);
      Values(ins, out);
      break;
    case 0x58:
      if (IsChoiceWithItems(ins)) {
        Choice(ins, out);
      } else {
        out.Byte(0x58);  // the subcode is not kept
      }
      break;
    case 0x59:
      StringVariables(ins, out);
      break;
    case 0x5B:
      OpcodeAndSubcode(ins, out);
      if (ins.subcode == 0x01 || ins.subcode == 0x02) Values(ins, out);  // the list's 0x00 is not kept
      break;
    case 0x5F:
      FlagSum(ins, out);
      break;
    case 0xFE:
    case 0xFF:
      MessageText(ins, out);
      break;
    default:
      // Dropped: 0x00 inside the code, opcodes without a row, 0x02-0x06,
      // 0x0C, 0x13, 0x17, 0x2C, 0x60-0x76 and 0x10 outside a choice.
      break;
  }
}

}  // namespace scenario
