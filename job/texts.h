// The program's own texts, as the exact code page 932 bytes it shows and
// writes. Each is kept once, with its readable form beside it; a unit test
// converts every one back and compares it with that readable form.
#pragma once

#include <string>
#include <string_view>

namespace job::text {

// 変換終了しました: closing message of a job that ran to its end
inline constexpr std::string_view kConversionFinished = "\x95\xcf\x8a\xb7\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// 変換中止しました: closing message of a job the user stopped
inline constexpr std::string_view kConversionCancelled = "\x95\xcf\x8a\xb7\x92\x86\x8e~\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// 変換開始: start/stop button while idle
inline constexpr std::string_view kStartButton = "\x95\xcf\x8a\xb7\x8aJ\x8en";
// 変換中止: start/stop button while a job runs
inline constexpr std::string_view kStopButton = "\x95\xcf\x8a\xb7\x92\x86\x8e~";
// sorelpdt.pdbの作成に失敗しました: the image database could not be written
inline constexpr std::string_view kImageDatabaseFailed = "sorelpdt.pdb\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// sorelsen.pdbの作成に失敗しました: the scenario database could not be written
inline constexpr std::string_view kScenarioDatabaseFailed = "sorelsen.pdb\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// 未知のPDT名[%s]です: a scenario names an image the table lacks
inline constexpr std::string_view kUnknownImageName = "\x96\xa2\x92m\x82\xccPDT\x96\xbc[%s]\x82\xc5\x82\xb7";
// アーカイブファイルが読み込めませんでした: the scenario archive could not be opened
inline constexpr std::string_view kArchiveUnreadable = "\x83" "A\x81[\x83J\x83" "C\x83u\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
// gameexe.ini のパスを指定して下さい: start pressed with no game folder
inline constexpr std::string_view kGameFolderMissing = "gameexe.ini \x82\xcc\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2";
// まだ未対応です\nすまぬ: start pressed with a format the converter cannot write
inline constexpr std::string_view kFormatUnsupported = "\x82\xdc\x82\xbe\x96\xa2\x91\xce\x89\x9e\x82\xc5\x82\xb7\x0a\x82\xb7\x82\xdc\x82\xca";
// 出力フォルダの選択: title of the output folder browser
inline constexpr std::string_view kChooseOutputFolder = "\x8fo\x97\xcd\x83t\x83H\x83\x8b\x83_\x82\xcc\x91I\x91\xf0";
// 全て: mode row 0
inline constexpr std::string_view kModeAll = "\x91S\x82\xc4";
// シナリオファイルのみ: mode row 1
inline constexpr std::string_view kModeScenarioOnly = "\x83V\x83i\x83\x8a\x83I\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x82\xdd";
// 画像ファイルのみ: mode row 2
inline constexpr std::string_view kModeImagesOnly = "\x89\xe6\x91\x9c\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x82\xdd";
// PDTファイル[%s]が壊れています。欠けた画像として記録しました: a PDT file that opens but cannot be decoded
inline constexpr std::string_view kBrokenPdt = "PDT\x83t\x83@\x83" "C\x83\x8b[%s]\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B\x8c\x87\x82\xaf\x82\xbd\x89\xe6\x91\x9c\x82\xc6\x82\xb5\x82\xc4\x8bL\x98^\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// ファイル[%s]が読み込めませんでした: a game file that exists but cannot be read
inline constexpr std::string_view kUnreadableFile = "\x83t\x83@\x83" "C\x83\x8b[%s]\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

// 画像[%s]のレコードが大きすぎて、携帯機では読めない恐れがあります: an image record larger than the handheld can load
inline constexpr std::string_view kImageRecordTooLarge = "\x89\xe6\x91\x9c[%s]\x82\xcc\x83\x8c\x83R\x81[\x83h\x82\xaa\x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xc4\x81" "A\x8cg\x91\xd1\x8b@\x82\xc5\x82\xcd\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x8b\xb0\x82\xea\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
// 変換を開始できませんでした: the worker thread of a job could not be started
inline constexpr std::string_view kJobNotStarted = "\x95\xcf\x8a\xb7\x82\xf0\x8aJ\x8en\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
// tidemark: caption of every message box
inline constexpr std::string_view kMessageCaption = "tidemark";
// Rows of the resolution and colour list, in the order of their format codes.
inline constexpr std::string_view kFormatRow160Grey4 = "160x160 , 4bpp(monochrome)";
inline constexpr std::string_view kFormatRow160Colour8 = "160x160 , 8bpp(color)";
inline constexpr std::string_view kFormatRow160Colour16 = "160x160 , 16bpp(color)";
inline constexpr std::string_view kFormatRow320Grey4 = "320x320 , 4bpp(monochrome)";
inline constexpr std::string_view kFormatRow320Colour8 = "320x320 , 8bpp(color)";
inline constexpr std::string_view kFormatRow320Colour16 = "320x320 , 16bpp(color)";
inline constexpr std::string_view kFormatRow240Grey4 = "240x320 , 4bpp(monochrome)";

// Fills the single %s of a message pattern with arg; arg is cut to a
// bounded length so a hostile name cannot make a message unbounded.
std::string FormatMessage(std::string_view pattern, std::string_view arg);

}  // namespace job::text
