// Reading game files with a bound, finding them whatever their letter case,
// and writing files all or nothing.
#include "job/file_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/small_game.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

TEST(FileAccess, ResolvesEachComponentWithoutRegardToCase) {
  testing_support::TempFolder folder;
  WriteText(folder.path() / "PDT" / "days.pdt", "x");
  WriteText(folder.path() / "dat" / "SEEN.TXT", "y");
  EXPECT_EQ(job::ResolvePath(folder.path(), {"pdt", "DAYS.PDT"}), folder.path() / "PDT" / "days.pdt");
  EXPECT_EQ(job::ResolvePath(folder.path(), {"dat", "seen.txt"}), folder.path() / "dat" / "SEEN.TXT");
  // A missing name resolves to its spelling as asked, so the caller sees "missing".
  EXPECT_EQ(job::ResolvePath(folder.path(), {"pdt", "NONE.PDT"}), folder.path() / "PDT" / "NONE.PDT");
  EXPECT_EQ(job::ResolvePath(folder.path() / "nowhere", {"pdt"}), folder.path() / "nowhere" / "pdt");
}

TEST(FileAccess, FolderNamesFindEveryNameAsResolvePathDoes) {
  testing_support::TempFolder folder;
  const fs::path pdt = folder.path() / "PDT";
  WriteText(pdt / "days.pdt", "x");
  WriteText(pdt / "Night.PDT", "y");
  WriteText(pdt / "DAWN.PDT", "z");
  WriteText(pdt / "BOTH.PDT", "as spelled");
  WriteText(pdt / "both.pdt", "in another case");
  const job::FolderNames names(pdt);
  const struct Case {
    const char* asked;
    const char* found;  // under pdt
  } cases[] = {
      {"DAWN.PDT", "DAWN.PDT"},    // as spelled
      {"DAYS.PDT", "days.pdt"},    // in another case
      {"night.pdt", "Night.PDT"},
      {"BOTH.PDT", "BOTH.PDT"},    // as spelled, though another case exists too
      {"NONE.PDT", "NONE.PDT"},    // missing: as asked, for the caller to find missing
  };
  // Several threads at once, as the picture workers ask.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (const Case& c : cases) {
        if (names.Resolve(c.asked) != pdt / c.found) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(names.Resolve(c.asked), job::ResolvePath(folder.path(), {"pdt", c.asked})) << c.asked;
    // Read takes the file Resolve names.
    const job::FileContents read = names.Read(c.asked, 100);
    const job::FileContents expected = job::ReadFileBounded(pdt / c.found, 100);
    EXPECT_EQ(read.status, expected.status) << c.asked;
    EXPECT_EQ(read.bytes, expected.bytes) << c.asked;
  }
  EXPECT_EQ(names.Read("NONE.PDT", 100).status, job::ReadStatus::kMissing);
  // The folder was read once; a file added later is found when spelled as it is.
  WriteText(pdt / "LATE.PDT", "w");
  EXPECT_EQ(names.Resolve("LATE.PDT"), pdt / "LATE.PDT");
  EXPECT_EQ(job::FolderNames(folder.path() / "nowhere").Resolve("A.PDT"), folder.path() / "nowhere" / "A.PDT");
}

TEST(FileAccess, ReadsAtMostTheLimitAndTellsTruncation) {
  testing_support::TempFolder folder;
  WriteText(folder.path() / "f", "0123456789");
  struct Case {
    std::size_t limit;
    std::string bytes;
    bool truncated;
  };
  const Case cases[] = {{100, "0123456789", false}, {10, "0123456789", false}, {4, "0123", true}, {0, "", true}};
  for (const Case& c : cases) {
    const job::FileContents f = job::ReadFileBounded(folder.path() / "f", c.limit);
    EXPECT_EQ(f.status, job::ReadStatus::kOk);
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), c.bytes) << c.limit;
    EXPECT_EQ(f.truncated, c.truncated) << c.limit;
  }
  // Larger than one read of the file's chunks, and than the limits around it.
  std::string big(200'003, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  WriteText(folder.path() / "big", big);
  for (const std::size_t limit : {std::size_t{1'000'000}, big.size(), big.size() - 1, std::size_t{65'536}}) {
    const job::FileContents f = job::ReadFileBounded(folder.path() / "big", limit);
    EXPECT_EQ(f.status, job::ReadStatus::kOk);
    EXPECT_TRUE(std::string(f.bytes.begin(), f.bytes.end()) == big.substr(0, limit)) << limit;
    EXPECT_EQ(f.truncated, limit < big.size()) << limit;
  }
  EXPECT_EQ(job::ReadFileBounded(folder.path() / "none", 10).status, job::ReadStatus::kMissing);
  EXPECT_EQ(job::ReadFileBounded(folder.path(), 10).status, job::ReadStatus::kUnreadable);
}

TEST(FileAccess, ReplacingWriteIsAllOrNothing) {
  testing_support::TempFolder folder;
  const fs::path target = folder.path() / "out.bin";
  const job::Bytes a = {1, 2}, b = {3};
  const job::ByteView parts[] = {a, b};
  ASSERT_TRUE(job::WriteFileReplacing(target, parts));
  EXPECT_EQ(fs::file_size(target), 3u);
  // Into a folder that does not exist: refused, nothing left behind.
  EXPECT_FALSE(job::WriteFileReplacing(folder.path() / "no" / "out.bin", parts));
  EXPECT_FALSE(fs::exists(folder.path() / "no"));
}

TEST(FileAccess, ReplacingFileIsPutInPlaceOnlyWhenCommitted) {
  testing_support::TempFolder folder;
  const fs::path target = folder.path() / "out.bin";
  const job::Bytes earlier = {9, 9, 9};
  const job::ByteView earlier_parts[] = {earlier};
  ASSERT_TRUE(job::WriteFileReplacing(target, earlier_parts));
  {
    // Abandoned half way, as a cancelled build does: the earlier file stays
    // and nothing else is left.
    job::ReplacingFile file(target);
    file.Write(job::Bytes{1, 2, 3, 4});
  }
  EXPECT_EQ(testing_support::ReadWholeFile(target), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

  // Bytes written early can be filled in later, as a database's record list.
  job::ReplacingFile file(target);
  file.Write(job::Bytes{0, 0, 5, 6});
  file.WriteAt(0, job::Bytes{7, 8});
  file.Write(job::Bytes{4});
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(testing_support::ReadWholeFile(target), (job::Bytes{7, 8, 5, 6, 4}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
