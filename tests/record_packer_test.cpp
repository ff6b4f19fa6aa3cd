/*
 * Checks how picture bytes are packed into records: a three-byte header, a body in one of three
 * methods chosen by the low four bits of the kind, and a zero byte where the length would be odd.
 * Small hand-written cases pin the exact bytes. Larger data from Corpora is packed by both the
 * fast code and the naive reference, and the results must be identical, so a faster match search
 * must still choose the same candidate and length.
 */
#include "image/record_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "image/image_preparation.h"
#include "image/pdt_decoder.h"
#include "image_test_support.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

namespace image {
namespace {

using image_test::Hex;
using image_test::ToHex;

// A negative width means one row as wide as the data. Since out starts empty, the returned length
// must equal its size; a mismatch is recorded as a failure, but the record is still returned for
// the caller's own checks.
job::Bytes Pack(const job::Bytes& data, std::uint8_t kind, int width = -1, int height = 1) {
  job::Bytes out;
  PackParams params{data, width < 0 ? static_cast<int>(data.size()) : width, height, kind};
  const std::size_t length = PackImageRecord(params, out);
  EXPECT_EQ(length, out.size());
  return out;
}

// Body of a method 2 record, without header and padding byte.
std::string Body(const job::Bytes& record, std::size_t body_size) {
  return ToHex(job::ByteView(record).subspan(3, body_size));
}

struct WindowCase {
  const char* name;
  const char* data;
  const char* body;
};

// The expected bodies show three forms of code byte. Below 20 it announces that many literals plus
// one. From 20 to 7F it is a short match: 7F has length 7 - 2 + 3 = 8 and distance F + 1 = 16.
// From 80 it is a long match: the low digit plus 3 is the length, bits 4 to 6 count up to seven
// literals that follow, and the next byte is the candidate index. So BF 00 copies 18 bytes from
// candidate 0 and carries 3 literals.
const WindowCase kWindowCases[] = {
    {"one colour: a literal, two long matches, a short one", "07*40", "00 07 8F 00 8F 00 20"},
    {"a lone byte is a literal", "07", "00 07"},
    {"two bytes: no match fits", "07 07", "01 07 07"},
    {"a match cut below 3 by the end of the data is literal", "07 08 07 08", "03 07 08 07 08"},
    {"a match of exactly 3 up to the end", "07 08 07 08 07", "01 07 08 21"},
    // A literal, a match of 19 written as 18, and two bytes left over that
    // ride in the long match's code byte.
    {"19-byte match is written as 18", "07*21", "00 07 AF 00 07 07"},
    {"literals after a long match ride in its code byte", "07*19 01 02 03", "00 07 BF 00 01 02 03"},
    {"eight literals after a long match are a run", "07*19 01 02 03 04 05 06 07 08",
     "00 07 8F 00 07 01 02 03 04 05 06 07 08"},
    {"literals after a short match are a literal run", "07*4 01", "00 07 20 00 01"},
    {"33 literals: runs of 32 and 1",
     "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20",
     "1F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 00 20"},
    {"short match up to length 8 at distances up to 16", "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 "
     "01 02 03 04 05 06 07 08",
     "0F 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 7F"},
    {"length 9 at distance 1 is a long match", "07*10", "00 07 86 00"},
    {"distance 18 is candidate 16, a long match", "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 01 02 03",
     "11 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 80 10"},
};

TEST(RecordPacker, WindowMatchExamples) {
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.name);
    const job::Bytes data = Hex(c.data);
    const job::Bytes body = Hex(c.body);
    const job::Bytes record = Pack(data, 0x12);
    EXPECT_EQ(Body(record, body.size()), ToHex(body));
    // Header and body are rounded up to an even length: a body of 2 bytes gives 5, stored as 6,
    // while a body of 7 gives 10 without padding.
    EXPECT_EQ(record.size(), (3 + body.size() + 1) / 2 * 2);
    EXPECT_EQ(record[0], 0x12);
    job::Bytes naive;
    PackImageRecordNaive(PackParams{data, static_cast<int>(data.size()), 1, 0x12}, naive);
    EXPECT_EQ(ToHex(record), ToHex(naive));
  }
}

TEST(RecordPacker, FortySevensMakeATenByteRecord) {
  EXPECT_EQ(ToHex(Pack(Hex("07*40"), 0x12, 20, 2)), "12 0A 02 00 07 8F 00 8F 00 20");
}

