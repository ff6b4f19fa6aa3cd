// The handheld readers as oracles of the converter: every picture it packs
// unpacks to exactly the converted pixels, and every database it writes
// passes the checks behind `tidemark inspect`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "handheld/image_database_check.h"
#include "handheld/image_unpacker.h"
#include "handheld/scenario_database_check.h"
#include "handheld/scenario_file_names.h"
#include "image/image_record.h"
#include "image/pdt_image.h"
#include "image/record_packer.h"
#include "job/conversion_job.h"
#include "job/conversion_settings.h"
#include "job/file_access.h"
#include "scenario/instruction_decoder.h"
#include "tests/recording_host.h"
#include "tests/temp_folder.h"
#include "tools/pdt_encoder.h"
#include "tools/sample_game.h"
#include "tools/sample_scenario.h"

namespace {

// A format code is also the base of a record's kind byte, to which the pack method is added.
constexpr int kFormats[] = {job::kFormat160Grey4, job::kFormat160Colour8, job::kFormat320Grey4,
                            job::kFormat320Colour8};

// Comparing this text with an empty string checks that there are no faults and prints each one
// when there are.
std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += f + "\n";
  return out;
}

TEST(HandheldRoundTrip, MatchDistancesAgreeWithThePacker) {
  // The two kinds differ in bit 7, which is what the handheld side takes as its flag. The 256
  // indices cover every value a byte can hold, so the reader and the packer cannot disagree on a
  // distance unnoticed.
  for (const std::uint8_t kind : {std::uint8_t{0x12}, std::uint8_t{0x92}}) {
    const image::CandidateTable& table = image::CandidateDistances(kind);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(handheld::MatchDistance(i, (kind & 0x80) != 0), table[static_cast<std::size_t>(i)]) << i;
    }
  }
}

TEST(HandheldRoundTrip, EveryPackedSamplePictureUnpacksToTheConvertedPixels) {
  const std::vector<tools::SamplePicture> pictures = tools::MakeSamplePictures();
  ASSERT_FALSE(pictures.empty());
  // Shared by all conversions; each call leaves its converted pixels in work.image.
  image::PictureWork work;
  std::size_t checked = 0;
  for (const int format : kFormats) {
    for (const tools::SamplePicture& picture : pictures) {
      const image::ImageRecordResult result = image::ConvertPdtToRecord(tools::EncodePdt(picture.picture), format, work);
      ASSERT_EQ(result.status, image::PdtStatus::kOk) << picture.name;
      // The width counts bytes per row, as the check against bytes_per_row below shows, so the
      // product is a byte count for the 4-bit formats too.
      const std::size_t size = static_cast<std::size_t>(work.image.width) * static_cast<std::size_t>(work.image.height);
      // A view into work, not a copy: it has to be used up before the next ConvertPdtToRecord call
      // refills the buffer.
      const job::ByteView converted(work.image.pixels.data(), size);
      const std::string where = picture.name + " format " + std::to_string(format);

      // The record the build writes (window match), and the other two methods.
      for (const int method : {image::kPackWindowMatch, image::kPackRunLength, image::kPackStored}) {
        job::Bytes packed;
        if (method == image::kPackWindowMatch) {
          // The conversion has already packed this one, so the record itself is tested; the other
          // two methods are packed here from the same pixels.
          packed = result.record;
        } else {
          image::PackParams params;
          params.source = converted;
          params.width = work.image.width;
          params.height = work.image.height;
          // The format and the method share one byte: format 0x90 with window match, method 2,
          // gives 0x92.
          params.kind = static_cast<std::uint8_t>(format + method);
          image::PackImageRecord(params, packed);
        }
        const handheld::ImageRecord unpacked = handheld::UnpackImageRecord(packed);
        // Stops here on a fault, because the fields and pixels compared below would mean nothing.
        ASSERT_EQ(unpacked.fault, "") << where << " method " << method;
        EXPECT_EQ(unpacked.kind, format + method) << where;
        EXPECT_EQ(unpacked.bytes_per_row, work.image.width) << where;
        EXPECT_EQ(unpacked.rows, work.image.height) << where;
        // The form of std::equal with both ends also fails when the lengths differ, so a short or
        // overlong result is caught.
        EXPECT_TRUE(std::equal(unpacked.pixels.begin(), unpacked.pixels.end(), converted.begin(), converted.end()))
            << where << " method " << method;
        ++checked;
      }
    }
  }
  // Four formats times three methods for each picture; the count proves that no combination was
  // skipped.
  EXPECT_EQ(checked, pictures.size() * 4 * 3);
}

