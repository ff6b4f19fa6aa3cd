// The game's scenario archive: a directory of named entries, each pointing
// at a block that holds one file packed with a byte-oriented LZ scheme.
// Pure: bytes in, bytes out.
//
//   archive  0: 16 bytes unread | 16: entry count F (int32 LE) | 20: 12 unread
//           32: F directory entries of 32 bytes
//   entry    0: name, 16 bytes, NUL-terminated within the field
//           16: offset of the entry's block from the archive start (int32 LE)
//   block    0: 8 bytes unread | 8: unpacked size U | 12: block size B,
//              this 16-byte header included | 16: B - 16 packed bytes
//
// Packed data: one flag byte before every eight tokens, its bits used from
// bit 7 down. A 1 bit is a literal byte; a 0 bit a little-endian word w
// that copies (w & 15) + 2 bytes from (w >> 4) + 1 bytes back, one byte at a
// time, so an overlapping copy repeats what it has just produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "job/bytes.h"

namespace scenario {

struct ArchiveEntry {
  std::string name;  // the field's bytes before its first NUL (all 16 without one)
  std::int32_t block_offset = 0;
};

struct ArchiveDirectory {
  std::vector<ArchiveEntry> entries;
  // The count claims more entries than the archive has room for; only the
  // entries that are there are listed.
  bool cut = false;
};

// Contract: reads only inside archive. A count of 0 or less gives no
// entries; an archive too short for its count gives the entries it holds;
// at most max_entries are listed, the first ones.
ArchiveDirectory ReadArchiveDirectory(job::ByteView archive,
                                      std::size_t max_entries = static_cast<std::size_t>(-1));

// The most bytes n packed bytes can unpack to: every two packed bytes copy
// at most 17, and the last copy may run 16 past the size asked for. A
// block that claims more than this is broken: the claim is refused before
// anything is allocated for it.
std::size_t MaxUnpackedSize(std::size_t packed_size);

enum class LzStatus {
  kOk,                // unpacked_size bytes produced
  kShort,             // the packed data ended first (also inside a token); zeros follow
  kReferenceOutside,  // a copy reached back before the start of the output
};

// Contract: reads only inside packed; out becomes exactly unpacked_size
// bytes (the produced bytes, then zeros if the data ended early), except on
// kReferenceOutside, where out holds what was produced before the bad copy.
// unpacked_size must be at most MaxUnpackedSize(packed.size()); out is
// reserved for no more than that.
LzStatus UnpackLz(job::ByteView packed, std::size_t unpacked_size, job::Bytes& out);

enum class EntryStatus {
  kOk,
  kShortData,         // extracted; the packed data ended before U bytes (zeros follow)
  kBlockOutside,      // the block header or its B bytes lie outside the archive
  kBadSizes,          // U negative or beyond what B - 16 packed bytes can hold, or B < 16
  kReferenceOutside,  // a copy reaches before the start of the file
};

struct UnpackedEntry {
  EntryStatus status = EntryStatus::kOk;
  job::Bytes bytes;  // the file (U bytes) for kOk and kShortData, else empty
};

// Contract: reads only inside archive; never allocates more than the
// entry's packed data can produce.
UnpackedEntry UnpackEntry(job::ByteView archive, const ArchiveEntry& entry);

// The size U that UnpackEntry makes the entry's file, read from its block
// header without unpacking anything; 0 for a block that UnpackEntry refuses
// before unpacking (kBlockOutside, kBadSizes).
std::size_t ClaimedSize(job::ByteView archive, const ArchiveEntry& entry);

}  // namespace scenario