TEST(RecordPacker, HeaderKeepsLowEightBits) {
  const job::Bytes data(640 * 300, 0);
  const job::Bytes record = Pack(data, 0x92, 640, 300);
  EXPECT_EQ(record[0], 0x92);
  // The header holds half the width, cut to one byte: 640 / 2 = 320 is 140 in hex and leaves 40.
  // The height is cut without halving, so 300 leaves 2C.
  EXPECT_EQ(record[1], 320 & 0xFF);
  EXPECT_EQ(record[2], 300 & 0xFF);
  EXPECT_EQ(record.size() % 2, 0u);
}

// Bit 7 of the kind chooses between two tables that turn a candidate index into a distance. Index
// 47 means 160 back in one and 320 in the other, and the last index reaches 1624 or 3224.
TEST(RecordPacker, CandidateTables) {
  const CandidateTable& narrow = CandidateDistances(0x12);
  const CandidateTable& wide = CandidateDistances(0x92);
  EXPECT_EQ(narrow[0], 1);
  EXPECT_EQ(narrow[15], 16);
  EXPECT_EQ(narrow[16], 18);
  EXPECT_EQ(narrow[31], 48);
  EXPECT_EQ(narrow[32], 138);
  EXPECT_EQ(narrow[47], 160);
  EXPECT_EQ(narrow[63], 184);
  EXPECT_EQ(narrow[79], 320);
  EXPECT_EQ(narrow[255], 1624);
  EXPECT_EQ(wide[32], 298);
  EXPECT_EQ(wide[47], 320);
  EXPECT_EQ(wide[63], 344);
  EXPECT_EQ(wide[79], 640);
  EXPECT_EQ(wide[255], 3224);
  for (const CandidateTable* t : {&narrow, &wide}) {
    for (int i = 1; i < 256; ++i) EXPECT_LT((*t)[i - 1], (*t)[i]);
  }
}

TEST(RecordPacker, CopiesOfTheRowAbove) {
  // Rows of 160 distinct bytes, each repeated below: after the first row,
  // everything is 18-byte matches at candidate 47, 160 back with bit 7 clear.
  job::Bytes data;
  for (int row = 0; row < 3; ++row) {
    // Multiplying by 7, which is odd, keeps the 160 values distinct modulo 256, so the first row
    // holds no match and the nearest copy of a byte is exactly 160 back.
    for (int x = 0; x < 160; ++x) data.push_back(static_cast<std::uint8_t>(x * 7 + 3));
  }
  const job::Bytes record = Pack(data, 0x12, 160, 3);
  // First row: literals (5 runs of 32), then matches 8F 2F ...
  const std::size_t first_row = 5 * 33;
  EXPECT_EQ(record[3 + first_row], 0x8F);
  EXPECT_EQ(record[3 + first_row + 1], 47);
}

