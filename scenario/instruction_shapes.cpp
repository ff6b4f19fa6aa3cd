/*
 * Holds the operand layout of the bytecode as constant data and answers lookups into it. Small
 * constexpr helpers build the rows of kShapes; from these the compiler derives kIndex, the row
 * range of an opcode, and then kSubcodeRows, the row for an opcode and subcode together. Both rely
 * on the row order that a static_assert checks. A decoder asks FirstOpcodeRow whether a subcode
 * follows, then FindSubcodeShape for the row, and walks its operands. The smaller functions
 * classify bytes inside conditions, choices, image items and flag sums, where the layout depends
 * on a byte met on the way.
 */
#include "scenario/instruction_shapes.h"

#include <algorithm>
#include <initializer_list>

namespace scenario {
namespace {

// Operand shorthands for the table below.
constexpr OperandShape Op(OperandKind kind, ValueRole role = ValueRole::kNumber, int repeat = 1,
                          std::uint8_t style = 0) {
  // Sets four fields and leaves per_count to PerCount. A repeated operand is a single entry:
  // {StrOp(), Num(15)} takes two places in the row, yet decodes to sixteen elements.
  OperandShape s;
  s.kind = kind;
  s.role = role;
  // Kept in one byte, so a repeat above 255 would wrap to a smaller number without an error.
  s.repeat = static_cast<std::uint8_t>(repeat);
  s.style = style;
  return s;
}
constexpr OperandShape Byte(std::uint8_t style = 0) { return Op(OperandKind::kByte, ValueRole::kNumber, 1, style); }
// Later PerCount operands of the same row repeat by the byte read here, so it has to stand before
// them. Other operands may come between, as in 0x0B 0x22.
constexpr OperandShape Count(std::uint8_t style = 0) { return Op(OperandKind::kCount, ValueRole::kNumber, 1, style); }
constexpr OperandShape Num(int n = 1, std::uint8_t style = 0) { return Op(OperandKind::kValue, ValueRole::kNumber, n, style); }
// Flag, Bit and StrVar take their bytes just as Num does. They differ in the role, which is copied
// to each decoded value and tells whether its number names a flag, a bit flag or a string
// variable, or is a plain number.
constexpr OperandShape Flag(int n = 1) { return Op(OperandKind::kValue, ValueRole::kFlag, n); }
constexpr OperandShape Bit(int n = 1) { return Op(OperandKind::kValue, ValueRole::kBitFlag, n); }
constexpr OperandShape StrVar(int n = 1) { return Op(OperandKind::kValue, ValueRole::kStringVariable, n); }
constexpr OperandShape Str() { return Op(OperandKind::kString); }
// Unlike with Str, a string variable can stand in place of the text; the decoded element then has
// is_variable set and carries the variable's number.
constexpr OperandShape StrOp() { return Op(OperandKind::kStringOperand); }
// A target is four bytes, little-endian, and counts from the start of the code, not of the file.
constexpr OperandShape Target(std::uint8_t style = 0) { return Op(OperandKind::kTarget, ValueRole::kNumber, 1, style); }
// The jump target has to be an operand of its own after this one: when a condition ends on a bad
// token, the decoder leaves the rest of the row unread.
constexpr OperandShape Condition() { return Op(OperandKind::kCondition); }
// Ends at a 0x00 found where a value would start, so the row needs no count. The end byte is
// decoded as an element too.
constexpr OperandShape ValueList(std::uint8_t style = 0) { return Op(OperandKind::kValueList, ValueRole::kNumber, 1, style); }
// Runs until the item byte 0x23, however many items come before it.
constexpr OperandShape ChoiceItems() { return Op(OperandKind::kChoiceItems); }
// One kind byte decides how many values follow and whether they are flags or bit flags;
// FlagSumShapeOf holds that choice.
constexpr OperandShape FlagSumTerms() { return Op(OperandKind::kFlagSumTerms); }
// Yields one element or none. Reaching the end of the data in its place does not truncate the
// instruction.
constexpr OperandShape KeyWait() { return Op(OperandKind::kOptionalKeyWait); }
// Swaps the fixed repeat for the count byte read earlier in the row; repeat is then ignored.
// Example 0x5F 0x20: a count byte of 3 gives the count, two flags and three numbers, six elements
// in all. A count of 0 gives no repeated element.
constexpr OperandShape PerCount(OperandShape s) {
  s.per_count = true;
  return s;
}
// One repetition reads a whole item, its kind byte, string and values, so the count is of items
// and not of values.
constexpr OperandShape ImageItems() { return PerCount(Op(OperandKind::kImageItems)); }
// Each repetition is a string followed by one number, so a count of 2 decodes to four elements.
constexpr OperandShape NameEntries() { return PerCount(Op(OperandKind::kNameEntries)); }

using Operands = std::initializer_list<OperandShape>;

// A row covers first to last, both included. Too many operands cannot slip in unnoticed: kShapes
// is constexpr, so a write past operand_array stops the build.
constexpr InstructionShape Make(std::uint8_t opcode, bool has_subcode, int first, int last, int step, Operands ops,
                                std::string_view comment) {
  InstructionShape s;
  s.opcode = opcode;
  s.has_subcode = has_subcode;
  s.subcode_first = static_cast<std::uint8_t>(first);
  s.subcode_last = static_cast<std::uint8_t>(last);
  s.subcode_step = static_cast<std::uint8_t>(step);
  for (const OperandShape& o : ops) s.operand_array[s.operand_count++] = o;
  s.comment = comment;
  return s;
}
// An opcode without subcode.
constexpr InstructionShape Plain(std::uint8_t opcode, Operands ops, std::string_view comment) {
  // The subcode range 0 to 0 is a filler here; has_subcode is false and is tested before the range
  // is looked at.
  return Make(opcode, false, 0, 0, 1, ops, comment);
}
// One subcode, a range of subcodes, or every second subcode of a range.
constexpr InstructionShape Sub(std::uint8_t opcode, int subcode, Operands ops, std::string_view comment) {
  return Make(opcode, true, subcode, subcode, 1, ops, comment);
}
constexpr InstructionShape Subs(std::uint8_t opcode, int first, int last, Operands ops, std::string_view comment) {
  return Make(opcode, true, first, last, 1, ops, comment);
}
constexpr InstructionShape EverySecond(std::uint8_t opcode, int first, int last, Operands ops,
                                       std::string_view comment) {
  // With step 2 the range 0x10 to 0x12 stands for 0x10 and 0x12 alone. The subcodes in between
  // belong to a second row with other operands, which starts one higher.
  return Make(opcode, true, first, last, 2, ops, comment);
}
// The operands an unknown subcode of the opcode still reads.
constexpr InstructionShape Other(std::uint8_t opcode, Operands ops, std::string_view comment) {
  // Covers all 256 subcodes, so it catches whatever the rows before it did not and has to come
  // after them. Clearing known lets a caller tell such a subcode from a listed one although its
  // operands are read all the same.
  InstructionShape s = Make(opcode, true, 0x00, 0xFF, 1, ops, comment);
  s.known = false;
  return s;
}
// For an opcode with subcodes, kConversion looks at this mark on the first row only, so the rows
// of one opcode have to carry it together or not at all.
constexpr InstructionShape ListingOnly(InstructionShape s) {
  s.listing_only = true;
  return s;
}
// Ties a row to kSettingNames: the rows of 0x73 count from name 0 at subcode 0x10, those of 0x0E
// from name 17 at subcode 0x30.
constexpr InstructionShape Setting(InstructionShape s, int base, int origin) {
  s.setting_base = static_cast<std::int8_t>(base);
  s.setting_origin = static_cast<std::uint8_t>(origin);
  return s;
}

// Comments, as code page 932 bytes.
constexpr std::string_view kUnnamed = "???";
constexpr std::string_view kNone = "";
// Shared by catch-all rows and by FlagSumShapeOf for an unknown kind, so both show the same text.
constexpr std::string_view kUnknown = kUnknownInstructionComment;
// A hex escape takes in every hex digit that follows it, so a literal is closed and reopened where
// the next text byte is one of 0-9, a-f or A-F. Example: "\x95" "b" is the two bytes 0x95 0x62,
// while without the gap it would be one escape that is too large. The second byte of a character
// can also be a backslash, which has to be doubled, as in kDisplay.
constexpr std::string_view kEndOfCode = "\x8fI\x92[";                                  // 終端
constexpr std::string_view kWaitForKey = "\x83L\x81[\x91\xd2\x82\xbf";                 // キー待ち
constexpr std::string_view kBgm = "BGM\x8d\xc4\x90\xb6";                               // BGM再生
constexpr std::string_view kQuotedSetting = "\"%s\"";
constexpr std::string_view kAvi = "AVI\x8a\xd6\x8cW";  // AVI関係
constexpr std::string_view kMpg = "MPG\x8a\xd6\x8cW";  // MPG関係
// 式の評価
constexpr std::string_view kCondition = "\x8e\xae\x82\xcc\x95]\x89\xbf";
// SEEN%03d.TXTへジャンプ？
constexpr std::string_view kSceneJump = "SEEN%03d.TXT\x82\xd6\x83W\x83\x83\x83\x93\x83v\x81H";
// SEEN%03d.TXTをサブルーチンコール？
constexpr std::string_view kSceneCall =
    "SEEN%03d.TXT\x82\xf0\x83T\x83u\x83\x8b\x81[\x83`\x83\x93\x83R\x81[\x83\x8b\x81H";
// SEEN%03d.TXT未知のコマンド
constexpr std::string_view kSceneUnknown = "SEEN%03d.TXT\x96\xa2\x92m\x82\xcc\x83R\x83}\x83\x93\x83h";
// 選択肢開始
constexpr std::string_view kChoiceStart = "\x91I\x91\xf0\x8e\x88\x8aJ\x8en";
// 表示
constexpr std::string_view kDisplay = "\x95\\\x8e\xa6";

// Rows stand in ascending opcode order. Within an opcode the first row that covers a subcode wins,
// so a catch-all made by Other goes last. An operand left out or added here shifts where the next
// instruction is taken to start, and the rest of the walk goes wrong with it. Number placeholders
// in a comment follow the order of the row's values: 0x5C 0x01 has {Flag(2), Num()} and a text
// with two %04x and then %d.
constexpr InstructionShape kShapes[] = {
    Plain(0x00, {}, kEndOfCode),
    Plain(0x01, {}, kWaitForKey),
    Plain(0x02, {Byte()}, kUnnamed),
    Plain(0x03, {}, kUnnamed),
    Plain(0x04, {Byte()}, kUnnamed),
    Plain(0x05, {Num()}, kUnnamed),
    Plain(0x06, {Num()}, kUnnamed),

    // Pictures; the string operand of 0x01, 0x03, 0x05 and 0x10 is an image name.
    Sub(0x0B, 0x01, {StrOp(), Num()}, kUnnamed),
    Sub(0x0B, 0x02, {StrOp(), Num(15)}, kUnnamed),
    Sub(0x0B, 0x03, {StrOp(), Num()}, kUnnamed),
    Sub(0x0B, 0x04, {StrOp(), Num(15)}, kUnnamed),
    Sub(0x0B, 0x05, {StrOp(), Num()}, kUnnamed),
    Sub(0x0B, 0x06, {StrOp(), Num(15)}, kUnnamed),
    Sub(0x0B, 0x10, {StrOp(), Num()}, kUnnamed),
    Sub(0x0B, 0x22, {Count(kStyleDecimal), StrOp(), Num(), ImageItems()}, kUnnamed),
    Sub(0x0B, 0x23, {Byte(), Num()}, kUnnamed),
    Sub(0x0B, 0x24, {Count(kStyleDecimal), Num(2), ImageItems()}, kUnnamed),
    Sub(0x0B, 0x25, {Byte(), Num()}, kUnnamed),
    Sub(0x0B, 0x30, {}, kUnnamed),
    Subs(0x0B, 0x31, 0x33, {Num()}, kUnnamed),
    Subs(0x0B, 0x50, 0x54, {}, kUnnamed),

    Sub(0x0C, 0x10, {StrOp(), Num()}, kUnnamed),
    Subs(0x0C, 0x11, 0x12, {StrOp(), ValueList()}, kUnnamed),
    Sub(0x0C, 0x13, {StrOp(), Num(4)}, kUnnamed),
    Sub(0x0C, 0x16, {StrOp(), Num(3)}, kUnnamed),
    Subs(0x0C, 0x17, 0x18, {StrOp(), ValueList()}, kUnnamed),
    Sub(0x0C, 0x19, {StrOp(), Num(4)}, kUnnamed),
    Sub(0x0C, 0x1A, {StrOp(), ValueList()}, kUnnamed),
    Sub(0x0C, 0x20, {StrOp(), ValueList()}, kUnnamed),
    Sub(0x0C, 0x21, {}, kUnnamed),
    Sub(0x0C, 0x24, {StrOp(), ValueList()}, kUnnamed),
    Sub(0x0C, 0x25, {}, kUnnamed),
    Sub(0x0C, 0x30, {StrOp(), ValueList()}, kUnnamed),

    // Sound; the string operand of 0x01-0x03 and 0x05-0x07 is a music name.
    Subs(0x0E, 0x01, 0x03, {StrOp()}, kBgm),
    Subs(0x0E, 0x05, 0x07, {StrOp()}, kBgm),
    Sub(0x0E, 0x10, {Num()}, kUnnamed),
    Subs(0x0E, 0x11, 0x14, {}, kNone),
    Subs(0x0E, 0x20, 0x21, {}, kNone),
    Setting(Sub(0x0E, 0x30, {StrOp()}, kQuotedSetting), 17, 0x30),
    Setting(Sub(0x0E, 0x31, {StrOp(), Num()}, kQuotedSetting), 17, 0x30),
    Setting(Sub(0x0E, 0x32, {StrOp()}, kQuotedSetting), 17, 0x30),
    Setting(Sub(0x0E, 0x33, {StrOp(), Num()}, kQuotedSetting), 17, 0x30),
    Setting(Sub(0x0E, 0x34, {StrOp()}, kQuotedSetting), 17, 0x30),
    Setting(Sub(0x0E, 0x35, {StrOp(), Num()}, kQuotedSetting), 17, 0x30),
    Sub(0x0E, 0x36, {}, kNone),
    Sub(0x0E, 0x37, {Num()}, kNone),
    Sub(0x0E, 0x38, {}, kNone),
    Sub(0x0E, 0x39, {Num()}, kNone),
    Sub(0x0E, 0x3A, {}, kNone),
    Sub(0x0E, 0x44, {Num()}, kNone),
    Sub(0x0E, 0x50, {Str(), Num(4)}, kAvi),
    Sub(0x0E, 0x51, {Num(4)}, kAvi),
    Sub(0x0E, 0x52, {Str()}, kNone),
    Subs(0x0E, 0x53, 0x57, {}, kNone),
    Sub(0x0E, 0x60, {}, "MCI_STOP & MCI_CLOSE"),
    Sub(0x0E, 0x61, {}, "MCI_PAUSE"),
    Sub(0x0E, 0x62, {}, "MCI_RESUME"),
    Sub(0x0E, 0x70, {Str(), Num(4)}, kMpg),
    Subs(0x0E, 0x71, 0x73, {Num(4)}, kMpg),
    Sub(0x0E, 0x78, {}, kNone),

    // The passes take 0x10 as one byte; only the listing reads its subcode.
    // f%04xの10進数値
    ListingOnly(Sub(0x10, 0x01, {Flag()}, "f%04x\x82\xcc" "10\x90i\x90\x94\x92l")),
    // f%04xの%d桁の10進数値
    ListingOnly(Sub(0x10, 0x02, {Flag(), Num()}, "f%04x\x82\xcc%d\x8c\x85\x82\xcc" "10\x90i\x90\x94\x92l")),
    ListingOnly(Sub(0x10, 0x03, {StrVar()}, "@%04x")),

    Sub(0x13, 0x01, {Num()}, kUnnamed),
    Sub(0x13, 0x02, {Num(2)}, kUnnamed),
    Sub(0x13, 0x03, {Num(3)}, kUnnamed),
    Sub(0x13, 0x04, {Num(4)}, kUnnamed),
    Sub(0x13, 0x10, {Num()}, kUnnamed),
    Sub(0x13, 0x11, {Num(3)}, kUnnamed),

    Plain(0x15, {Condition(), Target(kStyleOwnLines)}, kCondition),

    // Scenario files by number; the value is read whatever the subcode.
    Sub(0x16, 0x01, {Num()}, kSceneJump),
    Sub(0x16, 0x02, {Num()}, kSceneCall),
    Other(0x16, {Num()}, kSceneUnknown),

    Sub(0x17, 0x01, {Num()}, kUnnamed),
    Sub(0x18, 0x01, {Num()}, "#MOJI_COLOR=%d"),

    Sub(0x19, 0x01, {Num()}, "%d\x83~\x83\x8a\x95" "b\x91\xd2\x8b@"),  // %dミリ秒待機
    // %dミリ秒待機後、f%04xに？？？値を設定
    Sub(0x19, 0x02, {Num(), Flag()},
        "%d\x83~\x83\x8a\x95" "b\x91\xd2\x8b@\x8c\xe3\x81" "Af%04x\x82\xc9\x81H\x81H\x81H\x92l\x82\xf0\x90\xdd\x92\xe8"),
    // ミリ秒タイマを保存
    Sub(0x19, 0x03, {}, "\x83~\x83\x8a\x95" "b\x83^\x83" "C\x83}\x82\xf0\x95\xdb\x91\xb6"),
    // 19-03で保存した時間から%dミリ秒待機
    Sub(0x19, 0x04, {Num()},
        "19-03\x82\xc5\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x8e\x9e\x8a\xd4\x82\xa9\x82\xe7%d\x83~\x83\x8a\x95" "b\x91\xd2\x8b@"),
    // 19-03で保存した時間から%dミリ秒待機後、f%04xに？？？値を設定
    Sub(0x19, 0x05, {Num(), Flag()},
        "19-03\x82\xc5\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x8e\x9e\x8a\xd4\x82\xa9\x82\xe7%d\x83~\x83\x8a\x95"
        "b\x91\xd2\x8b@\x8c\xe3\x81" "Af%04x\x82\xc9\x81H\x81H\x81H\x92l\x82\xf0\x90\xdd\x92\xe8"),
    // 19-03で保存した時間からの経過時間をf%04xに設定
    Sub(0x19, 0x06, {Flag()},
        "19-03\x82\xc5\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x8e\x9e\x8a\xd4\x82\xa9\x82\xe7\x82\xcc\x8co\x89\xdf\x8e\x9e"
        "\x8a\xd4\x82\xf0" "f%04x\x82\xc9\x90\xdd\x92\xe8"),
    Sub(0x19, 0x10, {}, "#FF_MODE_MENU=1"),
    Sub(0x19, 0x11, {}, "#FF_MODE_MENU=0"),
    Sub(0x19, 0x12, {}, "\x81H\x81H\x81H=1"),  // ？？？=1
    Sub(0x19, 0x13, {}, "\x81H\x81H\x81H=0"),  // ？？？=0

    // サブルーチンコール？
    Plain(0x1B, {Target()}, "\x83T\x83u\x83\x8b\x81[\x83`\x83\x93\x83R\x81[\x83\x8b\x81H"),
    Plain(0x1C, {Target()}, "\x83W\x83\x83\x83\x93\x83v"),  // ジャンプ
    // 間接コール？ / 間接ジャンプ？
    Plain(0x1D, {Count(), Flag(), PerCount(Target(kStyleOwnLines))}, "\x8a\xd4\x90\xda\x83R\x81[\x83\x8b\x81H"),
    Plain(0x1E, {Count(), Flag(), PerCount(Target(kStyleOwnLines))},
          "\x8a\xd4\x90\xda\x83W\x83\x83\x83\x93\x83v\x81H"),

    Subs(0x20, 0x01, 0x06, {}, kUnnamed),
    Sub(0x2C, 0x01, {Num()}, kUnnamed),

    Plain(0x37, {Bit(), Num()}, "b%04x = %d"),
    Plain(0x39, {Bit(2)}, "b%04x = b%04x"),
    Plain(0x3B, {Flag(), Num()}, "f%04x = %d"),
    Plain(0x3C, {Flag(), Num()}, "f%04x += %d"),
    Plain(0x3D, {Flag(), Num()}, "f%04x -= %d"),
    Plain(0x3E, {Flag(), Num()}, "f%04x *= %d"),
    Plain(0x3F, {Flag(), Num()}, "f%04x /= %d"),
    Plain(0x40, {Flag(), Num()}, "f%04x %%= %d"),
    Plain(0x41, {Flag(), Num()}, "f%04x &= %d"),
    Plain(0x42, {Flag(), Num()}, "f%04x |= %d"),
    Plain(0x43, {Flag(), Num()}, "f%04x ^= %d"),
    Plain(0x49, {Flag(2)}, "f%04x = f%04x"),
    Plain(0x4A, {Flag(2)}, "f%04x += f%04x"),
    Plain(0x4B, {Flag(2)}, "f%04x -= f%04x"),
    Plain(0x4C, {Flag(2)}, "f%04x *= f%04x"),
    Plain(0x4D, {Flag(2)}, "f%04x /= f%04x"),
    Plain(0x4E, {Flag(2)}, "f%04x %%= f%04x"),
    Plain(0x4F, {Flag(2)}, "f%04x &= f%04x"),
    Plain(0x50, {Flag(2)}, "f%04x |= f%04x"),
    Plain(0x51, {Flag(2)}, "f%04x ^= f%04x"),
    Plain(0x56, {Num()}, "\x97\x90\x90\x94\x8a\xd6\x8cW\x81H"),  // 乱数関係？
    Plain(0x57, {Num(3)}, "\x97\x90\x90\x94\x8a\xd6\x8cW\x81H"),

    Subs(0x58, 0x01, 0x02, {Flag(), ChoiceItems()}, kChoiceStart),
    Sub(0x58, 0x03, {Flag(), Num(), ChoiceItems()}, kChoiceStart),
    Subs(0x58, 0x04, 0x05, {}, kNone),

    // String variables; the string of 0x01 is an image name.
    Sub(0x59, 0x01, {StrVar(), Str()}, "@%04x = \"%s\""),
    Sub(0x59, 0x02, {Flag(), StrVar()}, "f%04x = strlen(@%04x)"),
    Sub(0x59, 0x03, {Flag(), StrVar(2)}, "f%04x = lstrcmp(@%04x, @%04x)"),
    Sub(0x59, 0x04, {StrVar(2)}, "strcat(@%04x, @%04x)"),
    Sub(0x59, 0x05, {StrVar(2)}, "strcpy(@%04x, @%04x)"),
    Sub(0x59, 0x06, {Num(3)}, kUnnamed),
    Sub(0x59, 0x07, {StrVar()}, kUnnamed),
    Sub(0x59, 0x08, {Num(), Num(1, kStyleSpaced)}, kUnnamed),
    Other(0x59, {Num(1, kStyleHidden)}, kUnknown),

    // f%04xから連続設定 / b%04xから連続設定
    Sub(0x5B, 0x01, {Flag(), ValueList(kStyleListEnd)}, "f%04x\x82\xa9\x82\xe7\x98" "A\x91\xb1\x90\xdd\x92\xe8"),
    Sub(0x5B, 0x02, {Bit(), ValueList(kStyleListEnd)}, "b%04x\x82\xa9\x82\xe7\x98" "A\x91\xb1\x90\xdd\x92\xe8"),

    // f%04xからf%04xに%dを設定 / b%04xからb%04xに%dを設定
    Sub(0x5C, 0x01, {Flag(2), Num()}, "f%04x\x82\xa9\x82\xe7" "f%04x\x82\xc9%d\x82\xf0\x90\xdd\x92\xe8"),
    Sub(0x5C, 0x02, {Bit(2), Num()}, "b%04x\x82\xa9\x82\xe7" "b%04x\x82\xc9%d\x82\xf0\x90\xdd\x92\xe8"),
    Other(0x5C, {Num(3)}, kUnknown),
    // f%04xからf%04xへ%d分コピー / b%04xからb%04xへ%d分コピー
    Sub(0x5D, 0x01, {Flag(2), Num()}, "f%04x\x82\xa9\x82\xe7" "f%04x\x82\xd6%d\x95\xaa\x83R\x83s\x81["),
    Sub(0x5D, 0x02, {Bit(2), Num()}, "b%04x\x82\xa9\x82\xe7" "b%04x\x82\xd6%d\x95\xaa\x83R\x83s\x81["),
    Other(0x5D, {Num(3)}, kUnknown),

    // The comment of 0x01 depends on its kind byte (FlagSumShapeOf).
    Sub(0x5F, 0x01, {Flag(), FlagSumTerms()}, kNone),
    Sub(0x5F, 0x10, {Flag(), Num(2)}, "??? f%08x = (%d * 100) / %d"),
    Sub(0x5F, 0x20, {Count(), Flag(2), PerCount(Num())}, kUnnamed),

    Sub(0x60, 0x01, {}, kUnnamed),
    Subs(0x60, 0x02, 0x03, {Num()}, kUnnamed),
    // タイトルバー文字列の設定
    Sub(0x60, 0x04, {Byte(), Str(), Byte(kStyleDecimal)},
        "\x83^\x83" "C\x83g\x83\x8b\x83o\x81[\x95\xb6\x8e\x9a\x97\xf1\x82\xcc\x90\xdd\x92\xe8"),
    Sub(0x60, 0x05, {}, kUnnamed),
    // フラグ%04xにボリュームシリアルを取得
    Sub(0x60, 0x10, {Flag()},
        "\x83t\x83\x89\x83O%04x\x82\xc9\x83{\x83\x8a\x83\x85\x81[\x83\x80\x83V\x83\x8a\x83" "A\x83\x8b\x82\xf0\x8e\xe6\x93\xbe"),
    Sub(0x60, 0x11, {StrVar()}, kUnnamed),
    // フラグ%04xにMCI_STATUSを取得？
    Sub(0x60, 0x14, {Flag()}, "\x83t\x83\x89\x83O%04x\x82\xc9MCI_STATUS\x82\xf0\x8e\xe6\x93\xbe\x81H"),
    // MCIコマンド%dの結果をフラグ%04xに取得？
    Sub(0x60, 0x15, {Num(), Flag()},
        "MCI\x83R\x83}\x83\x93\x83h%d\x82\xcc\x8c\x8b\x89\xca\x82\xf0\x83t\x83\x89\x83O%04x\x82\xc9\x8e\xe6\x93\xbe\x81H"),
    Sub(0x60, 0x20, {}, kUnnamed),
    Sub(0x60, 0x30, {Num(), StrVar()}, kUnnamed),
    Sub(0x60, 0x31, {Num(), Flag()}, kUnnamed),
    Sub(0x60, 0x35, {Num(), StrVar()}, kUnnamed),
    Subs(0x60, 0x36, 0x37, {Num(), Flag()}, kUnnamed),

    Sub(0x63, 0x01, {Num(5)}, kUnnamed),
    Sub(0x63, 0x02, {Num(3)}, kUnnamed),
    Sub(0x63, 0x10, {}, kUnnamed),
    Sub(0x63, 0x20, {Num()}, kUnnamed),

    Sub(0x64, 0x02, {Num(8)}, kUnnamed),
    Sub(0x64, 0x04, {Num(8)}, kUnnamed),
    Sub(0x64, 0x06, {Num(11)}, kUnnamed),
    Sub(0x64, 0x07, {Num(5)}, kUnnamed),
    Sub(0x64, 0x10, {Num(8)}, kUnnamed),
    Subs(0x64, 0x11, 0x12, {Num(5)}, kUnnamed),
    Sub(0x64, 0x15, {Num(9)}, kUnnamed),
    Sub(0x64, 0x20, {Num(5)}, kUnnamed),
    Sub(0x64, 0x30, {Num(10)}, kUnnamed),
    Sub(0x64, 0x32, {Num(16)}, kUnnamed),

    Sub(0x67, 0x01, {Num(8)}, kNone),
    Sub(0x67, 0x02, {Num(9)}, kNone),
    Sub(0x67, 0x03, {Num(12)}, kNone),
    Sub(0x67, 0x05, {Num(8)}, kNone),
    Sub(0x67, 0x08, {Num(9)}, kNone),
    Sub(0x67, 0x11, {Num(2)}, kNone),
    Sub(0x67, 0x12, {Num(3)}, kNone),
    Sub(0x67, 0x13, {Num(5)}, kNone),
    Sub(0x67, 0x15, {Num(2)}, kNone),
    Sub(0x67, 0x18, {Num(3)}, kNone),
    Sub(0x67, 0x20, {Num(15)}, kNone),
    Sub(0x67, 0x21, {Num(16)}, kNone),
    Sub(0x67, 0x22, {Num(18)}, kNone),

    Sub(0x68, 0x01, {Num(4)}, kUnnamed),
    Sub(0x68, 0x10, {Num(5)}, kUnnamed),
    Plain(0x69, {Num(6)}, kNone),

    Sub(0x6A, 0x01, {Num(3)}, kUnnamed),
    Subs(0x6A, 0x03, 0x04, {Num(2), Str(), Num()}, kUnnamed),
    Sub(0x6A, 0x05, {}, kUnnamed),
    Subs(0x6A, 0x10, 0x14, {Byte(), Count(), Num(3), NameEntries()}, kUnnamed),
    Subs(0x6A, 0x20, 0x24, {Byte(), Count(), Num(3), NameEntries()}, kUnnamed),
    Subs(0x6A, 0x30, 0x34, {Byte(), Count(), Num(3), NameEntries()}, kUnnamed),
    Subs(0x6A, 0x40, 0x44, {Byte(), Count(), Num(3), NameEntries()}, kUnnamed),

    Subs(0x6D, 0x01, 0x02, {Num(3)}, kUnnamed),
    Sub(0x6D, 0x03, {}, kUnnamed),
    Subs(0x6D, 0x20, 0x21, {}, kUnnamed),

    Subs(0x70, 0x01, 0x02, {Num(4)}, kUnnamed),
    Sub(0x70, 0x03, {Flag()}, "f%04x = #WINDOW_MOVE"),
    Sub(0x70, 0x04, {Num()}, "#WINDOW_MOVE = %d"),
    Sub(0x70, 0x05, {Flag()}, "f%04x = #WINDOW_CLEAR_BOX"),
    Sub(0x70, 0x06, {Num()}, "#WINDOW_CLEAR_BOX = %d"),
    Subs(0x70, 0x10, 0x11, {Num()}, kUnnamed),

    // Settings: an even subcode reads setting (subcode - 0x10) / 2 into a
    // flag, the odd one after it sets it; rows 2 and 13 have no subcodes.
    Sub(0x73, 0x01, {Flag(2)}, "f%04x = #MESSAGE_SIZE:x, f%04x = #MESSAGE_SIZE:y"),
    Sub(0x73, 0x02, {Num(2)}, "#MESSAGE_SIZE:x = %d, #MESSAGE_SIZE:y = %d"),
    Sub(0x73, 0x05, {Flag(2)}, "f%04x = #MSG_MOJI_SIZE:x, f%04x = #MSG_MOJI_SIZE:y"),
    Sub(0x73, 0x06, {Num(2)}, "#MSG_MOJI_SIZE:x = %d, #MSG_MOJI_SIZE:y = %d"),
    Setting(EverySecond(0x73, 0x10, 0x12, {Flag()}, "f%04x = %s"), 0, 0x10),
    Setting(EverySecond(0x73, 0x11, 0x13, {Num()}, "%s = %d"), 0, 0x10),
    Setting(EverySecond(0x73, 0x16, 0x28, {Flag()}, "f%04x = %s"), 0, 0x10),
    Setting(EverySecond(0x73, 0x17, 0x29, {Num()}, "%s = %d"), 0, 0x10),
    Setting(EverySecond(0x73, 0x2C, 0x30, {Flag()}, "f%04x = %s"), 0, 0x10),
    Setting(EverySecond(0x73, 0x2D, 0x2F, {Num()}, "%s = %d"), 0, 0x10),

    Sub(0x74, 0x01, {Flag()}, "f%04x = #SYSCOM"),
    Sub(0x74, 0x02, {Num()}, "#SYSCOM = %d"),
    Subs(0x74, 0x03, 0x04, {Num(2)}, kUnnamed),

    Subs(0x75, 0x01, 0x04, {Num()}, kUnnamed),
    Subs(0x75, 0x11, 0x14, {Num()}, kUnnamed),
    Subs(0x75, 0x21, 0x24, {Num()}, kUnnamed),

    Plain(0x76, {Num()}, "#NVL_SYSTEM=%d"),

    // Message texts; a 0x01 right after the text is the wait for a key.
    Plain(0xFE, {Str(), KeyWait()}, kDisplay),
    Plain(0xFF, {Str(), KeyWait()}, kDisplay),
};

// Rows of each opcode: kShapes[first, first + count).
struct OpcodeRows {
  // Means something only when count is above 0. An opcode without rows also has 0 here, which is
  // the place of the row for opcode 0x00.
  std::uint16_t first = 0;
  std::uint16_t count = 0;
};

// Notes where an opcode is first met and counts its rows from there, which gives a correct range
// only if they stand together. Example 0x16: first is the row of subcode 0x01 and count is 3, for
// 0x01, 0x02 and the catch-all. A foreign row among them would be taken into the range and the
// last one pushed out.
constexpr std::array<OpcodeRows, 256> BuildIndex() {
  std::array<OpcodeRows, 256> index{};
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    OpcodeRows& rows = index[kShapes[i].opcode];
    if (rows.count == 0) rows.first = static_cast<std::uint16_t>(i);
    ++rows.count;
  }
  return index;
}

// Compares each row with the one before it. A falling opcode would break the ranges of BuildIndex;
// a row behind a catch-all of the same opcode could never be found, because the catch-all already
// covers every subcode.
constexpr bool RowsAreGrouped() {
  for (std::size_t i = 1; i < std::size(kShapes); ++i) {
    if (kShapes[i].opcode < kShapes[i - 1].opcode) return false;
    // An "other subcodes" row must come last among its opcode's rows.
    if (kShapes[i].opcode == kShapes[i - 1].opcode && !kShapes[i - 1].known) return false;
  }
  return true;
}
static_assert(RowsAreGrouped(), "keep the rows in opcode order, the other-subcodes row last");

// Has to be defined before the functions below, which read it while the compiler evaluates them.
constexpr std::array<OpcodeRows, 256> kIndex = BuildIndex();

// The row of every subcode of every opcode that has subcodes: the first of
// its rows that covers the subcode, found once here rather than by trying
// the rows in turn (a division each) for every instruction decoded.
constexpr std::uint16_t kNoRow = 0xFFFF;
// Marks an opcode without a table. Tables are numbered from 0 in one byte, and the assertion on
// kSubcodeOpcodes keeps this number free.
constexpr std::uint8_t kNoTable = 0xFF;

// Gives the array size in SubcodeRows, so it has to be a compile-time constant. Only the first row
// is asked for has_subcode, hence the rows of one opcode have to agree on it.
constexpr std::size_t CountSubcodeOpcodes() {
  std::size_t count = 0;
  for (int op = 0; op < 256; ++op) {
    if (kIndex[op].count > 0 && kShapes[kIndex[op].first].has_subcode) ++count;
  }
  return count;
}
constexpr std::size_t kSubcodeOpcodes = CountSubcodeOpcodes();
static_assert(kSubcodeOpcodes < kNoTable);

// A two-step table: the opcode picks a table number and the subcode picks the row in that table.
// Opcodes without subcodes take one byte here instead of 256 unused entries.
struct SubcodeRows {
  std::array<std::uint8_t, 256> table_of = {};  // per opcode: its table, or kNoTable
  // Each entry is an index into kShapes or kNoRow; a table takes 512 bytes.
  std::array<std::array<std::uint16_t, 256>, kSubcodeOpcodes> rows = {};
};

// Example 0x16: subcode 0x01 finds its own row first, while 0x03 matches neither listed row and
// ends at the catch-all. For 0x17, which has no catch-all, 0x02 keeps kNoRow.
constexpr SubcodeRows BuildSubcodeRows() {
  SubcodeRows built;
  // Needed because the zeros of the initializer would send every opcode to table 0.
  built.table_of.fill(kNoTable);
  std::size_t next = 0;
  for (int op = 0; op < 256; ++op) {
    const OpcodeRows rows = kIndex[op];
    if (rows.count == 0 || !kShapes[rows.first].has_subcode) continue;
    // next counts only the opcodes that pass the test above, the same test as in
    // CountSubcodeOpcodes; were the two to differ, rows would be too small or partly unused.
    built.table_of[op] = static_cast<std::uint8_t>(next);
    std::array<std::uint16_t, 256>& table = built.rows[next++];
    for (int sub = 0; sub < 256; ++sub) {
      // Set before the search, since a leftover 0 would mean the first row of kShapes.
      table[sub] = kNoRow;
      for (std::size_t i = rows.first; i < rows.first + rows.count; ++i) {
        if (kShapes[i].has_subcode && kShapes[i].covers(static_cast<std::uint8_t>(sub))) {
          table[sub] = static_cast<std::uint16_t>(i);
          // Stopping at the first match keeps a catch-all row from replacing the exact row found
          // before it.
          break;
        }
      }
    }
  }
  return built;
}
constexpr SubcodeRows kSubcodeRows = BuildSubcodeRows();

// The roles decide how each side's number is to be understood; both sides are read as values in
// any case.
constexpr ComparisonShape Cmp(ValueRole left, std::string_view op, ValueRole right) {
  return ComparisonShape{left, right, op, false};
}
// Stands for tokens inside the comparison range that have no operator. They are still followed by
// two values, which the decoder reads like those of a real comparison, so the condition stays in
// step.
constexpr ComparisonShape kNeverTrue{ValueRole::kNumber, ValueRole::kNumber, "", true};
// One-letter names keep the comparison table readable; the unnamed namespace confines them to this
// file.
constexpr ValueRole F = ValueRole::kFlag;
constexpr ValueRole B = ValueRole::kBitFlag;
constexpr ValueRole N = ValueRole::kNumber;

// Tokens 0x36 to 0x55.
constexpr ComparisonShape kComparisons[32] = {
    Cmp(B, "!=", N), Cmp(B, "==", N), Cmp(B, "!=", B), Cmp(B, "==", B),  // 0x36-0x39
    Cmp(F, "!=", N), Cmp(F, "==", N),                                      // 0x3A-0x3B
    kNeverTrue, kNeverTrue, kNeverTrue, kNeverTrue, kNeverTrue,            // 0x3C-0x40
    Cmp(F, "&", N), Cmp(F, "&", N), Cmp(F, "^", N),                        // 0x41-0x43
    Cmp(F, "<=", N), Cmp(F, ">=", N), Cmp(F, "<", N), Cmp(F, ">", N),      // 0x44-0x47
    Cmp(F, "!=", F), Cmp(F, "==", F),                                      // 0x48-0x49
    kNeverTrue, kNeverTrue, kNeverTrue, kNeverTrue, kNeverTrue,            // 0x4A-0x4E
    Cmp(F, "&", F), Cmp(F, "&", F), Cmp(F, "^", F),                        // 0x4F-0x51
    Cmp(F, "<=", F), Cmp(F, ">=", F), Cmp(F, "<", F), Cmp(F, ">", F),      // 0x52-0x55
};

// For 0x73 the index is (subcode - 0x10) / 2. Example 0x1D: 13 / 2 is 6, so "#CTRL_KEY", and as
// the subcode is odd it sets that value. Subcode 0x30 gives 16, which has a reading row but no
// setting row. The order is therefore fixed: inserting a name would shift the ones after it.
constexpr std::string_view kSettingNames[20] = {
    "#MOJI_COLOR",  "#MSG_CANCEL",     "???",           "#MOJI_KAGE",       "#KAGE_COLOR",
    "#SEL_CANCEL",  "#CTRL_KEY",       "#SAVESTART",    "???",              "#FADE_TIME",
    "#CURSOR_MONO", "#COPY_WIND_SW",   "#MSG_SPEED",    "???",              "#RETURN_KEY_WAIT",
    "#KOETEXT_TYPE", "#GAME_SPECK_INIT", "WAV\x8d\xc4\x90\xb6" /* WAV再生 */, "???", "???",
};

}  // namespace

