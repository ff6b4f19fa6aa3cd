// Converts the pictures of the image name table on the threads of a
// worker pool, ahead of the build that writes them. The build takes the
// finished pictures one by one in table order, so its progress, status line
// and output are exactly those of a sequential run. Each worker owns one
// set of planes; a picture's record is kept only until the build takes it.
//
// The pictures may be put to the pool before the build starts (the job
// does so before the scenario database, which runs on the job's own
// thread), so pictures are ready when the build reaches them; they yield
// the pool's threads to the scenario build's items. Workers stop claiming
// pictures once the cancel flag is set: a cancel costs at most the picture
// each has in hand.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "image/image_record.h"
#include "image/pdt_decoder.h"
#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "job/file_access.h"
#include "job/ordered_workers.h"
#include "job/worker_pool.h"

namespace image {

// What one picture of the table turned into.
struct FinishedImage {
  job::Bytes record;
  job::ReadStatus read_status = job::ReadStatus::kMissing;
  PdtStatus decode_status = PdtStatus::kOk;
};

// The game's picture folder: "pdt" under the game folder, in whatever case.
std::filesystem::path PictureFolderOf(const std::filesystem::path& game_folder);

// Reads, decodes, scales, converts and packs the picture of one image name
// from the picture folder.
FinishedImage ConvertImageFile(const job::FolderNames& pictures, std::string_view name, int format_code,
                               PictureWork& work);

class ImageWorkers {
 public:
  // Puts the rows of the image name table to pool, behind any work the job
  // is waiting for.
  ImageWorkers(const job::ConversionSettings& settings, job::WorkerPool& pool);

  // Blocks until row i, the next row in table order, is converted and hands
  // its result over; nothing when the job was cancelled before any worker
  // took row i.
  std::optional<FinishedImage> Take(std::size_t i) { return pictures_.Take(i); }

 private:
  const job::FolderNames folder_;  // before pictures_, whose workers start at once
  job::OrderedWorkers<FinishedImage, PictureWork> pictures_;
};

}  // namespace image
