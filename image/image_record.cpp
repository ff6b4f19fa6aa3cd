#include "image/image_record.h"

#include <iterator>

#include "image/image_preparation.h"
#include "image/record_packer.h"
#include "job/system_memory.h"

namespace image {

PictureWork::~PictureWork() {
  // A worker is done with its planes after its last picture, while the job
  // still writes and commits the database. Handed back now, on the worker's
  // own thread, their pages are freed alongside that; left to the end of
  // the process, they would be freed one by one on a single thread after
  // the commit.
  job::ReturnPagesToSystem(image.pixels);
  job::ReturnPagesToSystem(image.mask);
}

ImageRecordResult ConvertPdtToRecord(job::ByteView pdt_file, int format_code, PictureWork& work) {
  ImageRecordResult result;
  PdtImage& image = work.image;
  result.status = DecodePdt(pdt_file, image);
  if (result.status != PdtStatus::kOk) {
    result.record.assign(std::begin(kMissingImageMarker), std::end(kMissingImageMarker));
    return result;
  }
  PrepareImage(image, format_code);
  // The record header keeps the row length in 16-bit words in one byte. A
  // picture whose converted rows are longer (wider than the game's 800
  // pixels, but within the planes' pixel count) cannot be described, and
  // a record with a cut row length would unpack as another picture.
  if (image.width > kMaxRecordRowBytes) {
    result.status = PdtStatus::kBadHeader;
    result.record.assign(std::begin(kMissingImageMarker), std::end(kMissingImageMarker));
    return result;
  }
  PackParams params;
  params.source = image.pixels;
  params.width = image.width;
  params.height = image.height;
  params.kind = static_cast<std::uint8_t>(format_code + 2);
  // The packer asks for room for the worst case, several times what a
  // picture usually packs to; finished records wait for the build in
  // table order, so each keeps only what it holds. The room is reused
  // from picture to picture, never cleared.
  const std::size_t room_size = PackRoomNeeded(params);
  std::uint8_t* room = work.packing_room.Room(room_size);
  const std::size_t length = PackImageRecordInto(params, {room, room_size}, work.pack_scratch);
  result.record.assign(room, room + length);
  return result;
}

}  // namespace image