TEST(HandheldRoundTrip, DatabasesOfTheSampleGamePassInspection) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(tools::WriteSampleGame(folder.path() / "game"));
  for (const int format : kFormats) {
    job::ConversionSettings settings;
    settings.game_folder = folder.path() / "game";
    // One output folder per format, so a database left by the previous pass can never be read as
    // this one's.
    settings.output_folder = folder.path() / ("out" + std::to_string(format));
    std::filesystem::create_directories(settings.output_folder);
    settings.format_code = format;
    settings.conversion_mode = job::kModeAll;
    testing_support::RecordingHost host;
    job::RunConversionJob(settings, host);

    // Reads at most 64 MiB; the status check below ends the test if the file is absent or could
    // not be read.
    const job::FileContents images = job::ReadFileBounded(settings.output_folder / "sorelpdt.pdb", 64u << 20);
    ASSERT_EQ(images.status, job::ReadStatus::kOk) << format;
    const handheld::ImageDatabaseReport image_report = handheld::CheckImageDatabase(images.bytes);
    EXPECT_EQ(Joined(image_report.faults), "") << "format " << format;
    std::size_t pictures = 0;
    for (const auto& r : image_report.records) {
      // Table rows without a picture still have records, marked as missing, so only the real ones
      // are counted and compared with the sample set.
      if (r.located && !r.missing) {
        ++pictures;
        // The build packs with window match, which adds 2 to the format.
        EXPECT_EQ(r.kind, format + 2);
      }
    }
    EXPECT_EQ(pictures, tools::MakeSamplePictures().size()) << format;

    const job::FileContents scenario = job::ReadFileBounded(settings.output_folder / "sorelsen.pdb", 64u << 20);
    ASSERT_EQ(scenario.status, job::ReadStatus::kOk) << format;
    const handheld::ScenarioDatabaseReport scenario_report = handheld::CheckScenarioDatabase(scenario.bytes);
    EXPECT_EQ(Joined(scenario_report.faults), "") << "format " << format;
  }
}

// ------------------------------------------------ scenario bytecode

namespace scenario_round_trip {

struct Written {
  int opcode = 0;
  // Stays -1 when the input has no subcode, and also when the handheld form is not expected to
  // keep it.
  int subcode = -1;
  std::vector<std::size_t> targets;  // input code offsets of its jump targets
  int texts = 0;                     // text positions it carries
};

// What the input instruction becomes in the handheld bytecode, or nothing
// for the forms the conversion drops.
std::optional<Written> WrittenForm(const scenario::DecodedInstruction& ins) {
  const int op = ins.opcode;
  const int sub = ins.has_subcode ? ins.subcode : -1;
  Written w;
  w.opcode = op;
  // Operands are gathered before the switch because the 0x1C case needs the targets to decide
  // whether the jump is dropped.
  for (const scenario::DecodedOperand& o : ins.operands) {
    if (o.kind == scenario::DecodedKind::kTarget) w.targets.push_back(o.number);
    // Strings of other opcodes are not counted, as they are not expected to appear as text fields.
    if (o.kind == scenario::DecodedKind::kString && (op == 0xFE || op == 0xFF || op == 0x58)) ++w.texts;
    // A key wait changes the written opcode: 0xFE becomes 0xFC and anything else 0xFD. The switch
    // below still tests the input opcode in op, so these instructions are found under 0xFE and
    // 0xFF.
    if (o.kind == scenario::DecodedKind::kKeyWait) w.opcode = op == 0xFE ? 0xFC : 0xFD;
  }
  switch (op) {
    // These opcodes keep their subcode whatever it is.
    case 0x0B: case 0x16: case 0x18: case 0x19: case 0x20: case 0x59: case 0x5B: case 0x5C: case 0x5D: case 0x5F:
      w.subcode = sub;
      return w;
    case 0x0E:
      // Only these seven subcodes of 0x0E survive; the rest are dropped whole.
      if (sub == 0x01 || sub == 0x02 || sub == 0x03 || sub == 0x05 || sub == 0x06 || sub == 0x07 || sub == 0x10) {
        w.subcode = sub;
        return w;
      }
      return std::nullopt;
    case 0x1C:
      // A jump to the instruction right after it does nothing and is dropped: at offset 10 with
      // size 5, that is a target of 15.
      if (w.targets.size() == 1 && w.targets[0] == ins.offset + ins.size) return std::nullopt;
      return w;
    // Written without a subcode, even if the input instruction had one.
    case 0x01: case 0x15: case 0x1B: case 0x1D: case 0x1E: case 0x37: case 0x39: case 0x56: case 0x57: case 0x58:
    case 0xFE: case 0xFF:
      return w;
    default:
      // Two ranges of nine opcodes each are kept as well; every opcode not named so far is
      // dropped.
      if ((op >= 0x3B && op <= 0x43) || (op >= 0x49 && op <= 0x51)) return w;
      return std::nullopt;
  }
}

}  // namespace scenario_round_trip

