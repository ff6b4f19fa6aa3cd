#include "image/image_database.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image/image_name_table.h"
#include "image/image_record.h"
#include "image/pdt_image.h"
#include "job/file_access.h"
#include "job/palm_database.h"
#include "job/progress.h"
#include "job/texts.h"

namespace image {
namespace {

// A valid 800 x 600 picture stored as literals is about 2.1 MB; anything
// past this bound cannot belong to a picture the planes can hold, so a
// larger file is read only this far (and its stream then ends early).
constexpr std::size_t kPdtReadLimit = 16u << 20;

// What one picture of the table turned into.
struct FinishedImage {
  job::Bytes record;
  job::ReadStatus read_status = job::ReadStatus::kMissing;
  PdtStatus decode_status = PdtStatus::kOk;
};

FinishedImage ConvertRow(const std::filesystem::path& game_folder, std::string_view name, int format_code,
                         PdtImage& work) {
  FinishedImage done;
  const std::string file_name = std::string(name) + ".PDT";
  const job::FileContents file =
      job::ReadFileBounded(job::ResolvePath(game_folder, {"pdt", file_name}), kPdtReadLimit);
  done.read_status = file.status;
  if (file.status != job::ReadStatus::kOk) {
    done.record.assign(std::begin(kMissingImageMarker), std::end(kMissingImageMarker));
    return done;
  }
  ImageRecordResult result = ConvertPdtToRecord(file.bytes, format_code, work);
  done.decode_status = result.status;
  done.record = std::move(result.record);
  return done;
}

// Converts pictures ahead of the job thread on a pool of workers. The job
// thread still takes the finished records one by one in table order, so
// progress, status line and output are exactly those of a sequential run;
// workers only run a bounded window ahead, so memory stays bounded too.
class ImageWorkers {
 public:
  ImageWorkers(const job::ConversionSettings& settings, std::span<const std::string_view> rows, unsigned threads)
      : settings_(settings), rows_(rows), window_(2 * threads) {
    for (unsigned t = 0; t < threads; ++t) pool_.emplace_back([this] { Work(); });
  }

  ~ImageWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_workers_.notify_all();
    for (std::thread& t : pool_) t.join();
  }

  // Blocks until row i is converted and hands its result over; nothing
  // when the job was cancelled before any worker took row i.
  std::optional<FinishedImage> Take(std::size_t i) {
    std::unique_lock lock(mutex_);
    wake_workers_.notify_all();
    result_ready_.wait(lock, [&] { return Ready(i) || (settings_.cancel.load() != 0 && i >= next_); });
    if (!Ready(i)) return std::nullopt;
    FinishedImage done = std::move(*slots_.front());
    slots_.pop_front();
    ++taken_base_;
    wake_workers_.notify_all();
    return done;
  }

 private:
  void Work() {
    PdtImage work = MakePdtImage();
    std::unique_lock lock(mutex_);
    for (;;) {
      // Claim the next row only while it is inside the window and the job
      // is not being cancelled: a cancel then costs at most the picture each
      // worker already has in hand.
      wake_workers_.wait(lock, [&] {
        return stopping_ || settings_.cancel.load() != 0 ||
               (next_ < rows_.size() && next_ < taken_base_ + window_);
      });
      if (stopping_ || settings_.cancel.load() != 0) {
        // The job thread may be waiting for a row nobody will convert now.
        result_ready_.notify_all();
        return;
      }
      const std::size_t i = next_++;
      if (slots_.size() < next_ - taken_base_) slots_.resize(next_ - taken_base_);
      lock.unlock();
      FinishedImage done = ConvertRow(settings_.game_folder, ImageNameOf(rows_[i]), settings_.format_code, work);
      lock.lock();
      slots_[i - taken_base_] = std::move(done);
      result_ready_.notify_all();
    }
  }

  // Only the next row in table order is ever taken.
  bool Ready(std::size_t i) const { return i == taken_base_ && !slots_.empty() && slots_.front().has_value(); }

  const job::ConversionSettings& settings_;
  std::span<const std::string_view> rows_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable wake_workers_;
  std::condition_variable result_ready_;
  std::deque<std::optional<FinishedImage>> slots_;  // rows taken_base_ onwards
  std::size_t taken_base_ = 0;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> pool_;
};

unsigned WorkerCount(const job::ConversionSettings& settings) {
  if (settings.worker_threads != 0) return settings.worker_threads;
  return std::max(1u, std::thread::hardware_concurrency());
}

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

void BuildImageDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base) {
  const std::span<const std::string_view> rows = ImageNameRows();
  const int n = static_cast<int>(rows.size());

  std::vector<job::RecordEntry> entries;
  entries.reserve(rows.size() + 1);
  job::Bytes data;

  const unsigned threads = WorkerCount(settings);
  std::optional<ImageWorkers> workers;
  std::optional<PdtImage> inline_work;
  if (threads > 1) {
    workers.emplace(settings, rows, threads);
  } else {
    inline_work.emplace(MakePdtImage());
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
      done = ConvertRow(settings.game_folder, name, settings.format_code, *inline_work);
    }
    ReportBadInput(host, name, *done);
    entries.push_back({static_cast<std::uint32_t>(data.size()), job::kUniqueIdFirstRecords + static_cast<std::uint32_t>(i)});
    data.insert(data.end(), done->record.begin(), done->record.end());
  }
  workers.reset();
  inline_work.reset();

  // A cancelled build writes nothing: an earlier database stays as it was.
  if (settings.cancel.load()) return;

  // The list's extra entry marks the end of the data; the header does not
  // count it.
  entries.push_back({static_cast<std::uint32_t>(data.size()), job::kUniqueIdFirstRecords + static_cast<std::uint32_t>(n)});
  job::ReportProgress(host, base + span);
  host.SetControlText(job::Control::kStatus, "output PDB");
  if (!job::WritePalmDatabase(settings.output_folder / "sorelpdt.pdb", job::kImageDatabaseTemplate,
                              static_cast<std::uint16_t>(n), entries, {job::ByteView(data)})) {
    host.ShowMessage(job::MessageKind::kFailure, job::text::kImageDatabaseFailed);
  }
}

}  // namespace image
