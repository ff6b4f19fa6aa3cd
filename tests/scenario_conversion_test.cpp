// The conversion of a work folder into "sorelsen.pdb": records, progress,
// status line, cancellation, failures and the warnings the user sees.
#include "scenario/scenario_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "handheld/scenario_database_check.h"
#include "job/byte_reader.h"
#include "job/file_access.h"
#include "job/texts.h"
#include "scenario/conversion_texts.h"
#include "scenario/scenario_file_table.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/scenario_assembler.h"

namespace {

using testing_support::RecordingHost;
using testing_support::TempFolder;

// CP932 of ＡＢ: two texts that normalise to "AB" and "A".
constexpr std::string_view kTextAB = "\x82\x60\x82\x61";

struct Fixture {
  TempFolder temp;
  std::filesystem::path work = temp.path() / "tmp";
  std::filesystem::path out = temp.path() / "out";
  job::ConversionSettings settings;
  RecordingHost host;

  Fixture() {
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(out);
    settings.output_folder = out;
  }
  void Write(const std::string& name, const job::Bytes& bytes) {
    ASSERT_TRUE(job::WriteFileSimple(work / name, bytes));
  }
  void Run() { scenario::ConvertScenarioFiles(settings, host, work, 1000, 0); }
  job::Bytes Database() {
    return job::ReadFileBounded(out / "sorelsen.pdb", 64 << 20).bytes;
  }
};

// A chapter long enough to be split: 15,500 texts, a jump, a last text.
job::Bytes LongChapter() {
  tools::Script s;
  s.label("top");
  for (int i = 0; i < 15500; ++i) s.op(0xFE).str("A");
  s.op(0x1C).target("top").op(0xFF).str(kTextAB);
  return s.File();
}

TEST(ScenarioConversion, RecordsInTableOrderAndTheCountedEndEntry) {
  Fixture f;
  tools::Script first;
  first.label("top").op(0xFF).str(kTextAB).op(0x01).op(0x0B).sub(0x01).str("NOSUCH").num(0);
  first.op(0x16).sub(0x01).num(166).op(0x1C).target("top");
  f.Write("SEEN050.TXT", first.File());
  f.Write("seen166.txt", tools::Script().op(0xFE).str("A").File());  // found without regard to case
  f.Write("SEEN500.TXT", LongChapter());
  f.Run();

  const job::Bytes db = f.Database();
  ASSERT_FALSE(db.empty());
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(db);
  for (const std::string& fault : report.faults) ADD_FAILURE() << fault;

  // 63 first records, SEEN500's second, the text records and the end entry.
  const std::size_t entries = job::LoadU16BE(db, 76);
  const std::size_t text_records = entries - 64 - 1;
  EXPECT_EQ(text_records, 1u);
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < entries; ++i) ids.push_back(job::LoadU24BE(db, 78 + 8 * i + 5));
  for (std::uint32_t n = 0; n < 63; ++n) EXPECT_EQ(ids[n], 0x34F300 + n);
  EXPECT_EQ(ids[63], 0x34F400u + 62);
  EXPECT_EQ(ids[64], 0x34F500u);
  EXPECT_EQ(ids[65], 0x34F501u);
  for (std::size_t i = 0; i < entries; ++i) EXPECT_EQ(job::LoadU32BE(db, 78 + 8 * i) % 2, 0u) << i;
  EXPECT_EQ(job::LoadU32BE(db, 78 + 8 * (entries - 1)), db.size() - 4);

  // Files without a row's file have empty first records; SEEN166 is row 12.
  ASSERT_EQ(report.files.size(), 63u);
  EXPECT_TRUE(report.files[1].first.empty());
  EXPECT_FALSE(report.files[11].first.empty());
  EXPECT_TRUE(report.files[62].has_second);
  // The unknown image name was reported by the lookup, in its own words.
  EXPECT_EQ(f.host.messages,
            (std::vector<std::string>{job::text::FormatMessage(job::text::kUnknownImageName, "NOSUCH")}));
}

