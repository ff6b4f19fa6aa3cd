// How the dialog turns picked and typed paths into folders.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The drive and folder of a path, ending in its last separator; the file
// name after it is dropped: D:\Games\X\gameexe.ini -> D:\Games\X\,
// D:\Games\X -> D:\Games\, D:name -> D:, name -> (empty).
std::wstring DriveAndFolderOf(std::wstring_view path);

}  // namespace app