// The span views the static table, so it and pointers to its rows stay valid for the whole run.
std::span<const InstructionShape> InstructionShapes() { return kShapes; }

// Enough for what holds for the opcode as a whole, such as whether a subcode follows. It is not
// the row to read operands by when has_subcode is set. nullptr means no row at all, as for 0x07.
const InstructionShape* FirstOpcodeRow(std::uint8_t opcode) {
  const OpcodeRows rows = kIndex[opcode];
  return rows.count > 0 ? &kShapes[rows.first] : nullptr;
}

// nullptr has two causes: the opcode has no subcode table, or its table has no row for this
// subcode. Rows marked listing_only are returned like others; DecodeInstruction filters them out
// before it gets here.
const InstructionShape* FindSubcodeShape(std::uint8_t opcode, std::uint8_t subcode) {
  const std::uint8_t table = kSubcodeRows.table_of[opcode];
  if (table == kNoTable) return nullptr;
  const std::uint16_t row = kSubcodeRows.rows[table][subcode];
  return row == kNoRow ? nullptr : &kShapes[row];
}

// Sees only bytes at token positions. The values of a comparison are consumed by the decoder
// before it asks again, so a value byte that happens to be 0x28 does not count as a bracket.
ConditionTokenKind ClassifyConditionToken(std::uint8_t token) {
  switch (token) {
    case 0x28: return ConditionTokenKind::kOpen;
    case 0x29: return ConditionTokenKind::kClose;
    case 0x26:
    case 0x27: return ConditionTokenKind::kConnective;
    case 0x2A: return ConditionTokenKind::kSkip;
    default: break;
  }
  if (token >= 0x36 && token <= 0x55) return ConditionTokenKind::kComparison;
  return ConditionTokenKind::kInvalid;
}