// Offsets change when instructions are dropped or resized, so jumps are compared by instruction
// index: the input target and the rewritten target must lead to the same position in the list of
// written instructions.
TEST(HandheldRoundTrip, EveryRewrittenScenarioFileReadsAsItsInputWalk) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(tools::WriteSampleGame(folder.path() / "game"));
  job::ConversionSettings settings;
  settings.game_folder = folder.path() / "game";
  settings.output_folder = folder.path() / "out";
  std::filesystem::create_directories(settings.output_folder);
  settings.conversion_mode = job::kModeScenarioOnly;
  testing_support::RecordingHost host;
  job::RunConversionJob(settings, host);
  const job::FileContents db = job::ReadFileBounded(settings.output_folder / "sorelsen.pdb", 64u << 20);
  ASSERT_EQ(db.status, job::ReadStatus::kOk);
  const handheld::ScenarioDatabaseReport report = handheld::CheckScenarioDatabase(db.bytes);
  // The loop below indexes report.files by file number, so the size has to be right first.
  ASSERT_EQ(report.files.size(), handheld::kScenarioFileCount);

  // These must be the same files WriteSampleGame put into the game folder, since the expected
  // instructions are derived from them.
  const auto inputs = tools::MakeSampleScenarioFiles();
  std::size_t files_compared = 0;
  std::size_t jumps_compared = 0;
  for (std::size_t n = 0; n < handheld::kScenarioFileCount; ++n) {
    const std::string name = std::string(handheld::kScenarioFileNames[n]) + ".TXT";
    const job::Bytes* input = nullptr;
    for (const auto& [file_name, bytes] : inputs) {
      if (job::EqualsIgnoringAsciiCase(file_name, name)) input = &bytes;
    }
    const handheld::ScenarioCode& code = report.files[n].code;
    // A file name without an input must still have its place in the report, but with no
    // instructions.
    if (input == nullptr) {
      EXPECT_TRUE(code.instructions.empty()) << name;
      continue;
    }
    // The input walk, reduced to what the handheld form keeps.
    std::vector<scenario_round_trip::Written> expected;
    std::map<std::size_t, std::size_t> written_index;  // input offset -> index of the next written instruction
    // Offsets seen since the last written instruction, waiting for the index of the next one.
    std::vector<std::size_t> pending;
    scenario::InstructionWalker walker(scenario::CodeOf(*input), scenario::WalkMode::kConversion);
    scenario::DecodedInstruction ins;
    while (walker.Next(ins)) {
      // Leaves before the offset is noted, so the closing or cut-off instruction is never expected
      // in the output.
      if (ins.final || ins.truncated) break;
      pending.push_back(ins.offset);
      if (auto w = scenario_round_trip::WrittenForm(ins)) {
        // A jump to a dropped instruction lands on the next one kept. With instructions at 0, 4
        // and 6 and the one at 4 dropped, offset 0 maps to index 0 and both 4 and 6 map to 1. The
        // size is read before the push, so it is the index the new entry will get.
        for (const std::size_t at : pending) written_index[at] = expected.size();
        pending.clear();
        expected.push_back(*w);
      }
    }
    // Dropped instructions at the end have no successor and map to one past the last index.
    for (const std::size_t at : pending) written_index[at] = expected.size();

    std::map<std::uint32_t, std::size_t> index_of;  // rewritten offset -> instruction index
    for (std::size_t i = 0; i < code.instructions.size(); ++i) index_of[code.instructions[i].offset] = i;
    // Both lists are indexed together from here on, so a difference in length ends the test.
    ASSERT_EQ(code.instructions.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const handheld::Instruction& got = code.instructions[i];
      EXPECT_EQ(got.fault, "") << name << " #" << i;
      EXPECT_EQ(got.opcode, expected[i].opcode) << name << " #" << i;
      EXPECT_EQ(got.subcode, expected[i].subcode) << name << " #" << i;
      std::vector<std::uint32_t> targets;
      int texts = 0;
      for (const handheld::Field& f : got.fields) {
        if (f.role == handheld::FieldRole::kTarget) targets.push_back(f.value);
        if (f.role == handheld::FieldRole::kText) ++texts;
      }
      EXPECT_EQ(texts, expected[i].texts) << name << " #" << i;
      ASSERT_EQ(targets.size(), expected[i].targets.size()) << name << " #" << i;
      for (std::size_t t = 0; t < targets.size(); ++t) {
        // Follows the jump on both sides: the input offset to its expected index, then the
        // rewritten offset to its actual index.
        const auto want = written_index.find(expected[i].targets[t]);
        if (want == written_index.end()) continue;  // the input jumps to no instruction start
        const auto have = index_of.find(targets[t]);
        ASSERT_NE(have, index_of.end()) << name << " #" << i;
        EXPECT_EQ(have->second, want->second) << name << " #" << i << " target " << t;
        ++jumps_compared;
      }
    }
    ++files_compared;
  }
  // Lower bounds keep the test from passing because names stopped matching or jumps were skipped.
  EXPECT_GT(files_compared, 50u);
  EXPECT_GT(jumps_compared, 100u);
  std::printf("compared %zu files, %zu jumps\n", files_compared, jumps_compared);
}

}  // namespace
