// Pass 2 counts and pass 3 writes through one translation; these tests run
// both over generated scenarios, garbage and cut files with the offset check
// on every instruction, and read the result back with the handheld's own
// bytecode reader.
#include <gtest/gtest.h>

#include <random>

#include "handheld/scenario_database_check.h"
#include "image/image_name_table.h"
#include "job/palm_database.h"
#include "scenario/offset_map.h"
#include "scenario/scenario_rewriter.h"
#include "tests/scenario_test_support.h"
#include "tools/synthetic_scenario.h"

namespace {

using scenario_test::Conversion;
using scenario_test::Hex;
using scenario_test::ScenarioFile;

TEST(ScenarioAgreement, GeneratedScenariosOfEveryInstructionShape) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    tools::SyntheticScenarioOptions options;
    options.seed = seed;
    options.code_bytes = seed % 2 == 0 ? 350000 : 30000;  // the long ones split
    options.jump_percent = 20;
    options.new_texts = 500;
    options.edge_values = seed % 3 == 0;
    options.stray_targets = seed % 4 == 0;
    Conversion conversion({tools::MakeSyntheticScenario(options)});
    EXPECT_GT(conversion.converted[0].length, 0u);
    if (!options.edge_values && !options.stray_targets) {
      EXPECT_TRUE(conversion.warnings.empty());
    }
  }
}

TEST(ScenarioAgreement, SplitFilesAreAmongTheGenerated) {
  int split = 0;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    tools::SyntheticScenarioOptions options;
    options.seed = seed;
    options.code_bytes = 350000;
    options.text_percent = 40;
    options.jump_percent = 30;
    Conversion conversion({tools::MakeSyntheticScenario(options)});
    split += conversion.converted[0].split != 0;
  }
  EXPECT_GT(split, 0);
}

TEST(ScenarioAgreement, RandomBytes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    job::Bytes file(scenario::kCodeStart + 5000 + round * 500);
    for (auto& b : file) b = static_cast<std::uint8_t>(rng());
    Conversion conversion({file});
    EXPECT_EQ(conversion.converted[0].length % 2, 0u);
  }
}

// Every length a generated file can be cut to: the walk must stop cleanly
// inside any instruction.
TEST(ScenarioAgreement, FilesCutAtEveryLength) {
  tools::SyntheticScenarioOptions options;
  options.code_bytes = 600;
  options.new_texts = 10;
  const job::Bytes whole = tools::MakeSyntheticScenario(options);
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    const job::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    Conversion conversion({cut});
  }
}

// The check itself: a map that belongs to another file must be caught.
TEST(ScenarioAgreement, TheOffsetCheckCatchesAMapOfAnotherFile) {
  const job::Bytes file = ScenarioFile(Hex("01 FE 'A' 00 01"));
  scenario::OffsetMap wrong;
  scenario::MapScenarioOffsets(ScenarioFile(Hex("01 01 01 01 01 01")), wrong);
  scenario::TextPool pool(scenario_test::kTaro, scenario_test::kYamada);
  pool.InternText(Hex("'A'"));
  pool.LayOutTextRecords();
  const scenario::ImageNumberLookup images = scenario_test::FixtureImageNumber;
  scenario::ScenarioWarnings warnings;
  scenario::EmitterResolvers resolvers{pool, images, wrong, warnings};
  job::Bytes out;
  std::vector<std::size_t> mismatches;
  scenario::RewriteScenario(file, 0, resolvers, out,
                            [&](std::size_t code_offset, std::optional<std::uint32_t>, std::size_t) {
                              mismatches.push_back(code_offset);
                            });
  // The text at 1 is written at 1 (the other file's map says 1 too); its
  // key wait at 4 and the end differ.
  EXPECT_EQ(mismatches, (std::vector<std::size_t>{4}));
}

// A whole database of 63 generated files, read back by the handheld's
// reader: every jump on an instruction start, every text position on a
// text, every record where the record list says.
TEST(ScenarioAgreement, TheHandheldReaderAcceptsAGeneratedDatabase) {
  std::vector<job::Bytes> files;
  std::uint32_t next_text = 0;
  for (std::uint32_t n = 0; n < 63; ++n) {
    tools::SyntheticScenarioOptions options;
    options.seed = 100 + n;
    options.code_bytes = n % 10 == 0 ? 350000 : 3000;
    options.jump_percent = 20;
    options.first_text_id = next_text;
    options.new_texts = 60;
    options.handheld_checkable = true;
    next_text += options.new_texts;
    files.push_back(tools::MakeSyntheticScenario(options));
  }
  files[5].clear();  // a file that could not be read: an empty first record
  Conversion conversion(files);
  EXPECT_TRUE(conversion.warnings.empty());

  scenario::ScenarioDatabaseBuilder& builder = conversion.builder();
  const std::vector<job::RecordEntry> entries = builder.RecordEntries();
  job::Bytes pdb = job::EncodeDatabasePrologue(job::kScenarioDatabaseTemplate,
                                               static_cast<std::uint16_t>(entries.size()), entries);
  pdb.insert(pdb.end(), builder.scenario_data().begin(), builder.scenario_data().end());
  pdb.insert(pdb.end(), builder.text_data().begin(), builder.text_data().end());
  pdb.insert(pdb.end(), 4, 0);

  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(pdb);
  for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
  ASSERT_EQ(report.files.size(), 63u);
  EXPECT_TRUE(report.files[5].first.empty());
  int split = 0;
  for (const auto& f : report.files) split += f.has_second;
  EXPECT_GT(split, 0);
  EXPECT_EQ(report.texts.texts.size(), builder.text_pool().size());
}

}  // namespace
