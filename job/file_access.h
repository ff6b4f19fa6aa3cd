// The one place where the conversion touches the file system. Everything
// else works on byte buffers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "job/bytes.h"

namespace job {

enum class ReadStatus { kOk, kMissing, kUnreadable };

struct FileContents {
  ReadStatus status = ReadStatus::kMissing;
  Bytes bytes;              // at most the limit asked for
  bool truncated = false;   // the file held more than the limit
};

// Reads a whole file, but never more than max_bytes of it.
FileContents ReadFileBounded(const std::filesystem::path& path, std::size_t max_bytes);

// Joins components onto base. Game files copied from a Windows disc may
// differ in letter case from the names the converter uses (PDT/days.pdt),
// so where a component does not exist as spelled, an entry of the folder
// whose name matches it without regard to ASCII case is taken instead.
std::filesystem::path ResolvePath(const std::filesystem::path& base,
                                  std::initializer_list<std::string_view> components);

// Writes parts back to back into path without ever leaving a partial file
// there: the bytes go to a temporary file beside it, every write is checked,
// and only a complete file is renamed over the old one. On failure the old
// file is untouched, the temporary file is removed and false is returned.
bool WriteFileReplacing(const std::filesystem::path& path, std::span<const ByteView> parts);

// Writes a file in place (for extracted work files, which replace nothing
// of value). Returns false if it could not be written completely.
bool WriteFileSimple(const std::filesystem::path& path, ByteView bytes);

// ASCII-only case folding, as the game's own file names use.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The path as UTF-8 bytes for messages (the command line prints UTF-8; the
// GUI converts paths for display itself).
std::string PathForDisplay(const std::filesystem::path& path);

}  // namespace job
