// The one place where the conversion touches the file system. Everything
// else works on byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The same lookup for many names in one folder. ResolvePath reads the
// whole folder for every name not spelled as it exists, so finding the
// 824 pictures of a folder whose names differ in case would read the
// folder 824 times; this reads it once, the first time a name is not
// found as spelled. Resolve may be called from several threads at once.
class FolderNames {
 public:
  explicit FolderNames(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // folder / name when that exists as spelled; else the first entry the
  // folder listed whose name matches without regard to ASCII case; else
  // folder / name, which the caller then finds missing.
  std::filesystem::path Resolve(std::string_view name) const;
  // The file Resolve names, read as ReadFileBounded reads it. A name found
  // as spelled costs the read alone, with no lookup before it.
  FileContents Read(std::string_view name, std::size_t max_bytes) const;

 private:
  void List() const;
  // folder / name, as spelled.
  std::filesystem::path Spelled(std::string_view name) const;
  // The listed entry matching name without regard to ASCII case, else
  // folder / name.
  std::filesystem::path Listed(std::string_view name) const;

  std::filesystem::path folder_;
  mutable std::once_flag listed_;
  mutable std::unordered_map<std::string, std::filesystem::path> by_folded_name_;  // written once, in List
};

// A file written beside its final path and put in place only when it is
// complete: the bytes go to a temporary file next to it, every write is
// checked, and Commit renames it over the old file. Until then, and when
// anything failed, the old file is untouched; a file not committed is
// removed.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::filesystem::path& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Appends bytes; after the first failure nothing more is written.
  void Write(ByteView bytes);
  // Overwrites bytes already written, from offset on.
  void WriteAt(std::uint64_t offset, ByteView bytes);
  // Puts the file on disk and in place; false if any step failed.
  bool Commit();

 private:
  void Discard();

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::unique_ptr<char[]> buffer_;  // the stream's, larger than stdio's own
  std::FILE* file_ = nullptr;
  bool ok_ = false;
  std::uint64_t written_ = 0;         // appended so far
  std::uint64_t handed_to_disk_ = 0;  // of those, already given to the system to write out
};

// Writes parts back to back into path through a ReplacingFile.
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
