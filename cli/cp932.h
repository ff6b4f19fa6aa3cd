// Code page 932 (Shift-JIS as Windows extends it) and UTF-8, both ways.
// The game's texts and the program's own texts are CP932 bytes; the
// terminal speaks UTF-8. Conversion goes through the C library's iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Every CP932 character becomes its UTF-8 form; half-width katakana (the
// single bytes 0xA1-0xDF) stay half-width. A byte that starts no CP932
// character, or a lead byte without a valid trail byte, becomes U+FFFD and
// the conversion goes on with the next byte, so any input gives an output.
std::string Cp932ToUtf8(std::string_view cp932);

// The CP932 bytes of a UTF-8 text; nullopt when the text is not valid UTF-8
// or holds a character that CP932 does not have.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

}  // namespace cli