TEST(ScenarioConversion, ProgressAndStatusLine) {
  Fixture f;
  f.Run();
  const std::vector<std::string> status = f.host.Matching("text 1010 ");
  const auto rows = scenario::ScenarioFileRows();
  ASSERT_EQ(status.size(), 2 * rows.size() + 2);
  EXPECT_EQ(status[0], "text 1010 SEEN050");
  EXPECT_EQ(status[63], "text 1010 pass1 end");
  EXPECT_EQ(status[64], "text 1010 SEEN050");
  EXPECT_EQ(status[127], "text 1010 pass2&3 end");
  const std::vector<std::string> percent = f.host.Matching("text 1008 ");
  ASSERT_EQ(percent.size(), 127u);
  EXPECT_EQ(percent[0], "text 1008 0.0%");
  EXPECT_EQ(percent[62], "text 1008 49.2%");  // 62 x 1000 / 126
  EXPECT_EQ(percent[63], "text 1008 50.0%");  // first row of pass 2
  EXPECT_EQ(percent[125], "text 1008 99.2%");  // last row of pass 2
  EXPECT_EQ(percent[126], "text 1008 100.0%");
  EXPECT_EQ(f.host.polls, 126);
}

TEST(ScenarioConversion, CancelWritesNothingAndLeavesAnEarlierDatabase) {
  for (const int cancel_at : {10, 70}) {  // in pass 1, in pass 2
    SCOPED_TRACE(cancel_at);
    Fixture f;
    f.Write("SEEN050.TXT", tools::Script().op(0xFE).str("A").File());
    const job::Bytes earlier = {'o', 'l', 'd'};
    ASSERT_TRUE(job::WriteFileSimple(f.out / "sorelsen.pdb", earlier));
    f.host.on_yield = [&](int poll) {
      if (poll == cancel_at) f.settings.cancel.store(1);
    };
    f.Run();
    EXPECT_EQ(f.Database(), earlier);
    const std::vector<std::string> status = f.host.Matching("text 1010 ");
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.back(), "text 1010 pass2&3 end");
    if (cancel_at < 63) {
      // Pass 1 left early still lays out; pass 2 then stops at its first poll.
      EXPECT_EQ(status[status.size() - 2], "text 1010 pass1 end");
      EXPECT_EQ(f.host.polls, cancel_at + 1);
    } else {
      EXPECT_EQ(f.host.polls, cancel_at);
    }
    EXPECT_TRUE(f.host.Matching("text 1008 100.0%").empty());
  }
}

TEST(ScenarioConversion, DatabaseThatCannotBeWrittenIsReported) {
  Fixture f;
  ASSERT_TRUE(job::WriteFileSimple(f.temp.path() / "plain", job::Bytes{1}));
  f.settings.output_folder = f.temp.path() / "plain" / "sub";
  f.Run();
  EXPECT_EQ(f.host.Matching("message "),
            (std::vector<std::string>{"message failure " + std::string(job::text::kScenarioDatabaseFailed)}));
}

TEST(ScenarioConversion, UnreadableAndOverlongFilesAreNamedOnce) {
  Fixture f;
  std::filesystem::create_directories(f.work / "SEEN070.TXT");  // a folder: cannot be read
  // A text, 300,000 bytes of dropped instructions, a text past 256 KiB.
  tools::Script big;
  big.op(0xFE).str("A");
  for (int i = 0; i < 150000; ++i) big.op(0x05).num(5);
  big.op(0xFE).str("B");
  f.Write("SEEN080.TXT", big.File());
  f.Run();
  EXPECT_EQ(f.host.notices,
            (std::vector<std::string>{job::text::FormatMessage(job::text::kUnreadableFile, "SEEN070.TXT"),
                                      job::text::FormatMessage(scenario::text::kFileTooLong, "SEEN080")}));
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(f.Database());
  ASSERT_EQ(report.files.size(), 63u);
  EXPECT_TRUE(report.files[1].first.empty());          // SEEN070: an empty first record
  EXPECT_EQ(report.files[2].first.size(), 4u);          // SEEN080: only the first text was read
  EXPECT_EQ(report.texts.texts.size(), 1u);
}

