// fuzz_seeds DIR: writes the seed corpus of every fuzz target into
// DIR/<target>/, made by the fixture writers and by running the real builds
// into a scratch folder, so no binary input is kept in the repository.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "image/image_database.h"
#include "image/image_name_table.h"
#include "image/image_record.h"
#include "job/byte_reader.h"
#include "job/conversion_settings.h"
#include "job/file_access.h"
#include "job/host.h"
#include "job/palm_database.h"
#include "scenario/scenario_database.h"
#include "tools/archive_packer.h"
#include "tools/pdt_encoder.h"
#include "tools/sample_scenario.h"
#include "tools/synthetic_picture.h"
#include "tools/synthetic_scenario.h"
#include "tools/hex.h"

namespace {

namespace fs = std::filesystem;

// Lets the real builds run with no user interface: messages and progress are dropped, and
// ListingRequested answers false. Whatever a build reports through its host is lost here, so the
// callers go by the output file instead.
class SilentHost : public job::Host {
 public:
  void SetControlText(job::Control, std::string_view) override {}
  void EnableControl(job::Control, bool) override {}
  void SetProgressPosition(int) override {}
  void ShowMessage(job::MessageKind, std::string_view) override {}
  void Notice(std::string_view) override {}
  void SetCursor(job::Cursor) override {}
  void YieldTimeSlice() override {}
  bool ListingRequested() override { return false; }
};

using tools::Hex;

job::Bytes Concat(std::initializer_list<job::ByteView> parts) {
  job::Bytes out;
  for (job::ByteView p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes seeds as root/target/seed-N and remembers whether a write failed. N starts at 1 for each
// target and follows the order of the Add calls, so a seed added in the middle renumbers the later
// ones of its target.
class Corpus {
 public:
  explicit Corpus(fs::path root) : root_(std::move(root)) {}

  void Add(const std::string& target, job::ByteView bytes) {
    const fs::path folder = root_ / target;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The count goes up before the write is tried, so total() includes seeds that could not be
    // written.
    const fs::path file = folder / ("seed-" + std::to_string(++count_[target]));
    // A folder that could not be created shows up here as well, as a failed write. The run goes on
    // with the other seeds, and main turns ok_ into the exit code.
    if (!job::WriteFileSimple(file, bytes)) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", file.string().c_str());
      ok_ = false;
    }
  }
  // Covers seed writes only; a build that leaves no readable database just adds no seed.
  bool ok() const { return ok_; }
  int total() const {
    int n = 0;
    for (const auto& [target, c] : count_) n += c;
    return n;
  }

 private:
  fs::path root_;
  std::map<std::string, int> count_;
  bool ok_ = true;
};

// Small pictures keep every run of the pipeline fast; their sizes and masks
// reach the scaler's odd corners (one pixel wide, odd heights, wide rows).
std::vector<job::Bytes> PdtFiles() {
  struct Size {
    int w, h;
    bool mask;
  };
  const Size sizes[] = {{1, 1, false}, {4, 4, true},  {17, 9, true}, {40, 30, false}, {3, 61, true},
                        {64, 48, true}, {160, 120, false}, {257, 2, false}, {2, 257, true}};
  std::vector<job::Bytes> files;
  std::uint32_t seed = 1;
  // The picture seeds are 1 to 9 in list order, so a size inserted in the middle changes the seed
  // of every size after it.
  for (const Size& s : sizes) files.push_back(tools::EncodePdt(tools::MakeScenePicture(s.w, s.h, s.mask, seed++)));

  // Hand-made streams: long back references in both streams.
  tools::PdtStreamWriter pixels;
  pixels.PixelLiteral(10, 20, 30);
  pixels.PixelCopy(1, 16);
  pixels.PixelLiteral(40, 50, 60);
  pixels.PixelCopy(2, 15);
  tools::PdtStreamWriter mask;
  mask.MaskLiteral(255);
  mask.MaskCopy(1, 33);
  files.push_back(tools::AssemblePdt(34, 1, pixels.bytes(), job::ByteView(mask.bytes())));
  files.push_back(tools::AssemblePdt(8, 4, pixels.bytes()));
  return files;
}

// Each file becomes one seed as it stands and one record for each of the four formats, so 11 files
// give 11 and 44 seeds. The conversions run one after another and share a single work object.
void AddPdtSeeds(Corpus& corpus) {
  image::PictureWork work;
  for (const job::Bytes& file : PdtFiles()) {
    corpus.Add("pdt_fuzzer", file);
    for (const int format : {0x00, 0x10, 0x80, 0x90}) {
      const image::ImageRecordResult r = image::ConvertPdtToRecord(file, format, work);
      corpus.Add("image_record_fuzzer", r.record);
    }
  }
  // As pictures to pack: byte 0 the method and screen, byte 1 the row words.
  std::mt19937 random(7);
  for (const std::uint8_t head : {0x00, 0x01, 0x02, 0x92, 0x11}) {
    job::Bytes picture = {head, 19};
    // Seven of every 35 bytes are noise and the others hold i / 40, the row number at 40 bytes a
    // row, so runs of equal bytes alternate with breaks. The generator starts from a fixed value,
    // which keeps these bytes the same on every run.
    for (int i = 0; i < 40 * 30; ++i) picture.push_back(static_cast<std::uint8_t>((i / 7) % 5 == 0 ? random() : i / 40));
    corpus.Add("image_record_fuzzer", picture);
  }
  for (const char* text : {"\x10\x20\x00hello", "\x05\x07\x03" "0123456789abcdefghij0123456789",
                           "\x40\x30\x02\x00\x00\x00\x00\x01\x01\x01\x01\x02\x02\x02\x02"}) {
    corpus.Add("pdt_round_trip_fuzzer", tools::TextBytes(text));
  }
}

std::vector<job::Bytes> Archives() {
  std::vector<job::Bytes> archives;
  const job::Bytes code = Concat({job::Bytes(0x63, 0), Hex("FE 41 42 00 01 1C 63 00 00 00 00")});
  {
    const tools::ArchiveFile files[] = {tools::PackedFile("SEEN050.TXT", code),
                                        tools::PackedFile("SEEN070.TXT", job::Bytes(300, 'a')),
                                        tools::PackedFile("NOTES.DAT", tools::TextBytes("not in the table"))};
    archives.push_back(tools::BuildArchive(files));
  }
  {
    // Six directory entries and their short blocks come to a few hundred bytes, so offset 4000
    // lies past the end of this archive.
    tools::ArchiveFile outside = tools::PackedFile("OUT.TXT", tools::TextBytes("abc"));
    outside.block_offset_override = 4000;
    tools::ArchiveFile overlapping = tools::PackedFile("OVER.TXT", tools::TextBytes("shares a block"));
    overlapping.block_offset_override = 32 + 5 * 32;  // the first file's block
    // BACK.TXT holds the literal 41 and then the copy word 0x0020, distance 3 and length 2, which
    // reaches back beyond the single byte produced so far. HUGE.TXT states 0x7FFFFFFF unpacked
    // bytes but holds one literal. SHORT.TXT has two literals where five bytes are stated.
    const tools::ArchiveFile files[] = {
        tools::PackedFile("SEEN050.TXT", tools::TextBytes("good")), tools::RawFile("BACK.TXT", {0x80, 0x41, 0x20, 0x00}, 4),
        outside, tools::RawFile("HUGE.TXT", {0xFF, 0x41}, 0x7FFFFFFF), overlapping,
        tools::RawFile("SHORT.TXT", {0xC0, 0x41, 0x42}, 5)};
    archives.push_back(tools::BuildArchive(files));
  }
  {
    std::vector<tools::ArchiveFile> files;
    // Joined to a folder path, the first four names can step out of the folder or, where the
    // platform takes them as absolute, replace it. The last is an ordinary name.
    for (const char* name : {"../EVIL.TXT", "/tmp/EVIL.TXT", "..", "C:\\EVIL.TXT", "SEEN050.TXT"}) {
      files.push_back(tools::PackedFile(name, tools::TextBytes("evil")));
    }
    archives.push_back(tools::BuildArchive(files));
  }
  return archives;
}

void AddArchiveSeeds(Corpus& corpus) {
  for (const job::Bytes& archive : Archives()) {
    corpus.Add("archive_fuzzer", archive);
    corpus.Add("archive_extraction_fuzzer", archive);
  }
  // The 100 zeros exercise overlapping matches: PackLz writes one literal zero, then five copies
  // of 17 and one of 14, all at distance 1 (1 + 85 + 14 = 100).
  corpus.Add("archive_round_trip_fuzzer", Concat({Hex("03"), tools::TextBytes("abcabcabcabc the same words, the same words"), job::Bytes(100, 0)}));
  corpus.Add("archive_round_trip_fuzzer", Hex("00 01 02 03 04 05 06 07 08 09 0A"));
}

// The image database as the build writes it, from a game folder with a few
// small pictures, one per format.
void AddImageDatabaseSeeds(Corpus& corpus, const fs::path& scratch) {
  const fs::path game = scratch / "game";
  std::error_code ec;
  fs::create_directories(game / "pdt", ec);
  const auto rows = image::ImageNameRows();
  const std::vector<job::Bytes> pdts = PdtFiles();
  for (std::size_t i = 0; i < pdts.size(); ++i) {
    // Spreads the pictures evenly from the first row to the last. With 824 rows and 11 pictures
    // the rows are 0, 82, 164 and so on up to 823. The division needs at least two pictures.
    const std::size_t row = i * (rows.size() - 1) / (pdts.size() - 1);
    job::WriteFileSimple(game / "pdt" / (std::string(image::ImageNameOf(rows[row])) + ".PDT"), pdts[i]);
  }
  for (const int format : {0x00, 0x10, 0x80, 0x90}) {
    job::ConversionSettings settings;
    settings.game_folder = game;
    settings.output_folder = scratch;
    settings.format_code = format;
    settings.worker_threads = 1;
    SilentHost host;
    image::BuildImageDatabase(settings, host, 1000, 0);
    // Every round reads the same path, so each database has to go into the corpus before the next
    // format is built. The read is limited to 16 MiB.
    const job::FileContents db = job::ReadFileBounded(scratch / "sorelpdt.pdb", 1 << 24);
    if (db.status == job::ReadStatus::kOk) corpus.Add("handheld_database_fuzzer", db.bytes);
  }
}

// Handheld bytecode forms, one instruction each, and small records of them.
const char* const kHandheldForms[] = {
    "1D 02 00 00 04 00 00 08", "1E 00 01", "37 01 02", "3B 05 7F 3F", "56 41 40 00", "58 02 00 00 02 00 00 09",
    "58 00 01", "59 01 05 00 07", "5B 01 05 01 41 00", "5C 01 01 02 03", "5D 02 01 02 41 00", "5F 01 05 02 06 07",
    "FC 00 00 02", "FD 01 00 00", "FE 00 80 00", "FF 1E FF FE", "15 37 05 06 99 01", "1C 00 00 00",
};

// A scenario database put together by hand: 63 files of a few handheld
// instructions, two text records and the end entry.
job::Bytes HandMadeScenarioDatabase(std::size_t split_file) {
  // Offsets in entries count from the start of data, as the prologue is encoded only when all
  // entries are known. There are 66 of them, for 63 files, two texts and the end entry, or 67 when
  // a file is split.
  std::vector<job::RecordEntry> entries;
  job::Bytes data;
  for (std::uint32_t n = 0; n < 63; ++n) {
    entries.push_back({static_cast<std::uint32_t>(data.size()), job::kUniqueIdFirstRecords + n});
    job::Bytes code = Concat({Hex(kHandheldForms[n % std::size(kHandheldForms)]), Hex("FE 00 00 02 FC 00 00 04")});
    if (n == split_file) {
      // Filler brings the code to 0xF000 bytes and the jump adds ten more. The second record
      // starts at 0xF004, so the border cuts the jump after four bytes: 1C 00 00 00 closes one
      // record and 00 00 F0 08 opens the next. Read high byte first, that is 0xF008, the offset of
      // the byte right after it.
      code.resize(0xF000, 0x01);
      const job::Bytes jump = Hex("1C 00 00 00 00 00 F0 08 01 00");
      code.insert(code.end(), jump.begin(), jump.end());
      entries.push_back({static_cast<std::uint32_t>(data.size() + 0xF004), job::kUniqueIdSecondRecords + n});
    }
    // Keeps the next record at an even offset: the form 1E 00 01 and its eight-byte tail make 11
    // bytes, padded to 12.
    if (code.size() % 2) code.push_back(0);
    data.insert(data.end(), code.begin(), code.end());
  }
  const job::Bytes texts[] = {Concat({Hex("00 00"), tools::TextBytes("a"), Hex("00"), tools::TextBytes("bc"), Hex("00 00")}),
                              Concat({tools::TextBytes("next record"), Hex("00")})};
  std::uint32_t t = 0;
  for (const job::Bytes& r : texts) {
    entries.push_back({static_cast<std::uint32_t>(data.size()), job::kUniqueIdTextRecords + t++});
    data.insert(data.end(), r.begin(), r.end());
    if (data.size() % 2) data.push_back(0);
  }
  // The end entry has no text of its own. It gives the last text record an end, since a record's
  // length is the distance to the next entry's offset.
  entries.push_back({static_cast<std::uint32_t>(data.size()), job::kUniqueIdTextRecords + t});
  const job::Bytes prologue =
      job::EncodeDatabasePrologue(job::kScenarioDatabaseTemplate, static_cast<std::uint16_t>(entries.size()), entries);
  return Concat({prologue, data, Hex("00 00 00 00")});
}

void AddScenarioSeeds(Corpus& corpus) {
  // File numbers run from 0 to 62, so 99 matches none and this database has no second records. The
  // next call splits file 3.
  corpus.Add("handheld_database_fuzzer", HandMadeScenarioDatabase(99));
  corpus.Add("handheld_database_fuzzer", HandMadeScenarioDatabase(3));
  // Bytes 1 and 2 of the input are the first record's length, high byte first, as in
  // AddGameScenarioSeeds. The fixed 00 and a single size byte are enough while every form stays
  // below 256 bytes.
  for (const char* form : kHandheldForms) {
    // Layout byte 0x06: no second record, three text records.
    corpus.Add("handheld_bytecode_fuzzer",
               Concat({Hex("06 00"), job::Bytes{static_cast<std::uint8_t>(Hex(form).size())}, Hex(form),
                       Hex("00 00 61 00 62 00 63 00")}));
  }
  corpus.Add("handheld_bytecode_fuzzer", Concat({Hex("03 00 10"), Hex("1C 00 00 00 01 01 01 01 01 01 01 01"),
                                                 Hex("00 00 00 0C 01 00")}));

  // Game bytecode: the header, then instructions of every operand kind.
  const char* const game_code[] = {
      "FE 82 A0 82 A2 00 01 FF 41 00 00",
      "58 01 05 FF 41 00 10 01 05 FE 42 00 23 00",
      "15 28 36 05 06 29 10 00 00 00 00",
      "0B 22 02 01 41 42 00 05 03 43 00 01 02 03 04 05 06 00",
      "16 01 7B 1C 00 00 00 00 0E 01 42 47 4D 30 31 00 00",
      "5B 01 05 01 02 00 5F 01 05 02 06 07 73 10 01 00",
      "10 01 05 10 03 40 12 00",
  };
  for (const char* code : game_code) corpus.Add("instruction_decoder_fuzzer", Concat({job::Bytes(0x63, 0), Hex(code)}));
}

// Game scenario files: the sample game's (the short ones; a long file
// slows every run) and synthetic ones of every instruction row, for the
// passes, the listing and the walker; and the scenario database the real
// build writes from the sample game's archive.
void AddGameScenarioSeeds(Corpus& corpus, const fs::path& scratch) {
  std::vector<job::Bytes> files;
  for (const auto& [name, bytes] : tools::MakeSampleScenarioFiles()) {
    if (bytes.size() <= 16 * 1024) files.push_back(bytes);
  }
  // The options vary with the seed: code grows from 1500 to 9000 bytes and new texts from 10 to
  // 60. Seeds 2, 4 and 6 have edge values, 3 and 6 have stray targets, so 6 combines both and 1
  // and 5 have neither.
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    tools::SyntheticScenarioOptions options;
    options.seed = seed;
    options.code_bytes = 1500 * seed;
    options.new_texts = 10 * seed;
    options.edge_values = seed % 2 == 0;
    options.stray_targets = seed % 3 == 0;
    files.push_back(tools::MakeSyntheticScenario(options));
  }
  for (const job::Bytes& f : files) {
    corpus.Add("scenario_passes_fuzzer", f);
    corpus.Add("scenario_listing_fuzzer", f);
    corpus.Add("instruction_decoder_fuzzer", f);
  }

  const fs::path game = scratch / "scenario-game";
  // The rest needs the sample game on disk; the seeds added above are kept without it.
  if (!tools::WriteSampleScenario(game)) return;
  const job::FileContents archive = job::ReadFileBounded(game / "dat" / "seen.txt", 1 << 24);
  if (archive.status == job::ReadStatus::kOk) {
    corpus.Add("archive_fuzzer", archive.bytes);
    corpus.Add("archive_extraction_fuzzer", archive.bytes);
  }
  job::ConversionSettings settings;
  settings.game_folder = game;
  settings.output_folder = scratch / "scenario-out";
  std::error_code ec;
  fs::create_directories(settings.output_folder, ec);
  SilentHost host;
  scenario::BuildScenarioDatabase(settings, host, 1000, 0);
  const job::FileContents db = job::ReadFileBounded(settings.output_folder / "sorelsen.pdb", 1 << 24);
  if (db.status != job::ReadStatus::kOk) return;
  corpus.Add("handheld_database_fuzzer", db.bytes);
  // Its small records as first records of the bytecode reader's input.
  const std::size_t entries = job::LoadU16BE(db.bytes, 76);
  // In a Palm database the record count is at byte 76 and the 8-byte entries start at 78, each
  // beginning with its record's offset. A record ends where the next one begins, so the last entry
  // serves only as an end. The limit of 63 stops the loop before the text records.
  for (std::size_t i = 0; i + 1 < entries && i < 63; ++i) {
    const std::size_t begin = job::LoadU32BE(db.bytes, 78 + 8 * i);
    const std::size_t end = job::LoadU32BE(db.bytes, 78 + 8 * (i + 1));
    // Skips empty records, offsets that run backwards or past the file, and records over 4096
    // bytes, before the range is copied below.
    if (end <= begin || end > db.bytes.size() || end - begin > 4096) continue;
    // The layout byte 0x00, then the length in two bytes: a record of 300 bytes gives 01 2C. The
    // 4096 limit above keeps the length within 16 bits.
    job::Bytes seed = {0x00, static_cast<std::uint8_t>((end - begin) >> 8), static_cast<std::uint8_t>(end - begin)};
    seed.insert(seed.end(), db.bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                db.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    corpus.Add("handheld_bytecode_fuzzer", seed);
  }
}

}  // namespace

// Returns 2 for wrong usage, and 1 when the scratch folder cannot be made or a seed cannot be
// written. In the first two cases it stops before any seed is added.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  // The random suffix keeps runs at the same time out of each other's scratch folders. It goes
  // into the folder name only.
  const fs::path scratch = fs::temp_directory_path(ec) / ("tidemark-seeds-" + std::to_string(std::random_device{}()));
  fs::create_directories(scratch, ec);
  if (ec) {
    std::fprintf(stderr, "fuzz_seeds: cannot create %s\n", scratch.string().c_str());
    return 1;
  }
  Corpus corpus(root);
  AddPdtSeeds(corpus);
  AddArchiveSeeds(corpus);
  AddImageDatabaseSeeds(corpus, scratch);
  AddScenarioSeeds(corpus);
  AddGameScenarioSeeds(corpus, scratch);
  // Must come after the two steps that build in scratch, as they read their databases back from
  // it. An error in this clean-up does not affect the exit code.
  fs::remove_all(scratch, ec);
  std::printf("fuzz_seeds: %d seeds in %s\n", corpus.total(), root.string().c_str());
  return corpus.ok() ? 0 : 1;
}
