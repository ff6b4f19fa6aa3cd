// The three conversion passes on one scenario file, as the build runs them:
// pass 1 pools the texts, the layout places them, pass 2 maps every
// instruction's rewritten offset and pass 3 writes the handheld bytecode
// with every instruction start checked against pass 2's map. Any bytes must
// give an even, consistently split result and never a mismatch.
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
  const std::vector<job::RecordEntry> entries = builder.RecordEntries();
  FUZZ_CHECK(entries.size() == (converted.split != 0 ? 2u : 1u) + builder.text_records().record_offsets.size());
  return 0;
}