TEST(ScenarioConversion, WarningsNameFileAndOffsetAndAreCappedPerFile) {
  Fixture f;
  tools::Script s;
  for (int i = 0; i < 12; ++i) s.op(0x1B).target_offset(1);  // inside the first call
  f.Write("SEEN090.TXT", s.File());
  f.Run();
  ASSERT_EQ(f.host.notices.size(), 9u);
  EXPECT_EQ(f.host.notices[0], job::text::FormatMessage(scenario::text::kBadJumpTarget, "SEEN090 0x000000"));
  EXPECT_EQ(f.host.notices[7], job::text::FormatMessage(scenario::text::kBadJumpTarget, "SEEN090 0x000023"));
  EXPECT_EQ(f.host.notices[8], job::text::FormatMessage(scenario::text::kMoreWarnings, "SEEN090"));
}

TEST(ScenarioConversion, RecordBeyondWhatTheHandheldLoadsIsWrittenAndMustBeSeen) {
  Fixture f;
  tools::Script s;
  for (int i = 0; i < 16400; ++i) s.op(0xFE).str("A");  // 65,600 bytes, no jump to split at
  f.Write("SEEN050.TXT", s.File());
  f.Run();
  EXPECT_EQ(f.host.messages,
            (std::vector<std::string>{job::text::FormatMessage(scenario::text::kRecordTooLarge, "SEEN050 (65600)")}));
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(f.Database());
  ASSERT_EQ(report.files.size(), 63u);
  EXPECT_EQ(report.files[0].first.size(), 65600u);
}

// More texts than 256 text records hold: the rest read as the empty text,
// and the user is told once where that starts.
TEST(ScenarioConversion, TextsBeyondTheLastTextRecordAreReportedOnce) {
  Fixture f;
  const auto rows = scenario::ScenarioFileRows();
  int id = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    tools::Script s;
    for (int i = 0; i < 560; ++i) {
      std::string text = std::to_string(id++);
      text.resize(255, 'x');
      s.op(0xFE).str(text);
    }
    f.Write(std::string(rows[r]) + ".TXT", s.File());
  }
  f.Run();
  // 128 + 255 x 129 = 33,023 texts fit. Text 33,023 is text 543 (from 0)
  // of file 58, at code offset 543 x 257 = 0x2211F.
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0],
            job::text::FormatMessage(scenario::text::kTextRecordsFull, std::string(rows[58]) + " 0x02211F"));
  const job::Bytes db = f.Database();
  EXPECT_EQ(job::LoadU16BE(db, 76), 63u + 256 + 1);
}

std::string Numbered(const char* prefix, std::size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%zu", prefix, n);
  return text;
}

