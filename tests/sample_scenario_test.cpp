// The sample game's scenario archive: what the end-to-end runs rely on it
// to hold, and its listing through the scenario build's listing branch.
#include "tools/sample_scenario.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "job/file_access.h"
#include "scenario/archive_unpacker.h"
#include "scenario/instruction_decoder.h"
#include "scenario/scenario_database.h"
#include "scenario/scenario_file_table.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"

namespace {

using namespace scenario;

// The table has 63 rows; without SEEN259 and SEEN419 and with SEEN600 added that makes 62 distinct
// names. Table rows carry no extension, so .TXT is added before the lookup.
TEST(SampleScenarioTest, FilesOfTheTableButTwoAndOneExtra) {
  const auto files = tools::MakeSampleScenarioFiles();
  EXPECT_EQ(files, tools::MakeSampleScenarioFiles());  // deterministic
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  EXPECT_EQ(names.size(), 62u);
  EXPECT_TRUE(names.count("SEEN600.TXT"));
  EXPECT_FALSE(names.count("SEEN259.TXT"));
  EXPECT_FALSE(names.count("SEEN419.TXT"));
  for (std::string_view row : ScenarioFileRows()) {
    if (row != "SEEN259" && row != "SEEN419") {
      EXPECT_TRUE(names.count(std::string(row) + ".TXT")) << row;
    }
  }
}

TEST(SampleScenarioTest, ArchiveUnpacksToTheFiles) {
  testing_support::TempFolder temp;
  ASSERT_TRUE(tools::WriteSampleScenario(temp.path()));
  const job::FileContents archive = job::ReadFileBounded(temp.path() / "dat" / "seen.txt", 16 << 20);
  ASSERT_EQ(archive.status, job::ReadStatus::kOk);
  const ArchiveDirectory directory = ReadArchiveDirectory(archive.bytes);
  const auto files = tools::MakeSampleScenarioFiles();
  // The archive must keep the order of the files as well as their contents, since both lists are
  // walked with one index. The sizes are asserted first to keep that index in range.
  ASSERT_EQ(directory.entries.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(directory.entries[i].name, files[i].first);
    const UnpackedEntry entry = UnpackEntry(archive.bytes, directory.entries[i]);
    EXPECT_EQ(entry.status, EntryStatus::kOk) << files[i].first;
    EXPECT_EQ(entry.bytes, files[i].second) << files[i].first;
  }
  EXPECT_LT(archive.bytes.size(), 1u << 20);
}

// Walks each sample file once per mode. Strings, jump targets and closed conditions are checked in
// both, while the tallies of opcodes and item kinds are taken from the listing walk alone, so
// nothing is tallied twice. After the walks the tallies are compared with the table of instruction
// shapes, which shows that the sample exercises each known form.
TEST(SampleScenarioTest, EveryFormOnceUnknownAndWalksCleanlyInBothModes) {
  std::set<std::pair<int, int>> seen_rows;  // opcode, subcode (-1 without)
  std::set<int> tokens, choice_items, image_kinds, inline_kinds, sum_kinds;
  int key_waits = 0;
  std::vector<std::string> unknown;
  for (const auto& [name, file] : tools::MakeSampleScenarioFiles()) {
    const job::ByteView code = CodeOf(file);
    for (WalkMode mode : {WalkMode::kListing, WalkMode::kConversion}) {
      // Both are new for each walk, so a jump must land on an instruction start of its own file in
      // the same mode.
      std::set<std::size_t> starts;
      std::vector<std::uint32_t> targets;
      InstructionWalker walker(code, mode);
      DecodedInstruction ins;
      bool ended = false;
      while (walker.Next(ins)) {
        ASSERT_FALSE(ins.truncated) << name;
        starts.insert(ins.offset);
        for (const DecodedOperand& op : ins.operands) {
          // Targets are only collected here: a jump may point forward, to an instruction not yet
          // in starts.
          if (op.kind == DecodedKind::kTarget) targets.push_back(op.number);
          if (op.kind == DecodedKind::kString) {
            EXPECT_LE(op.text.size(), 255u) << name;
          }
          if (mode != WalkMode::kListing) continue;
          if (op.kind == DecodedKind::kConditionToken) tokens.insert(static_cast<int>(op.number));
          if (op.kind == DecodedKind::kChoiceItem) choice_items.insert(static_cast<int>(op.number));
          if (op.kind == DecodedKind::kImageItemKind) image_kinds.insert(static_cast<int>(op.number));
          if (op.kind == DecodedKind::kInlineValueKind) inline_kinds.insert(static_cast<int>(op.number));
          if (op.kind == DecodedKind::kFlagSumKind) sum_kinds.insert(static_cast<int>(op.number));
          if (op.kind == DecodedKind::kKeyWait) ++key_waits;
        }
        if (ins.condition != ConditionEnd::kNone) {
          EXPECT_EQ(ins.condition, ConditionEnd::kClosed) << name;
        }
        if (mode == WalkMode::kListing) {
          if (ins.known) {
            seen_rows.insert({ins.opcode, ins.has_subcode ? ins.subcode : -1});
          } else if (!ins.final) {
            // The closing instruction is not reported as unknown. The numbers are decimal: 14,4 is
            // the instruction that the listing shows as 0e,04.
            unknown.push_back(name + " " + std::to_string(ins.opcode) + "," + std::to_string(ins.subcode));
          }
        }
        ended = ins.final;
      }
      EXPECT_TRUE(ended) << name;  // both modes reach the final 0x00
      for (std::uint32_t t : targets) EXPECT_TRUE(starts.count(t)) << name << " target " << t;
    }
  }
  EXPECT_EQ(unknown, std::vector<std::string>{"SEEN150.TXT 14,4"});

  for (const InstructionShape& row : InstructionShapes()) {
    if (!row.known) continue;
    if (!row.has_subcode) {
      EXPECT_TRUE(seen_rows.count({row.opcode, -1})) << std::hex << int(row.opcode);
      continue;
    }
    for (int sub = row.subcode_first; sub <= row.subcode_last; sub += row.subcode_step) {
      EXPECT_TRUE(seen_rows.count({row.opcode, sub})) << std::hex << int(row.opcode) << " " << sub;
    }
  }
  for (int t = 0x36; t <= 0x55; ++t) EXPECT_TRUE(tokens.count(t)) << std::hex << t;
  for (int t : {0x26, 0x27, 0x28, 0x29, 0x2A}) EXPECT_TRUE(tokens.count(t)) << std::hex << t;
  // These sets must match exactly, unlike the tokens above: a new kind in the sample fails here
  // until it is added.
  EXPECT_EQ(choice_items, (std::set<int>{0x00, 0x10, 0x22, 0x23, 0x28, 0x33, 0xFE, 0xFF}));
  EXPECT_EQ(image_kinds, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(inline_kinds, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(sum_kinds, (std::set<int>{0x01, 0x02, 0x11, 0x12}));
  EXPECT_GT(key_waits, 100);
}

// The written size of the long chapter's instructions (texts, waits,
// settings and jumps) in the handheld form, as the conversion counts it.
std::size_t HandheldValueSize(std::uint32_t v) { return v <= 0x3F ? 1 : v <= 0xFFF ? 2 : 3; }

// Adds up the converted size of the chapter, instruction by instruction, and notes where it stands
// after the first jump beyond 0xF000. That point must lie low enough for the first record, and the
// rest must fit in a second one.
TEST(SampleScenarioTest, LongChapterIsLongEnoughToBeSplit) {
  for (const auto& [name, file] : tools::MakeSampleScenarioFiles()) {
    if (name != "SEEN100.TXT") continue;
    EXPECT_LT(file.size(), 256u * 1024);  // all of it is read
    InstructionWalker walker(CodeOf(file), WalkMode::kConversion);
    DecodedInstruction ins;
    bool in_chapter = false;
    std::size_t out = 0;
    std::size_t split = 0;
    std::set<std::string> texts;
    while (walker.Next(ins) && !ins.final) {
      // The size test guards the second index. The heading that switches in_chapter on is itself
      // counted, since the flag is set before it is tested, and nothing switches it off again.
      if ((ins.opcode == 0xFE || ins.opcode == 0xFF) && ins.operands[0].text.size() > 1 &&
          ins.operands[0].text[0] == 0x91 && ins.operands[0].text[1] == 0xE6) {  // 第
        in_chapter = true;
      }
      if (!in_chapter) continue;
      switch (ins.opcode) {
        case 0xFE:
        case 0xFF:
          out += 4;
          texts.emplace(ins.operands[0].text.begin(), ins.operands[0].text.end());
          break;
        case 0x01:
          out += 1;
          break;
        case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x43:
          out += 1;
          // The width depends on the value: 0x3F takes 1 byte, 0x40 takes 2 and 0x1000 takes 3.
          for (const DecodedOperand& op : ins.operands) out += HandheldValueSize(op.number);
          break;
        case 0x1C:
          ASSERT_NE(ins.operands[0].number, ins.offset + ins.size);  // none of them is dropped
          out += 4;
          if (out > 0xF000 && split == 0) split = out;
          break;
        default:
          // An opcode without a size here would leave the total too low, so it ends the test.
          FAIL() << "unexpected opcode in the chapter " << int(ins.opcode);
      }
    }
    EXPECT_GT(out, 62004u);
    EXPECT_GT(split, 0u);
    // With the 0xF000 above, a jump has to end between 61441 and 65504 bytes, so jumps must not be
    // spaced too widely there.
    EXPECT_LT(split, 65505u);
    EXPECT_LT(out - split, 60000u);  // the second record fits as well
    EXPECT_GT(texts.size(), 2000u);
    return;
  }
  FAIL() << "no SEEN100.TXT";
}

TEST(SampleScenarioTest, ListingOfTheSampleHasOnlyTheDeliberateUnknownInstruction) {
  testing_support::TempFolder temp;
  ASSERT_TRUE(tools::WriteSampleScenario(temp.path() / "game"));
  std::filesystem::create_directories(temp.path() / "O");
  job::ConversionSettings settings;
  settings.game_folder = temp.path() / "game";
  settings.output_folder = temp.path() / "O";
  testing_support::RecordingHost host;
  host.listing_requested = true;
  BuildScenarioDatabase(settings, host, 1000, 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.notices.empty());
  const job::FileContents listing = job::ReadFileBounded(temp.path() / "seen.dmp", 64 << 20);
  ASSERT_EQ(listing.status, job::ReadStatus::kOk);
  const std::string text(listing.bytes.begin(), listing.bytes.end());
  // These are Shift_JIS bytes. Where a second byte is an ASCII character it is written as such,
  // and none of these is a hex digit, so each escape ends where it should.
  const std::string unknown = "\x96\xa2\x92m\x82\xcc\x83R\x83}\x83\x93\x83h";  // 未知のコマンド
  std::vector<std::size_t> at;
  for (std::size_t p = text.find(unknown); p != std::string::npos; p = text.find(unknown, p + 1)) at.push_back(p);
  ASSERT_EQ(at.size(), 1u);
  // If no line break comes before, rfind gives npos and adding 1 wraps to 0, the start of the
  // text.
  const std::size_t line = text.rfind('\n', at[0]) + 1;
  EXPECT_EQ(text.substr(line + 6, 8), "\t0e,04\t\t");
  std::size_t headers = 0;
  for (std::string_view row : ScenarioFileRows()) headers += text.find("\r\n;" + std::string(row) + "(0x63+") != std::string::npos;
  // All 63 rows get a header although the sample has 62 files: the listing follows the table, so
  // the two missing files appear and SEEN600 does not.
  EXPECT_EQ(headers, 63u);
  EXPECT_NE(text.find(";SEEN259(0x63+000000)\r\n"), std::string::npos);  // left out: listed empty
  EXPECT_EQ(text.find("SEEN600"), std::string::npos);
}

}  // namespace
