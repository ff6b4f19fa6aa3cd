#include "scenario/archive_extraction.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "job/file_access.h"
#include "job/in_order_work.h"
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

bool ExtractScenarioArchive(const std::filesystem::path& archive_path, WorkFolder& work_folder, job::Host& host,
                            job::WorkerPool* pool) {
  const job::FileContents archive = job::ReadFileBounded(archive_path, kMaxArchiveBytes);
  if (archive.status != job::ReadStatus::kOk) {
    host.ShowMessage(job::MessageKind::kFailure, job::text::kArchiveUnreadable);
    return false;
  }
  // One entry past the limit, to name it.
  const ArchiveDirectory directory = ReadArchiveDirectory(archive.bytes, kMaxExtractedFiles + 1);
  // Where the files would pass the limits, counted in archive order from
  // what the blocks claim, so that the same entries are written whatever
  // the number of threads that unpack them.
  std::size_t extracted = std::min(directory.entries.size(), kMaxExtractedFiles);
  std::size_t claimed = 0;
  for (std::size_t i = 0; i < extracted; ++i) {
    const ArchiveEntry& entry = directory.entries[i];
    if (!IsSafeFileName(entry.name)) continue;
    claimed += ClaimedSize(archive.bytes, entry);
    if (claimed > kMaxExtractedBytes) {
      extracted = i;
      break;
    }
  }
  // Unpacking is the slow part, and every entry stands alone: entries are
  // unpacked side by side, then written in archive order, so that of two
  // entries of one name the later one is what stays, as ever. The
  // extraction runs to its end whatever the cancel flag says; the passes
  // after it see a cancel.
  const std::atomic<int> never_cancelled{0};
  job::InOrderWork<UnpackedEntry> unpacked(
      pool, job::WorkerPool::kUrgent, never_cancelled, extracted,
      [&](std::size_t i, job::NoWorkerState&, job::Host&) {
        const ArchiveEntry& entry = directory.entries[i];
        return IsSafeFileName(entry.name) ? UnpackEntry(archive.bytes, entry) : UnpackedEntry{};
      });
  for (std::size_t i = 0; i < extracted; ++i) {
    const ArchiveEntry& entry = directory.entries[i];
    const UnpackedEntry file = std::move(*unpacked.Take(i, host));
    if (!IsSafeFileName(entry.name)) {
      Tell(host, text::kUnsafeEntryName, entry.name);
      continue;
    }
    if (file.status != EntryStatus::kOk && file.status != EntryStatus::kShortData) {
      Tell(host, text::kBrokenEntry, entry.name);
      continue;
    }
    if (file.status == EntryStatus::kShortData) Tell(host, text::kShortEntry, entry.name);
    if (!work_folder.WriteFile(entry.name, file.bytes)) Tell(host, text::kWorkFileUnwritable, entry.name);
  }
  if (extracted < directory.entries.size()) Tell(host, text::kArchiveTooLarge, directory.entries[extracted].name);
  if (directory.cut) host.Notice(text::kDirectoryCut);
  return true;
}

}  // namespace scenario
