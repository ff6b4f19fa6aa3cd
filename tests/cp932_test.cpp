// The command line's code page conversion. cli/ is an executable, not a
// library, so its one source file is compiled into this test directly.
#include "cli/cp932.cpp"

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

}  // namespace
