#include "image/image_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image_name_table.h"
#include "image/image_workers.h"
#include "image/pdt_image.h"
#include "job/file_access.h"
#include "job/palm_database.h"
#include "job/progress.h"
#include "job/texts.h"
#include "job/worker_pool.h"

namespace image {
namespace {

void ReportBadInput(job::Host& host, std::string_view name, const FinishedImage& done) {
  const std::string file_name = std::string(name) + ".PDT";
  // The record is kept (the format has no smaller form of it), but the
  // device's memory manager refuses records this large, so say so.
  if (done.record.size() > job::kMaxRecordSize) {
    host.Notice(job::text::FormatMessage(job::text::kImageRecordTooLarge, name));
  }
  if (done.read_status == job::ReadStatus::kUnreadable) {
    host.Notice(job::text::FormatMessage(job::text::kUnreadableFile, file_name));
  } else if (done.read_status == job::ReadStatus::kOk && done.decode_status != PdtStatus::kOk) {
    host.Notice(job::text::FormatMessage(job::text::kBrokenPdt, file_name));
  }
}

}  // namespace

void BuildImageDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base,
                        ImageWorkers* started_workers) {
  const std::span<const std::string_view> rows = ImageNameRows();
  const int n = static_cast<int>(rows.size());

  std::vector<job::RecordEntry> entries;
  entries.reserve(rows.size() + 1);
  // Records go to the file as they are taken, so writing it overlaps the
  // conversion of the pictures still to come; the file is put in place
  // only once complete.
  job::PalmDatabaseWriter database(settings.output_folder / "sorelpdt.pdb", rows.size() + 1);

  // With one thread the pictures are converted right here, in turn.
  std::optional<job::BuildPool> own_pool;
  std::optional<ImageWorkers> own_workers;
  std::optional<PictureWork> inline_work;
  std::optional<job::FolderNames> inline_folder;
  ImageWorkers* workers = started_workers;
  if (!workers) {
    if (job::WorkerPool* pool = own_pool.emplace(settings, nullptr).get()) {
      workers = &own_workers.emplace(settings, *pool);
      pool->Close();  // the pictures are all this pool does
    } else {
      inline_work.emplace();
      inline_folder.emplace(PictureFolderOf(settings.game_folder));
    }
  }

  for (int i = 0; i < n; ++i) {
    job::ReportProgress(host, base + (i * span) / (n + 1));
    if (job::PollCancel(host, settings)) break;
    const std::string_view name = ImageNameOf(rows[static_cast<std::size_t>(i)]);
    host.SetControlText(job::Control::kStatus, name);
    std::optional<FinishedImage> done;
    if (workers) {
      done = workers->Take(static_cast<std::size_t>(i));
      if (!done) break;  // cancelled while waiting
    } else {
      done = ConvertImageFile(*inline_folder, name, settings.format_code, *inline_work);
    }
    ReportBadInput(host, name, *done);
    entries.push_back(
        {static_cast<std::uint32_t>(database.data_size()), job::kUniqueIdFirstRecords + static_cast<std::uint32_t>(i)});
    database.Append(done->record);
  }
  own_workers.reset();
  own_pool.reset();
  inline_work.reset();

  // A cancelled build writes nothing: the unfinished file goes, and an
  // earlier database stays as it was.
  if (settings.cancel.load()) return;

  // The list's extra entry marks the end of the data; the header does not
  // count it.
  entries.push_back(
      {static_cast<std::uint32_t>(database.data_size()), job::kUniqueIdFirstRecords + static_cast<std::uint32_t>(n)});
  job::ReportProgress(host, base + span);
  host.SetControlText(job::Control::kStatus, "output PDB");
  if (!database.Finish(job::kImageDatabaseTemplate, static_cast<std::uint16_t>(n), entries)) {
    host.ShowMessage(job::MessageKind::kFailure, job::text::kImageDatabaseFailed);
  }
}

}  // namespace image
