// Extraction into the work folder: round trips, refused names and blocks,
// the unreadable archive, and the work folder's clean-up leaving the user's
// own files alone.
#include "scenario/archive_extraction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "job/file_access.h"
#include "job/texts.h"
#include "scenario/extraction_texts.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/archive_packer.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// Takes a string_view, so a plain literal ends at its first zero byte.
job::Bytes Text(std::string_view s) { return job::Bytes(s.begin(), s.end()); }

// A set makes the comparisons independent of the order in which the file system lists entries.
// Subfolders are listed as well as files. A folder that is missing or cannot be read gives an
// empty or partial set instead of an exception, so an empty result alone does not prove that the
// folder exists.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

// The result is only that of the file write; callers assert it so that a failed set-up is not
// mistaken for a failed extraction.
bool WriteArchive(const fs::path& path, std::span<const tools::ArchiveFile> files) {
  const job::Bytes archive = tools::BuildArchive(files);
  return job::WriteFileSimple(path, archive);
}

// The plain round trip: four intact entries, among them an empty one and one of 70,000 bytes, come
// out under their own names without a notice or a message, and the clean-up then takes the files
// and the folder away.
TEST(ArchiveExtractionTest, EveryEntryLandsInTheWorkFolder) {
  testing_support::TempFolder temp;
  const job::Bytes big(70000, 'q');
  const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", Text("hello")),
                                      tools::PackedFile("SEEN070.TXT", big),
                                      tools::PackedFile("NOTES.DAT", Text("not in the table")),
                                      tools::PackedFile("EMPTY.TXT", {})};
  ASSERT_TRUE(WriteArchive(temp.path() / "seen.txt", files));
  // WorkFolder creates only the last level, "tmp", so its parent has to exist first; otherwise
  // created_by_this_run() would be false.
  fs::create_directory(temp.path() / "out");
  WorkFolder folder(temp.path() / "out");
  ASSERT_TRUE(folder.created_by_this_run());
  testing_support::RecordingHost host;
  EXPECT_TRUE(ExtractScenarioArchive(temp.path() / "seen.txt", folder, host));
  EXPECT_TRUE(host.notices.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"SEEN050.TXT", "SEEN070.TXT", "NOTES.DAT", "EMPTY.TXT"}));
  // The read limit of 1 MiB lies well above the 70,000 bytes expected, so the whole content is
  // compared.
  EXPECT_EQ(job::ReadFileBounded(folder.path() / "SEEN070.TXT", 1 << 20).bytes, big);
  // The name was already seen in the listing, so size 0 here means an empty file and not a missing
  // one.
  EXPECT_EQ(job::ReadFileBounded(folder.path() / "EMPTY.TXT", 10).bytes.size(), 0u);
  folder.Clean();
  EXPECT_FALSE(fs::exists(folder.path()));
}

TEST(ArchiveExtractionTest, UnsafeNamesAreRefusedAndNamed) {
  testing_support::TempFolder temp;
  // The order matters: the checks below pick notices by index, 2 for "../EVIL.TXT" and 8 for the
  // name with the control byte. That name is written as two literals because B is a hex digit and
  // would otherwise be read as part of the \x escape.
  const char* unsafe[] = {"", "..", "../EVIL.TXT", "..\\EVIL.TXT", "/tmp/EVIL.TXT", "sub/EVIL.TXT",
                          "C:EVIL.TXT", "C:\\EVIL.TXT", "A\x01" "B.TXT", ".", "EVIL..TXT"};
  std::vector<tools::ArchiveFile> files;
  for (const char* name : unsafe) files.push_back(tools::PackedFile(name, Text("evil")));
  // Placed last, so it is extracted only if the refusals before it do not end the run.
  files.push_back(tools::PackedFile("SEEN050.TXT", Text("good")));
  ASSERT_TRUE(WriteArchive(temp.path() / "seen.txt", files));
  fs::create_directory(temp.path() / "out");
  WorkFolder folder(temp.path() / "out");
  testing_support::RecordingHost host;
  ExtractScenarioArchive(temp.path() / "seen.txt", folder, host);

  EXPECT_EQ(FilesIn(folder.path()), std::set<std::string>{"SEEN050.TXT"});
  EXPECT_EQ(FilesIn(temp.path()), (std::set<std::string>{"out", "seen.txt"}));  // nothing beside the folder
  // One notice for each refused name and none for the good one; asserted, since the indexing below
  // relies on it.
  ASSERT_EQ(host.notices.size(), std::size(unsafe));
  EXPECT_EQ(host.notices[2], job::text::FormatMessage(text::kUnsafeEntryName, "../EVIL.TXT"));
  EXPECT_EQ(host.notices[8], job::text::FormatMessage(text::kUnsafeEntryName, "A?B.TXT"));  // no control byte passed on
}

