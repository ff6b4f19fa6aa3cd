// The database checks behind `tidemark inspect`: sound hand-made
// databases pass, and each deliberately broken one is reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "handheld/image_database_check.h"
#include "handheld/scenario_database_check.h"
#include "handheld/scenario_file_names.h"
#include "job/byte_writer.h"
#include "job/palm_database.h"
#include "scenario/scenario_file_table.h"
#include "tests/image_test_support.h"

namespace {

using image_test::Hex;

// Puts each fault on its own line. No faults give an empty string, so comparing with "" both
// checks for a sound database and prints the faults when it is not.
std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += f + "\n";
  return out;
}

// Header, list and gap from the converter's own layout code, then the
// records and the trailer.
job::Bytes Database(const job::DatabaseTemplate& tmpl, std::uint16_t num_records,
                    const std::vector<std::uint32_t>& ids, const std::vector<job::Bytes>& records) {
  // Offsets count from the start of the record data, and the prologue turns them into file
  // offsets. There may be more IDs than records: an ID without a record gets the offset just after
  // the last record, which is how the end entry is made.
  std::vector<job::RecordEntry> entries;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    entries.push_back({offset, ids[i]});
    if (i < records.size()) offset += static_cast<std::uint32_t>(records[i].size());
  }
  job::Bytes out = job::EncodeDatabasePrologue(tmpl, num_records, entries);
  for (const job::Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  // The four zero bytes of the trailer, which belong to no record.
  out.insert(out.end(), 4, 0);
  return out;
}

// ---------------------------------------------------------------- images

struct ImageFixture {
  std::vector<job::Bytes> records;
  // How many pictures are written. Lowering it drops pictures from the end, and the list still
  // gets one entry more than that.
  std::size_t count = 824;
  // Gives the unique ID of list entry k, the end entry included: entry 824 gets 0x34F300 + 0x338 =
  // 0x34F638. A case can replace it to spoil a single ID.
  std::function<std::uint32_t(std::size_t)> id = [](std::size_t k) { return 0x34F300u + static_cast<std::uint32_t>(k); };

  ImageFixture() {
    records.assign(824, Hex("FF FF FF FF"));
    // The three header bytes are the kind, half the row width and the number of rows: 0x14 * 2 =
    // 40 bytes in one row. The other seven bytes are the packed data. Records keep an even length,
    // because an odd file offset is a fault.
    records[0] = Hex("12 14 01 00 07 8F 00 8F 00 20");  // 40 bytes of 7
    records[2] = Hex("12 02 02 00 05 60");              // 8 bytes of 5
  }
  job::Bytes Build() const {
    std::vector<std::uint32_t> ids;
    // Runs up to and including count, so that one ID more than there are pictures is made for the
    // end entry.
    for (std::size_t k = 0; k <= count; ++k) ids.push_back(id(k));
    std::vector<job::Bytes> used(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count));
    // The header counts the pictures only, without the end entry. The scenario database below
    // counts its end entry as well.
    return Database(job::kImageDatabaseTemplate, static_cast<std::uint16_t>(count), ids, used);
  }
};

TEST(ImageDatabaseCheck, AllMissingDatabaseHasTheKnownLayout) {
  ImageFixture f;
  // Takes back the two pictures the constructor put in.
  f.records.assign(824, Hex("FF FF FF FF"));
  const job::Bytes file = f.Build();
  // The 78-byte header, 825 entries of 8 bytes and a 2-byte gap make 6680, where the data starts.
  // Adding 824 * 4 bytes of markers and the 4-byte trailer gives 9980.
  EXPECT_EQ(file.size(), 9980u);
  const handheld::ImageDatabaseReport report = handheld::CheckImageDatabase(file);
  EXPECT_EQ(Joined(report.faults), "");
  EXPECT_EQ(report.pdb.data_start, 6680u);
  ASSERT_EQ(report.records.size(), 824u);
  for (const auto& r : report.records) EXPECT_TRUE(r.missing);
}

TEST(ImageDatabaseCheck, SoundDatabaseDescribesItsRecords) {
  const handheld::ImageDatabaseReport report = handheld::CheckImageDatabase(ImageFixture().Build());
  EXPECT_EQ(Joined(report.faults), "");
  const auto& r0 = report.records[0];
  EXPECT_EQ(r0.kind, 0x12);
  // The method is the low half of the kind byte 0x12, and the format is the high half, 0x10.
  EXPECT_EQ(r0.method, 2);
  EXPECT_EQ(r0.width, 40);
  EXPECT_EQ(r0.rows, 1);
  EXPECT_EQ(r0.packed_size, 7u);
  EXPECT_EQ(r0.unpacked_size, 40u);
  EXPECT_TRUE(report.records[1].missing);
  EXPECT_EQ(report.records[2].rows, 2);
}

