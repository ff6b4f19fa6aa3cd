// The image record unpacker: the worked examples of each packing method,
// the malformed records it must refuse, and random bytes it must survive.
#include "handheld/image_unpacker.h"

#include <gtest/gtest.h>

#include "tests/image_test_support.h"

namespace {

using handheld::UnpackImageRecord;
using image_test::Hex;
using image_test::ToHex;

struct GoodCase {
  const char* name;
  const char* record;
  const char* pixels;
  int rows;
  // Body bytes used up, without the three header bytes and without the pad: the record ending in
  // 09 08 00 counts 6.
  std::size_t packed_size;
};

TEST(ImageUnpacker, UnpacksEachMethod) {
  // The second header byte times 2 is the row length: 0x14 x 2 = 40, filled by 1 + 18 + 18 + 3
  // bytes in the first case. In the run-length cases 0x80 repeats a byte 3 times and 0x81 4 times,
  // 00 and 01 take one and two literals, and FF ends the body.
  const GoodCase cases[] = {
      // 40 bytes of 7: a literal, two long matches of 18, a short match of 3.
      {"window match, one colour", "12 14 01 00 07 8F 00 8F 00 20", "07*40", 1, 7},
      {"window match overlapping its own output", "12 02 01 00 07 20", "07 07 07 07", 1, 3},
      {"long match carrying two literals, then the pad", "12 03 01 00 05 A0 00 09 08 00", "05 05 05 05 09 08", 1, 6},
      {"run-length", "11 02 01 80 41 00 42 FF", "41 41 41 42", 1, 5},
      {"run-length with the pad", "11 03 01 81 41 01 42 43 FF 00", "41 41 41 41 42 43", 1, 6},
      {"stored", "10 02 02 01 02 03 04 05 06 07 08", "01 02 03 04 05 06 07 08", 2, 8},
      {"stored with the pad", "10 02 02 01 02 03 04 05 06 07 08 00", "01 02 03 04 05 06 07 08", 2, 8},
      {"empty picture", "12 00 00", "", 0, 0},
  };
  for (const GoodCase& c : cases) {
    const job::Bytes record = Hex(c.record);
    const handheld::ImageRecord r = UnpackImageRecord(record);
    EXPECT_EQ(r.fault, "") << c.name;
    EXPECT_EQ(ToHex(r.pixels), ToHex(Hex(c.pixels))) << c.name;
    EXPECT_EQ(r.rows, c.rows) << c.name;
    EXPECT_EQ(r.packed_size, c.packed_size) << c.name;
    EXPECT_FALSE(r.missing) << c.name;
  }
}

TEST(ImageUnpacker, MatchDistancesFollowTheScreenWidth) {
  EXPECT_EQ(handheld::MatchDistance(0, false), 1u);
  EXPECT_EQ(handheld::MatchDistance(15, false), 16u);
  EXPECT_EQ(handheld::MatchDistance(16, false), 18u);
  EXPECT_EQ(handheld::MatchDistance(31, false), 48u);
  EXPECT_EQ(handheld::MatchDistance(32, false), 138u);
  // Candidate 47 is one row back and 79 two rows back when a row has 160 bytes; the wide table
  // moves them to 320 and 640.
  EXPECT_EQ(handheld::MatchDistance(47, false), 160u);
  EXPECT_EQ(handheld::MatchDistance(63, false), 184u);
  EXPECT_EQ(handheld::MatchDistance(79, false), 320u);
  EXPECT_EQ(handheld::MatchDistance(47, true), 320u);
  EXPECT_EQ(handheld::MatchDistance(79, true), 640u);
  EXPECT_EQ(handheld::MatchDistance(255, false), 1624u);
  EXPECT_EQ(handheld::MatchDistance(255, true), 3224u);
  for (int i = 1; i < 256; ++i) {
    EXPECT_LT(handheld::MatchDistance(i - 1, false), handheld::MatchDistance(i, false)) << i;
    EXPECT_LT(handheld::MatchDistance(i - 1, true), handheld::MatchDistance(i, true)) << i;
  }
}

TEST(ImageUnpacker, CopiesFromOneRowBackOnEachScreen) {
  // Row 0 is 0..159 (or 0..319); row 1 repeats it through candidate 47.
  for (const bool wide : {false, true}) {
    const int bpr = wide ? 320 : 160;
    job::Bytes picture;
    // The value wraps at 256, and as 7 is odd it repeats only after 256 bytes, so a copy from a
    // slightly wrong distance gives different bytes.
    for (int i = 0; i < bpr; ++i) picture.push_back(static_cast<std::uint8_t>(i * 7));
    job::Bytes record = {static_cast<std::uint8_t>(wide ? 0x92 : 0x12), static_cast<std::uint8_t>(bpr / 2), 2};
    for (int i = 0; i < bpr; i += 32) {
      // Code 31 takes 32 literals. Both row lengths divide by 32: 5 runs for 160 bytes, 10 for
      // 320.
      record.push_back(31);
      record.insert(record.end(), picture.begin() + i, picture.begin() + i + 32);
    }
    // 18-byte long matches at candidate 47, then a shorter one for the rest.
    int left = bpr;
    while (left > 0) {
      const int n = left >= 18 ? 18 : left;
      // 160 = 8 x 18 + 16 and 320 = 17 x 18 + 14, so the last match stays above the shortest
      // length of 3.
      ASSERT_GE(n, 3);
      record.push_back(static_cast<std::uint8_t>(0x80 + n - 3));
      record.push_back(47);
      left -= n;
    }
    // The narrow record has 3 + 165 + 18 = 186 bytes and needs no pad; the wide one has 3 + 330 +
    // 36 = 369 and does.
    if (record.size() % 2) record.push_back(0);
    const handheld::ImageRecord r = UnpackImageRecord(record);
    ASSERT_EQ(r.fault, "") << wide;
    job::Bytes expected = picture;
    expected.insert(expected.end(), picture.begin(), picture.end());
    EXPECT_EQ(r.pixels, expected) << wide;
  }
}

TEST(ImageUnpacker, RowCountsBeyondTheHeaderByte) {
  // 300 rows keep only 44 in the header; the body tells the rest.
  job::Bytes record = {0x10, 1, 300 % 256};
  for (int i = 0; i < 300; ++i) {
    record.push_back(static_cast<std::uint8_t>(i));
    record.push_back(0);
  }
  const handheld::ImageRecord r = UnpackImageRecord(record);
  EXPECT_EQ(r.fault, "");
  // 600 stored bytes at 2 a row make 300 rows, which agrees with the header's 44 modulo 256. A
  // count that differs modulo 256, such as 1 row against 2, is refused in the malformed cases
  // below.
  EXPECT_EQ(r.rows, 300);
}

TEST(ImageUnpacker, MissingMarker) {
  const handheld::ImageRecord r = UnpackImageRecord(Hex("FF FF FF FF"));
  // The marker is a valid record for an absent picture, so it sets missing and leaves fault empty.
  EXPECT_TRUE(r.missing);
  EXPECT_EQ(r.fault, "");
  EXPECT_TRUE(r.pixels.empty());
}

TEST(ImageUnpacker, RefusesMalformedRecords) {
  // The odd record ending in a zero shows when a pad counts: with 7 bytes in all, the last 00 is
  // read as a literal run that has no byte to follow. The 5-byte example unpacks to 4 + 1 bytes,
  // which do not fill whole 4-byte rows.
  const struct {
    const char* name;
    const char* record;
    const char* fault_part;
  } cases[] = {
      {"empty", "", "fewer than the 3"},
      {"header cut", "12 02", "fewer than the 3"},
      {"FF but not the marker", "FF FF FF", "not the 4-byte missing-image marker"},
      {"five FF", "FF FF FF FF FF", "not the 4-byte missing-image marker"},
      {"unknown method", "13 02 01 00 07", "method 3 is unknown"},
      {"literal run cut", "12 02 01 01 07", "runs past the end of the record"},
      {"match before the first byte", "12 02 01 20 00", "reaches 1 bytes back, but only 0"},
      {"match too far back", "12 02 01 00 07 23", "reaches 4 bytes back"},
      {"long match without its candidate", "12 02 01 00 07 80", "no candidate byte"},
      {"attached literals cut", "12 02 01 00 07 90 00", "runs past the end"},
      {"odd record ending in a zero", "12 02 01 00 07 20 00", "runs past the end"},
      {"fewer rows than the header says", "12 02 02 00 07 20", "1 rows, the header says 2"},
      {"not whole rows (the 5-byte example)", "11 02 01 81 41 00 42 FF", "not a whole number of 4-byte rows"},
      {"odd window-match record", "12 03 01 01 07 07 30", "odd length"},
      {"run-length without end code", "11 02 01 80 41", "no end code"},
      {"run-length FE", "11 02 01 FE 00 FF 00", "code FE"},
      {"run without its byte", "11 02 01 80", "no byte to repeat"},
      {"bytes after the end code", "11 02 01 80 41 00 42 FF 00 00", "2 bytes follow the end code"},
      {"stored, cut short", "10 02 02 01 02 03 04 05", "not a whole number"},
      {"rows of 0 bytes with data", "10 00 01 01 02", "rows of 0 bytes"},
  };
  for (const auto& c : cases) {
    const handheld::ImageRecord r = UnpackImageRecord(Hex(c.record));
    EXPECT_NE(r.fault.find(c.fault_part), std::string::npos) << c.name << ": " << r.fault;
    EXPECT_FALSE(r.missing) << c.name;
  }
}

TEST(ImageUnpacker, StopsAtTheSizeLimit) {
  // Each long match adds 18 bytes; enough of them pass the limit.
  job::Bytes record = {0x12, 0x40, 0x00, 0x00, 0x07};
  // Two record bytes yield 18 unpacked ones, so 2 / 18 of the limit is enough to reach it; the
  // extra 16 cover the five bytes already there and leave at least five matches beyond it.
  while (record.size() < 2 * handheld::kMaxUnpackedBytes / 18 + 16) {
    record.push_back(0x8F);
    record.push_back(0x00);
  }
  const handheld::ImageRecord r = UnpackImageRecord(record);
  EXPECT_NE(r.fault.find("more than"), std::string::npos) << r.fault;
  EXPECT_LE(r.pixels.size(), handheld::kMaxUnpackedBytes);
}

TEST(ImageUnpacker, RandomBytesNeverBreakTheContract) {
  image_test::Random random(6);
  for (int round = 0; round < 3000; ++round) {
    job::Bytes record(static_cast<std::size_t>(random.Below(64)));
    for (auto& b : record) b = random.Byte();
    // Keeps the high half of the byte and forces the low half to method 0, 1 or 2, so the random
    // body reaches a decoder instead of stopping at an unknown method.
    if (record.size() >= 1) record[0] = static_cast<std::uint8_t>((record[0] & 0xF0) | random.Below(3));
    const handheld::ImageRecord r = UnpackImageRecord(record);
    if (r.fault.empty() && !r.missing) {
      EXPECT_EQ(r.pixels.size(), static_cast<std::size_t>(r.bytes_per_row) * static_cast<std::size_t>(r.rows));
    }
    // Added on the left, since size() - 3 would wrap around for shorter records; those must report
    // a packed size of 0.
    EXPECT_LE(r.packed_size + 3, record.size() < 3 ? 3 : record.size());
  }
}

}  // namespace
