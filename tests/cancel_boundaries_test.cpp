// A cancel at every item boundary of every loop of a job: the scenario
// pass-1 loop, the pass-2/3 loop, the image loop and the listing loop. Each
// run cancels at one poll; whichever it is, the cancelled build writes no
// database, the databases of an earlier run stay byte for byte, no
// temporary file is left, and the work folder is gone again, or, when it
// was the user's own folder, holds exactly the user's files. Only the
// listing leaves the work folder. (A scenario build that finished before
// the cancel has written its database, whole.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "job/conversion_job.h"
#include "job/file_access.h"
#include "job/texts.h"
#include "tests/recording_host.h"
#include "tests/small_game.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingHost;
using Files = std::map<std::string, job::Bytes>;

job::Bytes Bytes(std::string_view s) { return job::Bytes(s.begin(), s.end()); }

class CancelBoundariesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new testing_support::TempFolder();
    ASSERT_TRUE(testing_support::WriteSmallGame(game_->path()));
  }
  static void TearDownTestSuite() { delete game_; }

  fs::path Out() const { return root_.path() / "out"; }

  // The output folder as an earlier run and the user left it.
  Files Prepare(bool user_tmp) {
    std::error_code ec;
    fs::remove_all(Out(), ec);
    fs::remove(root_.path() / "seen.dmp", ec);
    fs::create_directories(Out());
    Files earlier = {{"sorelpdt.pdb", Bytes("the earlier image database")},
                     {"sorelsen.pdb", Bytes("the earlier scenario database")}};
    if (user_tmp) {
      earlier["tmp/"] = {};
      earlier["tmp/MINE.TXT"] = Bytes("the user's own notes");
      earlier["tmp/SEEN050.BAK"] = Bytes("a backup of the user's");
      earlier["tmp/keep/"] = {};
      earlier["tmp/keep/deep.TXT"] = Bytes("deeper");
      fs::create_directories(Out() / "tmp" / "keep");
    }
    for (const auto& [name, bytes] : earlier) {
      if (name.back() != '/') {
        EXPECT_TRUE(job::WriteFileSimple(Out() / name, bytes));
      }
    }
    return earlier;
  }

  // Runs a job that sets the cancel flag at poll cancel_at (0: never) and
  // returns how many polls it made.
  int Run(int mode, bool listing, unsigned threads, int cancel_at, RecordingHost& host) {
    job::ConversionSettings settings;
    settings.game_folder = game_->path();
    settings.output_folder = Out();
    settings.conversion_mode = mode;
    settings.worker_threads = threads;
    settings.running = 1;
    host.listing_requested = listing;
    host.on_yield = [&](int poll) {
      if (poll == cancel_at) settings.cancel = 1;
    };
    job::RunConversionJob(settings, host);
    return host.polls;
  }

  static testing_support::TempFolder* game_;
  testing_support::TempFolder root_;
};
testing_support::TempFolder* CancelBoundariesTest::game_ = nullptr;

struct Loops {
  const char* what;
  int mode;
  bool listing;
  int polls;           // item boundaries of an uncancelled run
  int scenario_polls;  // of them, the scenario build's when an image build follows (else 0)
  unsigned threads = 1;
};

// One case per job shape, so that they run side by side.
class EveryBoundary : public CancelBoundariesTest, public ::testing::WithParamInterface<Loops> {};

TEST_P(EveryBoundary, NothingIsWrittenAndNothingLostWhereverTheCancelFalls) {
  const Loops& c = GetParam();
  // An uncancelled run polls once per item of every loop, and writes.
  Prepare(false);
  RecordingHost full;
  ASSERT_EQ(Run(c.mode, c.listing, c.threads, 0, full), c.polls);
  EXPECT_EQ(full.messages.back(), job::text::kConversionFinished);
  const job::Bytes scenario_database = testing_support::ReadWholeFile(Out() / "sorelsen.pdb");

  for (int n = 1; n <= c.polls; ++n) {
    SCOPED_TRACE("cancel at poll " + std::to_string(n));
    const bool user_tmp = n % 2 == 1;
    Files earlier = Prepare(user_tmp);
    RecordingHost host;
    Run(c.mode, c.listing, c.threads, n, host);
    ASSERT_EQ(host.messages.back(), job::text::kConversionCancelled);
    Files after = testing_support::Snapshot(Out());
    if (c.listing) {
      // The listing leaves the extracted files beside the user's own, and
      // writes what it listed before the cancel.
      EXPECT_TRUE(after.count("tmp/SEEN050.TXT"));
      EXPECT_TRUE(fs::exists(root_.path() / "seen.dmp"));
      for (auto it = after.begin(); it != after.end();) {
        it = (it->first.starts_with("tmp") && !earlier.count(it->first)) ? after.erase(it) : std::next(it);
      }
    }
    if (c.scenario_polls != 0 && n > c.scenario_polls) earlier["sorelsen.pdb"] = scenario_database;
    ASSERT_EQ(after, earlier);
    EXPECT_TRUE(host.Matching("message failure").empty());
  }
}

const Loops kLoops[] = {
    {"scenario only: pass 1 and passes 2/3", job::kModeScenarioOnly, false, 63 + 63, 0},
    {"images only", job::kModeImagesOnly, false, 824, 0},
    {"both databases", job::kModeAll, false, 63 + 63 + 824, 63 + 63},
    {"scenario listing", job::kModeScenarioOnly, true, 63, 0},
    {"both databases, converted by workers", job::kModeAll, false, 63 + 63 + 824, 63 + 63, 4},
};
const char* const kLoopNames[] = {"ScenarioOnly", "ImagesOnly", "Both", "Listing", "BothWithWorkers"};

INSTANTIATE_TEST_SUITE_P(Loops, EveryBoundary, ::testing::ValuesIn(kLoops),
                         [](const ::testing::TestParamInfo<Loops>& info) { return std::string(kLoopNames[info.index]); });

}  // namespace
