// A database file as inspect, preview and disasm read it: the record
// list, the checks of either database, every image record unpacked and
// coloured, every scenario file's bytecode and the text records. Any bytes
// give a report with faults, never a read outside the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "handheld/image_database_check.h"
#include "handheld/image_unpacker.h"
#include "handheld/pdb_reader.h"
#include "handheld/pixel_colours.h"
#include "handheld/scenario_database_check.h"

namespace {

bool Inside(job::ByteView part, job::ByteView whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void CheckRecordsLieInside(const handheld::PdbFile& pdb, job::ByteView file) {
  for (const handheld::PdbRecord& record : pdb.records) {
    FUZZ_CHECK(Inside(record.bytes, file));
    if (!record.located) FUZZ_CHECK(record.bytes.empty());
  }
}

void Preview(const handheld::ImageDatabaseReport& report) {
  for (const handheld::PdbRecord& record : report.pdb.records) {
    if (!record.located) continue;
    const handheld::ImageRecord image = handheld::UnpackImageRecord(record.bytes);
    if (image.missing || !image.fault.empty()) continue;
    (void)handheld::PictureColours(image, handheld::MaskedReading(image));
  }
}

void Disassemble(const handheld::ScenarioDatabaseReport& report, job::ByteView file) {
  for (const handheld::ScenarioFile& f : report.files) {
    FUZZ_CHECK(Inside(f.first, file));
    FUZZ_CHECK(Inside(f.second, file));
    std::uint32_t previous_end = 0;
    for (const handheld::Instruction& ins : f.code.instructions) {
      FUZZ_CHECK(ins.offset >= previous_end || ins.offset == 0);
      FUZZ_CHECK(ins.size >= 1 || ins.cut_off);
      previous_end = ins.offset + ins.size;
      (void)f.code.IsInstructionStart(ins.offset);
    }
  }
  for (const handheld::PooledText& text : report.texts.texts) {
    FUZZ_CHECK(text.bytes.size() <= file.size());
    FUZZ_CHECK(Inside(text.bytes, file));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const job::ByteView file(data, size);
  (void)handheld::IdentifyDatabase(file);
  for (const std::size_t uncounted : {0u, 1u}) CheckRecordsLieInside(handheld::ReadPdb(file, uncounted), file);

  // Both checks on every input: inspect picks one by type and creator,
  // but a file may claim either.
  const handheld::ImageDatabaseReport images = handheld::CheckImageDatabase(file);
  CheckRecordsLieInside(images.pdb, file);
  Preview(images);

  const handheld::ScenarioDatabaseReport scenario = handheld::CheckScenarioDatabase(file);
  CheckRecordsLieInside(scenario.pdb, file);
  Disassemble(scenario, file);
  return 0;
}
