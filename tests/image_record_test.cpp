/*
 * Checks the road from an encoded PDT picture to a packed record by going there and back.
 * Synthetic pictures are encoded, converted with ConvertPdtToRecord, unpacked again by a small
 * decoder kept here, and compared with a reference that runs the float scaler and the pixel
 * converter in separate buffers. The PictureWork passed in holds the converted picture's size
 * after a call, so a test must read it before the next conversion. Other tests pin the failure
 * marker, reuse of one work object, and unusual sizes and formats.
 */
#include "image/image_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_preparation.h"
#include "image/image_scaler.h"
#include "image/pixel_converter.h"
#include "image/record_packer.h"
#include "image_test_support.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

namespace image {
namespace {

// Unpacks a method 2 body as the handheld does, code by code.
job::Bytes UnpackWindowMatch(job::ByteView record, std::size_t size) {
  const CandidateTable& table = CandidateDistances(record[0]);
  job::Bytes out;
  std::size_t pos = 3;
  const auto copy = [&](int candidate, int length) {
    const std::size_t distance = table[candidate];
    EXPECT_LE(distance, out.size());
    // Copied byte by byte because a match may be longer than its distance: at distance 1 and
    // length 4 the last byte is repeated four times, each copy reading the one before it.
    for (int k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
  };
  // The expected size ends the loop before the pad byte that evens out the record; read as a code,
  // a zero pad would ask for one more literal.
  while (out.size() < size && pos < record.size()) {
    const std::uint8_t c = record[pos++];
    if (c < 0x20) {
      out.insert(out.end(), record.begin() + pos, record.begin() + pos + c + 1);
      pos += c + 1;
    } else if (c < 0x80) {
      // Codes 0x20 to 0x7F: 0x20 copies 3 bytes from candidate 0, 0x7F copies 8 from candidate 15.
      copy(c & 15, (c >> 4) + 1);
    } else {
      // The match goes out before its attached literals, since distances count back from the
      // current end. 0xA0 copies 3 bytes, then takes 2 literals.
      copy(record[pos++], (c & 15) + 3);
      const int literals = (c >> 4) & 7;
      out.insert(out.end(), record.begin() + pos, record.begin() + pos + literals);
      pos += literals;
    }
  }
  return out;
}

// The converted picture by the slow road: the float scaler out of place,
// then the converter into a separate buffer.
job::Bytes ReferenceConversion(const tools::PdtPicture& picture, int format_code, int& row_bytes, int& rows) {
  const float factor = ScaleFactorOf(format_code);
  const auto scale = [&](const std::vector<std::uint8_t>& plane, int channels, std::vector<std::uint8_t>& out) {
    out.assign(plane.size() * 4 + 64, 0xEE);
    ScaleParams params;
    params.source = plane.data();
    params.channels = static_cast<std::uint8_t>(channels);
    params.source_width = params.region_width = picture.width;
    params.source_height = params.region_height = picture.height;
    params.destination = out.data();
    params.horizontal_factor = params.vertical_factor = factor;
    ScaleImageFloat(params);
    // Mask and pixels share one size and factor, so both calls leave the same numbers here. At
    // this point row_bytes still counts pixels.
    row_bytes = params.output_width;
    rows = params.output_height;
  };
  std::vector<std::uint8_t> pixels, mask;
  if (!picture.mask.empty()) scale(picture.mask, 1, mask);
  scale(picture.bgr, 3, pixels);
  job::Bytes out(pixels.size());
  ConvertParams params;
  params.source = pixels.data();
  params.mask = mask.data();
  params.destination = out.data();
  params.width = row_bytes;
  params.height = rows;
  params.colour_mode = ColourModeOf(format_code);
  params.mask_threshold = picture.mask.empty() ? 0 : 248;
  ConvertPixels(params);
  // The converter has replaced the pixel width by the bytes in a row; out was sized for the
  // scaling buffer and is cut to the picture itself.
  row_bytes = params.width;
  out.resize(static_cast<std::size_t>(row_bytes) * rows);
  return out;
}

TEST(ImageRecord, FormatsOfA640By480Picture) {
  struct Case {
    int format;
    std::uint8_t kind;
    int row_bytes;
    int rows;
  };
  // Formats with bit 0x80 scale by 1/2, the others here by 1/4. For 0x00, 640 columns become 160
  // pixels at two a byte, so 80 bytes; 0x10 takes a byte a pixel, so 160.
  const Case cases[] = {
      {0x00, 0x02, 80, 120},
      {0x10, 0x12, 160, 120},
      {0x80, 0x82, 160, 240},
      {0x90, 0x92, 320, 240},
  };
  PictureWork work;
  for (const Case& c : cases) {
    for (bool masked : {false, true}) {
      SCOPED_TRACE(std::to_string(c.format) + (masked ? " masked" : ""));
      const tools::PdtPicture picture = tools::MakeScenePicture(640, 480, masked, 40 + c.format);
      const ImageRecordResult result = ConvertPdtToRecord(tools::EncodePdt(picture), c.format, work);
      ASSERT_EQ(result.status, PdtStatus::kOk);
      const job::Bytes& record = result.record;
      ASSERT_GE(record.size(), 3u);
      EXPECT_EQ(record[0], c.kind);
      EXPECT_EQ(record[1], c.row_bytes / 2);
      EXPECT_EQ(record[2], c.rows);
      EXPECT_EQ(record.size() % 2, 0u);
      EXPECT_EQ(work.image.width, c.row_bytes);
      EXPECT_EQ(work.image.height, c.rows);
      int row_bytes = 0, rows = 0;
      const job::Bytes expected = ReferenceConversion(picture, c.format, row_bytes, rows);
      EXPECT_EQ(row_bytes, c.row_bytes);
      EXPECT_EQ(rows, c.rows);
      const job::Bytes unpacked = UnpackWindowMatch(record, expected.size());
      ASSERT_EQ(unpacked.size(), expected.size());
      EXPECT_TRUE(unpacked == expected);
      EXPECT_LT(record.size(), expected.size());
    }
  }
}

TEST(ImageRecord, TransparentPixelsAreZero) {
  // A white picture, its left half transparent: grey levels 0 on the left,
  // 1 (opaque white) on the right.
  tools::PdtPicture picture;
  picture.width = 16;
  picture.height = 4;
  picture.bgr.assign(16 * 4 * 3, 0xFF);
  picture.mask.assign(16 * 4, 0xFF);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) picture.mask[y * 16 + x] = 0;
  }
  PictureWork work;
  const ImageRecordResult result = ConvertPdtToRecord(tools::EncodePdt(picture), 0x00, work);
  ASSERT_EQ(result.status, PdtStatus::kOk);
  EXPECT_EQ(work.image.width, 2);  // 4 pixels
  EXPECT_EQ(work.image.height, 2);
  // The four rows scale to one computed row, 0 0 1 1, packed two pixels a byte as 00 11. The
  // second row is padding, and its mask scales to zero as well, so it comes out as 00 00.
  EXPECT_EQ(image_test::ToHex(UnpackWindowMatch(result.record, 4)), "00 11 00 00");
}

TEST(ImageRecord, UndecodableFilesGiveTheMissingImageMarker) {
  job::Bytes bad_signature = tools::EncodePdt(tools::MakeScenePicture(8, 8, false, 1));
  bad_signature[4] = '1';
  job::Bytes bad_header = tools::EncodePdt(tools::MakeScenePicture(8, 8, false, 1));
  // The signature stays intact, so the decoder gets as far as the header and fails there.
  tools::PatchU32LE(bad_header, 12, 0xFFFFFFFF);
  const job::Bytes corrupt = tools::AssemblePdt(4, 4, image_test::Hex("00 00 00"));
  const std::pair<job::Bytes, PdtStatus> cases[] = {
      {bad_signature, PdtStatus::kBadSignature},
      {bad_header, PdtStatus::kBadHeader},
      {corrupt, PdtStatus::kCorruptStream},
      {{}, PdtStatus::kBadSignature},
  };
  PictureWork work;
  for (const auto& [file, status] : cases) {
    const ImageRecordResult result = ConvertPdtToRecord(file, 0x10, work);
    EXPECT_EQ(result.status, status);
    // A failed conversion still hands back a record: four FF bytes, whatever the status.
    EXPECT_EQ(image_test::ToHex(result.record), "FF FF FF FF");
  }
}

TEST(ImageRecord, ReusedWorkGivesTheSameRecordsAsFreshWork) {
  // A big masked picture, then smaller ones: nothing of the first may show
  // in the others.
  const tools::PdtPicture pictures[] = {
      tools::MakeScenePicture(800, 600, true, 5),
      tools::MakeScenePicture(37, 13, true, 6),
      tools::MakeScenePicture(37, 13, false, 7),
      tools::MakeScenePicture(5, 3, false, 8),
  };
  PictureWork reused;
  // The third picture has the second's size but no mask, so a mask left behind would show. In the
  // second round even the first picture meets used buffers.
  for (int format : {0x00, 0x90}) {
    for (const tools::PdtPicture& picture : pictures) {
      const job::Bytes file = tools::EncodePdt(picture);
      PictureWork fresh;
      EXPECT_EQ(ConvertPdtToRecord(file, format, reused).record, ConvertPdtToRecord(file, format, fresh).record);
    }
  }
}

TEST(ImageRecord, OnePixelWideAtOneHalf) {
  // Rows four pixels wide from a one-pixel column: more than fits in place,
  // up to twice the plane for the tallest such picture.
  for (int height : {7, 480000}) {
    SCOPED_TRACE(height);
    tools::PdtPicture picture = tools::MakeScenePicture(1, height, true, 9);
    PictureWork work;
    const ImageRecordResult result = ConvertPdtToRecord(tools::EncodePdt(picture), 0x90, work);
    ASSERT_EQ(result.status, PdtStatus::kOk);
    int row_bytes = 0, rows = 0;
    const job::Bytes expected = ReferenceConversion(picture, 0x90, row_bytes, rows);
    EXPECT_EQ(work.image.width, 4);
    // The tall picture has 240000 rows, too many for the record's row byte, so the height is
    // checked in the work.
    EXPECT_EQ(work.image.height, rows);
    EXPECT_TRUE(UnpackWindowMatch(result.record, expected.size()) == expected);
  }
}

TEST(ImageRecord, FormatsTheJobNeverChooses) {
  const tools::PdtPicture picture = tools::MakeScenePicture(64, 32, false, 3);
  PictureWork work;
  // 16-bit colour: two bytes a pixel, so 16 pixels are 32 bytes, 16 row words.
  const ImageRecordResult colour16 = ConvertPdtToRecord(tools::EncodePdt(picture), 0x20, work);
  // Bit 0x80 is clear in both formats, so 64 x 32 becomes 16 x 8 pixels.
  EXPECT_EQ(work.image.width, 32);
  EXPECT_EQ(work.image.height, 8);
  EXPECT_EQ(colour16.record[0], 0x22);
  EXPECT_EQ(colour16.record[1], 16);
  // Colour bits 0x30: pixels left as scaled, width still the pixel count.
  const ImageRecordResult raw = ConvertPdtToRecord(tools::EncodePdt(picture), 0x30, work);
  EXPECT_EQ(work.image.width, 16);
  EXPECT_EQ(raw.record[0], 0x32);
  EXPECT_EQ(raw.record[1], 8);
}

}  // namespace
}  // namespace image
