// The job's order of calls and its closing message, on a game without
// pictures (so every image is the missing marker and the job is fast).
#include "job/conversion_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "job/texts.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"

namespace {

using testing_support::RecordingHost;
namespace fs = std::filesystem;

std::string Text(int control, std::string_view text) { return "text " + std::to_string(control) + " " + std::string(text); }

class ConversionJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.game_folder = folder.path() / "no-such-game";
    settings.output_folder = folder.path();
    settings.worker_threads = 1;
    settings.running = 1;
  }
  fs::path ImageDb() const { return folder.path() / "sorelpdt.pdb"; }

  testing_support::TempFolder folder;
  job::ConversionSettings settings;
  RecordingHost host;
};

TEST_F(ConversionJobTest, LocksInputsRunsAndUnlocksInOrder) {
  settings.conversion_mode = job::kModeImagesOnly;
  job::RunConversionJob(settings, host);

  const std::vector<std::string> expected_start = {
      "cursor wait",       "enable 1001 off", "enable 1002 off", "enable 1004 off",
      "enable 1005 off",   "enable 1006 off", "enable 1007 off", Text(1, job::text::kStopButton)};
  ASSERT_GE(host.events.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + 8), expected_start);

  const std::vector<std::string> expected_end = {
      "message closing " + std::string(job::text::kConversionFinished),
      "enable 1001 on", "enable 1002 on", "enable 1004 on", "enable 1005 on", "enable 1006 on", "enable 1007 on",
      Text(1, job::text::kStartButton), "cursor arrow"};
  ASSERT_GE(host.events.size(), expected_end.size());
  EXPECT_EQ(std::vector<std::string>(host.events.end() - 9, host.events.end()), expected_end);

  EXPECT_EQ(settings.running.load(), 0);
  EXPECT_EQ(settings.cancel.load(), 0);
  EXPECT_EQ(fs::file_size(ImageDb()), 9980u);
}

TEST_F(ConversionJobTest, ImageProgressRunsFromBaseToBasePlusSpan) {
  // Mode all gives the image build 500..1000; images only 0..1000.
  struct Case {
    int mode;
    std::string first, last_item, written;
  };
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
  host.on_text = [&](job::Control c, std::string_view t) {
    if (c == job::Control::kStatus && t == "output PDB") settings.cancel = 1;
  };
  job::RunConversionJob(settings, host);
  EXPECT_EQ(fs::file_size(ImageDb()), 9980u);
  EXPECT_EQ(host.messages.back(), job::text::kConversionCancelled);
}

TEST_F(ConversionJobTest, FailedWriteIsReportedAndTheJobStillFinishes) {
  settings.conversion_mode = job::kModeImagesOnly;
  settings.output_folder = folder.path() / "missing" / "folder";
  job::RunConversionJob(settings, host);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], job::text::kImageDatabaseFailed);
  EXPECT_EQ(host.messages[1], job::text::kConversionFinished);
  EXPECT_EQ(host.Matching("message failure").size(), 1u);
}

TEST_F(ConversionJobTest, UnknownModeRunsNothing) {
  settings.conversion_mode = 7;
  job::RunConversionJob(settings, host);
  EXPECT_TRUE(host.Matching("text 1008").empty());
  EXPECT_EQ(host.messages.back(), job::text::kConversionFinished);
  EXPECT_FALSE(fs::exists(ImageDb()));
}

}  // namespace
