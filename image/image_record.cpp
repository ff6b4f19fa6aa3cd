#include "image/image_record.h"

#include <iterator>

#include "image/image_preparation.h"
#include "image/record_packer.h"

namespace image {

ImageRecordResult ConvertPdtToRecord(job::ByteView pdt_file, int format_code, PdtImage& work) {
  ImageRecordResult result;
  result.status = DecodePdt(pdt_file, work);
  if (result.status != PdtStatus::kOk) {
    result.record.assign(std::begin(kMissingImageMarker), std::end(kMissingImageMarker));
    return result;
  }
  PrepareImage(work, format_code);
  // The record header keeps the row length in 16-bit words in one byte. A
  // picture whose converted rows are longer (wider than the game's 800
  // pixels, but within the planes' pixel count) cannot be described, and
  // a record with a cut row length would unpack as another picture.
  if (work.width > kMaxRecordRowBytes) {
    result.status = PdtStatus::kBadHeader;
    result.record.assign(std::begin(kMissingImageMarker), std::end(kMissingImageMarker));
    return result;
  }
  PackParams params;
  params.source = work.pixels;
  params.width = work.width;
  params.height = work.height;
  params.kind = static_cast<std::uint8_t>(format_code + 2);
  PackImageRecord(params, result.record);
  // The packer asked for room for the worst case, several times what a
  // picture usually packs to; finished records wait for the build in
  // table order, so keep only what this one holds.
  result.record.shrink_to_fit();
  return result;
}

}  // namespace image
