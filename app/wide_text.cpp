#include "app/wide_text.h"

#include <windows.h>

#include <climits>

namespace app {

std::wstring WideFromCp932(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(932, 0, text.data(), size, nullptr, 0);
  if (needed <= 0) {
    // Only a system without the code page gets here; show the ASCII part.
    std::wstring fallback;
    for (char c : text) fallback.push_back(static_cast<unsigned char>(c) < 0x80 ? c : L'?');
    return fallback;
  }
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(932, 0, text.data(), size, wide.data(), needed);
  return wide;
}

}  // namespace app
