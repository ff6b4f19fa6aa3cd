// The job's order of calls and its closing message, on a game without
// pictures (so every image is the missing marker and the job is fast).
#include "job/conversion_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/image_name_table.h"
#include "job/file_access.h"
#include "job/texts.h"
#include "tests/recording_host.h"
#include "tests/small_game.h"
#include "tests/temp_folder.h"
#include "tools/archive_packer.h"
#include "tools/scenario_assembler.h"

namespace {

using testing_support::RecordingHost;
namespace fs = std::filesystem;

// Builds the line RecordingHost keeps for a text sent to a control, so Text(1, "x") gives "text 1
// x". It must match the host's event format exactly.
std::string Text(int control, std::string_view text) { return "text " + std::to_string(control) + " " + std::string(text); }

class ConversionJobTest : public ::testing::Test {
 protected:
  // The game folder does not exist, which makes every image the missing marker. The tests change
  // only the settings they are about, and they can count on one worker and on output going
  // straight into the temporary folder.
  void SetUp() override {
    settings.game_folder = folder.path() / "no-such-game";
    settings.output_folder = folder.path();
    settings.worker_threads = 1;
    settings.running = 1;
  }
  fs::path ImageDb() const { return folder.path() / "sorelpdt.pdb"; }

  // Declared first and so destroyed last, after the settings and the host that were used with it.
  testing_support::TempFolder folder;
  job::ConversionSettings settings;
  RecordingHost host;
};

// Only the two ends of the event list are compared, the first 8 and the last 9 events. What the
// build reports in between is left to the other tests.
TEST_F(ConversionJobTest, LocksInputsRunsAndUnlocksInOrder) {
  settings.conversion_mode = job::kModeImagesOnly;
  job::RunConversionJob(settings, host);

  const std::vector<std::string> expected_start = {
      "cursor wait",       "enable 1001 off", "enable 1002 off", "enable 1004 off",
      "enable 1005 off",   "enable 1006 off", "enable 1007 off", Text(1, job::text::kStopButton)};
  // Guards the iterator arithmetic below, which would run past the end of a shorter list.
  ASSERT_GE(host.events.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + 8), expected_start);

  // The closing message comes before the inputs are enabled again, so the user answers it while
  // the window is still locked.
  const std::vector<std::string> expected_end = {
      "message closing " + std::string(job::text::kConversionFinished),
      "enable 1001 on", "enable 1002 on", "enable 1004 on", "enable 1005 on", "enable 1006 on", "enable 1007 on",
      Text(1, job::text::kStartButton), "cursor arrow"};
  ASSERT_GE(host.events.size(), expected_end.size());
  EXPECT_EQ(std::vector<std::string>(host.events.end() - 9, host.events.end()), expected_end);

  // The job itself clears both flags at its end, and a caller can start the next run from there.
  EXPECT_EQ(settings.running.load(), 0);
  EXPECT_EQ(settings.cancel.load(), 0);
  // The data starts at 6680, then come 824 markers of 4 bytes (3296) and 4 trailer bytes, 9980 in
  // all.
  EXPECT_EQ(fs::file_size(ImageDb()), 9980u);
}

TEST_F(ConversionJobTest, ImageProgressRunsFromBaseToBasePlusSpan) {
  // Mode all gives the image build 500..1000; images only 0..1000.
  struct Case {
    int mode;
    std::string first, last_item, written;
  };
  // The figures fit base + span * k / 825, cut to a tenth of a percent. For the last image k is
  // 823: 1000 * 823 / 825 gives 997, shown as 99.7%, and 500 + 500 * 823 / 825 gives 998, shown as
  // 99.8%. The full 100.0% appears only with the write.
  const Case cases[] = {
      {job::kModeImagesOnly, "text 1008 0.0%", "text 1008 99.7%", "text 1008 100.0%"},
      {job::kModeAll, "text 1008 50.0%", "text 1008 99.8%", "text 1008 100.0%"},
  };
  for (const Case& c : cases) {
    RecordingHost h;
    settings.conversion_mode = c.mode;
    job::RunConversionJob(settings, h);
    // The image build's reports are the last 825: one per image, then the
    // write (in mode all the scenario build reports before them).
    const auto all = h.Matching("text 1008 ");
    // Without 825 reports, end() - 825 below would point before the list.
    ASSERT_GE(all.size(), 825u) << c.mode;
    const std::vector<std::string> percents(all.end() - 825, all.end());
    EXPECT_EQ(percents.front(), c.first);
    EXPECT_EQ(percents[823], c.last_item);
    EXPECT_EQ(percents.back(), c.written);
    EXPECT_EQ(h.Matching("text 1010 ").back(), "text 1010 output PDB");
    EXPECT_EQ(h.Matching("bar ").back(), "bar 100");
  }
}