TEST(ImageDatabaseCheck, ReportsBrokenDatabases) {
  const struct {
    const char* name;
    // Changes the records before the file is laid out, so the offsets still fit and only the
    // intended fault is made. A null function means no change at this stage.
    std::function<void(ImageFixture&)> fixture;
    // Changes the finished file. List entry k starts at 78 + 8 * k, with four bytes of offset, one
    // of attributes and three of unique ID. So 78 + 8 * 7 + 4 is the attribute byte of entry 7,
    // and 6678, right after the 825 entries, is the gap. Bytes 76 and 77 hold the record count:
    // 0xFFFF there makes a list of 65536 entries with the end entry.
    std::function<void(job::Bytes&)> bytes;
    const char* fault_part;
  } cases[] = {
      {"a broken picture", [](ImageFixture& f) { f.records[0] = Hex("12 14 01 00 07 8F 30 8F 00 20"); }, nullptr,
       "record 0: the match"},
      {"FF that is not the marker", [](ImageFixture& f) { f.records[5] = Hex("FF FF FF 00"); }, nullptr,
       "not the 4-byte missing-image marker"},
      {"two screen formats", [](ImageFixture& f) { f.records[2][0] = 0x92; }, nullptr, "packed for format 0x90"},
      {"a 16-bit picture", [](ImageFixture& f) { f.records[0][0] = 0x22; f.records[2][0] = 0x22; }, nullptr,
       "names no screen the converter writes"},
      {"823 records", [](ImageFixture& f) { f.count = 823; }, nullptr, "counts 823 records"},
      {"extra entry with the wrong ID", [](ImageFixture& f) { f.id = [](std::size_t k) { return 0x34F300u + (k == 824 ? 0u : static_cast<std::uint32_t>(k)); }; },
       nullptr, "entry 824 has the unique ID 0x34F300, not 0x34F638"},
      {"a record past the size limit", [](ImageFixture& f) {
         // 0xFA * 2 = 500 bytes a row and 0x84 = 132 rows make 66000 bytes, already past the limit
         // of 65505 before the header is added.
         job::Bytes big = {0x10, 0xFA, 0x84};  // stored: 500-byte rows, 132 rows
         big.resize(3 + 500 * 132, 1);
         // One more byte brings the record to 66004, an even length, so the next record does not
         // start at an odd offset.
         big.push_back(0);
         f.records[3] = big;
       }, nullptr, "more than the 65505 the device can load"},
      {"truncated", nullptr, [](job::Bytes& b) { b.resize(b.size() - 1000); }, "start past the end of the record data"},
      {"cut inside the record list", nullptr, [](job::Bytes& b) { b.resize(3000); }, "the record list of 825 entries"},
      {"shorter than a header", nullptr, [](job::Bytes& b) { b.resize(40); }, "fewer than the 78"},
      {"offsets out of order", nullptr, [](job::Bytes& b) {
         // Swap the offsets of records 1 and 2.
         for (int i = 0; i < 4; ++i) std::swap(b[78 + 8 + i], b[78 + 16 + i]);
       }, "record 2 starts at 6690, before record 1"},
      {"record list claims more entries than the file holds", nullptr, [](job::Bytes& b) { b[76] = 0xFF; b[77] = 0xFF; },
       "the record list of 65536 entries"},
      {"gap not zero", nullptr, [](job::Bytes& b) { b[6678] = 1; }, "gap after the record list"},
      {"trailer not zero", nullptr, [](job::Bytes& b) { b.back() = 1; }, "trailer"},
      {"header name", nullptr, [](job::Bytes& b) { b[0] = 'p'; }, "the header's name"},
      {"header date", nullptr, [](job::Bytes& b) { b[39] = 1; }, "creation date is 0xAF000001"},
      {"entry attributes", nullptr, [](job::Bytes& b) { b[78 + 8 * 7 + 4] = 0x40; }, "entry 7 has the attributes 0x40"},
      {"a record at an odd offset", nullptr, [](job::Bytes& b) { b[78 + 8 * 3 + 3] += 1; }, "odd file offset"},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each case, because the changes are made in place.
    ImageFixture f;
    if (c.fixture) c.fixture(f);
    job::Bytes file = f.Build();
    if (c.bytes) c.bytes(file);
    const handheld::ImageDatabaseReport report = handheld::CheckImageDatabase(file);
    // Only the expected part has to turn up somewhere. One broken spot may well cause further
    // faults, so their number is left open.
    EXPECT_NE(Joined(report.faults).find(c.fault_part), std::string::npos) << c.name << ":\n" << Joined(report.faults);
  }
}

