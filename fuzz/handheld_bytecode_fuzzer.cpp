// The handheld bytecode reader on records cut from the input: a first
// record, maybe a second, and text records that settle the choices. Every
// instruction lies where the reader says, and none is read past its record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/handheld_bytecode_reader.h"
#include "handheld/text_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Byte 0: how the rest is shared out; bytes 1-2: the first record's length.
  const std::uint8_t layout = data[0];
  const job::ByteView rest(data + 3, size - 3);
  const std::size_t first_size = std::min<std::size_t>(rest.size(), std::size_t{data[1]} << 8 | data[2]);
  const job::ByteView first = rest.first(first_size);
  job::ByteView tail = rest.subspan(first_size);
  const bool has_second = (layout & 1) != 0;
  const std::size_t second_size = has_second ? tail.size() / 2 : 0;
  const job::ByteView second = tail.first(second_size);
  tail = tail.subspan(second_size);

  // The remaining bytes as up to three text records.
  std::vector<job::ByteView> records;
  const std::size_t text_count = (layout >> 1) % 4;
  for (std::size_t i = 0; i < text_count; ++i) {
    const std::size_t begin = tail.size() * i / text_count;
    const std::size_t end = tail.size() * (i + 1) / text_count;
    records.push_back(tail.subspan(begin, end - begin));
  }
  const handheld::TextRecords texts = handheld::ReadTextRecords(records);
  for (const handheld::PooledText& t : texts.texts) FUZZ_CHECK(t.bytes.size() <= tail.size());

  for (const handheld::TextRecords* with : {static_cast<const handheld::TextRecords*>(nullptr), &texts}) {
    const handheld::ScenarioCode code = handheld::DecodeScenarioCode(first, has_second ? &second : nullptr, with);
    const std::size_t total = first.size() + second.size();
    for (const handheld::Instruction& ins : code.instructions) {
      FUZZ_CHECK(ins.offset < total + 4);
      for (const handheld::Field& f : ins.fields) FUZZ_CHECK(f.offset + f.size <= ins.offset + ins.size || ins.cut_off);
    }
    // Single instructions at every position of the record's head.
    for (std::size_t pos = 0; pos < std::min<std::size_t>(first.size(), 512); ++pos) {
      const handheld::Instruction ins = handheld::DecodeInstruction(first, pos, 0, with);
      FUZZ_CHECK(ins.offset == pos);
      FUZZ_CHECK(ins.size >= 1);
      FUZZ_CHECK(ins.cut_off || pos + ins.size <= first.size());
    }
  }
  return 0;
}