const ComparisonShape& ComparisonShapeOf(std::uint8_t token) {
  // Example 0x45: 0x45 - 0x36 is 15, the entry for a flag ">=" a number. A token outside the range
  // is sent to entry 6, that of 0x3C, which is kNeverTrue, so the returned reference always lies
  // inside the table.
  const std::size_t i = (token >= 0x36 && token <= 0x55) ? token - 0x36u : 0x3Cu - 0x36u;
  return kComparisons[i];
}

// The number is how many values follow the item's string. For an unknown kind the first field is
// false and the decoder reads no string either.
ImageItemShape ImageItemShapeOf(std::uint8_t kind) {
  switch (kind) {
    case 0x01: return {true, 0};
    case 0x02: return {true, 1};
    case 0x03: return {true, 6};
    case 0x04: return {true, 7};
    default: return {false, 0};
  }
}

// These meanings hold inside a choice only: 0x28 is a mark here but an opening bracket in a
// condition, and 0x00 is passed over instead of ending anything.
ChoiceItemKind ChoiceItemOf(std::uint8_t item) {
  switch (item) {
    case 0xFF: return ChoiceItemKind::kTextWithSubstitution;
    case 0xFE: return ChoiceItemKind::kTextPlain;
    case 0x10: return ChoiceItemKind::kInlineValue;
    case 0x23: return ChoiceItemKind::kEnd;
    case 0x22:
    case 0x00: return ChoiceItemKind::kSkip;
    case 0x28: return ChoiceItemKind::kMark;
    default: return ChoiceItemKind::kOther;
  }
}