// Here a code byte from 80 to FD is a run of its value minus 7D, so 81 repeats four times and FD
// 128 times. Lower values announce one literal more than their value, up to 128 for 7F. A run of
// 130 is split into 128 and 2, and the 2 are too short for a run, whose minimum is 3.
TEST(RecordPacker, RunLength) {
  struct Case {
    const char* name;
    const char* data;
    const char* record_body;  // body including the FF end code
  };
  const Case cases[] = {
      {"run of four and a literal", "41 41 41 41 42", "81 41 00 42 FF"},
      {"two equal bytes are literals", "41 41 42", "02 41 41 42 FF"},
      {"run of 128 is FD", "41*128", "FD 41 FF"},
      {"run of 130 leaves two literals", "41*130", "FD 41 01 41 41 FF"},
      {"run of 131", "41*131", "FD 41 80 41 FF"},
      {"129 literals: 7F and a second run", "[01 02]*64 03", "7F [01 02]*64 00 03 FF"},
      {"literal run closed by a run", "01 02 05 05 05", "01 01 02 80 05 FF"},
      {"empty", "", "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const job::Bytes data = Hex(c.data);
    job::Bytes expected = Hex("01 00 00");
    expected[1] = static_cast<std::uint8_t>(data.size() / 2);
    expected[2] = data.empty() ? 0 : 1;
    const job::Bytes body = Hex(c.record_body);
    expected.insert(expected.end(), body.begin(), body.end());
    // The end code counts towards the length before padding: the empty case is 3 + 1 = 4 bytes and
    // needs none.
    if (expected.size() % 2) expected.push_back(0);
    EXPECT_EQ(ToHex(Pack(data, 0x01, static_cast<int>(data.size()), data.empty() ? 0 : 1)), ToHex(expected));
  }
  EXPECT_EQ(Pack(Hex("41 41 41 41 42"), 0x01).size(), 8u);
}

TEST(RecordPacker, StoredAndUnknownMethods) {
  // Stored: header, the bytes, a zero to make the length even.
  EXPECT_EQ(ToHex(Pack(Hex("01 02 03"), 0x00, 3, 1)), "00 01 01 01 02 03");
  EXPECT_EQ(ToHex(Pack(Hex("01 02 03 04"), 0x80, 2, 2)), "80 01 02 01 02 03 04 00");
  // Low digits other than 0, 1 and 2 name no method. The call then returns 0, and the AB put there
  // beforehand shows that out was left alone, header included.
  for (std::uint8_t kind : {0x03, 0x0F, 0x13, 0x8A}) {
    job::Bytes out = {0xAB};
    EXPECT_EQ(PackImageRecord(PackParams{Hex("01 02 03"), 3, 1, kind}, out), 0u);
    EXPECT_EQ(out, job::Bytes{0xAB});
  }
}

TEST(RecordPacker, AppendsAfterWhatIsThere) {
  job::Bytes out = {0xFF, 0xFF, 0xFF, 0xFF};
  const job::Bytes data = Hex("07*40");
  EXPECT_EQ(PackImageRecord(PackParams{data, 40, 1, 0x02}, out), 10u);
  EXPECT_EQ(ToHex(out), "FF FF FF FF 02 14 01 00 07 8F 00 8F 00 20");
}

// A worker packs every picture into one room it never clears: what the
// room held before must not show in a record, padding byte included, and
// a room too small for the worst case is refused untouched.
TEST(RecordPacker, PacksIntoAReusedRoomAsItAppends) {
  PackScratch scratch;
  std::vector<std::uint8_t> room;
  struct Case {
    job::Bytes data;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {Hex("07*40"), 0x02},           // 10 bytes: even without padding
      {Hex("07*40 01"), 0x92},        // odd body: padded
      {Hex("41 41 41 41 42"), 0x01},  // run-length
      {Hex("01 02 03"), 0x80},        // stored, padded
      {Hex(""), 0x02},                // header only, padded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToHex(c.data) + " kind " + std::to_string(c.kind));
    const PackParams params{c.data, static_cast<int>(c.data.size()), 1, c.kind};
    job::Bytes appended;
    const std::size_t length = PackImageRecord(params, appended);
    const std::size_t needed = PackRoomNeeded(params);
    ASSERT_GE(needed, length);
    // Filling with EE makes a padding byte that was never written show up as EE instead of 0.
    room.assign(needed + 5, 0xEE);
    ASSERT_EQ(PackImageRecordInto(params, room, scratch), length);
    EXPECT_EQ(job::Bytes(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(length)), appended);
    EXPECT_EQ(room[length], 0xEE);  // nothing written past the record

    room.assign(needed - 1, 0xEE);
    EXPECT_EQ(PackImageRecordInto(params, room, scratch), 0u);
    EXPECT_EQ(room, std::vector<std::uint8_t>(needed - 1, 0xEE));
  }
  EXPECT_EQ(PackRoomNeeded(PackParams{Hex("01 02 03"), 3, 1, 0x03}), 0u);
}

// Test data of the kinds pictures are made of.
std::vector<std::pair<std::string, job::Bytes>> Corpora() {
  std::vector<std::pair<std::string, job::Bytes>> corpora;
  image_test::Random random(17);
  job::Bytes noise(20000), few(20000), runs, gradient, dither;
  for (auto& v : noise) v = random.Byte();
  // With only three values, equally long matches turn up at many distances, so this data tests
  // which candidate wins a tie.
  for (auto& v : few) v = static_cast<std::uint8_t>(random.Below(3));
  while (runs.size() < 20000) runs.insert(runs.end(), 1 + random.Below(40), random.Byte());
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) gradient.push_back(static_cast<std::uint8_t>((x + y) / 3));
  }
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) dither.push_back(static_cast<std::uint8_t>(((x ^ y) & 1) * 17 + (x / 20) + random.Below(50) / 49));
  }
  corpora.push_back({"noise", noise});
  corpora.push_back({"three values", few});
  corpora.push_back({"runs", runs});
  corpora.push_back({"gradient", gradient});
  corpora.push_back({"dither", dither});
  // Converted scenes, as the build packs them.
  for (int format : {0x00, 0x10, 0x80, 0x90}) {
    const tools::PdtPicture scene = tools::MakeScenePicture(640, 480, format & 0x10, 99 + format);
    PdtImage work = MakePdtImage();
    EXPECT_EQ(DecodePdt(tools::EncodePdt(scene), work), PdtStatus::kOk);
    PrepareImage(work, format);
    // The size is read after PrepareImage, and only the first width * height bytes are taken. The
    // name shows the format in decimal, so 0x90 appears as scene 144.
    corpora.push_back({"scene " + std::to_string(format),
                       job::Bytes(work.pixels.begin(), work.pixels.begin() + work.width * work.height)});
  }
  return corpora;
}

