// The archive's LZ unpacking and directory, against hand-made streams and
// round trips through the packer.
#include "scenario/archive_unpacker.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "tools/archive_packer.h"
#include "tools/hex.h"

namespace scenario {
namespace {

using tools::Hex;

TEST(LzTest, HandMadeStreams) {
  struct Case {
    const char* packed;
    std::size_t size;
    std::string expected;
    LzStatus status;
  } cases[] = {
      {"FF 41 42 43 44 45 46 47 48 FF 49", 9, "ABCDEFGHI", LzStatus::kOk},  // all literals: a plain copy
      {"C0 41 42 10 00", 4, "ABAB", LzStatus::kOk},                           // distance 2, length 2
      {"80 41 0F 00", 18, std::string(18, 'A'), LzStatus::kOk},               // distance 1, length 17
      {"80 41 0F 00", 10, std::string(10, 'A'), LzStatus::kOk},               // the copy runs past U: cut
      {"E0 41 42 43 12 00", 7, "ABCBCBC", LzStatus::kOk},                     // distance 2, length 4: overlaps
      {"C0 41 42", 4, std::string("AB\0\0", 4), LzStatus::kShort},            // data ends first: zeros
      {"C0 41 42 10", 4, std::string("AB\0\0", 4), LzStatus::kShort},         // cut inside a copy word
      {"", 3, std::string(3, '\0'), LzStatus::kShort},
      {"80 41 10 00", 4, "A", LzStatus::kReferenceOutside},                   // distance 2 with one byte out
      {"00 00 00", 2, "", LzStatus::kReferenceOutside},                       // a copy before anything
      {"FF 41", 0, "", LzStatus::kOk},
      {"FF 41 42 43 44", 2, "AB", LzStatus::kOk},                             // U reached inside a literal run
      {"F0 41 42", 5, std::string("AB\0\0\0", 5), LzStatus::kShort},          // data ends inside a literal run
      {"A0 41 00 00 42", 4, "AAAB", LzStatus::kOk},                           // literals on both sides of a copy
      // Data ending after copies and literals read or written in blocks:
      // zeros still follow what was produced.
      {"F0 41 42 43 44 30 00", 10, std::string("ABCDAB\0\0\0\0", 10), LzStatus::kShort},
      {"FE 41 42 43 44 45 46 47 30", 10, std::string("ABCDEFG\0\0\0", 10), LzStatus::kShort},
  };
  for (const Case& c : cases) {
    job::Bytes out;
    const job::Bytes packed = Hex(c.packed);
    EXPECT_EQ(UnpackLz(packed, c.size, out), c.status) << c.packed;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.packed;
  }
}

TEST(LzTest, PackerRoundTrips) {
  std::mt19937 rng(7);
  std::vector<job::Bytes> inputs = {
      {},
      tools::TextBytes("A"),
      tools::TextBytes("ABABABABABABABABABABABABABABABABABAB"),
      job::Bytes(5000, 0x00),  // long runs: overlapping copies of distance 1
  };
  job::Bytes noise(20000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  inputs.push_back(noise);
  job::Bytes text;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "line " + std::to_string(i % 97) + " of the story;";
    text.insert(text.end(), line.begin(), line.end());
  }
  inputs.push_back(text);
  for (const job::Bytes& input : inputs) {
    for (const job::Bytes& packed : {tools::PackLz(input), tools::PackLzLiterals(input)}) {
      job::Bytes out;
      ASSERT_EQ(UnpackLz(packed, input.size(), out), LzStatus::kOk) << input.size();
      EXPECT_EQ(out, input);
    }
  }
  EXPECT_LT(tools::PackLz(text).size(), text.size() / 3);  // the copies are really used
}

TEST(ArchiveTest, DirectoryAndEntriesRoundTrip) {
  const job::Bytes a = tools::TextBytes("first file");
  const job::Bytes b(3000, 'x');
  const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", a), tools::PackedFile("SEEN070.TXT", b),
                                      tools::PackedFile("0123456789ABCDEF", a)};  // a name filling its field
  const job::Bytes archive = tools::BuildArchive(files);
  const ArchiveDirectory directory = ReadArchiveDirectory(archive);
  ASSERT_EQ(directory.entries.size(), 3u);
  EXPECT_FALSE(directory.cut);
  EXPECT_EQ(directory.entries[0].name, "SEEN050.TXT");
  EXPECT_EQ(directory.entries[2].name, "0123456789ABCDEF");
  EXPECT_EQ(UnpackEntry(archive, directory.entries[0]).bytes, a);
  EXPECT_EQ(UnpackEntry(archive, directory.entries[1]).bytes, b);
  EXPECT_EQ(UnpackEntry(archive, directory.entries[1]).status, EntryStatus::kOk);

