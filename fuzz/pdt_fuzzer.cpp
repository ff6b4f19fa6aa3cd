// A PDT file through the whole image pipeline, as the image build runs it
// for one picture, in all four screen formats. Any bytes must give either
// the missing-image marker with a reason, or a record that the handheld
// unpacks to exactly the converted picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "handheld/image_unpacker.h"
#include "handheld/pixel_colours.h"
#include "image/image_record.h"
#include "image/pdt_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const job::ByteView file(data, size);
  // One work picture reused for every input, as a worker reuses its own:
  // leftovers of an earlier picture must never show in a later record.
  static image::PictureWork work;

  image::PdtImage fresh;  // planes grown by the decoder itself
  const image::PdtStatus status = image::DecodePdt(file, fresh);
  if (status == image::PdtStatus::kOk) {
    FUZZ_CHECK(fresh.width >= 0 && fresh.height >= 0);
    FUZZ_CHECK(static_cast<std::int64_t>(fresh.width) * fresh.height <= image::kMaxPlanePixels);
  }

  for (const int format : {0x00, 0x10, 0x80, 0x90}) {
    const image::ImageRecordResult result = image::ConvertPdtToRecord(file, format, work);
    // A picture that decodes may still be too wide for a record's header.
    FUZZ_CHECK(result.status == status ||
               (status == image::PdtStatus::kOk && result.status == image::PdtStatus::kBadHeader &&
                work.image.width > image::kMaxRecordRowBytes));
    if (result.status != image::PdtStatus::kOk) {
      FUZZ_CHECK(std::equal(result.record.begin(), result.record.end(), std::begin(image::kMissingImageMarker),
                            std::end(image::kMissingImageMarker)));
      continue;
    }
    FUZZ_CHECK(result.record.size() % 2 == 0);
    const handheld::ImageRecord unpacked = handheld::UnpackImageRecord(result.record);
    if (!unpacked.fault.empty()) std::fprintf(stderr, "format %02x: %s\n", format, unpacked.fault.c_str());
    FUZZ_CHECK(unpacked.fault.empty());
    FUZZ_CHECK(!unpacked.missing);
    FUZZ_CHECK(unpacked.kind == format + 2);
    FUZZ_CHECK(unpacked.bytes_per_row == work.image.width);
    if (work.image.width > 0) FUZZ_CHECK(unpacked.rows == work.image.height);
    const std::size_t n = static_cast<std::size_t>(work.image.width) * static_cast<std::size_t>(work.image.height);
    FUZZ_CHECK(unpacked.pixels.size() == n);
    FUZZ_CHECK(std::equal(unpacked.pixels.begin(), unpacked.pixels.end(), work.image.pixels.begin()));
    // What preview then does with it.
    for (const bool masked : {false, true}) (void)handheld::PictureColours(unpacked, masked);
    (void)handheld::MaskedReading(unpacked);
  }
  return 0;
}
