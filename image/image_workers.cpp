#include "image/image_workers.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "image/image_name_table.h"
#include "image/image_record.h"

namespace image {
namespace {

// A valid 800 x 600 picture stored as literals is about 2.1 MB; anything
// past this bound cannot belong to a picture the planes can hold, so a
// larger file is read only this far (and its stream then ends early).
constexpr std::size_t kPdtReadLimit = 16u << 20;

}  // namespace

FinishedImage ConvertImageFile(const std::filesystem::path& game_folder, std::string_view name, int format_code,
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

unsigned ImageWorkerCount(const job::ConversionSettings& settings) {
  if (settings.worker_threads != 0) return settings.worker_threads;
  return std::max(1u, std::thread::hardware_concurrency());
}

ImageWorkers::ImageWorkers(const job::ConversionSettings& settings, unsigned threads)
    : settings_(settings), rows_(ImageNameRows()) {
  for (unsigned t = 0; t < threads; ++t) pool_.emplace_back([this] { Work(); });
}

ImageWorkers::~ImageWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_workers_.notify_all();
  for (std::thread& t : pool_) t.join();
}

std::optional<FinishedImage> ImageWorkers::Take(std::size_t i) {
  std::unique_lock lock(mutex_);
  result_ready_.wait(lock, [&] { return Ready(i) || (settings_.cancel.load() != 0 && i >= next_); });
  if (!Ready(i)) return std::nullopt;
  FinishedImage done = std::move(*slots_.front());
  slots_.pop_front();
  ++taken_base_;
  return done;
}

void ImageWorkers::Work() {
  PdtImage work = MakePdtImage();
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_ || settings_.cancel.load() != 0 || next_ >= rows_.size()) {
      // The build may be waiting for a row nobody will convert now.
      result_ready_.notify_all();
      return;
    }
    const std::size_t i = next_++;
    if (slots_.size() < next_ - taken_base_) slots_.resize(next_ - taken_base_);
    lock.unlock();
    FinishedImage done = ConvertImageFile(settings_.game_folder, ImageNameOf(rows_[i]), settings_.format_code, work);
    lock.lock();
    slots_[i - taken_base_] = std::move(done);
    result_ready_.notify_all();
  }
}

}  // namespace image
