/*
 * Reads a whole database file under a size limit and turns a failure into one line on stderr and
 * an empty result.
 */
#include "cli/database_file.h"

#include <cstdio>
#include <string>

#include "job/file_access.h"

namespace cli {

std::optional<job::Bytes> ReadDatabaseFile(std::string_view command, const std::filesystem::path& path) {
  // Reading one byte past the limit tells a file of exactly 64 MiB, which is accepted, from a
  // larger one.
  job::FileContents contents = job::ReadFileBounded(path, kMaxDatabaseFileSize + 1);
  const std::string shown = job::PathForDisplay(path);
  const char* problem = nullptr;
  if (contents.status == job::ReadStatus::kMissing) problem = "no such file";
  else if (contents.status == job::ReadStatus::kUnreadable) problem = "cannot be read";
  else if (contents.truncated || contents.bytes.size() > kMaxDatabaseFileSize) problem = "too large to be a database of the handheld";
  if (problem != nullptr) {
    std::fprintf(stderr, "tidemark %.*s: %s: %s\n", static_cast<int>(command.size()), command.data(), shown.c_str(),
                 problem);
    return std::nullopt;
  }
  return std::move(contents.bytes);
}

}  // namespace cli