TEST_F(ConversionJobTest, CancelBeforeTheFirstImageWritesNothing) {
  for (int mode : {job::kModeAll, job::kModeImagesOnly}) {
    RecordingHost h;
    settings.conversion_mode = mode;
    // The flag is set before the job starts, so the job may not clear it on entry. Since it clears
    // both flags at its end, each round has to set them again.
    settings.cancel = 1;
    settings.running = 1;
    job::RunConversionJob(settings, h);
    EXPECT_FALSE(fs::exists(ImageDb()));
    EXPECT_EQ(h.messages.back(), job::text::kConversionCancelled);
    EXPECT_EQ(settings.cancel.load(), 0);
    EXPECT_EQ(settings.running.load(), 0);
  }
}

TEST_F(ConversionJobTest, CancelDuringTheLoopKeepsTheEarlierDatabase) {
  {
    std::ofstream old(ImageDb(), std::ios::binary);
    old << "earlier database";
  }
  settings.conversion_mode = job::kModeImagesOnly;
  // Poll 100 belongs to the image with index 99, whose progress has already been shown: 1000 * 99
  // / 825 is 120, hence the 12.0% expected below. One more report would read 12.1%.
  host.on_yield = [&](int poll) {
    if (poll == 100) settings.cancel = 1;
  };
  job::RunConversionJob(settings, host);
  EXPECT_EQ(host.messages.back(), job::text::kConversionCancelled);
  std::ifstream in(ImageDb(), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "earlier database");
  // The bar stays where the last report put it.
  EXPECT_EQ(host.Matching("text 1008 ").back(), "text 1008 12.0%");
}

TEST_F(ConversionJobTest, CancelWhileWritingStillEndsCancelledWithTheFileComplete) {
  settings.conversion_mode = job::kModeImagesOnly;
  // The status text "output PDB" comes after the last image, when the loop can no longer stop the
  // build. The write runs through, but the closing message still follows the flag.
  host.on_text = [&](job::Control c, std::string_view t) {
    if (c == job::Control::kStatus && t == "output PDB") settings.cancel = 1;
  };
  job::RunConversionJob(settings, host);
  EXPECT_EQ(fs::file_size(ImageDb()), 9980u);
  EXPECT_EQ(host.messages.back(), job::text::kConversionCancelled);
}

TEST_F(ConversionJobTest, FailedWriteIsReportedAndTheJobStillFinishes) {
  settings.conversion_mode = job::kModeImagesOnly;
  // The parent folder is missing too, and the job does not create it, so the database cannot be
  // opened for writing. A failed write is not a cancel: the failure message comes first and the
  // normal closing message after it.
  settings.output_folder = folder.path() / "missing" / "folder";
  job::RunConversionJob(settings, host);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], job::text::kImageDatabaseFailed);
  EXPECT_EQ(host.messages[1], job::text::kConversionFinished);
  EXPECT_EQ(host.Matching("message failure").size(), 1u);
}

