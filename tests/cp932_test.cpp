// The command line's code page conversion and the handheld's texts shown
// in UTF-8. cli/ is an executable, not a library, so the two source files
// are compiled into this test directly.
#include "cli/cp932.cpp"
#include "cli/handheld_text.cpp"

#include <gtest/gtest.h>

#include "tests/texts_fixture.h"

namespace {

TEST(Cp932, ProgramTextsConvertToTheirReadableForm) {
  for (const auto& t : texts_fixture::kAllTexts) {
    EXPECT_EQ(cli::Cp932ToUtf8(t.cp932), t.readable);
    EXPECT_EQ(cli::Utf8ToCp932(t.readable), std::string(t.cp932)) << t.readable;
  }
}

struct Case {
  std::string_view cp932;
  std::string_view utf8;
};

TEST(Cp932, SingleBytesAndBrokenInput) {
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\xB1\xB6\xDF", "ｱｶﾟ"},            // half-width katakana stay half-width
      {"\xA1\xB0", "｡ｰ"},
      {"\x82\xA0", "あ"},
      {"\xA0", "\xEF\xBF\xBD"},            // no character at 0xA0
      {"\x80z", "\xEF\xBF\xBDz"},
      {"\x82", "\xEF\xBF\xBD"},            // lead byte cut off at the end
      {"a\xFF\x82\xA0", "a\xEF\xBF\xBD\xE3\x81\x82"},
      {std::string_view("\x00" "a", 2), std::string_view("\x00" "a", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::Cp932ToUtf8(c.cp932), c.utf8);
}

TEST(Cp932, Utf8WithoutCp932FormIsRefused) {
  EXPECT_EQ(cli::Utf8ToCp932("ｱ"), std::string("\xB1"));
  EXPECT_EQ(cli::Utf8ToCp932("\xF0\x9F\x98\x80"), std::nullopt);  // an emoji
  EXPECT_EQ(cli::Utf8ToCp932("\xC3"), std::nullopt);              // cut UTF-8
  EXPECT_EQ(cli::Utf8ToCp932("\xFF"), std::nullopt);
}

TEST(HandheldText, NarrowSpaceTrailBytesAndEscapes) {
  const Case cases[] = {
      {"\xA0", " "},                           // the narrow space of the handheld's font
      {"\xB1\xA0\xB2", "ｱ ｲ"},
      {"\x82\xA0", "あ"},                      // 0xA0 as a trail byte stays part of its character
      {"\x81\x40\xA0", "\xE3\x80\x80 "},     // an ideographic space the converter left, then a narrow one
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"1\n2\t3\x01", "1\\n2\\t3\\x01"},
      {"\x82", "\xEF\xBF\xBD"},                // a lead byte at the very end
  };
  for (const Case& c : cases) {
    const std::string_view in = c.cp932;
    const job::ByteView bytes(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
    EXPECT_EQ(cli::HandheldTextToUtf8(bytes), c.utf8) << c.utf8;
  }
}

}  // namespace
