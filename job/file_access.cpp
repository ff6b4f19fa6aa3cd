#include "job/file_access.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace job {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
  return FilePtr(_wfopen(path.c_str(), write ? L"wb" : L"rb"));
#else
  return FilePtr(std::fopen(path.c_str(), write ? "wb" : "rb"));
#endif
}

bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// Flushes the C buffer and asks the system to put the bytes on disk, so a
// rename never publishes a file whose data is still only in memory.
bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return true;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// The size of an open file, 0 when it has none (a pipe, say); is_folder
// tells a folder, which some systems let fopen open.
std::uint64_t SizeOfOpenFile(std::FILE* f, bool& is_folder) {
#ifdef _WIN32
  struct _stat64 st;
  if (_fstat64(_fileno(f), &st) != 0) return 0;
  is_folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  return (st.st_mode & _S_IFMT) == _S_IFREG ? static_cast<std::uint64_t>(st.st_size) : 0;
#else
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return 0;
  is_folder = S_ISDIR(st.st_mode);
  return S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
#endif
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedAscii(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

}  // namespace

FileContents ReadFileBounded(const std::filesystem::path& path, std::size_t max_bytes) {
  FileContents result;
  FilePtr f = OpenFile(path, false);
  if (!f) {
    // Only a file that would not open needs a second look: gone, or there
    // and refused.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) result.status = ReadStatus::kUnreadable;
    return result;
  }
  bool is_folder = false;
  const std::uint64_t size = SizeOfOpenFile(f.get(), is_folder);
  if (is_folder) {
    result.status = ReadStatus::kUnreadable;
    return result;
  }
  // Unbuffered, a file of known size is read straight into the result in
  // one call: every byte of the game (some 200 MB for a full one) is
  // copied once, and no stdio buffer is set up for it.
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  const std::size_t expected = static_cast<std::size_t>(std::min<std::uint64_t>(size, max_bytes));
  result.bytes.resize(expected);
  const std::size_t got = std::fread(result.bytes.data(), 1, expected, f.get());
  if (got < expected) {
    result.bytes.resize(got);  // cut short since it was measured, or a read error (below)
  } else {
    // Grown since it was measured, or of no known size: the rest, up to the limit.
    std::uint8_t chunk[64 * 1024];
    while (result.bytes.size() < max_bytes) {
      const std::size_t want = std::min(sizeof chunk, max_bytes - result.bytes.size());
      const std::size_t more = std::fread(chunk, 1, want, f.get());
      result.bytes.insert(result.bytes.end(), chunk, chunk + more);
      if (more < want) break;
    }
  }
  if (std::ferror(f.get())) {
    result.status = ReadStatus::kUnreadable;
    return result;
  }
  if (result.bytes.size() == max_bytes) result.truncated = std::fgetc(f.get()) != EOF;
  result.status = ReadStatus::kOk;
  return result;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::filesystem::path ResolvePath(const std::filesystem::path& base,
                                  std::initializer_list<std::string_view> components) {
  std::filesystem::path current = base;
  for (std::string_view component : components) current = FolderNames(current).Resolve(component);
  return current;
}

std::filesystem::path FolderNames::Spelled(std::string_view name) const {
  return folder_ / std::filesystem::path(std::string(name));
}

std::filesystem::path FolderNames::Resolve(std::string_view name) const {
  std::filesystem::path exact = Spelled(name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  return Listed(name);
}

FileContents FolderNames::Read(std::string_view name, std::size_t max_bytes) const {
  const std::filesystem::path exact = Spelled(name);
  FileContents contents = ReadFileBounded(exact, max_bytes);
  if (contents.status != ReadStatus::kMissing) return contents;
  const std::filesystem::path listed = Listed(name);
  return listed == exact ? contents : ReadFileBounded(listed, max_bytes);
}

std::filesystem::path FolderNames::Listed(std::string_view name) const {
  std::call_once(listed_, [this] { List(); });
  const auto found = by_folded_name_.find(FoldedAscii(name));
  return found != by_folded_name_.end() ? found->second : Spelled(name);
}

void FolderNames::List() const {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // The first of several names alike is kept, as ResolvePath takes it.
    by_folded_name_.try_emplace(FoldedAscii(it->path().filename().string()), it->path());
  }
}

ReplacingFile::ReplacingFile(const std::filesystem::path& path) : path_(path), temporary_(path) {
  temporary_ += ".part";
  file_ = OpenFile(temporary_, true).release();
  ok_ = file_ != nullptr;
  if (ok_) {
    // stdio's own buffer of 4 KB made the image database about 1,700 writes,
    // each a system call on the job's thread; 256 KB makes it about 35.
    constexpr std::size_t kBufferBytes = 256 * 1024;
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  }
#ifdef __linux__
  // The rename that puts this file in place drops the old file, and with
  // it every page of the old file still cached: milliseconds for a large
  // database, at the very end of the job. Its cached pages are let go now
  // instead, while the build runs; the old file itself is left as it is.
  const int old = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (old >= 0) {
    posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
    close(old);
  }
#endif
}

ReplacingFile::~ReplacingFile() {
  if (file_) Discard();
}

void ReplacingFile::Write(ByteView bytes) {
  if (!ok_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    ok_ = false;
    return;
  }
  written_ += bytes.size();
#ifdef __linux__
  // A file written while other work goes on is put on disk as it grows,
  // so that the sync before it is put in place has little left to wait for.
  constexpr std::uint64_t kWritebackStep = 1 << 20;
  if (written_ - handed_to_disk_ >= kWritebackStep) {
    if (std::fflush(file_) != 0) {
      ok_ = false;
      return;
    }
    sync_file_range(fileno(file_), static_cast<off_t>(handed_to_disk_), static_cast<off_t>(written_ - handed_to_disk_),
                    SYNC_FILE_RANGE_WRITE);
    handed_to_disk_ = written_;
  }
#endif
}

void ReplacingFile::WriteAt(std::uint64_t offset, ByteView bytes) {
  if (!ok_) return;
  // Positions past what a long can hold are past anything written here.
  if (offset > static_cast<std::uint64_t>(LONG_MAX) || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    ok_ = false;
    return;
  }
  Write(bytes);
  if (ok_ && std::fseek(file_, 0, SEEK_END) != 0) ok_ = false;
}

bool ReplacingFile::Commit() {
  if (!file_) return false;
  bool ok = ok_ && FlushToDisk(file_);
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (ok) ok = ReplaceFile(temporary_, path_);
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
  return ok;
}

void ReplacingFile::Discard() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
}

bool WriteFileReplacing(const std::filesystem::path& path, std::span<const ByteView> parts) {
  ReplacingFile file(path);
  for (ByteView part : parts) file.Write(part);
  return file.Commit();
}

bool WriteFileSimple(const std::filesystem::path& path, ByteView bytes) {
  FilePtr f = OpenFile(path, true);
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  ok = (std::fclose(f.release()) == 0) && ok;
  return ok;
}

std::string PathForDisplay(const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace job
