// A pooled text as the handheld shows it, for a UTF-8 terminal.
#pragma once

#include <string>

#include "job/bytes.h"

namespace cli {

// CP932 to UTF-8, half-width katakana staying half-width. The single byte
// 0xA0, which the converter puts for an ideographic space and the
// handheld's font draws as a narrow one, becomes an ASCII space. Control
// characters, the backslash and the double quote are escaped (\n, \t,
// \xNN, \\, \") so that every text fits on one line and can be quoted.
std::string HandheldTextToUtf8(job::ByteView text);

}  // namespace cli
