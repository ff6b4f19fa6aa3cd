#include "scenario/work_folder.h"

#include <algorithm>
#include <system_error>

#include "job/file_access.h"

namespace scenario {

namespace {

// Windows opens a device, not a file, for these names, also with an
// extension ("NUL.TXT") or trailing spaces: a write there would reach a
// printer or a serial port instead of the work folder.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (job::EqualsIgnoringAsciiCase(base, device)) return true;
  }
  if (base.size() == 4 && base[3] >= '0' && base[3] <= '9') {
    const std::string_view stem = base.substr(0, 3);
    return job::EqualsIgnoringAsciiCase(stem, "COM") || job::EqualsIgnoringAsciiCase(stem, "LPT");
  }
  return false;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return !IsDeviceName(name);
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