TEST(RecordPacker, FindMatchAgreesWithTheNaiveSearch) {
  for (const auto& [name, data] : Corpora()) {
    for (std::uint8_t kind : {0x12, 0x92}) {
      SCOPED_TRACE(name + " kind " + std::to_string(kind));
      const PackParams params{data, static_cast<int>(data.size()), 1, kind};
      // The step visits positions whose remainder by 3 is 0 or 1, such as 0, 1, 3, 4, 6, 7: a
      // cheaper sweep that still meets neighbouring positions.
      for (std::size_t p = 0; p < data.size(); p += 1 + p % 3) {
        for (std::size_t before : {p, p / 2, std::size_t{20}}) {
          const Match fast = FindMatch(params, p, before);
          const Match naive = FindMatchNaive(params, p, before);
          // Length alone is not enough: an equally long match at another candidate would put a
          // different byte in the record.
          ASSERT_EQ(fast.candidate, naive.candidate) << "at " << p << " with " << before << " before";
          ASSERT_EQ(fast.length, naive.length) << "at " << p;
        }
      }
    }
  }
}

TEST(RecordPacker, EverySearchGivesTheNaiveSearchsRecords) {
  using detail::MatchSearch;
  for (MatchSearch search :
       {MatchSearch::kChain, MatchSearch::kScanSse2, MatchSearch::kScanAvx2, MatchSearch::kScanAvx512}) {
    if (!detail::Available(search)) {
      std::printf("search %d is not available here\n", static_cast<int>(search));
      continue;
    }
    // One scratch for every record, as a worker keeps one: records of
    // every size after larger and smaller ones must not see their digests.
    PackScratch scratch;
    for (const auto& [name, data] : Corpora()) {
      // The sizes 1625 and 3225 tried below are one more than the farthest distances, 1624 and
      // 3224, so only the very last byte has that candidate in reach.
      for (std::uint8_t kind : {0x02, 0x12, 0x82, 0x92}) {
        SCOPED_TRACE(name + " kind " + std::to_string(kind) + " search " + std::to_string(static_cast<int>(search)));
        // Whole pictures; data that ends inside the first windows, next to
        // the farthest candidate of either table, or where the last match
        // is cut to the bytes left; and data too short for any match.
        for (std::size_t size : {data.size(), std::size_t{3290}, std::size_t{3225}, std::size_t{3000}, std::size_t{1625},
                                 std::size_t{185}, std::size_t{40}, std::size_t{21}, std::size_t{20}, std::size_t{19},
                                 std::size_t{18}, std::size_t{4}, std::size_t{3}, std::size_t{2}, std::size_t{1},
                                 std::size_t{0}}) {
          const PackParams params{job::ByteView(data).first(std::min(size, data.size())), 160,
                                  static_cast<int>(size / 160) + 1, kind};
          job::Bytes fast, naive;
          detail::PackWindowMatchWith(params, fast, search, scratch);
          PackImageRecordNaive(params, naive);
          ASSERT_EQ(fast.size(), naive.size()) << size;
          ASSERT_TRUE(fast == naive) << size;
        }
      }
    }
  }
}

TEST(RecordPacker, PackImageRecordUsesAnExactSearch) {
  for (const auto& [name, data] : Corpora()) {
    SCOPED_TRACE(name);
    const PackParams params{data, 160, static_cast<int>(data.size() / 160), 0x12};
    job::Bytes fast, naive;
    PackImageRecord(params, fast);
    PackImageRecordNaive(params, naive);
    ASSERT_TRUE(fast == naive);
    // Literals cost one code byte per 32, so 20000 bytes without any match grow by 625, plus
    // header and padding: 20629 at the most, under the limit of 20674.
    EXPECT_LT(fast.size(), data.size() + data.size() / 30 + 8);
  }
}

}  // namespace
}  // namespace image
