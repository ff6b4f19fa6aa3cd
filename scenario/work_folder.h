// The work folder "tmp" under the output folder, where the archive's files
// are unpacked for the passes. The output folder may already hold a "tmp"
// of the user's own; the clean-up therefore deletes only the files this run
// wrote and removes the folder only if this run created it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "job/bytes.h"

namespace scenario {

// A file name that cannot reach outside the folder it is written into: not
// empty, not ".", without "..", '/', '\\' or ':' (absolute paths, drive
// letters, alternate streams), without control characters, and not one of
// the names Windows keeps for devices (CON, NUL, COM1, LPT1, ..., with any
// extension).
bool IsSafeFileName(std::string_view name);

class WorkFolder {
 public:
  // Forms output_folder/tmp (never through the current folder) and creates
  // it when it does not exist yet.
  explicit WorkFolder(const std::filesystem::path& output_folder);

  const std::filesystem::path& path() const { return path_; }
  bool created_by_this_run() const { return created_; }

  // Writes name into the folder and remembers it for Clean. Refuses (false)
  // an unsafe name and reports a failed write as false.
  bool WriteFile(std::string_view name, job::ByteView bytes);

  // The names written so far, each once, in the order first written.
  const std::vector<std::string>& written() const { return written_; }

  // Deletes the files this run wrote, then removes the folder if this run
  // created it and nothing else was put there.
  void Clean();

 private:
  std::filesystem::path path_;
  bool created_ = false;
  std::vector<std::string> written_;
};

}  // namespace scenario
