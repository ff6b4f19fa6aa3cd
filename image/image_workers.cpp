#include "image/image_workers.h"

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

std::filesystem::path PictureFolderOf(const std::filesystem::path& game_folder) {
  return job::ResolvePath(game_folder, {"pdt"});
}

FinishedImage ConvertImageFile(const job::FolderNames& pictures, std::string_view name, int format_code,
                               PictureWork& work) {
  FinishedImage done;
  const job::FileContents file = pictures.Read(std::string(name) + ".PDT", kPdtReadLimit);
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

ImageWorkers::ImageWorkers(const job::ConversionSettings& settings, job::WorkerPool& pool)
    : folder_(PictureFolderOf(settings.game_folder)),
      pictures_(pool, job::WorkerPool::kBackground, settings.cancel, ImageNameRows().size(),
                [] { return PictureWork{}; },
                [this, &settings](std::size_t i, PictureWork& work) {
                  return ConvertImageFile(folder_, ImageNameOf(ImageNameRows()[i]), settings.format_code, work);
                }) {}

}  // namespace image
