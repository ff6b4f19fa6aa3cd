// Writes game scenario bytecode files from a readable description, so a
// test states exactly the instructions it needs:
//
//   Script s;
//   s.op(0x0B).sub(0x01).str("DAYS").num(3)
//    .label("loop").op(0xFE).str("\x82\xb1\x82\xf1").op(0x01)  // こん
//    .op(0x1C).target("loop");
//   job::Bytes file = s.File();  // 0x63-byte header, the code, the final 0x00
//
// Operands are appended in the order given; nothing is checked against the
// instruction shapes, so broken code can be written on purpose too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "job/bytes.h"

namespace tools {

class Script {
 public:
  // An opcode, a subcode or any other raw byte.
  Script& op(std::uint8_t opcode) { return byte(opcode); }
  Script& sub(std::uint8_t subcode) { return byte(subcode); }
  Script& byte(std::uint8_t b);
  Script& bytes(job::ByteView raw);

  // A variable length value in its shortest encoding; one-byte values use
  // L = 1 (0x10 + v), so a 0 is never the byte 0x00 that ends a value list.
  Script& num(std::uint32_t v);
  // A value encoded in exactly length bytes (1 to 7), with the flag bit if
  // asked; bits that do not fit are lost.
  Script& value(std::uint32_t v, int length, bool flag_bit = false);

  // A string operand naming a string variable: '@' and the number.
  Script& var(std::uint32_t number);
  // A zero-terminated string of the given bytes (code page 932 already).
  Script& str(std::string_view bytes);

  // A 4-byte target: the code offset of a label (resolved in Code, so it
  // may come later) or a given offset.
  Script& target(const std::string& label);
  Script& target_offset(std::uint32_t code_offset);
  // Names the current code offset.
  Script& label(const std::string& name);

  std::size_t offset() const { return code_.size(); }

  // The code with every target resolved (an unknown label stays 0), without
  // the final 0x00.
  job::Bytes Code() const;
  // A whole file: the header, the code and the final 0x00.
  job::Bytes File() const;

 private:
  job::Bytes code_;
  std::map<std::string, std::uint32_t> labels_;
  std::vector<std::pair<std::size_t, std::string>> fixups_;
};

}  // namespace tools
