// Writes the game's scenario archive: the LZ packing of its files and the
// directory that names them. For tests and the sample game.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "job/bytes.h"

namespace tools {

// Packs data with literals and back references (a greedy longest match of
// 3 to 17 bytes up to 4,096 bytes back; matches may overlap the bytes they
// produce). Unpacks to exactly data.
job::Bytes PackLz(job::ByteView data);

// Packs data as literals only: one 0xFF flag byte before every eight bytes.
job::Bytes PackLzLiterals(job::ByteView data);

struct ArchiveFile {
  std::string name;             // written into the 16-byte field as is (cut at 16)
  job::Bytes packed;            // the block's packed data
  std::int32_t unpacked_size;   // U of the block header
  // Set to write block fields that a test wants wrong: a block offset or a
  // block size other than the true one.
  std::int64_t block_offset_override = -1;
  std::int64_t block_size_override = -1;
};

// A file packed with PackLz.
ArchiveFile PackedFile(std::string name, job::ByteView data);

// A file with hand-made packed data and a stated unpacked size.
ArchiveFile RawFile(std::string name, job::Bytes packed, std::int32_t unpacked_size);

// The archive: header with the count, the directory, then the blocks in
// the order of the files.
job::Bytes BuildArchive(std::span<const ArchiveFile> files);

}  // namespace tools
