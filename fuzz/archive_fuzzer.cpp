// The scenario archive's directory and every entry's block, from any
// bytes: reads stay inside the archive, and no entry allocates more than
// its packed data can produce, whatever sizes its block claims.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scenario/archive_unpacker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const job::ByteView archive(data, size);
  const scenario::ArchiveDirectory directory = scenario::ReadArchiveDirectory(archive);
  FUZZ_CHECK(32 + directory.entries.size() * 32 <= size || directory.entries.empty());
  for (const scenario::ArchiveEntry& entry : directory.entries) {
    FUZZ_CHECK(entry.name.size() <= 16);
    const scenario::UnpackedEntry file = scenario::UnpackEntry(archive, entry);
    if (file.status == scenario::EntryStatus::kOk || file.status == scenario::EntryStatus::kShortData) {
      // Only an entry whose block lies inside the archive gets this far,
      // and its size is bounded by what that block's bytes can unpack to.
      const std::size_t at = static_cast<std::size_t>(entry.block_offset);
      FUZZ_CHECK(at + 16 <= size);
      FUZZ_CHECK(file.bytes.size() <= scenario::MaxUnpackedSize(size - at));
      FUZZ_CHECK(file.bytes.capacity() <= scenario::MaxUnpackedSize(size - at) + 16);
    } else {
      FUZZ_CHECK(file.bytes.empty());
    }
  }
  // The packed-data reader on its own, with every size it may be asked for.
  if (size >= 2) {
    const std::size_t wanted = (std::size_t{data[0]} << 8 | data[1]) % (scenario::MaxUnpackedSize(size - 2) + 1);
    job::Bytes out;
    const scenario::LzStatus status = scenario::UnpackLz(archive.subspan(2), wanted, out);
    if (status != scenario::LzStatus::kReferenceOutside) FUZZ_CHECK(out.size() == wanted);
  }
  return 0;
}
