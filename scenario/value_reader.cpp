/*
 * Decodes operands by advancing one shared reader, so they must be read in the order they lie in
 * the bytecode. A string operand is told apart by its first byte and handed to the value or the
 * string reader. Literals stay views into the reader's buffer, which must outlive them, until
 * StringOperandText copies the bytes out.
 */
#include "scenario/value_reader.h"

#include <cstdio>
#include <cstring>

namespace scenario {

// The bytes 0x25 0x01 give 0x15: length 2, low bits 5, then 0x01 shifted left by 4.
Value ReadValue(job::ByteReader& reader) {
  const std::uint8_t first = reader.ReadU8();
  Value v;
  v.flag_bit = (first & 0x80) != 0;
  v.number = first & 0x0F;
  const int length = (first >> 4) & 0x07;
  for (int i = 1; i < length; ++i) {
    // The fifth extra byte would shift by 36, undefined for 32 bits; the modulo makes it 4.
    const unsigned shift = (4u + 8u * static_cast<unsigned>(i - 1)) % 32u;
    v.number |= static_cast<std::uint32_t>(reader.ReadU8()) << shift;
  }
  return v;
}

job::ByteView ReadString(job::ByteReader& reader) {
  const job::ByteView rest = reader.data().subspan(reader.position());
  const void* zero = rest.empty() ? nullptr : std::memchr(rest.data(), 0, rest.size());
  if (zero != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data());
    reader.Skip(length + 1);
    return rest.first(length);
  }
  reader.Skip(rest.size());
  reader.ReadU8();  // marks the overrun: the terminator is missing
  return rest;
}

StringOperand ReadStringOperand(job::ByteReader& reader) {
  StringOperand operand;
  // At the end of the data the literal branch runs, and ReadString flags the overrun there.
  if (!reader.at_end() && reader.PeekU8() == 0x40) {
    reader.ReadU8();
    operand.is_variable = true;
    operand.variable = ReadValue(reader).number;
  } else {
    operand.literal = ReadString(reader);
  }
  return operand;
}

std::string StringVariableName(std::uint32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "@%04x", static_cast<unsigned>(number));
  return name;
}

std::string StringOperandText(const StringOperand& operand) {
  if (operand.is_variable) return StringVariableName(operand.variable);
  return std::string(operand.literal.begin(), operand.literal.end());
}

}  // namespace scenario