// -------------------------------------------------------------- scenario

struct ScenarioFixture {
  // One entry per scenario file. second[n] is written only where split[n] is set, and the three
  // vectors must keep the same length, so a case that drops a file pops all three.
  std::vector<job::Bytes> first;
  std::vector<job::Bytes> second;
  std::vector<bool> split;
  std::vector<job::Bytes> texts;

  // The files that are not filled below keep empty records, which are sound too. In SEEN050 the
  // instructions start at 0, 4, 8, 12, 20, 24 and 29, and the jump at 20 (0x14) goes back to 4.
  // The cases below patch operands by position: byte 3 is the text position, 7 the scenario index,
  // 10 and 11 the image number, and 23 the jump target.
  ScenarioFixture() : first(63), second(63), split(63, false) {
    // SEEN050: a text, a scenario jump, an image, a condition, a jump, a choice.
    first[0] = Hex("FF 00 00 02  16 01 00 02  0B 01 00 0C  15 37 05 06 29 00 00 00  1C 00 00 04  58 01 00 00 05  01");
    // SEEN070: split after the jump at F000; the second record jumps to itself.
    first[1] = job::Bytes(0xF000, 0x01);
    // The jump sits at 0xF000, after that many one-byte instructions, and the file may only be
    // split behind a jump that far along.
    const job::Bytes jump = Hex("1C 00 00 00");
    first[1].insert(first[1].end(), jump.begin(), jump.end());
    // The first record is 0xF004 bytes long. The second opens with a 4-byte marker holding 0xF008,
    // the position just after the marker itself, and positions go on counting from there: the jump
    // at 0xF008 targets itself.
    second[1] = Hex("00 00 F0 08  1C 00 F0 08  01 00");
    split[1] = true;
    texts = {Hex("00 00 41 42 00 43 00 00")};  // "AB" at 2, "C" at 5
  }

  job::Bytes Build() const {
    std::vector<std::uint32_t> ids;
    std::vector<job::Bytes> records;
    for (std::size_t n = 0; n < first.size(); ++n) {
      ids.push_back(0x34F300 + static_cast<std::uint32_t>(n));
      records.push_back(first[n]);
      // A second record must come straight after its file's first. Its ID has the same n on the
      // base 0x34F400, which makes SEEN070 entries 1 and 2 of the list, with 0x34F301 and
      // 0x34F401.
      if (split[n]) {
        ids.push_back(0x34F400 + static_cast<std::uint32_t>(n));
        records.push_back(second[n]);
      }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ids.push_back(0x34F500 + static_cast<std::uint32_t>(i));
      records.push_back(texts[i]);
    }
    // The end entry takes the next free text ID and has no record. With one text record it is
    // 0x34F501.
    ids.push_back(0x34F500 + static_cast<std::uint32_t>(texts.size()));
    // The count is taken from the IDs, so the end entry is included.
    return Database(job::kScenarioDatabaseTemplate, static_cast<std::uint16_t>(ids.size()), ids, records);
  }
};

TEST(ScenarioDatabaseCheck, SoundDatabasePasses) {
  const job::Bytes file = ScenarioFixture().Build();
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(file);
  EXPECT_EQ(Joined(report.faults), "");
  ASSERT_EQ(report.files.size(), 63u);
  EXPECT_EQ(report.files[0].code.instructions.size(), 7u);
  EXPECT_TRUE(report.files[1].has_second);
  // Equal to the length of the first record: 0xF000 one-byte instructions and the 4-byte jump.
  EXPECT_EQ(report.files[1].code.split_offset, 0xF004u);
  EXPECT_EQ(report.texts.texts.size(), 2u);
  // The text record follows the 63 first records and the one second record, so its index is 64.
  EXPECT_EQ(report.text_entries, std::vector<std::size_t>{64});
  EXPECT_EQ(report.pdb.header.num_records, 66);  // 63 first records, 1 second, 1 text record, the end entry
}

