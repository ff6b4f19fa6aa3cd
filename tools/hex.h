// Byte fixtures written as text: "0B 01 44 41 00" is five bytes. Used by
// tests and the fuzz seed writer so small fixtures stay readable inline.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "job/bytes.h"

namespace tools {

// Whitespace-separated hexadecimal bytes.
inline job::Bytes Hex(std::string_view text) {
  job::Bytes out;
  std::istringstream in{std::string(text)};
  std::string byte;
  while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

// The bytes of a text, without a terminator.
inline job::Bytes TextBytes(std::string_view s) { return job::Bytes(s.begin(), s.end()); }

}  // namespace tools
