#include "scenario/archive_unpacker.h"

#include <algorithm>

#include "job/byte_reader.h"

namespace scenario {
namespace {

constexpr std::size_t kDirectoryStart = 32;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kNameSize = 16;
constexpr std::size_t kBlockHeaderSize = 16;

}  // namespace

ArchiveDirectory ReadArchiveDirectory(job::ByteView archive) {
  ArchiveDirectory directory;
  const std::int32_t count = job::LoadI32LE(archive, 16);
  if (count <= 0) return directory;
  const std::size_t room = archive.size() > kDirectoryStart ? (archive.size() - kDirectoryStart) / kEntrySize : 0;
  const std::size_t listed = std::min<std::size_t>(static_cast<std::size_t>(count), room);
  directory.cut = listed < static_cast<std::size_t>(count);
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
  out.clear();
  out.reserve(std::min(unpacked_size, MaxUnpackedSize(packed.size())) + 16);
  job::ByteReader reader(packed);
  std::uint8_t flags = 0;
  int flags_left = 0;
  while (!reader.at_end() && out.size() < unpacked_size) {
    if (flags_left == 0) {
      flags = reader.ReadU8();
      flags_left = 8;
    }
    if (flags & 0x80) {
      const std::uint8_t literal = reader.ReadU8();
      if (reader.overrun()) break;
      out.push_back(literal);
    } else {
      const std::uint16_t word = reader.ReadU16LE();
      if (reader.overrun()) break;
      const std::size_t length = (word & 15u) + 2;
      const std::size_t distance = (word >> 4) + 1u;
      if (distance > out.size()) return LzStatus::kReferenceOutside;
      for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = out[out.size() - distance];
        out.push_back(b);
      }
    }
    flags = static_cast<std::uint8_t>(flags << 1);
    --flags_left;
  }
  // The last copy may run past the size; a short stream leaves zeros.
  const bool complete = out.size() >= unpacked_size;
  out.resize(unpacked_size, 0);
  return complete ? LzStatus::kOk : LzStatus::kShort;
}

UnpackedEntry UnpackEntry(job::ByteView archive, const ArchiveEntry& entry) {
  UnpackedEntry result;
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
  const job::ByteView packed =
      block.subspan(kBlockHeaderSize, static_cast<std::size_t>(block_size) - kBlockHeaderSize);
  if (static_cast<std::size_t>(unpacked) > MaxUnpackedSize(packed.size())) {
    result.status = EntryStatus::kBadSizes;
    return result;
  }
  switch (UnpackLz(packed, static_cast<std::size_t>(unpacked), result.bytes)) {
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