TEST(ScenarioDatabaseCheck, ReportsBrokenDatabases) {
  const struct {
    const char* name;
    // Patches the bytecode or the record set before the layout is made. For example, 0x03 and 0x39
    // in bytes 10 and 11 of SEEN050 give image number 0x339 = 825, beyond the table.
    std::function<void(ScenarioFixture&)> fixture;
    // Patches the finished file. In list entry k, byte 78 + 8 * k + 6 is the middle byte of the ID
    // and + 7 the low one, so 0xF4 at 78 + 6 turns the first entry into a second record, 0x34F400.
    // Byte 63 is the last letter of the database type.
    std::function<void(job::Bytes&)> bytes;
    const char* fault_part;
  } cases[] = {
      {"bad split marker", [](ScenarioFixture& f) { f.second[1][3] = 0x04; }, nullptr,
       "SEEN070: the split marker holds 61444"},
      {"split before the first jump past F000", [](ScenarioFixture& f) { f.first[1].erase(f.first[1].begin(), f.first[1].begin() + 8); f.second[1] = Hex("00 00 EF FC 01 00"); },
       nullptr, "no jump in it passes"},
      {"jump to no instruction start", [](ScenarioFixture& f) { f.first[0][23] = 0x05; }, nullptr,
       "SEEN050: the jump at 00014 targets 00005, where no instruction starts"},
      {"jump into the split marker", [](ScenarioFixture& f) { f.second[1][7] = 0x04; }, nullptr, "targets 0F004"},
      {"text position on no text", [](ScenarioFixture& f) { f.first[0][3] = 0x03; }, nullptr,
       "the text position 000003 at 00000 is no text start"},
      {"image beyond the table", [](ScenarioFixture& f) { f.first[0][10] = 0x03; f.first[0][11] = 0x39; }, nullptr,
       "the image number 825"},
      {"scenario index 0", [](ScenarioFixture& f) { f.first[0][7] = 0x00; }, nullptr, "scenario record index 0"},
      {"scenario index 64", [](ScenarioFixture& f) { f.first[0][7] = 64; }, nullptr, "scenario record index 64"},
      {"value not in its shortest form", [](ScenarioFixture& f) { f.first[0] = Hex("56 40 05 01"); }, nullptr,
       "takes 2 bytes, more than it needs"},
      {"value with the flag bit", [](ScenarioFixture& f) { f.first[0] = Hex("56 85"); }, nullptr, "flag bit"},
      {"unknown opcode", [](ScenarioFixture& f) { f.first[0] = Hex("01 07"); }, nullptr, "07 at 00001 is no opcode"},
      {"instruction cut by the record end", [](ScenarioFixture& f) { f.first[0] = Hex("01 1C 00 00"); }, nullptr,
       "runs past the end of its record"},
      {"condition cut by a non-token", [](ScenarioFixture& f) { f.first[0] = Hex("15 37 05 06 99 01"); }, nullptr,
       "ends in the byte 99"},
      {"62 scenario files", [](ScenarioFixture& f) { f.first.pop_back(); f.second.pop_back(); f.split.pop_back(); },
       nullptr, "holds 62 scenario files"},
      {"text record 0 without its zeros", [](ScenarioFixture& f) { f.texts[0][0] = 0x41; }, nullptr, "two zero bytes"},
      {"a record past the size limit", [](ScenarioFixture& f) { f.first[5] = job::Bytes(65506, 0x01); }, nullptr,
       "65506 bytes, more than the 65505"},
      {"truncated", nullptr, [](job::Bytes& b) { b.resize(b.size() - 100); }, "past the end of the record data"},
      {"record list past the end", nullptr, [](job::Bytes& b) { b.resize(400); }, "the record list of 66 entries"},
      {"offsets out of order", nullptr, [](job::Bytes& b) {
         // Swaps the four offset bytes of entries 0 and 1 and leaves their IDs in place. Record 0
         // has 30 bytes, so the two offsets differ and record 1 now starts too early.
         for (int i = 0; i < 4; ++i) std::swap(b[78 + i], b[78 + 8 + i]);
       }, "before record 0"},
      {"first record's ID out of turn", nullptr, [](job::Bytes& b) { b[78 + 8 * 3 + 7] = 0x07; },
       "entry 3 has the unique ID 0x34F307 where the next file's first record, 0x34F302, belongs"},
      {"second record not after its first", nullptr, [](job::Bytes& b) { b[78 + 6] = 0xF4; },
       "is a second record that does not follow its file's first"},
      {"end entry with the wrong ID", nullptr, [](job::Bytes& b) { b[78 + 8 * 65 + 7] = 0x07; },
       "the last entry has the unique ID 0x34F507"},
      {"an ID of no kind", nullptr, [](job::Bytes& b) { b[78 + 8 * 10 + 6] = 0x12; }, "belongs to no kind of record"},
      {"wrong type", nullptr, [](job::Bytes& b) { b[63] = 'Y'; }, "type and creator"},
  };
  for (const auto& c : cases) {
    ScenarioFixture f;
    // An empty std::function would throw when called, so both stages are tested first.
    if (c.fixture) c.fixture(f);
    job::Bytes file = f.Build();
    if (c.bytes) c.bytes(file);
    const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(file);
    EXPECT_NE(Joined(report.faults).find(c.fault_part), std::string::npos) << c.name << ":\n" << Joined(report.faults);
  }
}

