#include "scenario/work_folder.h"

#include <algorithm>
#include <system_error>

#include "job/file_access.h"

namespace scenario {

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

WorkFolder::WorkFolder(const std::filesystem::path& output_folder) : path_(output_folder / "tmp") {
  std::error_code ec;
  created_ = std::filesystem::create_directory(path_, ec) && !ec;
}

bool WorkFolder::WriteFile(std::string_view name, job::ByteView bytes) {
  if (!IsSafeFileName(name)) return false;
  const std::filesystem::path file = path_ / std::filesystem::path(std::string(name));
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  const bool ok = job::WriteFileSimple(file, bytes);
  // A file this write left behind is ours to delete, a half-written one too;
  // one that was there and could not even be opened is not.
  const bool ours = ok || (!existed && std::filesystem::is_regular_file(file, ec));
  if (ours && std::find(written_.begin(), written_.end(), name) == written_.end()) written_.emplace_back(name);
  return ok;
}

void WorkFolder::Clean() {
  std::error_code ec;
  for (const std::string& name : written_) std::filesystem::remove(path_ / std::filesystem::path(name), ec);
  written_.clear();
  // remove() takes only an empty folder, so files of the user's survive.
  if (created_) std::filesystem::remove(path_, ec);
  created_ = false;
}

}  // namespace scenario
