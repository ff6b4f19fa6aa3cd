#include "job/file_access.h"

#include <cstdio>
#include <memory>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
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

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

FileContents ReadFileBounded(const std::filesystem::path& path, std::size_t max_bytes) {
  FileContents result;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return result;  // kMissing
  if (std::filesystem::is_directory(path, ec)) {
    result.status = ReadStatus::kUnreadable;
    return result;
  }
  FilePtr f = OpenFile(path, false);
  if (!f) {
    result.status = ReadStatus::kUnreadable;
    return result;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) result.bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, max_bytes)));
  std::uint8_t chunk[64 * 1024];
  while (result.bytes.size() < max_bytes) {
    const std::size_t want = std::min(sizeof chunk, max_bytes - result.bytes.size());
    const std::size_t got = std::fread(chunk, 1, want, f.get());
    result.bytes.insert(result.bytes.end(), chunk, chunk + got);
    if (got < want) break;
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
  for (std::string_view component : components) {
    std::filesystem::path exact = current / std::filesystem::path(std::string(component));
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) {
      current = std::move(exact);
      continue;
    }
    std::filesystem::path found;
    for (std::filesystem::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (EqualsIgnoringAsciiCase(name, component)) {
        found = it->path();
        break;
      }
    }
    current = found.empty() ? std::move(exact) : std::move(found);
  }
  return current;
}

bool WriteFileReplacing(const std::filesystem::path& path, std::span<const ByteView> parts) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  bool ok = false;
  {
    FilePtr f = OpenFile(temporary, true);
    if (f) {
      ok = true;
      for (ByteView part : parts) {
        if (!part.empty() && std::fwrite(part.data(), 1, part.size(), f.get()) != part.size()) {
          ok = false;
          break;
        }
      }
      ok = ok && FlushToDisk(f.get());
      ok = (std::fclose(f.release()) == 0) && ok;
    }
  }
  if (ok) ok = ReplaceFile(temporary, path);
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
  }
  return ok;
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
