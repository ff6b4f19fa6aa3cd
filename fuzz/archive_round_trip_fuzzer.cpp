// Archive pack then unpack: files cut from the input, packed by both of
// the fixture packer's methods, must come back byte for byte through the
// directory reader and the unpacker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scenario/archive_unpacker.h"
#include "tools/archive_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte is how many files to cut the rest into.
  const std::size_t count = 1 + data[0] % 8;
  const job::ByteView rest(data + 1, size - 1);
  std::vector<job::Bytes> contents;
  std::vector<tools::ArchiveFile> files;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = rest.size() * i / count;
    const std::size_t end = rest.size() * (i + 1) / count;
    contents.emplace_back(rest.begin() + static_cast<std::ptrdiff_t>(begin),
                          rest.begin() + static_cast<std::ptrdiff_t>(end));
    const std::string name = "SEEN" + std::to_string(100 + i) + ".TXT";
    if (i % 2 == 0) {
      files.push_back(tools::PackedFile(name, contents.back()));
    } else {
      files.push_back(tools::RawFile(name, tools::PackLzLiterals(contents.back()),
                                     static_cast<std::int32_t>(contents.back().size())));
    }
  }
  const job::Bytes archive = tools::BuildArchive(files);
  const scenario::ArchiveDirectory directory = scenario::ReadArchiveDirectory(archive);
  FUZZ_CHECK(!directory.cut);
  FUZZ_CHECK(directory.entries.size() == count);
  for (std::size_t i = 0; i < count; ++i) {
    FUZZ_CHECK(directory.entries[i].name == files[i].name);
    const scenario::UnpackedEntry file = scenario::UnpackEntry(archive, directory.entries[i]);
    FUZZ_CHECK(file.status == scenario::EntryStatus::kOk);
    FUZZ_CHECK(file.bytes == contents[i]);
  }
  return 0;
}
