// Readers of the operand encodings of the game's scenario bytecode: the
// variable length value, the zero-terminated string and the string operand
// (a literal, or '@' and a value naming a string variable).
//
// Contract: every reader reads through a job::ByteReader and so never
// outside its buffer; give the reader a span that ends where the data ends
// (a whole file, or the code up to an explicit end). When the bytes run out
// inside an operand the reader is left at the end with overrun() set and the
// result holds what was there (missing value bytes count as 0, a string
// without its 0x00 is the bytes up to the end). The caller checks overrun()
// after each read and stops; nothing is invented past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "job/byte_reader.h"
#include "job/bytes.h"

namespace scenario {

// The game's own readers copy strings into 256-byte buffers, so a string of
// the format has at most 255 bytes before its 0x00. Longer ones are read
// whole here; callers that care test IsOverlongString.
inline constexpr std::size_t kMaxStringBytes = 255;

// First byte: bit 7 a flag bit, bits 6-4 the encoding's total length L in
// bytes (0 and 1 both mean one byte), bits 3-0 the number's low four bits.
// Byte i (1 .. L-1) after it is ORed in at bit 4 + 8 (i - 1), the shift
// taken modulo 32, so a 7-byte encoding wraps onto bits 4 and 12 again.
struct Value {
  std::uint32_t number = 0;
  bool flag_bit = false;  // read, carried, used by nothing
};

Value ReadValue(job::ByteReader& reader);

// The bytes before the next 0x00; the 0x00 is consumed and not part of the
// result. The view borrows the reader's buffer.
job::ByteView ReadString(job::ByteReader& reader);

inline bool IsOverlongString(job::ByteView text) { return text.size() > kMaxStringBytes; }

struct StringOperand {
  bool is_variable = false;   // '@' form: names string variable `variable`
  std::uint32_t variable = 0;
  job::ByteView literal;      // the literal form's bytes (empty for a variable)
};

// A 0x40 first byte starts the variable form ('@' and a value); anything
// else is a literal string, which therefore never starts with '@'.
StringOperand ReadStringOperand(job::ByteReader& reader);

// "@%04x": how a string variable is named wherever a text is needed for it
// (the listing, the image name lookup).
std::string StringVariableName(std::uint32_t number);

// The literal's bytes, or the variable's name.
std::string StringOperandText(const StringOperand& operand);

}  // namespace scenario
