// One picture's whole way from PDT file to image record.
#pragma once

#include <cstdint>

#include "image/pdt_decoder.h"
#include "image/pdt_image.h"
#include "image/record_packer.h"
#include "job/bytes.h"

namespace image {

// The record of a picture that could not be had. No kind byte is 0xFF, so a
// reader tells it from a packed image by its first byte.
inline constexpr std::uint8_t kMissingImageMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// The longest row a record header can give: 255 words.
inline constexpr int kMaxRecordRowBytes = 255 * 2;

struct ImageRecordResult {
  PdtStatus status = PdtStatus::kOk;
  job::Bytes record;
};

// What one worker reuses from picture to picture: the planes the picture is
// decoded, scaled and converted in, the packer's scratch, and the room the
// record is packed into, sized for the worst case, before it is copied out
// at its own size. Reused, none of them is allocated and freed per picture.
struct PictureWork {
  PdtImage image = MakePdtImage();
  PackScratch pack_scratch;
  PackScratch packing_room;  // where the record is packed before it is copied out

  PictureWork() = default;
  PictureWork(PictureWork&&) = default;
  PictureWork& operator=(PictureWork&&) = default;
  // Hands the planes' pages back to the system (job::ReturnPagesToSystem).
  ~PictureWork();
};

// Decodes pdt_file into work, scales and converts it for format_code and
// packs it with the kind byte format_code + 2. When the file does not decode,
// the status says why and the record is the missing-image marker; so it is
// for a picture whose converted rows would be longer than kMaxRecordRowBytes
// (kBadHeader: the header's width is beyond what the format can hold). work is the
// caller's (one per worker); its image holds the converted picture afterwards.
ImageRecordResult ConvertPdtToRecord(job::ByteView pdt_file, int format_code, PictureWork& work);

}  // namespace image
