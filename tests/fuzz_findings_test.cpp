// Inputs the fuzz targets found, kept as bytes, each with what the fixed
// code must do with it. One line per input, grouped by reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "handheld/image_unpacker.h"
#include "image/image_record.h"
#include "image/pdt_decoder.h"
#include "tools/pdt_encoder.h"
#include "tools/hex.h"

namespace {

using tools::Hex;

bool IsMissingMarker(const job::Bytes& record) {
  return std::equal(record.begin(), record.end(), std::begin(image::kMissingImageMarker),
                    std::end(image::kMissingImageMarker));
}

// A picture within the planes' pixel count but so wide that its converted
// rows were longer than the record header's one byte of row words: the
// header held the row length cut to 8 bits and the record unpacked as
// another picture. Such a picture now becomes the missing-image marker in
// the formats that cannot hold it, and packs as before in those that can.
TEST(FuzzFindings, PicturesTooWideForTheRecordHeader) {
  // The fuzzer's input: 20224 x 4 pixels, streams of noise.
  const job::Bytes found = Hex(
      "50 44 54 31 30 00 00 00 4f 00 00 00 00 4f 00 00 04 00 00 00 00 00 00 00 00 00 00 00 46 00 00 00"
      "da e1 7a c6 e5 2e c3 00 00 d6 67 11 1e b2 34 20 00 97 aa d9 30 00 58 71 00 98 ab da 31 00 66 7b"
      "c7 95 ab e0 30 00 a0 00 02 00 ff 00 00 06 03");
  image::PictureWork work;
  for (const int format : {0x00, 0x10, 0x80, 0x90}) {
    const image::ImageRecordResult r = image::ConvertPdtToRecord(found, format, work);
    EXPECT_EQ(r.status, image::PdtStatus::kBadHeader) << format;
    EXPECT_TRUE(IsMissingMarker(r.record)) << format;
  }

  // The edge, with plain pictures: a scaled row is w / 2 or w / 4 pixels
  // rounded up to a multiple of 4, one byte each in colour, half a byte in
  // grey; 510 bytes is the most a header can give.
  struct Case {
    int width;
    int format;
    bool packed;
  } cases[] = {
      {1016, 0x90, true}, {1018, 0x90, false}, {2040, 0x80, true}, {2044, 0x80, false},
      {2032, 0x10, true}, {2036, 0x10, false}, {4080, 0x00, true}, {4084, 0x00, false},
  };
  for (const Case& c : cases) {
    tools::PdtPicture picture;
    picture.width = c.width;
    picture.height = 3;
    for (int i = 0; i < c.width * 3; ++i) {
      picture.bgr.insert(picture.bgr.end(), {static_cast<std::uint8_t>(i), 0x80, static_cast<std::uint8_t>(i / 7)});
    }
    const image::ImageRecordResult r = image::ConvertPdtToRecord(tools::EncodePdt(picture), c.format, work);
    if (!c.packed) {
      EXPECT_EQ(r.status, image::PdtStatus::kBadHeader) << c.width << " " << c.format;
      EXPECT_TRUE(IsMissingMarker(r.record)) << c.width << " " << c.format;
      continue;
    }
    ASSERT_EQ(r.status, image::PdtStatus::kOk) << c.width << " " << c.format;
    const handheld::ImageRecord unpacked = handheld::UnpackImageRecord(r.record);
    EXPECT_EQ(unpacked.fault, "") << c.width << " " << c.format;
    EXPECT_EQ(unpacked.bytes_per_row, work.image.width) << c.width << " " << c.format;
    EXPECT_TRUE(std::equal(unpacked.pixels.begin(), unpacked.pixels.end(), work.image.pixels.begin()));
  }
}

}  // namespace
