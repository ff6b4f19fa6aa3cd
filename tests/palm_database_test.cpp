// The database layout: header template, record list, gap, trailer, and the
// all-or-nothing file write.
#include "job/palm_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "job/byte_reader.h"
#include "job/file_access.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode and the stream buffer iterator keep zeros, line ends and blanks as they are. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PalmDatabase, HeaderTemplatesHoldTheirFixedFields) {
  struct Case {
    const job::DatabaseTemplate* tmpl;
    // The full 32 bytes, padding included: 18 characters and 14 zeros, or 19 and 13. The zeros are
    // added separately because a string built from a literal ends at its first zero.
    std::string name_field;
    std::string type_creator;
  };
  const Case cases[] = {
      {&job::kImageDatabaseTemplate, std::string("PalmSorel pdt File") + std::string(14, '\0'), "aC18Sorl"},
      {&job::kScenarioDatabaseTemplate, std::string("PalmSorel seen File") + std::string(13, '\0'), "aSNXSorl"},
  };
  for (const Case& c : cases) {
    // The first number is an offset within the record data, not within the file; the second is the
    // record's 24-bit id.
    const job::RecordEntry entries[] = {{0, 0x34F300}, {4, 0x34F301}};
    const job::Bytes p = job::EncodeDatabasePrologue(*c.tmpl, 0x0338, entries);
    // A header of 78 bytes, 8 bytes for each of the two entries and a gap of 2.
    ASSERT_EQ(p.size(), 78u + 16u + 2u);
    EXPECT_EQ(std::string(p.begin(), p.begin() + 32), c.name_field);
    EXPECT_EQ(job::LoadU16BE(p, 32), 0u);              // attributes
    EXPECT_EQ(job::LoadU16BE(p, 34), 0u);              // version
    // Both dates are fixed rather than taken from the clock, so equal input gives equal bytes.
    EXPECT_EQ(job::LoadU32BE(p, 36), 0xAF000000u);     // creationDate
    EXPECT_EQ(job::LoadU32BE(p, 40), 0xAF000000u);     // modificationDate
    for (std::size_t off = 44; off < 60; off += 4) EXPECT_EQ(job::LoadU32BE(p, off), 0u) << off;
    EXPECT_EQ(std::string(p.begin() + 60, p.begin() + 68), c.type_creator);
    EXPECT_EQ(job::LoadU32BE(p, 68), 0u);
    EXPECT_EQ(job::LoadU32BE(p, 72), 0u);
    // The count is the argument 0x0338 as passed, not the number of entries, which is two here.
    EXPECT_EQ(p[76], 0x03);  // numRecords, high byte first
    EXPECT_EQ(p[77], 0x38);
    // Record offsets become file offsets: data starts at 78 + 8 x 2 + 2 = 96.
    EXPECT_EQ(job::LoadU32BE(p, 78), 96u);
    EXPECT_EQ(p[82], 0);
    EXPECT_EQ(job::LoadU24BE(p, 83), 0x34F300u);
    // The second entry's offset 4 is added to the data start: 96 + 4 = 100.
    EXPECT_EQ(job::LoadU32BE(p, 86), 100u);
    EXPECT_EQ(job::LoadU24BE(p, 91), 0x34F301u);
    EXPECT_EQ(job::LoadU16BE(p, 94), 0u);  // gap
  }
}

TEST(PalmDatabase, WriteAddsTrailerAndReplacesAnEarlierFileCompletely) {
  testing_support::TempFolder folder;
  const fs::path file = folder.path() / "x.pdb";
  {
    // The inner block closes the stream, so its buffered text is on disk before the new file is
    // written.
    std::ofstream old(file, std::ios::binary);
    old << std::string(5000, 'z');  // longer than the new file: must not survive as a tail
  }
  const job::Bytes record = {1, 2, 3, 4};
  const job::RecordEntry entries[] = {{0, 0x34F300}, {4, 0x34F301}};
  ASSERT_TRUE(job::WritePalmDatabase(file, job::kImageDatabaseTemplate, 1, entries, {job::ByteView(record)}));
  const std::string bytes = ReadAll(file);
  // Prologue, record data and a trailer of four zero bytes.
  ASSERT_EQ(bytes.size(), 96u + 4u + 4u);
  EXPECT_EQ(bytes.substr(96, 4), std::string("\x01\x02\x03\x04"));
  EXPECT_EQ(bytes.substr(100), std::string(4, '\0'));
  EXPECT_FALSE(fs::exists(folder.path() / "x.pdb.part"));
}

TEST(PalmDatabase, FailedWriteLeavesTheEarlierFileAndNoTemporary) {
  testing_support::TempFolder folder;
  const fs::path file = folder.path() / "x.pdb";
  {
    std::ofstream old(file, std::ios::binary);
    old << "earlier";
  }
  // The temporary name is taken by a folder, so the new file cannot be made.
  fs::create_directory(folder.path() / "x.pdb.part");
  const job::RecordEntry entries[] = {{0, 0x34F300}};
  // Failure is reported by the return value.
  EXPECT_FALSE(job::WritePalmDatabase(file, job::kImageDatabaseTemplate, 0, entries, {}));
  EXPECT_EQ(ReadAll(file), "earlier");
}

}  // namespace
