/*
 * Turns text bytes into one escaped UTF-8 line: a scan cuts the bytes at each lone 0xA0, puts a
 * space there, and converts and escapes the runs between.
 */
#include "cli/handheld_text.h"

#include <cstdio>
#include <string_view>

#include "cli/cp932.h"

namespace cli {
namespace {

bool IsLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
}

}  // namespace

std::string HandheldTextToUtf8(job::ByteView text) {
  std::string out;
  std::size_t run_start = 0;
  auto flush = [&](std::size_t end) {
    if (end > run_start) {
      const std::string_view run(reinterpret_cast<const char*>(text.data()) + run_start, end - run_start);
      // Escaping has to follow conversion: a CP932 trail byte can be 0x5C, which would be taken
      // for a backslash.
      AppendEscaped(out, Cp932ToUtf8(run));
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // Taking both bytes at once keeps 81 A0 whole. A lead byte at the very end stays in the run,
    // and the converter marks it.
    if (IsLeadByte(text[i]) && i + 1 < text.size()) {
      i += 2;  // a double-byte character, whose trail byte may be 0xA0
    } else if (text[i] == 0xA0) {
      flush(i);
      out.push_back(' ');
      run_start = ++i;
    } else {
      ++i;
    }
  }
  flush(text.size());
  return out;
}

}  // namespace cli
