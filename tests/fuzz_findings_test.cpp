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

// In every screen format, the file's header is bad and its record is the
// missing-image marker.
void ExpectBadHeaderInEveryFormat(const job::Bytes& file) {
  image::PictureWork work;
  for (const int format : {0x00, 0x10, 0x80, 0x90}) {
    const image::ImageRecordResult r = image::ConvertPdtToRecord(file, format, work);
    EXPECT_EQ(r.status, image::PdtStatus::kBadHeader) << format;
    EXPECT_TRUE(IsMissingMarker(r.record)) << format;
  }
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
  ExpectBadHeaderInEveryFormat(found);
  image::PictureWork work;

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

// A picture with no pixels passed the pixel-count test at any height, and
// the scaler and converter walked its rows one by one: this 89-byte file
// (width 0, height 452,984,832) took seconds a format. A side longer than
// the planes could hold now makes the header bad.
TEST(FuzzFindings, PictureWithoutColumnsButEndlessRows) {
  const job::Bytes found = Hex(
      "50 44 54 31 30 00 00 00 20 00 00 00 00 00 00 00 00 00 00 1b 00 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 e0 21 04");
  ExpectBadHeaderInEveryFormat(found);
  image::PictureWork work;

  // The edge: the longest side the planes allow, still with no pixel, is a
  // record of the header alone, which gives the scaled rows' count in its
  // low 8 bits.
  struct Case {
    int format;
    std::uint8_t record[4];
  } cases[] = {
      {0x00, {0x02, 0x00, 120000 & 0xFF, 0x00}},  // 480000 rows / 4
      {0x90, {0x92, 0x00, 240000 & 0xFF, 0x00}},  // 480000 rows / 2
  };
  tools::PdtPicture picture;
  picture.width = 0;
  picture.height = 480000;
  for (const Case& c : cases) {
    const image::ImageRecordResult r = image::ConvertPdtToRecord(tools::EncodePdt(picture), c.format, work);
    ASSERT_EQ(r.status, image::PdtStatus::kOk) << c.format;
    EXPECT_EQ(r.record, job::Bytes(std::begin(c.record), std::end(c.record))) << c.format;
  }
}

}  // namespace
