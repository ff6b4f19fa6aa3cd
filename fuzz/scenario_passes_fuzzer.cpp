// The three conversion passes on one scenario file, as the build runs them:
// pass 1 pools the texts and drafts the bytecode, the layout places the
// texts and pass 3 finishes the draft. Then passes 2 and 3 once more as for
// a file changed since pass 1: pass 2 maps every instruction's rewritten
// offset and pass 3 walks the file and writes the handheld bytecode, with
// every instruction start checked against pass 2's map. Any bytes must give
// an even, consistently split result, never a mismatch, and the same bytes
// and warnings both ways.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "image/image_name_table.h"
#include "job/byte_reader.h"
#include "scenario/scenario_database_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const job::ByteView file(data, size);
  const job::ProtagonistName given = {0x91, 0xBE, 0x98, 0x59};
  const job::ProtagonistName family = {0x8E, 0x52, 0x93, 0x63};
  scenario::ScenarioDatabaseBuilder builder(given, family,
                                            [](std::string_view name) { return image::FindImageNumber(name); });
  builder.set_offset_check([](std::size_t code_offset, std::optional<std::uint32_t> mapped, std::size_t written) {
    std::fprintf(stderr, "pass 3 wrote the instruction at code offset %zu at %zu, pass 2 mapped %lld\n", code_offset,
                 written, mapped ? static_cast<long long>(*mapped) : -1LL);
    std::abort();
  });
  (void)builder.CollectFile(file);
  builder.LayOutTexts();
  const scenario::ConvertedFile converted = builder.ConvertFile(file);

  const job::ByteView out = builder.scenario_data();
  FUZZ_CHECK(out.size() == converted.length);
  FUZZ_CHECK(converted.length % 2 == 0);
  FUZZ_CHECK(converted.first_record + converted.second_record == converted.length);
  if (converted.split == 0) {
    FUZZ_CHECK(converted.second_record == 0);
  } else {
    FUZZ_CHECK(converted.split > 0xF000);
    FUZZ_CHECK(converted.first_record % 2 == 0);
    // The second record opens with the marker: the offset of the byte after it.
    if (converted.second_record > 0) {
      FUZZ_CHECK(converted.second_record >= 4);
      FUZZ_CHECK(job::LoadU32BE(out, converted.first_record) == converted.first_record + 4);
    }
  }
  scenario::OffsetMap offsets;
  const scenario::ImageNumberLookup images = [](std::string_view name) { return image::FindImageNumber(name); };
  const scenario::RewrittenFile walked = builder.RewriteFile(file, images, offsets);
  FUZZ_CHECK(walked.code.size() == out.size() && std::equal(walked.code.begin(), walked.code.end(), out.begin()));
  FUZZ_CHECK(walked.split == converted.split);
  FUZZ_CHECK(walked.warnings.size() == converted.warnings.size());
  for (std::size_t k = 0; k < walked.warnings.size(); ++k) {
    FUZZ_CHECK(walked.warnings[k].kind == converted.warnings[k].kind);
    FUZZ_CHECK(walked.warnings[k].code_offset == converted.warnings[k].code_offset);
  }
  const std::vector<job::RecordEntry> entries = builder.RecordEntries();
  FUZZ_CHECK(entries.size() == (converted.split != 0 ? 2u : 1u) + builder.text_records().record_offsets.size());
  return 0;
}