  // Listed up to a limit: the first entries, and the directory is not cut.
  const ArchiveDirectory first_two = ReadArchiveDirectory(archive, 2);
  ASSERT_EQ(first_two.entries.size(), 2u);
  EXPECT_EQ(first_two.entries[1].name, "SEEN070.TXT");
  EXPECT_FALSE(first_two.cut);
}

TEST(ArchiveTest, CountsThatAreZeroNegativeOrTooLarge) {
  job::Bytes archive = tools::BuildArchive({});
  EXPECT_TRUE(ReadArchiveDirectory(archive).entries.empty());
  archive[16] = 0xFF, archive[17] = 0xFF, archive[18] = 0xFF, archive[19] = 0xFF;  // -1
  EXPECT_TRUE(ReadArchiveDirectory(archive).entries.empty());
  EXPECT_FALSE(ReadArchiveDirectory(archive).cut);
  EXPECT_TRUE(ReadArchiveDirectory(Hex("00 01")).entries.empty());  // too short to hold a count

  const tools::ArchiveFile one[] = {tools::PackedFile("A.TXT", tools::TextBytes("a"))};
  archive = tools::BuildArchive(one);
  archive[16] = 0x00, archive[17] = 0x00, archive[18] = 0x00, archive[19] = 0x7F;  // 2^31 - 2^24 entries
  const ArchiveDirectory directory = ReadArchiveDirectory(archive);
  EXPECT_TRUE(directory.cut);
  EXPECT_LE(directory.entries.size(), archive.size() / 32);
  // Listing fewer does not hide that the count runs past the archive.
  EXPECT_TRUE(ReadArchiveDirectory(archive, 1).cut);
}

TEST(ArchiveTest, BrokenBlocksAreRefusedWithoutAllocating) {
  struct Case {
    const char* what;
    tools::ArchiveFile file;
    EntryStatus status;
  };
  tools::ArchiveFile huge = tools::RawFile("HUGE.TXT", Hex("FF 41"), 0x7FFFFFFF);  // a 2 GiB claim
  tools::ArchiveFile negative = tools::RawFile("NEG.TXT", Hex("FF 41"), -5);
  tools::ArchiveFile outside = tools::PackedFile("OUT.TXT", tools::TextBytes("abc"));
  outside.block_offset_override = 1 << 20;
  tools::ArchiveFile before = tools::PackedFile("NEGOFF.TXT", tools::TextBytes("abc"));
  before.block_offset_override = 0xFFFFFFF0;  // -16
  tools::ArchiveFile long_block = tools::PackedFile("LONG.TXT", tools::TextBytes("abc"));
  long_block.block_size_override = 1000;
  tools::ArchiveFile tiny_block = tools::PackedFile("TINY.TXT", tools::TextBytes("abc"));
  tiny_block.block_size_override = 8;
  Case cases[] = {
      {"size claim beyond the packed data", huge, EntryStatus::kBadSizes},
      {"negative size", negative, EntryStatus::kBadSizes},
      {"block past the end", outside, EntryStatus::kBlockOutside},
      {"negative block offset", before, EntryStatus::kBlockOutside},
      {"block size past the end", long_block, EntryStatus::kBlockOutside},
      {"block size below its header", tiny_block, EntryStatus::kBadSizes},
      {"copy before the start", tools::RawFile("BACK.TXT", Hex("80 41 20 00"), 4), EntryStatus::kReferenceOutside},
      {"short packed data", tools::RawFile("SHORT.TXT", Hex("C0 41 42"), 6), EntryStatus::kShortData},
  };
  for (const Case& c : cases) {
    const tools::ArchiveFile files[] = {c.file};
    const job::Bytes archive = tools::BuildArchive(files);
    const ArchiveDirectory directory = ReadArchiveDirectory(archive);
    ASSERT_EQ(directory.entries.size(), 1u) << c.what;
    const UnpackedEntry entry = UnpackEntry(archive, directory.entries[0]);
    EXPECT_EQ(entry.status, c.status) << c.what;
    if (c.status == EntryStatus::kShortData) {
      EXPECT_EQ(entry.bytes, Hex("41 42 00 00 00 00")) << c.what;  // still U bytes
    } else {
      EXPECT_TRUE(entry.bytes.empty()) << c.what;
    }
  }
  // The largest claim the data allows is accepted and padded.
  const tools::ArchiveFile edge[] = {tools::RawFile("EDGE.TXT", Hex("FF 41"), int(MaxUnpackedSize(2)))};
  const job::Bytes archive = tools::BuildArchive(edge);
  EXPECT_EQ(UnpackEntry(archive, ReadArchiveDirectory(archive).entries[0]).status, EntryStatus::kShortData);
}

}  // namespace
}  // namespace scenario
