// Converts the pictures of the image name table on a pool of worker
// threads, ahead of the build that writes them. The build takes the
// finished pictures one by one in table order, so its progress, status line
// and output are exactly those of a sequential run. Each worker owns one
// set of planes; a picture's record is kept only until the build takes it.
//
// The pool may be started before the build (the job starts it before the
// scenario database, which runs on the job's own thread), so pictures are
// ready when the build reaches them. Workers stop claiming pictures once
// the cancel flag is set: a cancel costs at most the picture each has in
// hand.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "image/pdt_decoder.h"
#include "image/pdt_image.h"
#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "job/file_access.h"

namespace image {

// What one picture of the table turned into.
struct FinishedImage {
  job::Bytes record;
  job::ReadStatus read_status = job::ReadStatus::kMissing;
  PdtStatus decode_status = PdtStatus::kOk;
};

// Reads, decodes, scales, converts and packs the picture of one image name.
FinishedImage ConvertImageFile(const std::filesystem::path& game_folder, std::string_view name, int format_code,
                               PdtImage& work);

// Threads a build uses: the setting, or one per core.
unsigned ImageWorkerCount(const job::ConversionSettings& settings);

class ImageWorkers {
 public:
  // Starts `threads` workers on the rows of the image name table.
  ImageWorkers(const job::ConversionSettings& settings, unsigned threads);
  ~ImageWorkers();
  ImageWorkers(const ImageWorkers&) = delete;
  ImageWorkers& operator=(const ImageWorkers&) = delete;

  // Blocks until row i, the next row in table order, is converted and hands
  // its result over; nothing when the job was cancelled before any worker
  // took row i.
  std::optional<FinishedImage> Take(std::size_t i);

 private:
  void Work();
  bool Ready(std::size_t i) const { return i == taken_base_ && !slots_.empty() && slots_.front().has_value(); }

  const job::ConversionSettings& settings_;
  std::span<const std::string_view> rows_;
  std::mutex mutex_;
  std::condition_variable wake_workers_;
  std::condition_variable result_ready_;
  std::deque<std::optional<FinishedImage>> slots_;  // rows taken_base_ onwards
  std::size_t taken_base_ = 0;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> pool_;
};

}  // namespace image
