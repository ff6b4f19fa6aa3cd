// Game and output folders under long paths with Japanese folder names give
// exactly the databases a short ASCII path gives; paths beyond what the
// system takes end in the failure messages, never in a crash or in files
// written somewhere else.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "job/conversion_job.h"
#include "job/texts.h"
#include "tests/recording_host.h"
#include "tests/small_game.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingHost;

fs::path Utf8Path(std::u8string_view s) { return fs::path(s); }

struct Converted {
  job::Bytes images;
  job::Bytes scenario;
  std::vector<std::string> messages;
};

Converted Convert(const fs::path& game, const fs::path& out) {
  job::ConversionSettings settings;
  settings.game_folder = game;
  settings.output_folder = out;
  settings.conversion_mode = job::kModeAll;
  settings.worker_threads = 2;
  RecordingHost host;
  job::RunConversionJob(settings, host);
  return {testing_support::ReadWholeFile(out / "sorelpdt.pdb"), testing_support::ReadWholeFile(out / "sorelsen.pdb"),
          host.messages};
}

TEST(UnusualPaths, LongJapanesePathsGiveTheSameDatabases) {
  testing_support::TempFolder temp;
  ASSERT_TRUE(testing_support::WriteSmallGame(temp.path() / "game"));
  fs::create_directories(temp.path() / "out");
  const Converted reference = Convert(temp.path() / "game", temp.path() / "out");
  ASSERT_EQ(reference.messages, std::vector<std::string>{std::string(job::text::kConversionFinished)});
  ASSERT_FALSE(reference.images.empty());
  ASSERT_FALSE(reference.scenario.empty());

  // About 2,000 bytes of folder names, each component well within the
  // 255 bytes a name may have, some with spaces and full-width letters.
  fs::path deep = temp.path() / Utf8Path(u8"ゲーム データ");
  while (deep.native().size() < 2000) deep /= Utf8Path(u8"とても長いフォルダの名前 ＡＢＣ");
  const fs::path game = deep / Utf8Path(u8"ソレル");
  const fs::path out = deep / Utf8Path(u8"出力 先");
  ASSERT_TRUE(testing_support::WriteSmallGame(game));
  fs::create_directories(out);

  const Converted converted = Convert(game, out);
  EXPECT_EQ(converted.messages, reference.messages);
  EXPECT_EQ(converted.images, reference.images);
  EXPECT_EQ(converted.scenario, reference.scenario);
  EXPECT_FALSE(fs::exists(out / "tmp"));
  EXPECT_EQ(testing_support::Snapshot(out).size(), 2u);  // the two databases, nothing else
}

TEST(UnusualPaths, PathsLongerThanTheSystemTakesEndInFailureMessages) {
  testing_support::TempFolder temp;
  fs::path too_long = temp.path();
  while (too_long.native().size() <= PATH_MAX) too_long /= Utf8Path(u8"長い名前の長いフォルダ長い名前の長いフォルダ");
  const Converted converted = Convert(too_long / "game", too_long / "out");
  EXPECT_EQ(converted.messages,
            (std::vector<std::string>{std::string(job::text::kArchiveUnreadable),
                                      std::string(job::text::kScenarioDatabaseFailed),
                                      std::string(job::text::kImageDatabaseFailed),
                                      std::string(job::text::kConversionFinished)}));
  EXPECT_TRUE(testing_support::Snapshot(temp.path()).empty());
}

}  // namespace
