// Decodes the game's scenario bytecode one instruction at a time, by the
// shapes of scenario/instruction_shapes.h. The listing and the three
// conversion passes all walk with it and differ only in the WalkMode.
//
// Contract: DecodeInstruction reads only inside `code` (the bytes after the
// 0x63-byte header, up to the end of what was read) and never fails on any
// input. An instruction that the data ends inside comes back with
// `truncated` set, holding the operands read so far (the last one with
// `complete` false when it was cut); its size runs to the end of the code.
// A walk stops after such an instruction, after the final 0x00 (a 0x00 that
// is the code's last byte), or at the end of the code.
//
// Typical walk:
//
//   InstructionWalker walker(CodeOf(file), WalkMode::kConversion);
//   DecodedInstruction ins;
//   while (walker.Next(ins)) {
//     if (ins.final) break;            // the 0x00 that ends the code
//     for (const DecodedOperand& op : ins.operands) { ... }
//     if (ins.truncated) break;        // Next would return false anyway
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "job/bytes.h"
#include "scenario/instruction_shapes.h"

namespace scenario {

// The listing and the passes read two things differently:
// - 0x10: the listing reads its subcode and operands; the passes take it as
//   a one-byte instruction without a row (they read the 0x10 forms only
//   inside choices).
// - 0x15: the listing reads the condition's first byte as a token starting
//   from depth 0; the passes take it as the opening '(' without looking at
//   it (a kConditionOpen operand) and start at depth 1. Both read the same
//   bytes for a condition that opens with '('.
enum class WalkMode : std::uint8_t { kListing, kConversion };

// One decoded element, in the order the bytes stand.
enum class DecodedKind : std::uint8_t {
  kByte,             // number = the byte
  kCount,            // number = the count
  kValue,            // number, flag_bit, role
  kString,           // text = the bytes before the 0x00
  kStringOperand,    // is_variable and number (the variable), or text (the literal)
  kTarget,           // number = the code offset
  kValueListEnd,     // the 0x00 that ends a value list
  kConditionOpen,    // kConversion: the condition's first byte, taken as '(' (number = the byte)
  kConditionToken,   // number = the token; a comparison's two kValue follow it
  kImageItemKind,    // number = the kind; its string and values follow
  kChoiceItem,       // number = the item byte; a 0xFE/0xFF item's kString, or a 0x10
                     // item's kInlineValueKind and values, follow
  kInlineValueKind,  // number = the kind byte after a 0x10 choice item
  kFlagSumKind,      // number = the kind byte of 0x5F 0x01; its values follow
  kKeyWait,          // the 0x01 after a message text that belongs to it
};

struct DecodedOperand {
  DecodedKind kind = DecodedKind::kByte;
  OperandKind source = OperandKind::kByte;  // the row's operand this element belongs to
  std::size_t shape_index = 0;              // index of that operand in shape->operands()
  ValueRole role = ValueRole::kNumber;      // of kValue
  std::uint8_t style = 0;                   // the listing style of the row's operand
  std::size_t offset = 0;                   // code offset of the first byte
  std::size_t size = 0;                     // bytes taken
  std::uint32_t number = 0;
  bool flag_bit = false;                    // of a value (bit 7 of its first byte)
  bool is_variable = false;                 // kStringOperand naming a string variable
  job::ByteView text;                       // kString, literal kStringOperand; borrows the code
  bool complete = true;                     // false: the data ended inside this element
};

// How a condition of 0x15 ended.
enum class ConditionEnd : std::uint8_t {
  kNone,        // no condition, or the data ended inside it
  kClosed,      // depth back at 0; the target follows
  kBadToken,    // a byte that is no token: it ends the instruction, no target
  kBelowZero,   // kListing only: more ')' than '(': ends the instruction, no target
};

struct DecodedInstruction {
  std::size_t offset = 0;  // code offset of the opcode
  std::size_t size = 0;    // bytes, opcode included; offset + size is the next instruction
  std::uint8_t opcode = 0;
  bool has_subcode = false;
  std::uint8_t subcode = 0;
  // The row read: nullptr for an opcode without a row (one byte; in
  // kConversion 0x10 too) or a subcode without a row (two bytes).
  const InstructionShape* shape = nullptr;
  // The opcode (and subcode) has a row of its own; false for the above and
  // for the "other subcodes" rows, which read operands all the same.
  bool known = false;
  // The 0x00 that is the code's last byte: the end of the code.
  bool final = false;
  bool truncated = false;  // the data ended inside this instruction
  ConditionEnd condition = ConditionEnd::kNone;
  std::vector<DecodedOperand> operands;
};

// The code of a scenario file: its bytes after the header (empty when the
// file is no longer than the header).
job::ByteView CodeOf(job::ByteView file);

// Decodes the instruction at code offset `offset` into out (its operand
// vector is reused). Returns false, leaving out cleared, when offset is at
// or past the end of the code.
bool DecodeInstruction(job::ByteView code, std::size_t offset, WalkMode mode, DecodedInstruction& out);

// Steps through the code from offset 0, instruction after instruction.
class InstructionWalker {
 public:
  InstructionWalker(job::ByteView code, WalkMode mode) : code_(code), mode_(mode) {}

  // Decodes the next instruction; false once the code is done: at the end of
  // the bytes, or after returning the final 0x00 or a truncated instruction.
  bool Next(DecodedInstruction& out);

  std::size_t offset() const { return offset_; }  // of the next instruction

 private:
  job::ByteView code_;
  WalkMode mode_;
  std::size_t offset_ = 0;
  bool done_ = false;
};

}  // namespace scenario
