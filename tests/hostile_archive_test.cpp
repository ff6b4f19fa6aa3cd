// Archives made to do harm: entry names that climb out of the work folder,
// name absolute paths or Windows devices; blocks that overlap each other,
// the directory or the header; sizes that claim gigabytes. Nothing may be
// written outside the work folder, and no allocation may grow with what a
// block claims rather than with what the archive holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "job/file_access.h"
#include "job/texts.h"
#include "job/worker_pool.h"
#include "scenario/archive_extraction.h"
#include "scenario/archive_unpacker.h"
#include "scenario/extraction_texts.h"
#include "scenario/work_folder.h"
#include "tests/recording_host.h"
#include "tests/small_game.h"
#include "tests/temp_folder.h"
#include "tools/archive_packer.h"

// The largest single allocation of this program, to show that memory stays
// bounded by the archive and not by the sizes its blocks claim.
namespace {
std::atomic<std::size_t> largest_allocation{0};
}  // namespace

// Allocation and release both go through malloc and free; GCC cannot see
// that the two replacements belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  std::size_t seen = largest_allocation.load();
  while (n > seen && !largest_allocation.compare_exchange_weak(seen, n)) {
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingHost;

job::Bytes Text(std::string_view s) { return job::Bytes(s.begin(), s.end()); }

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : testing_support::Snapshot(folder)) names.insert(name);
  return names;
}

struct Extraction {
  testing_support::TempFolder temp;
  RecordingHost host;
  std::set<std::string> files;  // everything under temp afterwards, seen.txt and out/ included

  explicit Extraction(const job::Bytes& archive, job::WorkerPool* pool = nullptr) {
    EXPECT_TRUE(job::WriteFileSimple(temp.path() / "seen.txt", archive));
    fs::create_directory(temp.path() / "out");
    scenario::WorkFolder folder(temp.path() / "out");
    scenario::ExtractScenarioArchive(temp.path() / "seen.txt", folder, host, pool);
    files = FilesIn(temp.path());
    folder.Clean();
  }
};

TEST(HostileArchive, NamesThatReachOutOfTheWorkFolderAreRefused) {
  const char* refused[] = {
      "..",        "../EVIL.TXT", "..\\EVIL.TXT", "/tmp/EVIL.TXT", "\\EVIL.TXT", "tmp/../../EVIL",
      "C:EVIL.TXT", "D:\\x",       "sub/EVIL.TXT", "CON",           "nul.txt",    "Com1.TXT",
      "LPT9",       "AUX .TXT",    "prn.seen.txt", "CONOUT$",       "",           ".",
  };
  const char* accepted[] = {"SEEN050.TXT", "CONSOLE.TXT", "COM10.TXT", "NULL", "LPT.TXT", "AUXX", ".hidden",
                            "\x83V\x83i\x83\x8a\x83I.TXT"};
  std::vector<tools::ArchiveFile> files;
  for (const char* name : refused) files.push_back(tools::PackedFile(name, Text("evil")));
  for (const char* name : accepted) files.push_back(tools::PackedFile(name, Text("good")));
  Extraction run(tools::BuildArchive(files));

  std::set<std::string> expected = {"seen.txt", "out/", "out/tmp/"};
  for (const char* name : accepted) expected.insert(std::string("out/tmp/") + name);
  EXPECT_EQ(run.files, expected);
  ASSERT_EQ(run.host.notices.size(), std::size(refused));
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(run.host.notices[i], job::text::FormatMessage(scenario::text::kUnsafeEntryName, refused[i]));
  }
  EXPECT_TRUE(fs::is_empty(run.temp.path() / "out"));  // the clean-up took everything it wrote
}

TEST(HostileArchive, OverlappingBlocksAndClaimsOfGigabytes) {
  const job::Bytes ten_k(10000, 'x');
  std::vector<tools::ArchiveFile> files = {
      tools::PackedFile("FIRST.TXT", ten_k),
      tools::PackedFile("SHARED.TXT", Text("never read: points at FIRST's block")),
      tools::PackedFile("HEADER.TXT", Text("points at the archive's own header")),
      tools::PackedFile("INSIDE.TXT", Text("points into FIRST's packed data")),
      tools::RawFile("FOURGIB.TXT", {0xFF, 0x41, 0x42}, -1),           // 0xFFFFFFFF as the size
      tools::RawFile("TWOGIB.TXT", {0xFF, 0x41, 0x42}, 0x7FFFFFFF),    // far beyond 3 packed bytes
      tools::RawFile("NEARLY.TXT", {0x00, 0x0F, 0x00}, 18),            // a copy before the start
      tools::PackedFile("HUGEBLOCK.TXT", Text("its block claims 2 GiB of packed data")),
      tools::PackedFile("LAST.TXT", Text("still extracted")),
  };
  files[1].block_offset_override = 32 + 32 * static_cast<std::int64_t>(files.size());  // FIRST's block
  files[2].block_offset_override = 0;
  files[3].block_offset_override = files[1].block_offset_override + 20;
  files[7].block_size_override = 0x7FFFFFFF;
  const job::Bytes archive = tools::BuildArchive(files);
  ASSERT_LT(archive.size(), 4096u);

  largest_allocation = 0;
  Extraction run(archive);
  EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);

  const fs::path tmp = run.temp.path() / "out" / "tmp";
  for (const char* name : {"FIRST.TXT", "SHARED.TXT", "LAST.TXT"}) EXPECT_TRUE(run.files.count("out/tmp/" + std::string(name))) << name;
  for (const char* name : {"FOURGIB.TXT", "TWOGIB.TXT", "NEARLY.TXT", "HUGEBLOCK.TXT"}) {
    EXPECT_FALSE(run.files.count("out/tmp/" + std::string(name))) << name;
    EXPECT_TRUE(std::count(run.host.notices.begin(), run.host.notices.end(),
                           job::text::FormatMessage(scenario::text::kBrokenEntry, name)))
        << name;
  }
  // Whatever the overlapping entries made of their bytes, they stayed files
  // in the work folder; nothing else appeared.
  for (const std::string& f : run.files) {
    EXPECT_TRUE(f == "seen.txt" || f == "out/" || f == "out/tmp/" || (f.starts_with("out/tmp/") && f.find('/', 8) == std::string::npos)) << f;
  }
}