// roles has room for two values, and count says how many of them to read; the second N of kinds
// 0x01 and 0x03 only fills the place. Kind 0x02 reads two plain numbers.
InlineValueShape InlineValueShapeOf(std::uint8_t kind) {
  switch (kind) {
    case 0x01: return {true, 1, {N, N}, "10\x90i\x90\x94\x92l%d"};                    // 10進数値%d
    case 0x02: return {true, 2, {N, N}, "%d\x8c\x85\x82\xcc" "10\x90i\x90\x94\x92l%d"};  // %d桁の10進数値%d
    case 0x03: return {true, 1, {ValueRole::kStringVariable, N}, "@\x95\xb6\x8e\x9a\x97\xf1%d"};  // @文字列%d
    default: return {};
  }
}

// The role applies to every value of the kind. Example 0x12: two values, both bit flags, the ends
// of a range in the comment text. An unknown kind has count 0, so no value is read after its kind
// byte.
FlagSumShape FlagSumShapeOf(std::uint8_t kind) {
  switch (kind) {
    case 0x01: return {true, 1, F, "f%04x += f%04x"};
    case 0x02: return {true, 2, F, "f%04x += {f%04x \x81` f%04x}"};  // ～ is 81 60
    case 0x11: return {true, 1, B, "f%04x += b%04x"};
    case 0x12: return {true, 2, B, "f%04x += {b%04x \x81` b%04x}"};
    default: return {false, 0, F, kUnknown};
  }
}

std::string_view SettingName(int row) {
  // row is a signed int, so a negative result of a caller's arithmetic is caught here instead of
  // turning into a large index. The 20 names make 19 the last valid row.
  if (row < 0 || row >= static_cast<int>(std::size(kSettingNames))) return {};
  return kSettingNames[row];
}

}  // namespace scenario