TEST_F(ConversionJobTest, UnknownModeRunsNothing) {
  // A mode that matches no build shows no progress and writes no file, yet the closing message
  // still appears.
  settings.conversion_mode = 7;
  job::RunConversionJob(settings, host);
  EXPECT_TRUE(host.Matching("text 1008").empty());
  EXPECT_EQ(host.messages.back(), job::text::kConversionFinished);
  EXPECT_FALSE(fs::exists(ImageDb()));
}

// A whole job in mode all, with something to tell at every stage a worker
// does: refused and broken archive entries, an entry whose name comes
// twice, unknown image names, and a broken picture.
TEST(ConversionJobThreads, EveryThreadCountWritesTheSameDatabasesAndTellsTheSame) {
  testing_support::TempFolder game;
  ASSERT_TRUE(testing_support::WriteSmallGame(game.path()));
  const auto rows = image::ImageNameRows();
  std::ofstream(game.path() / "pdt" / (std::string(image::ImageNameOf(rows[1])) + ".PDT"), std::ios::binary)
      << "PDT10 not a picture";
  // Two image names that the table does not know, each of which must give a message of its own.
  tools::Script first;
  first.op(0xFF).str("\x82\x60").op(0x0B).sub(0x01).str("NOSUCH").num(0).op(0x0B).sub(0x01).str("NOREAL").num(0);
  tools::ArchiveFile outside = tools::PackedFile("OUT.TXT", job::Bytes{1, 2, 3});
  // Puts the entry's data at offset 1,048,576, far beyond the end of this small archive.
  outside.block_offset_override = 1 << 20;
  // SEEN050.TXT comes twice, and the later entry must win: only that one holds the two unknown
  // image names, so the message count below would drop if the first were converted.
  const tools::ArchiveFile files[] = {
      tools::PackedFile("SEEN050.TXT", tools::Script().op(0xFE).str("replaced").File()),
      tools::PackedFile("../EVIL.TXT", job::Bytes{1}),
      tools::PackedFile("SEEN070.TXT", tools::Script().op(0xFE).str("\x82\xa0").File()),
      tools::RawFile("SEEN080.TXT", {0x80, 0x41, 0x20, 0x00}, 4),
      outside,
      tools::PackedFile("SEEN050.TXT", first.File()),
      tools::RawFile("SEEN090.TXT", {0xC0, 0xFE, 0x41}, 40),
  };
  ASSERT_TRUE(job::WriteFileSimple(game.path() / "dat" / "seen.txt", tools::BuildArchive(files)));

  struct Run {
    RecordingHost host;
    job::Bytes images, scenario;
  };
  // The databases are read into memory before the lambda returns, so the result does not depend on
  // the output folder, which ends with this scope. conversion_mode is left at its default, and the
  // checks for non-empty databases below would fail if that built only one of them.
  const auto convert = [&](unsigned threads) {
    Run run;
    testing_support::TempFolder out;
    job::ConversionSettings settings;
    settings.game_folder = game.path();
    settings.output_folder = out.path();
    settings.worker_threads = threads;
    settings.running = 1;
    job::RunConversionJob(settings, run.host);
    run.images = testing_support::ReadWholeFile(out.path() / "sorelpdt.pdb");
    run.scenario = testing_support::ReadWholeFile(out.path() / "sorelsen.pdb");
    return run;
  };
  const Run one = convert(1);
  ASSERT_FALSE(one.images.empty());
  ASSERT_FALSE(one.scenario.empty());
  EXPECT_EQ(one.host.messages.size(), 3u);  // the two unknown names, the closing message
  EXPECT_EQ(one.host.notices.size(), 5u);   // four entries, one picture
  for (const unsigned threads : {2u, 8u, 30u}) {
    SCOPED_TRACE(threads);
    const Run many = convert(threads);
    // The whole event list is compared in order, so reports from workers must reach the host in
    // the same sequence as with one thread, however the work was shared out.
    EXPECT_EQ(many.host.events, one.host.events);
    // Compared inside EXPECT_TRUE, so a difference does not print two whole databases.
    EXPECT_TRUE(many.images == one.images);
    EXPECT_TRUE(many.scenario == one.scenario);
  }
}

}  // namespace
