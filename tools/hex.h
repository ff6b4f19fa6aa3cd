// Byte fixtures written as text, for tests and the fuzz seed writer, so
// small fixtures stay readable inline:
//   "0B 01 44 41 00"  five bytes (spaces optional: "0B01" is two bytes)
//   "'CG01' 00"       the ASCII bytes of CG01, then 00
//   "00*16"           a byte repeated to 16 in all
//   "[01 02 03]*4"    a group repeated to 4 in all
// A lone digit between spaces is one byte ("0 1" is 00 01).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "job/bytes.h"

namespace tools {

inline job::Bytes Hex(std::string_view text) {
  const auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const auto digit = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  job::Bytes out;
  std::size_t last = 0;  // where the byte, text or group that "*N" repeats starts
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '[') {
      const std::size_t close = text.find(']', i);
      const job::Bytes group = Hex(text.substr(i + 1, close - i - 1));
      last = out.size();
      out.insert(out.end(), group.begin(), group.end());
      i = close + 1;
    } else if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      last = out.size();
      out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i + 1),
                 text.begin() + static_cast<std::ptrdiff_t>(close));
      i = close + 1;
    } else if (c == '*') {
      std::size_t n = 0;
      for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) n = n * 10 + (text[i] - '0');
      const job::Bytes unit(out.begin() + static_cast<std::ptrdiff_t>(last), out.end());
      for (std::size_t k = 1; k < n; ++k) out.insert(out.end(), unit.begin(), unit.end());
    } else {
      last = out.size();
      if (i + 1 < text.size() && is_hex(text[i + 1])) {
        out.push_back(static_cast<std::uint8_t>(digit(c) * 16 + digit(text[i + 1])));
        i += 2;
      } else {
        out.push_back(static_cast<std::uint8_t>(digit(c)));
        i += 1;
      }
    }
  }
  return out;
}

// "C0 41 42": the bytes as upper-case hex pairs, one space apart.
inline std::string ToHex(job::ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The bytes of a text, without a terminator.
inline job::Bytes TextBytes(std::string_view s) { return job::Bytes(s.begin(), s.end()); }

}  // namespace tools