// A work folder with something for the user in nearly every file: unknown
// image names (told by the lookup while a file is rewritten), a text cut to
// 255 bytes (pass 1), an unreadable file, an overlong one, more bad jumps
// than are named, a record too large, a split chapter, a file changed
// between the passes, and texts shared between files (their pooling order
// fixes every text position).
void WriteEventfulWorkFolder(Fixture& f) {
  const auto rows = scenario::ScenarioFileRows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    tools::Script s;
    s.op(0xFE).str(Numbered("T", r)).op(0xFF).str(Numbered("T", r / 3));
    s.op(0x0B).sub(0x01).str(r % 5 == 0 ? Numbered("NOSUCH", r) : "?").num(0);
    f.Write(std::string(rows[r]) + ".TXT", s.File());
  }
  tools::Script cut;
  cut.op(0xFF).str(std::string(300, 'x')).op(0x0B).sub(0x01).str("ALSONOT").num(0);
  f.Write("SEEN070.TXT", cut.File());
  std::filesystem::remove(f.work / "SEEN080.TXT");
  std::filesystem::create_directories(f.work / "SEEN080.TXT");
  tools::Script big;
  big.op(0xFE).str("A");
  for (int i = 0; i < 150000; ++i) big.op(0x05).num(5);
  f.Write("SEEN090.TXT", big.File());
  tools::Script jumps;
  for (int i = 0; i < 12; ++i) jumps.op(0x1B).target_offset(1);
  f.Write("SEEN100.TXT", jumps.File());
  tools::Script large;
  for (int i = 0; i < 16400; ++i) large.op(0xFE).str("A");
  f.Write("SEEN110.TXT", large.File());
  f.Write("SEEN500.TXT", LongChapter());
  f.host.on_text = [&f](job::Control control, std::string_view text) {
    if (control == job::Control::kStatus && text == "pass1 end") {
      job::WriteFileSimple(f.work / "SEEN120.TXT", tools::Script().op(0xFE).str("changed").File());
    }
  };
}

TEST(ScenarioConversion, EveryThreadCountWritesTheSameDatabaseAndTellsTheSame) {
  Fixture one;
  one.settings.worker_threads = 1;
  WriteEventfulWorkFolder(one);
  one.Run();
  const job::Bytes database = one.Database();
  ASSERT_FALSE(database.empty());
  // The folder says something at every point a worker would report from.
  const std::vector<std::string> expected_messages = {
      job::text::FormatMessage(job::text::kUnknownImageName, "NOSUCH0"),
      job::text::FormatMessage(job::text::kUnknownImageName, "ALSONOT"),
      job::text::FormatMessage(scenario::text::kRecordTooLarge, "SEEN110 (65600)"),
      job::text::FormatMessage(scenario::text::kFileChanged, "SEEN120"),
  };
  for (const std::string& m : expected_messages) {
    EXPECT_NE(std::find(one.host.messages.begin(), one.host.messages.end(), m), one.host.messages.end()) << m;
  }
  for (const std::string& n : {job::text::FormatMessage(scenario::text::kTextShortened, "SEEN070 0x000000"),
                               job::text::FormatMessage(job::text::kUnreadableFile, "SEEN080.TXT"),
                               job::text::FormatMessage(scenario::text::kFileTooLong, "SEEN090"),
                               job::text::FormatMessage(scenario::text::kMoreWarnings, "SEEN100")}) {
    EXPECT_NE(std::find(one.host.notices.begin(), one.host.notices.end(), n), one.host.notices.end()) << n;
  }

  for (const unsigned threads : {2u, 4u, 15u, 100u}) {
    SCOPED_TRACE(threads);
    Fixture many;
    many.settings.worker_threads = threads;
    WriteEventfulWorkFolder(many);
    many.Run();
    EXPECT_EQ(many.host.events, one.host.events);
    EXPECT_TRUE(many.Database() == database);
  }
}

TEST(ScenarioConversion, CancelWithWorkersStopsWhereItStopsInTurn) {
  // In pass 1, at its last file, at the first file of pass 2, in pass 2.
  for (const int cancel_at : {3, 63, 64, 100}) {
    SCOPED_TRACE(cancel_at);
    std::vector<std::string> in_turn;
    for (const unsigned threads : {1u, 6u}) {
      Fixture f;
      f.settings.worker_threads = threads;
      WriteEventfulWorkFolder(f);
      f.host.on_yield = [&](int poll) {
        if (poll == cancel_at) f.settings.cancel.store(1);
      };
      f.Run();
      EXPECT_FALSE(std::filesystem::exists(f.out / "sorelsen.pdb")) << threads;
      if (threads == 1) {
        in_turn = f.host.events;
      } else {
        EXPECT_EQ(f.host.events, in_turn);
      }
    }
  }
}

}  // namespace
