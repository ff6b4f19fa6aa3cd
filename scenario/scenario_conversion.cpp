#include "scenario/scenario_conversion.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/image_name_table.h"
#include "job/byte_hash.h"
#include "job/file_access.h"
#include "job/in_order_work.h"
#include "job/palm_database.h"
#include "job/progress.h"
#include "job/texts.h"
#include "job/worker_pool.h"
#include "scenario/conversion_texts.h"
#include "scenario/scenario_database_builder.h"
#include "scenario/scenario_file_table.h"

namespace scenario {
namespace {

// Only this much of a scenario file is read; every code offset then fits
// the handheld's 24-bit jump fields with room to spare.
constexpr std::size_t kMaxScenarioFileBytes = 256 * 1024;

// A broken file could raise a warning per instruction; a few say enough.
constexpr std::size_t kMaxWarningsPerFile = 8;

std::string Where(std::string_view row, std::uint32_t code_offset) {
  char offset[16];
  std::snprintf(offset, sizeof offset, " 0x%06X", static_cast<unsigned>(code_offset));
  return std::string(row) + offset;
}

std::string_view WarningText(WarningKind kind) {
  switch (kind) {
    case WarningKind::kTextShortened: return text::kTextShortened;
    case WarningKind::kValueTooLarge: return text::kValueTooLarge;
    case WarningKind::kMusicNameIsVariable: return text::kMusicNameIsVariable;
    case WarningKind::kBadJumpTarget: return text::kBadJumpTarget;
    case WarningKind::kTextNotPooled: return text::kTextNotPooled;
    case WarningKind::kTextUnplaced: return text::kTextRecordsFull;
  }
  return {};
}

class ScenarioFileReader {
 public:
  ScenarioFileReader(const std::filesystem::path& work_folder, std::size_t rows)
      : work_folder_(work_folder), fingerprints_(rows) {}

  // The file of row i, what is wrong with it told to host. A file that
  // cannot be read is given to the passes as an empty one, so its first
  // record still exists (empty) and unique IDs keep following table
  // positions. A missing file goes unmentioned: the extraction has already
  // reported an archive it could not read.
  //
  // Different rows may be read at once on different threads; the two reads
  // of one row (pass 1's, then pass 3's) must not overlap.
  job::Bytes Read(std::size_t i, job::Host& host) {
    const std::string_view row = ScenarioFileRows()[i];
    const std::string name = std::string(row) + ".TXT";
    job::FileContents contents = job::FolderNames(work_folder_).Read(name, kMaxScenarioFileBytes);
    // Each file is read twice per build; what is wrong with it is said once.
    const Fingerprint now = FingerprintOf(contents);
    std::optional<Fingerprint>& earlier = fingerprints_[i];
    const bool first_read = !earlier.has_value();
    if (!first_read && *earlier != now) {
      // Pass 1 pooled the texts of what it read; the file pass 3 now gets
      // (shorter, gone, edited) no longer matches them or its offsets.
      host.ShowMessage(job::MessageKind::kWarning, job::text::FormatMessage(text::kFileChanged, row));
    }
    if (first_read) earlier = now;
    if (contents.status == job::ReadStatus::kUnreadable) {
      if (first_read) host.Notice(job::text::FormatMessage(job::text::kUnreadableFile, name));
      return {};
    }
    if (contents.truncated && first_read) host.Notice(job::text::FormatMessage(text::kFileTooLong, row));
    return std::move(contents.bytes);
  }

 private:
  struct Fingerprint {
    job::ReadStatus status;
    std::size_t size;
    std::uint64_t hash;
    bool operator==(const Fingerprint&) const = default;
  };
  static Fingerprint FingerprintOf(const job::FileContents& contents) {
    return {contents.status, contents.bytes.size(), job::HashBytes(contents.bytes)};
  }

  const std::filesystem::path& work_folder_;
  std::vector<std::optional<Fingerprint>> fingerprints_;  // per row, from its first read
};

class WarningReporter {
 public:
  explicit WarningReporter(job::Host& host) : host_(host) {}

  void Report(std::string_view row, const ScenarioWarnings& warnings) {
    std::size_t shown = 0;
    for (const ScenarioWarning& w : warnings) {
      if (w.kind == WarningKind::kTextUnplaced) {
        // Lost texts must be seen, once: every later new text is lost too.
        if (!records_full_shown_) {
          records_full_shown_ = true;
          host_.ShowMessage(job::MessageKind::kWarning,
                            job::text::FormatMessage(text::kTextRecordsFull, Where(row, w.code_offset)));
        }
        continue;
      }
      if (shown < kMaxWarningsPerFile) {
        host_.Notice(job::text::FormatMessage(WarningText(w.kind), Where(row, w.code_offset)));
      } else if (shown == kMaxWarningsPerFile) {
        host_.Notice(job::text::FormatMessage(text::kMoreWarnings, row));
      }
      ++shown;
    }
  }

