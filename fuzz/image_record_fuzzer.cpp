// Image records both ways. Any bytes as a record: the handheld's unpacker
// and colour reading must give a result or a fault, never more. Any bytes
// as a picture: each packing method must unpack to exactly those bytes,
// and the fast window-match packer must write what the plain one writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "handheld/image_unpacker.h"
#include "handheld/pixel_colours.h"
#include "image/record_packer.h"

namespace {

// The plain packer tries every candidate at every byte; keep it to sizes
// where a run still does thousands of inputs a second.
constexpr std::size_t kNaiveLimit = 2048;
constexpr std::size_t kPictureLimit = 64 * 1024;

void ReadAsRecord(job::ByteView bytes) {
  const handheld::ImageRecord record = handheld::UnpackImageRecord(bytes);
  FUZZ_CHECK(record.pixels.size() <= handheld::kMaxUnpackedBytes);
  FUZZ_CHECK(record.packed_size <= bytes.size());
  (void)handheld::MaskedReading(record);
  for (const bool masked : {false, true}) {
    const std::vector<handheld::Rgba> colours = handheld::PictureColours(record, masked);
    if (!colours.empty()) {
      FUZZ_CHECK(colours.size() == static_cast<std::size_t>(handheld::PixelWidth(record)) *
                                        static_cast<std::size_t>(record.rows));
    }
  }
}

void PackAndUnpack(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const int method = data[0] % 3;
  const auto kind = static_cast<std::uint8_t>((data[0] & 0x90) | method);
  const int width = 2 * (1 + data[1] % 255);  // row words fit one byte
  job::ByteView pixels(data + 2, std::min(size - 2, kPictureLimit));
  const int height = static_cast<int>(pixels.size() / static_cast<std::size_t>(width));
  if (height == 0) return;
  pixels = pixels.first(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));

  image::PackParams params;
  params.source = pixels;
  params.width = width;
  params.height = height;
  params.kind = kind;
  job::Bytes record;
  const std::size_t length = image::PackImageRecord(params, record);
  FUZZ_CHECK(length == record.size());
  FUZZ_CHECK(record.size() % 2 == 0);

  const handheld::ImageRecord unpacked = handheld::UnpackImageRecord(record);
  if (!unpacked.fault.empty()) std::fprintf(stderr, "method %d: %s\n", method, unpacked.fault.c_str());
  FUZZ_CHECK(unpacked.fault.empty());
  FUZZ_CHECK(unpacked.kind == kind);
  FUZZ_CHECK(unpacked.bytes_per_row == width);
  FUZZ_CHECK(unpacked.rows == height);
  FUZZ_CHECK(std::equal(unpacked.pixels.begin(), unpacked.pixels.end(), pixels.begin(), pixels.end()));

  if (method == image::kPackWindowMatch && pixels.size() <= kNaiveLimit) {
    job::Bytes naive;
    image::PackImageRecordNaive(params, naive);
    FUZZ_CHECK(naive == record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAsRecord(job::ByteView(data, size));
  PackAndUnpack(data, size);
  return 0;
}
