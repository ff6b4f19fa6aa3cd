// What the scenario listing tells the user, as the exact code page 932
// bytes it shows, each with its readable form beside it.
#pragma once

#include <string_view>

namespace scenario::text {

// level!=0: a condition with a byte that is no token, or more ')' than '('
inline constexpr std::string_view kConditionLevel = "level!=0";
// seen.dmpの作成に失敗しました: the listing file could not be written
inline constexpr std::string_view kListingFailed = "seen.dmp\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// シナリオ[%s]が命令の途中で終わっています: a scenario file whose data ends inside an instruction
inline constexpr std::string_view kFileEndsInsideInstruction = "\x83V\x83i\x83\x8a\x83I[%s]\x82\xaa\x96\xbd\x97\xdf\x82\xcc\x93r\x92\x86\x82\xc5\x8fI\x82\xed\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7";

}  // namespace scenario::text
