#include "scenario/archive_unpacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "job/byte_reader.h"

namespace scenario {
namespace {

constexpr std::size_t kDirectoryStart = 32;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kNameSize = 16;
constexpr std::size_t kBlockHeaderSize = 16;

}  // namespace

ArchiveDirectory ReadArchiveDirectory(job::ByteView archive, std::size_t max_entries) {
  ArchiveDirectory directory;
  const std::int32_t count = job::LoadI32LE(archive, 16);
  if (count <= 0) return directory;
  const std::size_t room = archive.size() > kDirectoryStart ? (archive.size() - kDirectoryStart) / kEntrySize : 0;
  directory.cut = room < static_cast<std::size_t>(count);
  const std::size_t listed = std::min({static_cast<std::size_t>(count), room, max_entries});
  directory.entries.reserve(listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const std::size_t at = kDirectoryStart + i * kEntrySize;
    ArchiveEntry entry;
    const job::ByteView field = archive.subspan(at, kNameSize);
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    entry.name.assign(field.begin(), end);
    entry.block_offset = job::LoadI32LE(archive, at + kNameSize);
    directory.entries.push_back(std::move(entry));
  }
  return directory;
}

std::size_t MaxUnpackedSize(std::size_t packed_size) { return packed_size / 2 * 17 + 17; }

LzStatus UnpackLz(job::ByteView packed, std::size_t unpacked_size, job::Bytes& out) {
  // Room for what the stream can produce, for the longest copy to run past
  // the size, and for the 16 bytes a copy may write past what it produces;
  // bytes never produced are zero at the end.
  constexpr std::size_t kOverwrite = 16;
  std::size_t room = std::min(unpacked_size, MaxUnpackedSize(packed.size())) + 17 + kOverwrite;
  out.assign(room, 0);
  std::uint8_t* o = out.data();
  std::size_t produced = 0;
  const std::uint8_t* in = packed.data();
  const std::size_t size = packed.size();
  std::size_t read = 0;
  unsigned flags = 0;
  int flags_left = 0;
  while (read < size && produced < unpacked_size) {
    if (flags_left == 0) {
      flags = in[read++];
      flags_left = 8;
    }
    if (flags & 0x80) {
      // The literals of all the flag's leading set bits at once.
      const std::size_t run = std::min({static_cast<std::size_t>(std::countl_one(static_cast<std::uint8_t>(flags))),
                                        static_cast<std::size_t>(flags_left), size - read, unpacked_size - produced});
      if (run == 0) break;  // no byte left for the literal
      if (size - read >= 8 && room - produced >= 8) {
        std::memcpy(o + produced, in + read, 8);  // one move; the bytes past the run are written again later
      } else {
        std::memcpy(o + produced, in + read, run);
      }
      produced += run;
      read += run;
      flags <<= run;
      flags_left -= static_cast<int>(run);
      continue;
    }
    if (size - read < 2) break;
    const unsigned word = in[read] | static_cast<unsigned>(in[read + 1]) << 8;
    read += 2;
    const std::size_t length = (word & 15u) + 2;
    const std::size_t distance = (word >> 4) + 1u;
    if (distance > produced) {
      out.resize(produced);
      return LzStatus::kReferenceOutside;
    }
    if (length + kOverwrite > room - produced) {
      // Never for a stream within MaxUnpackedSize; kept safe regardless.
      room = produced + length + kOverwrite;
      out.resize(room, 0);
      o = out.data();
    }
    std::uint8_t* to = o + produced;
    const std::uint8_t* from = to - distance;
    if (distance >= length) {
      // The source lies wholly before the copy: 16 bytes read at once, then
      // written, and the 17th of the longest copy after them.
      std::uint8_t block[kOverwrite];
      std::memcpy(block, from, kOverwrite);
      std::memcpy(to, block, kOverwrite);
      if (length > kOverwrite) to[kOverwrite] = from[kOverwrite];
    } else {
      // Byte by byte: a copy from less than its length back repeats bytes
      // it has just written.
      for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
    produced += length;
    flags <<= 1;
    --flags_left;
  }
  const bool complete = produced >= unpacked_size;
  // What the last copy wrote past the bytes produced.
  std::memset(o + produced, 0, std::min(kOverwrite, room - produced));
  out.resize(unpacked_size, 0);
  return complete ? LzStatus::kOk : LzStatus::kShort;
}

namespace {

// An entry's block as its header describes it, or why it cannot be unpacked.
struct Block {
  EntryStatus status = EntryStatus::kOk;
  std::size_t unpacked_size = 0;
  job::ByteView packed;
};

Block ReadBlock(job::ByteView archive, const ArchiveEntry& entry) {
  Block result;
  if (entry.block_offset < 0 || static_cast<std::size_t>(entry.block_offset) > archive.size() ||
      archive.size() - static_cast<std::size_t>(entry.block_offset) < kBlockHeaderSize) {
    result.status = EntryStatus::kBlockOutside;
    return result;
  }
  const job::ByteView block = archive.subspan(static_cast<std::size_t>(entry.block_offset));
  const std::int32_t unpacked = job::LoadI32LE(block, 8);
  const std::int32_t block_size = job::LoadI32LE(block, 12);
  if (block_size >= 0 && static_cast<std::size_t>(block_size) > block.size()) {
    result.status = EntryStatus::kBlockOutside;
    return result;
  }
  if (unpacked < 0 || block_size < static_cast<std::int32_t>(kBlockHeaderSize)) {
    result.status = EntryStatus::kBadSizes;
    return result;
  }
  result.packed = block.subspan(kBlockHeaderSize, static_cast<std::size_t>(block_size) - kBlockHeaderSize);
  if (static_cast<std::size_t>(unpacked) > MaxUnpackedSize(result.packed.size())) {
    result.status = EntryStatus::kBadSizes;
    return result;
  }
  result.unpacked_size = static_cast<std::size_t>(unpacked);
  return result;
}

}  // namespace

std::size_t ClaimedSize(job::ByteView archive, const ArchiveEntry& entry) {
  return ReadBlock(archive, entry).unpacked_size;
}

UnpackedEntry UnpackEntry(job::ByteView archive, const ArchiveEntry& entry) {
  UnpackedEntry result;
  const Block block = ReadBlock(archive, entry);
  result.status = block.status;
  if (block.status != EntryStatus::kOk) return result;
  switch (UnpackLz(block.packed, block.unpacked_size, result.bytes)) {
    case LzStatus::kOk:
      break;
    case LzStatus::kShort:
      result.status = EntryStatus::kShortData;
      break;
    case LzStatus::kReferenceOutside:
      result.status = EntryStatus::kReferenceOutside;
      result.bytes.clear();
      break;
  }
  return result;
}

}  // namespace scenario