// Each broken entry fails in its own way, with good or merely short entries between them. Damage
// that leaves no usable content drops the entry, while packed data that ends early still yields a
// file, filled up with zeros.
TEST(ArchiveExtractionTest, BrokenEntriesAreSkippedTheOthersExtracted) {
  testing_support::TempFolder temp;
  tools::ArchiveFile outside = tools::PackedFile("OUT.TXT", Text("abc"));
  // 1 << 20 puts the block 1,048,576 bytes into an archive that is far smaller.
  outside.block_offset_override = 1 << 20;
  // BACK.TXT has one literal and then a copy word 0x0020, which means distance 3 with only one
  // byte produced. HUGE.TXT claims 2,147,483,647 bytes from two packed ones. SHORT.TXT holds two
  // literals for a claimed size of 5.
  const tools::ArchiveFile files[] = {
      tools::PackedFile("SEEN050.TXT", Text("good")),
      tools::RawFile("BACK.TXT", {0x80, 0x41, 0x20, 0x00}, 4),
      outside,
      tools::RawFile("HUGE.TXT", {0xFF, 0x41}, 0x7FFFFFFF),
      tools::RawFile("SHORT.TXT", {0xC0, 0x41, 0x42}, 5),
  };
  ASSERT_TRUE(WriteArchive(temp.path() / "seen.txt", files));
  fs::create_directory(temp.path() / "out");
  WorkFolder folder(temp.path() / "out");
  testing_support::RecordingHost host;
  ExtractScenarioArchive(temp.path() / "seen.txt", folder, host);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"SEEN050.TXT", "SHORT.TXT"}));
  // The two literals that were there, then three zeros up to the claimed size of 5.
  EXPECT_EQ(job::ReadFileBounded(folder.path() / "SHORT.TXT", 100).bytes, (job::Bytes{0x41, 0x42, 0, 0, 0}));
  // The whole list is compared, so the notices must come in archive order, and the short entry has
  // a text different from the broken ones.
  EXPECT_EQ(host.notices, (std::vector<std::string>{
                              job::text::FormatMessage(text::kBrokenEntry, "BACK.TXT"),
                              job::text::FormatMessage(text::kBrokenEntry, "OUT.TXT"),
                              job::text::FormatMessage(text::kBrokenEntry, "HUGE.TXT"),
                              job::text::FormatMessage(text::kShortEntry, "SHORT.TXT"),
                          }));
}

