// The text record reader: positions as the layout gives them, and the
// layouts it must refuse.
#include "handheld/text_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/image_test_support.h"

namespace {

using image_test::Hex;

// Writes each text as its position in six hex digits, an equals sign, its bytes and a space, so
// one string comparison covers positions, contents and order. The first two digits are the record,
// the last four the offset.
std::string Texts(const handheld::TextRecords& t) {
  std::string out;
  for (const handheld::PooledText& p : t.texts) {
    char pos[16];
    std::snprintf(pos, sizeof pos, "%06X=", p.position);
    out += pos;
    out.append(p.bytes.begin(), p.bytes.end());
    out += ' ';
  }
  return out;
}

handheld::TextRecords Read(const std::vector<job::Bytes>& records) {
  // The views only point at the caller's bytes, so the callers keep their records alive while they
  // use the result.
  std::vector<job::ByteView> views(records.begin(), records.end());
  return handheld::ReadTextRecords(views);
}

// In the pad case A lies at 2 with its zero at 3, and BC at 4 with its zero at 6. The zero at 7
// only makes the length even and must not be read as an empty text.
TEST(TextRecords, PositionsCountRecordAndOffset) {
  const struct {
    const char* name;
    std::vector<const char*> records;
    const char* texts;
  } cases[] = {
      {"no text at all", {"00 00"}, ""},
      {"first text at 2", {"00 00 41 42 00"}, "000002=AB "},
      {"even pad after an odd end", {"00 00 41 00 42 43 00 00"}, "000002=A 000004=BC "},
      {"later records start at 0", {"00 00 41 00", "42 43 00 00", "44 00"}, "000002=A 010000=BC 020000=D "},
      {"an empty last record", {"00 00 41 00", ""}, "000002=A "},
      {"double-byte text", {"00 00 82 A0 B1 00"}, "000002=\x82\xA0\xB1 "},
  };
  for (const auto& c : cases) {
    std::vector<job::Bytes> records;
    for (const char* r : c.records) records.push_back(Hex(r));
    const handheld::TextRecords t = Read(records);
    EXPECT_TRUE(t.faults.empty()) << c.name << ": " << (t.faults.empty() ? "" : t.faults[0]);
    EXPECT_EQ(Texts(t), c.texts) << c.name;
  }
}

TEST(TextRecords, FindsOnlyTextStarts) {
  const std::vector<job::Bytes> records = {Hex("00 00 41 42 00 43 00"), Hex("44 00")};
  const handheld::TextRecords t = Read(records);
  ASSERT_NE(t.Find(0x000002), nullptr);
  EXPECT_EQ(t.Find(0x000005)->bytes.size(), 1u);
  EXPECT_NE(t.Find(0x010000), nullptr);
  // The two opening zeros, the middle of AB, the closing zeros of AB, C and D, and a record past
  // the last one: none is the start of a text.
  for (const std::uint32_t p : {0x000000u, 0x000001u, 0x000003u, 0x000004u, 0x000006u, 0x010001u, 0x020000u}) {
    EXPECT_EQ(t.Find(p), nullptr) << p;
  }
}

TEST(TextRecords, ReportsBrokenLayouts) {
  const job::Bytes full_record = [] {
    // Texts of 255 bytes fill a record past 0x8000; one more after that is wrong.
    job::Bytes r = {0, 0};
    // Ends as a layout ends a record, once the fill is above 0x8000: 2 + 128 x 256 = 32,770. The
    // text B added behind it should have gone into the next record.
    while (r.size() <= 0x8000) {
      r.insert(r.end(), 255, 0x41);
      r.push_back(0);
    }
    r.insert(r.end(), {0x42, 0});
    return r;
  }();
  // The 33024 is 0x8000 and 256 more, a record still open at its limit that takes one longest text
  // and its zero; 140 texts of 250 bytes come to 35,142.
  const struct {
    const char* name;
    std::vector<job::Bytes> records;
    const char* fault_part;
  } cases[] = {
      {"no record", {}, "no text record"},
      {"record 0 without its two zeros", {Hex("41 00")}, "two zero bytes"},
      {"record 0 of one byte", {Hex("00")}, "two zero bytes"},
      {"text without its zero", {Hex("00 00 41 42")}, "without a zero byte"},
      {"empty text in the middle", {Hex("00 00 41 00 00 42 00")}, "empty text"},
      {"text longer than 255 bytes", {[] { job::Bytes r = {0, 0}; r.insert(r.end(), 256, 0x41); r.push_back(0); return r; }()}, "more than 255"},
      {"a text after the record was full", {full_record}, "after its record was full"},
      {"record longer than a layout makes", {[] { job::Bytes r = {0, 0}; for (int i = 0; i < 140; ++i) { r.insert(r.end(), 250, 0x41); r.push_back(0); } return r; }()}, "more than the 33024"},
      {"too many records", std::vector<job::Bytes>(257, Hex("00 00")), "more than the 256"},
  };
  for (const auto& c : cases) {
    const handheld::TextRecords t = Read(c.records);
    // All faults are joined and searched for one part, so a broken layout may report further
    // faults, in any order, without failing the case.
    std::string all;
    for (const std::string& f : t.faults) all += f + "; ";
    EXPECT_NE(all.find(c.fault_part), std::string::npos) << c.name << ": " << all;
  }
}

}  // namespace
