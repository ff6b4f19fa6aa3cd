// The archive extraction's and the listing's own texts against their
// readable forms, through the command line's code page conversion.
#include <gtest/gtest.h>

#include "cli/cp932.cpp"
#include "scenario/extraction_texts.h"
#include "scenario/instruction_shapes.h"
#include "scenario/listing_texts.h"

namespace {

// One row pairs the stored bytes of a constant with the same wording as the source file spells it.
struct TextCase {
  std::string_view cp932;
  std::string_view readable;
};

// cp932.cpp is included as source, so Cp932ToUtf8 is compiled into this test. The [%s] markers go
// through the conversion like other characters, so a lost or altered marker fails the comparison
// too.
TEST(ScenarioTextsTest, EveryTextIsItsReadableForm) {
  using namespace scenario::text;
  const TextCase cases[] = {
      {kUnsafeEntryName, "アーカイブのファイル名[%s]は作業フォルダの外を指すおそれがあるため書き出しませんでした"},
      {kBrokenEntry, "アーカイブのファイル[%s]が壊れているため書き出しませんでした"},
      {kShortEntry, "アーカイブのファイル[%s]はデータが途中で終わっているため残りを0で埋めました"},
      {kDirectoryCut, "アーカイブの目録が途中で切れています。読めたファイルだけを書き出しました"},
      {kArchiveTooLarge, "アーカイブの中身が大きすぎるため、[%s]から後のファイルは書き出しませんでした"},
      {kWorkFileUnwritable, "作業フォルダのファイル[%s]が書き込めませんでした"},
      {kConditionLevel, "level!=0"},
      {kListingFailed, "seen.dmpの作成に失敗しました"},
      {kFileEndsInsideInstruction, "シナリオ[%s]が命令の途中で終わっています"},
      {scenario::kUnknownInstructionComment, "未知のコマンド"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all differing texts.
  for (const TextCase& c : cases) EXPECT_EQ(cli::Cp932ToUtf8(c.cp932), c.readable);
}

}  // namespace