// Sets a real failure against an empty archive: the first returns false and shows one failure
// message, the second returns true and tells the host nothing.
TEST(ArchiveExtractionTest, ArchiveThatCannotBeReadShowsTheFailure) {
  testing_support::TempFolder temp;
  fs::create_directory(temp.path() / "out");
  WorkFolder folder(temp.path() / "out");
  testing_support::RecordingHost host;
  EXPECT_FALSE(ExtractScenarioArchive(temp.path() / "missing.txt", folder, host));
  EXPECT_EQ(host.Matching("message"),
            std::vector<std::string>{"message failure " + std::string(job::text::kArchiveUnreadable)});
  EXPECT_TRUE(FilesIn(folder.path()).empty());

  // A count of 0 extracts nothing and is no failure.
  ASSERT_TRUE(WriteArchive(temp.path() / "seen.txt", {}));
  // A fresh host, because the first one already holds the failure message.
  testing_support::RecordingHost quiet;
  EXPECT_TRUE(ExtractScenarioArchive(temp.path() / "seen.txt", folder, quiet));
  EXPECT_TRUE(quiet.events.empty());
  EXPECT_TRUE(FilesIn(folder.path()).empty());
}

TEST(WorkFolderTest, CleanUpLeavesTheUsersOwnTmpFolderAndFiles) {
  testing_support::TempFolder temp;
  const fs::path out = temp.path() / "out";
  // Makes "tmp" before WorkFolder does, so its create_directory finds the folder there and the run
  // does not count as its creator.
  fs::create_directories(out / "tmp");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the extraction starts.
  std::ofstream(out / "tmp" / "MINE.TXT") << "the user's notes";
  std::ofstream(out / "tmp" / "mine.doc") << "more";

  const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", Text("a")),
                                      tools::PackedFile("SEEN070.TXT", Text("b"))};
  ASSERT_TRUE(WriteArchive(temp.path() / "seen.txt", files));
  WorkFolder folder(out);
  EXPECT_EQ(folder.path(), out / "tmp");
  EXPECT_FALSE(folder.created_by_this_run());
  testing_support::RecordingHost host;
  ExtractScenarioArchive(temp.path() / "seen.txt", folder, host);
  // The user's files and the extracted ones share the folder here, which gives the clean-up
  // something to tell apart.
  EXPECT_EQ(FilesIn(out / "tmp"), (std::set<std::string>{"MINE.TXT", "mine.doc", "SEEN050.TXT", "SEEN070.TXT"}));
  folder.Clean();
  // Clean goes by the names it recorded, not by what the folder holds, and leaves the folder
  // itself because this run did not create it.
  EXPECT_EQ(FilesIn(out / "tmp"), (std::set<std::string>{"MINE.TXT", "mine.doc"}));
}

TEST(WorkFolderTest, FolderThisRunCreatedGoesAwayOnlyWhenEmpty) {
  testing_support::TempFolder temp;
  {
    WorkFolder folder(temp.path());
    ASSERT_TRUE(folder.created_by_this_run());
    EXPECT_TRUE(folder.WriteFile("SEEN050.TXT", Text("x")));
    EXPECT_TRUE(folder.WriteFile("SEEN050.TXT", Text("y")));  // written twice, remembered once
    EXPECT_EQ(folder.written(), std::vector<std::string>{"SEEN050.TXT"});
    // Refused before a path is formed, so nothing is written or recorded for Clean.
    EXPECT_FALSE(folder.WriteFile("../ESCAPE.TXT", Text("z")));
    folder.Clean();
    EXPECT_FALSE(fs::exists(temp.path() / "tmp"));
    EXPECT_FALSE(fs::exists(temp.path() / "ESCAPE.TXT"));
  }
  {
    // Something else put into the folder meanwhile keeps it.
    WorkFolder folder(temp.path());
    // Holds only because the first block's Clean removed "tmp"; a leftover folder would make this
    // false.
    ASSERT_TRUE(folder.created_by_this_run());
    folder.WriteFile("SEEN050.TXT", Text("x"));
    std::ofstream(temp.path() / "tmp" / "OTHER") << "o";
    folder.Clean();
    // The recorded file is gone, but removing the folder fails while OTHER is in it, and Clean
    // passes over that error.
    EXPECT_EQ(FilesIn(temp.path() / "tmp"), std::set<std::string>{"OTHER"});
  }
}

}  // namespace
}  // namespace scenario
