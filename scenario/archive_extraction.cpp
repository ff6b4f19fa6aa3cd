#include "scenario/archive_extraction.h"

#include <string>

#include "job/file_access.h"
#include "job/texts.h"
#include "scenario/archive_unpacker.h"
#include "scenario/extraction_texts.h"

namespace scenario {
namespace {

// Far more than any scenario archive (the game's own reader stops at 2 MiB),
// small enough that a wrong file named seen.txt cannot exhaust memory.
constexpr std::size_t kMaxArchiveBytes = 256u * 1024 * 1024;

// Entry names come from the archive; control bytes are not passed on to a
// terminal or message box.
std::string Printable(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

void Tell(job::Host& host, std::string_view pattern, std::string_view name) {
  host.Notice(job::text::FormatMessage(pattern, Printable(name)));
}

}  // namespace

bool ExtractScenarioArchive(const std::filesystem::path& archive_path, WorkFolder& work_folder, job::Host& host) {
  const job::FileContents archive = job::ReadFileBounded(archive_path, kMaxArchiveBytes);
  if (archive.status != job::ReadStatus::kOk) {
    host.ShowMessage(job::MessageKind::kFailure, job::text::kArchiveUnreadable);
    return false;
  }
  const ArchiveDirectory directory = ReadArchiveDirectory(archive.bytes);
  for (const ArchiveEntry& entry : directory.entries) {
    if (!IsSafeFileName(entry.name)) {
      Tell(host, text::kUnsafeEntryName, entry.name);
      continue;
    }
    const UnpackedEntry file = UnpackEntry(archive.bytes, entry);
    if (file.status != EntryStatus::kOk && file.status != EntryStatus::kShortData) {
      Tell(host, text::kBrokenEntry, entry.name);
      continue;
    }
    if (file.status == EntryStatus::kShortData) Tell(host, text::kShortEntry, entry.name);
    if (!work_folder.WriteFile(entry.name, file.bytes)) Tell(host, text::kWorkFileUnwritable, entry.name);
  }
  if (directory.cut) host.Notice(text::kDirectoryCut);
  return true;
}

}  // namespace scenario
