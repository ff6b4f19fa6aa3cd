/*
 * Cuts paths purely as text, without consulting the disk.
 */
#include "app/folder_path.h"

namespace app {

std::wstring DriveAndFolderOf(std::wstring_view path) {
  const auto last_separator = path.find_last_of(L"\\/");
  if (last_separator != std::wstring_view::npos) return std::wstring(path.substr(0, last_separator + 1));
  if (path.size() >= 2 && path[1] == L':') return std::wstring(path.substr(0, 2));
  return {};
}

}  // namespace app