TEST(HostileArchive, ACountOfTwoBillionEntriesReadsOnlyWhatIsThere) {
  const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", Text("one"))};
  job::Bytes archive = tools::BuildArchive(files);
  tools::PatchU32LE(archive, 16, 0x7FFFFFFF);
  largest_allocation = 0;
  const scenario::ArchiveDirectory directory = scenario::ReadArchiveDirectory(archive);
  EXPECT_TRUE(directory.cut);
  EXPECT_LE(directory.entries.size(), archive.size() / 32);
  EXPECT_LT(largest_allocation.load(), std::size_t{64} << 10);

  Extraction run(archive);
  EXPECT_TRUE(run.files.count("out/tmp/SEEN050.TXT"));
  EXPECT_EQ(run.host.notices.back(), scenario::text::kDirectoryCut);
}

TEST(HostileArchive, FilesStopAtTheExtractionLimit) {
  // One block of 2 MB that unpacks to a quarter of the limit and a byte,
  // and entries that all point at it: the fourth would pass the limit, so
  // neither it nor anything after it is written, on one thread or many.
  const std::size_t quarter = scenario::kMaxExtractedBytes / 4 + 1;
  job::Bytes packed = {0x80, 'A', 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00};
  for (std::size_t produced = 1 + 7 * 17; produced < quarter; produced += 8 * 17) {
    packed.push_back(0x00);  // eight copies of 17 bytes from 1 back
    for (int k = 0; k < 8; ++k) packed.insert(packed.end(), {0x0F, 0x00});
  }
  std::vector<tools::ArchiveFile> files = {
      tools::RawFile("A.TXT", packed, static_cast<std::int32_t>(quarter)),
      tools::PackedFile("B.TXT", Text("points at A's block")),
      tools::RawFile("BROKEN.TXT", {0x00, 0x0F, 0x00}, 18),  // refused: claims nothing
      tools::PackedFile("C.TXT", Text("points at A's block")),
      tools::PackedFile("D.TXT", Text("points at A's block")),
      tools::PackedFile("SMALL.TXT", Text("after the limit")),
  };
  for (const std::size_t i : {1, 3, 4}) files[i].block_offset_override = 32 + 32 * static_cast<std::int64_t>(files.size());
  const job::Bytes archive = tools::BuildArchive(files);

  job::WorkerPool pool(4);
  for (job::WorkerPool* threads : {static_cast<job::WorkerPool*>(nullptr), &pool}) {
    SCOPED_TRACE(threads ? "4 threads" : "1 thread");
    Extraction run(archive, threads);
    const std::set<std::string> expected = {"seen.txt", "out/", "out/tmp/", "out/tmp/A.TXT", "out/tmp/B.TXT",
                                            "out/tmp/C.TXT"};
    EXPECT_EQ(run.files, expected);
    EXPECT_EQ(fs::file_size(run.temp.path() / "seen.txt"), archive.size());
    EXPECT_EQ(run.host.notices, (std::vector<std::string>{
                                    job::text::FormatMessage(scenario::text::kBrokenEntry, "BROKEN.TXT"),
                                    job::text::FormatMessage(scenario::text::kArchiveTooLarge, "D.TXT"),
                                }));
  }
}

TEST(HostileArchive, EntriesStopAtTheirLimit) {
  // Broken entries up to the last one the limit takes, which is sound, then
  // a sound one past it and a hundred thousand more broken ones: only the
  // last one inside the limit is written, and nothing past it is looked at.
  const std::size_t limit = scenario::kMaxExtractedFiles;
  tools::ArchiveFile broken = tools::RawFile("X.TXT", {}, 0);
  broken.block_offset_override = 0x7FFFFFFF;
  std::vector<tools::ArchiveFile> files(limit - 1, broken);
  files.push_back(tools::PackedFile("LAST.TXT", Text("the last entry taken")));
  files.push_back(tools::PackedFile("PAST.TXT", Text("the first entry left out")));
  files.insert(files.end(), 100'000, broken);
  const job::Bytes archive = tools::BuildArchive(files);

  job::WorkerPool pool(4);
  for (job::WorkerPool* threads : {static_cast<job::WorkerPool*>(nullptr), &pool}) {
    SCOPED_TRACE(threads ? "4 threads" : "1 thread");
    Extraction run(archive, threads);
    EXPECT_EQ(run.files, (std::set<std::string>{"seen.txt", "out/", "out/tmp/", "out/tmp/LAST.TXT"}));
    const std::string broken_notice = job::text::FormatMessage(scenario::text::kBrokenEntry, "X.TXT");
    ASSERT_EQ(run.host.notices.size(), limit);
    EXPECT_EQ(std::count(run.host.notices.begin(), run.host.notices.end(), broken_notice),
              static_cast<std::ptrdiff_t>(limit - 1));
    EXPECT_EQ(run.host.notices.back(), job::text::FormatMessage(scenario::text::kArchiveTooLarge, "PAST.TXT"));
  }
}

}  // namespace