// The bytecode gives a 0x5B list no end mark, so a list followed by a jump
// is misread by the handheld. The converter wrote what the bytecode defines:
// the user is told, but the database is not faulty for it.
TEST(ScenarioDatabaseCheck, AValueListRunningOnIsANoteNotAFault) {
  ScenarioFixture f;
  // The list of 5B 01 starts at 0, and the jump 1C at 5 is taken for more of its values.
  f.first[0] = Hex("5B 01 05 01 02 1C 00 00 9B 01 FF 00 00 02");
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(f.Build());
  EXPECT_NE(Joined(report.notes).find("SEEN050: the value list of 5B 01 at 00000 runs on over the instruction at 00005"),
            std::string::npos)
      << Joined(report.notes);
  // The faults are not required to be empty: the jump aims at 0x9B, past the end of this 14-byte
  // record, and may be reported for that. They just may not mention the value list.
  EXPECT_EQ(Joined(report.faults).find("value list"), std::string::npos) << Joined(report.faults);
}

TEST(ScenarioDatabaseCheck, AnIdOutOfTurnIsReportedOnceNotForEveryEntryAfterIt) {
  const struct {
    std::size_t entry;
    std::uint8_t id_high;  // new middle byte of the ID
    std::uint8_t id_low;
  } cases[] = {
      {3, 0xF3, 0x03},  // a first record with the next file's ID
      {3, 0x01, 0x02},  // a first record with an ID of no kind
      {2, 0x01, 0x01},  // the second record of SEEN070 with an ID of no kind
      {64, 0xF5, 0x07},  // the text record
      {64, 0x00, 0x00},
  };
  for (const auto& c : cases) {
    const std::size_t entry = c.entry;
    job::Bytes file = ScenarioFixture().Build();
    // Only the lower two bytes of the ID change; the upper one stays 0x34.
    file[78 + 8 * entry + 6] = c.id_high;
    file[78 + 8 * entry + 7] = c.id_low;
    const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(file);
    std::size_t id_faults = 0;
    // Adds one for each fault that names a unique ID, however often the words occur in it.
    for (const std::string& f : report.faults) id_faults += f.find("unique ID") != std::string::npos;
    // One bad ID may cost a fault for its own entry and one for the next. More would mean that the
    // check lost its place in the sequence and blamed the sound entries that follow.
    EXPECT_LE(id_faults, 2u) << entry << ":\n" << Joined(report.faults);
    EXPECT_GE(id_faults, 1u) << entry;
    // The entry with the bad ID must still count as its file, or every later file would move up by
    // one.
    EXPECT_EQ(report.files.size(), 63u) << entry;
  }
}

TEST(ScenarioDatabaseCheck, GarbageAfterAValidHeaderIsReportedNotFollowed) {
  image_test::Random random(11);
  const job::Bytes base = ScenarioFixture().Build();
  for (int round = 0; round < 200; ++round) {
    job::Bytes file = base;
    // The 78 bytes of the header stay as they were, so the check gets past them and has to deal
    // with broken offsets, IDs and bytecode.
    for (int k = 0; k < 20; ++k) file[78 + random.Below(static_cast<int>(file.size() - 78))] = random.Byte();
    // Cuts the file to some length between the bare header and its full size, so record offsets
    // can point past the end.
    file.resize(78 + static_cast<std::size_t>(random.Below(static_cast<int>(file.size() - 77))));
    const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(file);
    // Getting here at all matters as much as the fault: the check must return without following a
    // bad offset out of the file.
    EXPECT_FALSE(report.faults.empty());
  }
}

TEST(ScenarioDatabaseCheck, OwnFileTableMatchesTheConverters) {
  const auto rows = scenario::ScenarioFileRows();
  // The handheld side keeps its own list of names, and a file's place in it gives its record ID.
  // Both lists must therefore agree in length and in order, and the length is settled before the
  // names are indexed.
  ASSERT_EQ(rows.size(), handheld::kScenarioFileCount);
  for (std::size_t n = 0; n < rows.size(); ++n) EXPECT_EQ(rows[n], handheld::kScenarioFileNames[n]) << n;
}

}  // namespace
