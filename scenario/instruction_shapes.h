// The operand shapes of every instruction of the game's scenario bytecode,
// as one table of data. The listing and the three conversion passes all
// walk instructions with it (through scenario/instruction_decoder.h), so an
// instruction's length cannot differ between them.
//
// An instruction is an opcode byte, for the opcodes that have subcodes a
// subcode byte, then the operands of its row in order. An opcode without a
// row is one byte long; a subcode without a row makes the instruction two
// bytes long, except where the opcode's "other subcodes" row reads more
// (0x16 and 0x59 a value, 0x5C and 0x5D three values).
//
// Besides the shapes, a row carries what only the listing prints: its
// comment pattern and a few print styles. The passes ignore those.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace scenario {

// The code starts after a 0x63-byte header that nothing reads; code offsets
// (targets, the listing's addresses, the offset map) count from there.
inline constexpr std::size_t kCodeStart = 0x63;

// The listing's comment for an opcode or subcode without a row of its own:
// 未知のコマンド
inline constexpr std::string_view kUnknownInstructionComment = "\x96\xa2\x92m\x82\xcc\x83R\x83}\x83\x93\x83h";

// What a value stands for.
enum class ValueRole : std::uint8_t {
  kNumber,          // listed v%d
  kFlag,            // a numeric game variable, listed f%04x
  kBitFlag,         // a one-bit game variable, listed b%04x
  kStringVariable,  // listed @%04x
};

enum class OperandKind : std::uint8_t {
  kByte,             // one raw byte
  kCount,            // one raw byte, the repeat count of the row's per-count operand
  kValue,            // a variable length value in the shape's role
  kString,           // bytes up to a 0x00
  kStringOperand,    // '@' and a value, or a string
  kTarget,           // 4-byte little-endian code offset
  kCondition,        // the token stream of 0x15; the row's target follows only when it closes
  kValueList,        // values up to a 0x00 byte, which belongs to the instruction
  kImageItems,       // per count: a kind byte and what ImageItemShapeOf(kind) requires
  kChoiceItems,      // item bytes up to and including 0x23 (ChoiceItemOf)
  kNameEntries,      // per count: a string and a number
  kFlagSumTerms,     // 0x5F 0x01: a kind byte and the values FlagSumShapeOf(kind) requires
  kOptionalKeyWait,  // a 0x01 right after, when there is one, belongs to the instruction
};

// Listing-only print styles of an operand (bit set).
inline constexpr std::uint8_t kStyleDecimal = 0x01;    // byte or count as ,%d instead of ,%02x
inline constexpr std::uint8_t kStyleSpaced = 0x02;     // number as , v%d (a blank after the comma)
inline constexpr std::uint8_t kStyleHidden = 0x04;     // read, not printed
inline constexpr std::uint8_t kStyleListEnd = 0x08;    // the 0x00 ending a value list prints ,0
inline constexpr std::uint8_t kStyleOwnLines = 0x10;   // each one on a line of its own after the comment

struct OperandShape {
  OperandKind kind = OperandKind::kByte;
  ValueRole role = ValueRole::kNumber;  // of kValue (and of kValueList's values: numbers)
  std::uint8_t repeat = 1;              // that many of this operand, one after another
  bool per_count = false;               // repeat is the value of the row's kCount byte instead
  std::uint8_t style = 0;
};

inline constexpr std::size_t kMaxOperandShapes = 5;

struct InstructionShape {
  std::uint8_t opcode = 0;
  bool has_subcode = false;
  // Subcodes this row covers: first, first + step, ... up to last.
  std::uint8_t subcode_first = 0;
  std::uint8_t subcode_last = 0;
  std::uint8_t subcode_step = 1;
  // False for an opcode's "other subcodes" row: the instruction is unknown,
  // its operands are still read.
  bool known = true;
  // Decoded with its subcode by the listing only; the passes take such an
  // opcode as a one-byte instruction (0x10).
  bool listing_only = false;
  std::array<OperandShape, kMaxOperandShapes> operand_array{};
  std::uint8_t operand_count = 0;
  // The listing's comment: a printf-style pattern in code page 932 whose
  // %d/%x placeholders take the instruction's values in order and whose %s
  // placeholders take its strings in order (or, with setting_base >= 0, the
  // setting name). Empty: the line has no comment.
  std::string_view comment;
  // Rows named after a setting: setting_base + (subcode - setting_origin) / 2
  // is the row of SettingName whose name fills the comment's %s.
  std::int8_t setting_base = -1;
  std::uint8_t setting_origin = 0;

