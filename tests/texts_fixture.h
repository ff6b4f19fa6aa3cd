// Readable forms of the program's texts (UTF-8), for the code page test.
#pragma once
#include <string_view>
#include "job/texts.h"
namespace texts_fixture {
// One text twice: cp932 is a view of the constant the program itself uses, readable the same text
// written out by hand in UTF-8. Neither owns its bytes; both refer to storage that lasts as long
// as the program.
struct TextCase { std::string_view cp932; std::string_view readable; };
// The rows are kept by hand, so a new or changed text in job/texts.h needs its row here as well. A
// %s and a line break stand in the readable form just where the program's text has them. Being
// inline, the table can be included by several sources.
inline constexpr TextCase kAllTexts[] = {
    {job::text::kConversionFinished, "変換終了しました"},
    {job::text::kConversionCancelled, "変換中止しました"},
    {job::text::kStartButton, "変換開始"},
    {job::text::kStopButton, "変換中止"},
    {job::text::kImageDatabaseFailed, "sorelpdt.pdbの作成に失敗しました"},
    {job::text::kScenarioDatabaseFailed, "sorelsen.pdbの作成に失敗しました"},
    {job::text::kUnknownImageName, "未知のPDT名[%s]です"},
    {job::text::kArchiveUnreadable, "アーカイブファイルが読み込めませんでした"},
    {job::text::kGameFolderMissing, "gameexe.ini のパスを指定して下さい"},
    {job::text::kFormatUnsupported, "まだ未対応です\nすまぬ"},
    {job::text::kChooseOutputFolder, "出力フォルダの選択"},
    {job::text::kModeAll, "全て"},
    {job::text::kModeScenarioOnly, "シナリオファイルのみ"},
    {job::text::kModeImagesOnly, "画像ファイルのみ"},
    {job::text::kBrokenPdt, "PDTファイル[%s]が壊れています。欠けた画像として記録しました"},
    {job::text::kImageRecordTooLarge, "画像[%s]のレコードが大きすぎて、携帯機では読めない恐れがあります"},
    {job::text::kUnreadableFile, "ファイル[%s]が読み込めませんでした"},
    {job::text::kJobNotStarted, "変換を開始できませんでした"},
    {job::text::kMessageCaption, "tidemark"},
    {job::text::kFormatRow160Grey4, "160x160 , 4bpp(monochrome)"},
    {job::text::kFormatRow160Colour8, "160x160 , 8bpp(color)"},
    {job::text::kFormatRow160Colour16, "160x160 , 16bpp(color)"},
    {job::text::kFormatRow320Grey4, "320x320 , 4bpp(monochrome)"},
    {job::text::kFormatRow320Colour8, "320x320 , 8bpp(color)"},
    {job::text::kFormatRow320Colour16, "320x320 , 16bpp(color)"},
    {job::text::kFormatRow240Grey4, "240x320 , 4bpp(monochrome)"},
};
}  // namespace texts_fixture
