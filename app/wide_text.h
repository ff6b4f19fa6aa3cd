// The program keeps its texts as code page 932 bytes and shows them through
// the W functions, so they read right on a Windows of any language.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Bytes that are not valid code page 932 become the system's replacement
// character rather than ending the text.
std::wstring WideFromCp932(std::string_view text);

}  // namespace app
