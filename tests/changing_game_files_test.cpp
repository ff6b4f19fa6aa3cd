// Game files that change while a job runs: a scenario file of the work
// folder that disappears, shrinks or is rewritten between pass 1 and pass 2,
// and pictures that vanish or are cut just before the image build reads
// them. The job must go on, say what happened, and still write databases
// the handheld can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "handheld/image_database_check.h"
#include "handheld/scenario_database_check.h"
#include "image/image_name_table.h"
#include "image/image_record.h"
#include "job/conversion_job.h"
#include "job/file_access.h"
#include "job/texts.h"
#include "scenario/conversion_texts.h"
#include "tests/recording_host.h"
#include "tests/small_game.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingHost;

// A fatal assertion needs a void function and leaves only this one: when the resize fails, the
// test is marked failed, but the job running around the callback goes on to its end.
void Truncate(const fs::path& file, std::uintmax_t size) {
  std::error_code ec;
  fs::resize_file(file, size, ec);
  ASSERT_FALSE(ec) << file;
}

TEST(ChangingGameFiles, ScenarioFileChangedBetweenPassOneAndPassTwo) {
  const struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;  // given the file
    bool warned;
  } cases[] = {
      {"left alone", [](const fs::path&) {}, false},
      {"removed", [](const fs::path& f) { fs::remove(f); }, true},
      {"cut to half", [](const fs::path& f) { Truncate(f, fs::file_size(f) / 2); }, true},
      {"cut inside the header", [](const fs::path& f) { Truncate(f, 10); }, true},
      {"rewritten, same length",
       [](const fs::path& f) { job::WriteFileSimple(f, job::Bytes(fs::file_size(f), 0x01)); }, true},
  };
  // Each case gets a game and an output folder of its own, so a file removed or cut in one case
  // cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempFolder temp;
    ASSERT_TRUE(testing_support::WriteSmallGame(temp.path() / "game"));
    job::ConversionSettings settings;
    settings.game_folder = temp.path() / "game";
    settings.output_folder = temp.path() / "out";
    fs::create_directories(settings.output_folder);
    settings.conversion_mode = job::kModeScenarioOnly;
    RecordingHost host;
    // The change is made from inside the job, at the moment it shows "pass1 end" on the status
    // line. By then SEEN050.TXT lies extracted in tmp under the output folder, and that copy is
    // changed, not the game's archive. The lambda holds settings and c by reference, so both must
    // outlive the job.
    host.on_text = [&](job::Control control, std::string_view text) {
      if (control == job::Control::kStatus && text == "pass1 end") c.change(settings.output_folder / "tmp" / "SEEN050.TXT");
    };
    job::RunConversionJob(settings, host);

    const std::string warning = job::text::FormatMessage(scenario::text::kFileChanged, "SEEN050");
    // A changed file is warned about exactly once. The untouched case makes sure that the warning
    // does not simply come for a file that stayed the same.
    EXPECT_EQ(host.Matching("message warning " + warning).size(), c.warned ? 1u : 0u);
    EXPECT_EQ(host.messages.size(), c.warned ? 2u : 1u);  // the warning, then the closing message
    EXPECT_EQ(host.messages.back(), job::text::kConversionFinished);
    EXPECT_FALSE(fs::exists(settings.output_folder / "tmp"));

    // Even a scenario file that was removed or overwritten must leave a database without faults,
    // so trouble with one file may not upset the record list or the other files' records.
    const job::Bytes db = testing_support::ReadWholeFile(settings.output_folder / "sorelsen.pdb");
    ASSERT_FALSE(db.empty());
    const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(db);
    for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
  }
}

TEST(ChangingGameFiles, PicturesThatVanishOrAreCutJustBeforeTheyAreRead) {
  testing_support::TempFolder temp;
  const fs::path game = temp.path() / "game";
  ASSERT_TRUE(testing_support::WriteSmallGame(game));
  // The first, the middle and the last row are used, so each damaged picture has others after it
  // that the job must still reach. With 824 rows the indices are 0, 412 and 823.
  const auto rows = image::ImageNameRows();
  const std::string_view gone = image::ImageNameOf(rows[0]);
  const std::string_view cut = image::ImageNameOf(rows[rows.size() / 2]);
  const std::string_view kept = image::ImageNameOf(rows.back());

  job::ConversionSettings settings;
  settings.game_folder = game;
  settings.output_folder = temp.path();
  settings.conversion_mode = job::kModeImagesOnly;
  settings.worker_threads = 1;  // the picture is read right after its name is shown
  RecordingHost host;
  host.on_text = [&](job::Control control, std::string_view text) {
    if (control != job::Control::kStatus) return;
    if (text == gone) fs::remove(game / "pdt" / (std::string(gone) + ".PDT"));
    // Twenty bytes leave a file that is still there but cannot be decoded, which takes a different
    // path from the missing file above.
    if (text == cut) Truncate(game / "pdt" / (std::string(cut) + ".PDT"), 20);
  };
  job::RunConversionJob(settings, host);

  EXPECT_EQ(host.messages, std::vector<std::string>{std::string(job::text::kConversionFinished)});
  // There is exactly one notice: the cut picture is reported as broken, while the vanished one
  // shows only as a missing record.
  EXPECT_EQ(host.notices, std::vector<std::string>{job::text::FormatMessage(job::text::kBrokenPdt, std::string(cut) + ".PDT")});
  const job::Bytes db = testing_support::ReadWholeFile(temp.path() / "sorelpdt.pdb");
  const handheld::ImageDatabaseReport report = handheld::CheckImageDatabase(db);
  for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
  // Record k belongs to row k, which the three checks below rely on. A wrong count stops the test
  // before records are indexed.
  ASSERT_EQ(report.records.size(), rows.size());
  EXPECT_TRUE(report.records.front().missing);
  EXPECT_TRUE(report.records[rows.size() / 2].missing);
  EXPECT_FALSE(report.records.back().missing) << kept;
}

}  // namespace