  std::span<const OperandShape> operands() const { return {operand_array.data(), operand_count}; }
  constexpr bool covers(std::uint8_t subcode) const {
    return subcode >= subcode_first && subcode <= subcode_last && (subcode - subcode_first) % subcode_step == 0;
  }
  int SettingRow(std::uint8_t subcode) const {
    return setting_base < 0 ? -1 : setting_base + (subcode - setting_origin) / 2;
  }
};

// Every row, in opcode order; an opcode's "other subcodes" row, where it has
// one, is its last.
std::span<const InstructionShape> InstructionShapes();

// The first of the opcode's rows, nullptr for an opcode without a row (a
// one-byte unknown instruction). Whether it has subcodes and whether it is
// read by the listing only hold for all the opcode's rows, so this one
// lookup tells the decoder both, and the row, for every instruction.
const InstructionShape* FirstOpcodeRow(std::uint8_t opcode);

// True when the opcode has rows with subcodes (0x10 included).
inline bool OpcodeHasSubcode(std::uint8_t opcode) {
  const InstructionShape* row = FirstOpcodeRow(opcode);
  return row != nullptr && row->has_subcode;
}

// The row of an opcode that has no subcode, from its first row; nullptr for
// an opcode without a row (a one-byte unknown instruction) or one with
// subcodes.
inline const InstructionShape* OpcodeShapeOf(const InstructionShape* first_row) {
  return first_row != nullptr && !first_row->has_subcode ? first_row : nullptr;
}

// The row of an opcode with subcodes for this subcode: the subcode's own
// row, else the opcode's "other subcodes" row, else nullptr (unknown, no
// operands: two bytes long).
const InstructionShape* FindSubcodeShape(std::uint8_t opcode, std::uint8_t subcode);

// Condition tokens of 0x15.
enum class ConditionTokenKind : std::uint8_t {
  kOpen,         // 0x28 '(': depth + 1
  kClose,        // 0x29 ')': depth - 1
  kConnective,   // 0x26, 0x27: and / or, which one is not known
  kSkip,         // 0x2A
  kComparison,   // 0x36 to 0x55: two values follow
  kInvalid,      // anything else: the condition ends with this byte
};
ConditionTokenKind ClassifyConditionToken(std::uint8_t token);

struct ComparisonShape {
  ValueRole left = ValueRole::kNumber;
  ValueRole right = ValueRole::kNumber;
  std::string_view op;      // "==", "!=", "&", ... ; empty for never_true
  bool never_true = false;  // 0x3C-0x40, 0x4A-0x4E: listed as always false, still two values
};
// token must be a comparison token (0x36 to 0x55).
const ComparisonShape& ComparisonShapeOf(std::uint8_t token);

// Image items of 0x0B 0x22 and 0x24: kind 1 a string, 2 a string (an image
// name) and a number, 3 a string and 6 numbers, 4 a string and 7 numbers;
// any other kind nothing more (unknown).
struct ImageItemShape {
  bool known = false;
  std::uint8_t numbers = 0;  // after the string
};
ImageItemShape ImageItemShapeOf(std::uint8_t kind);

// Item bytes of a choice (0x58 0x01 to 0x03).
enum class ChoiceItemKind : std::uint8_t {
  kTextWithSubstitution,  // 0xFF, a string follows: a choice text
  kTextPlain,             // 0xFE, a string follows: a choice text
  kInlineValue,           // 0x10, a kind byte and InlineValueShapeOf(kind) follow
  kEnd,                   // 0x23: the last byte of the instruction
  kSkip,                  // 0x22, 0x00: listed as "skip"
  kMark,                  // 0x28: listed as "???"
  kOther,                 // anything else: skipped without comment
};
ChoiceItemKind ChoiceItemOf(std::uint8_t item);

// The 0x10 forms inside a choice: kind 1 a number, 2 two numbers (width,
// number), 3 a string variable; other kinds nothing (unknown). They read the
// same bytes as instructions 0x10 0x01 to 0x03.
struct InlineValueShape {
  bool known = false;
  std::uint8_t count = 0;
  std::array<ValueRole, 2> roles{};
  std::string_view comment;  // the listing's, as for InstructionShape::comment
};
InlineValueShape InlineValueShapeOf(std::uint8_t kind);

// The kind byte of 0x5F 0x01 and the values it requires: 0x01 a flag, 0x02
// two flags, 0x11 a bit flag, 0x12 two bit flags, other kinds nothing.
struct FlagSumShape {
  bool known = false;
  std::uint8_t count = 0;
  ValueRole role = ValueRole::kFlag;
  std::string_view comment;  // takes the row's flag, then these values
};
FlagSumShape FlagSumShapeOf(std::uint8_t kind);

// The twenty game settings that 0x73 0x10-0x30 and 0x0E 0x30-0x35 name;
// an empty view for a row outside 0 to 19.
std::string_view SettingName(int row);

}  // namespace scenario
