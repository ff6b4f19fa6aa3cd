// The scenario build's own steps around the conversion: extraction into the
// work folder, the listing branch, and the clean-up.
#include "scenario/scenario_database.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "job/file_access.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/archive_packer.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

job::Bytes Scenario(std::initializer_list<std::uint8_t> code) {
  // Built in one go: GCC 12 warns wrongly about an insert after the header.
  job::Bytes file(0x63 + code.size(), 0);
  std::copy(code.begin(), code.end(), file.begin() + 0x63);
  return file;
}

// A game whose archive sits at DAT/SEEN.TXT, in other letter case than the
// converter names it.
void WriteGame(const fs::path& game) {
  fs::create_directories(game / "DAT");
  const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", Scenario({0x01, 0x00})),
                                      tools::PackedFile("SEEN070.TXT", Scenario({0x00}))};
  const job::Bytes archive = tools::BuildArchive(files);
  ASSERT_TRUE(job::WriteFileSimple(game / "DAT" / "SEEN.TXT", archive));
}

TEST(ScenarioDatabaseTest, ListingBranchWritesSeenDmpBesideTheOutputFolderAndKeepsTheWorkFiles) {
  testing_support::TempFolder temp;
  WriteGame(temp.path() / "game");
  fs::create_directories(temp.path() / "run" / "out");
  const fs::path before = fs::current_path();

  job::ConversionSettings settings;
  settings.game_folder = temp.path() / "game";
  settings.output_folder = temp.path() / "run" / "out";
  testing_support::RecordingHost host;
  host.listing_requested = true;
  BuildScenarioDatabase(settings, host, 1000, 0);

  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(host.events.front(), "text 1010 extract...");
  EXPECT_TRUE(host.messages.empty());
  const job::FileContents listing = job::ReadFileBounded(temp.path() / "run" / "seen.dmp", 1 << 20);
  ASSERT_EQ(listing.status, job::ReadStatus::kOk);
  const std::string text(listing.bytes.begin(), listing.bytes.end());
  EXPECT_NE(text.find("\r\n;SEEN050(0x63+000002)\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n000000\t01\t\t;\x83L\x81[\x91\xd2\x82\xbf\r\n"), std::string::npos);  // キー待ち
  EXPECT_NE(text.find(";SEEN500(0x63+000000)"), std::string::npos);
  EXPECT_TRUE(fs::exists(settings.output_folder / "tmp" / "SEEN050.TXT"));
  EXPECT_FALSE(fs::exists(settings.output_folder / "sorelsen.pdb"));
  EXPECT_EQ(host.Matching("text 1008 ").back(), "text 1008 100.0%");
}

TEST(ScenarioDatabaseTest, ConversionBranchCleansUpOnlyWhatItWrote) {
  testing_support::TempFolder temp;
  WriteGame(temp.path() / "game");
  const fs::path out = temp.path() / "out";
  fs::create_directories(out / "tmp");
  std::ofstream(out / "tmp" / "KEEP.TXT") << "the user's";

  job::ConversionSettings settings;
  settings.game_folder = temp.path() / "game";
  settings.output_folder = out;
  testing_support::RecordingHost host;
  BuildScenarioDatabase(settings, host, 1000, 0);
  EXPECT_TRUE(fs::exists(out / "tmp" / "KEEP.TXT"));
  EXPECT_FALSE(fs::exists(out / "tmp" / "SEEN050.TXT"));
  EXPECT_FALSE(fs::exists(out / "tmp" / "SEEN070.TXT"));
  EXPECT_FALSE(fs::exists(temp.path() / "seen.dmp"));

  // Without a folder of the user's, the work folder goes too.
  fs::remove_all(out / "tmp");
  BuildScenarioDatabase(settings, host, 1000, 0);
  EXPECT_FALSE(fs::exists(out / "tmp"));
}

}  // namespace
}  // namespace scenario
