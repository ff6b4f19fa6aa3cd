// The scenario conversion's warnings convert to their readable forms. cli/
// is an executable, not a library, so its code page converter is compiled
// into this test directly.
#include "cli/cp932.cpp"

#include <gtest/gtest.h>

#include "scenario/conversion_texts.h"

namespace {

namespace text = scenario::text;

TEST(ConversionTexts, CodePage932BytesMatchTheReadableForm) {
  const struct {
    std::string_view cp932;
    std::string_view readable;
  } texts[] = {
      {text::kTextShortened, "シナリオ[%s]の文が255バイトを超えるので切り詰めました"},
      {text::kValueTooLarge, "シナリオ[%s]の値が大きすぎるので0x3FFFFとして書きました"},
      {text::kMusicNameIsVariable, "シナリオ[%s]のBGM名が文字列変数なので曲番号0を書きました"},
      {text::kBadJumpTarget, "シナリオ[%s]の飛び先が命令の先頭ではないので0を書きました"},
      {text::kTextNotPooled, "シナリオ[%s]の文が見つからないので空の文を書きました"},
      {text::kTextRecordsFull, "テキストレコードが足りません。シナリオ[%s]以降の文は空の文になります"},
      {text::kRecordTooLarge, "シナリオ[%s]のレコードが64KBを超えるので携帯機では読めません"},
      {text::kFileTooLong, "シナリオ[%s]が256KBを超えるので先頭の256KBだけを変換しました"},
      {text::kMoreWarnings, "シナリオ[%s]の残りの警告は省略しました"},
      {text::kFileChanged, "シナリオ[%s]が変換の途中で変わったので、正しく変換できていません"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(cli::Cp932ToUtf8(t.cp932), t.readable);
    EXPECT_EQ(cli::Utf8ToCp932(t.readable), std::string(t.cp932)) << t.readable;
  }
}

}  // namespace