  // A record beyond what the handheld's memory manager hands out cannot be
  // loaded there. It is still written whole: any shorter record would let
  // the handheld run off its end, and the warning tells the user which
  // file it is.
  void CheckRecordSize(std::string_view row, std::size_t size) {
    if (size <= job::kMaxRecordSize) return;
    host_.ShowMessage(job::MessageKind::kWarning,
                      job::text::FormatMessage(text::kRecordTooLarge,
                                               std::string(row) + " (" + std::to_string(size) + ")"));
  }

 private:
  job::Host& host_;
  bool records_full_shown_ = false;
};

}  // namespace

void ConvertScenarioFiles(const job::ConversionSettings& settings, job::Host& host,
                          const std::filesystem::path& work_folder, int span, int base, job::WorkerPool* pool) {
  const std::span<const std::string_view> rows = ScenarioFileRows();
  const int row_count = static_cast<int>(rows.size());
  job::BuildPool threads(settings, pool);
  // Every rewrite below is given a lookup that reports to its own host.
  ScenarioDatabaseBuilder builder(settings.protagonist_given_name, settings.protagonist_family_name,
                                  image::FindImageNumber);
  ScenarioFileReader reader(work_folder, rows.size());
  WarningReporter reporter(host);

  {
    // Files are decoded side by side; their texts are pooled in table
    // order, so every text gets the index it has in a build in turn.
    job::InOrderWork<FileTexts> pass1(threads.get(), job::WorkerPool::kUrgent, settings.cancel, rows.size(),
                                      [&](std::size_t i, job::NoWorkerState&, job::Host& reports) {
                                        return builder.FindTexts(reader.Read(i, reports));
                                      });
    for (int i = 0; i < row_count; ++i) {
      job::ReportProgress(host, base + (i * span) / (2 * row_count));
      if (job::PollCancel(host, settings)) break;
      host.SetControlText(job::Control::kStatus, rows[i]);
      std::optional<FileTexts> texts = pass1.Take(static_cast<std::size_t>(i), host);
      if (!texts) break;  // cancelled while waiting
      reporter.Report(rows[i], builder.PoolTexts(std::move(*texts)));
    }
  }
  // Laid out even after a cancel; the loop below then stops at its first poll.
  builder.LayOutTexts();
  host.SetControlText(job::Control::kStatus, "pass1 end");

  {
    // Started only now: pass 3 must read each file as it is after pass 1.
    job::InOrderWork<RewrittenFile, OffsetMap> pass23(
        threads.get(), job::WorkerPool::kUrgent, settings.cancel, rows.size(),
        [&](std::size_t i, OffsetMap& offsets, job::Host& reports) {
          const job::Bytes file = reader.Read(i, reports);
          const ImageNumberLookup images = [&reports](std::string_view name) {
            return image::LookupImageName(name, reports);
          };
          return builder.RewriteFile(file, images, offsets, builder.PooledTextsOf(i));
        });
    for (int i = 0; i < row_count; ++i) {
      job::ReportProgress(host, base + ((row_count + i) * span) / (2 * row_count));
      if (job::PollCancel(host, settings)) break;
      host.SetControlText(job::Control::kStatus, rows[i]);
      std::optional<RewrittenFile> rewritten = pass23.Take(static_cast<std::size_t>(i), host);
      if (!rewritten) break;  // cancelled while waiting
      const ConvertedFile converted = builder.AddFile(std::move(*rewritten));
      reporter.Report(rows[i], converted.warnings);
      reporter.CheckRecordSize(rows[i], converted.first_record);
      reporter.CheckRecordSize(rows[i], converted.second_record);
    }
  }
  host.SetControlText(job::Control::kStatus, "pass2&3 end");

  if (settings.cancel.load()) return;

  job::ReportProgress(host, base + span);
  // At most 2 x 63 scenario records and 256 text records plus the last
  // entry: the 16-bit record count always holds them.
  const std::vector<job::RecordEntry> entries = builder.RecordEntries();
  const bool written = job::WritePalmDatabase(settings.output_folder / "sorelsen.pdb", job::kScenarioDatabaseTemplate,
                                              static_cast<std::uint16_t>(entries.size()), entries,
                                              {builder.scenario_data(), builder.text_data()});
  if (!written) host.ShowMessage(job::MessageKind::kFailure, job::text::kScenarioDatabaseFailed);
}

}  // namespace scenario
