/*
 * Builds scenario archives in memory, in two stages. PackLz and PackLzLiterals feed one file's
 * bytes to a TokenWriter, which interleaves flag bytes and tokens; PackedFile and RawFile pair
 * packed data with a name and a stated size. BuildArchive then lays out the header and a zeroed
 * directory, and fills in each offset once it knows where that file's block lands. Stated sizes
 * are stored without a check against the packed data.
 */
#include "tools/archive_packer.h"

#include <algorithm>
#include <array>
#include <vector>


namespace tools {
namespace {

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 17;
constexpr int kChainLimit = 64;

// The writers of job/ are big-endian; the archive is little-endian.
void AppendU16LE(job::Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void AppendU32LE(job::Bytes& out, std::uint32_t v) {
  AppendU16LE(out, v & 0xFFFF);
  AppendU16LE(out, v >> 16);
}
void StoreU32LE(job::Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Collects tokens and writes a flag byte before every eight of them.
class TokenWriter {
 public:
  void Literal(std::uint8_t b) {
    Flag(true);
    out_.push_back(b);
  }
  void Copy(std::size_t distance, std::size_t length) {
    Flag(false);
    // Twelve bits of distance minus 1 sit above four bits of length minus 2, so distance must be 1
    // to 4096 and length 2 to 17. Distance 3 with length 9 gives (2 << 4) | 7 = 0x27, stored as 27
    // 00.
    AppendU16LE(out_, static_cast<std::uint32_t>(((distance - 1) << 4) | (length - 2)));
  }
  job::Bytes Finish() { return std::move(out_); }

 private:
  // The first token of a group takes the top bit, and a set bit means a literal. The flag byte is
  // kept by index because growing out_ can move its storage. Unused bits of the last one stay 0,
  // which also means a copy, so the stream does not mark its own end.
  void Flag(bool literal) {
    if (bits_ == 0) {
      flag_at_ = out_.size();
      out_.push_back(0);
      bits_ = 8;
    }
    if (literal) out_[flag_at_] |= static_cast<std::uint8_t>(1u << (bits_ - 1));
    --bits_;
  }
  job::Bytes out_;
  std::size_t flag_at_ = 0;
  int bits_ = 0;
};

}  // namespace

job::Bytes PackLz(job::ByteView data) {
  TokenWriter writer;
  // Hash chains over 3-byte prefixes.
  constexpr std::size_t kHashSize = 1 << 14;
  std::vector<std::int64_t> head(kHashSize, -1);
  std::vector<std::int64_t> previous(data.size(), -1);
  const auto hash = [&](std::size_t i) {
    return ((data[i] << 6) ^ (data[i + 1] << 3) ^ data[i + 2]) & (kHashSize - 1);
  };
  const auto insert = [&](std::size_t i) {
    // The hash reads three bytes, so the last two positions never enter a chain.
    if (i + 2 >= data.size()) return;
    const std::size_t h = hash(i);
    previous[i] = head[h];
    head[h] = static_cast<std::int64_t>(i);
  };
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t best_length = 0;
    std::size_t best_distance = 0;
    if (pos + kMinMatch <= data.size()) {
      int tries = 0;
      // Chains run from the newest position back, so distances only grow: the first one beyond the
      // window ends the search, and of equally long matches the nearest wins.
      for (std::int64_t cand = head[hash(pos)]; cand >= 0 && tries < kChainLimit; cand = previous[cand], ++tries) {
        const std::size_t distance = pos - static_cast<std::size_t>(cand);
        if (distance > kWindow) break;
        std::size_t length = 0;
        // Byte by byte against the data itself, so an overlapping match
        // counts exactly what the unpacker will repeat.
        while (length < kMaxMatch && pos + length < data.size() &&
               data[static_cast<std::size_t>(cand) + length] == data[pos + length]) {
          ++length;
        }
        if (length > best_length) {
          best_length = length;
          best_distance = distance;
          if (length == kMaxMatch) break;
        }
      }
    }
    if (best_length >= kMinMatch) {
      writer.Copy(best_distance, best_length);
      // Positions inside the match are entered too, so later matches can start there.
      for (std::size_t i = 0; i < best_length; ++i) insert(pos + i);
      pos += best_length;
    } else {
      writer.Literal(data[pos]);
      insert(pos);
      ++pos;
    }
  }
  return writer.Finish();
}

job::Bytes PackLzLiterals(job::ByteView data) {
  TokenWriter writer;
  for (std::uint8_t b : data) writer.Literal(b);
  return writer.Finish();
}

ArchiveFile PackedFile(std::string name, job::ByteView data) {
  return ArchiveFile{std::move(name), PackLz(data), static_cast<std::int32_t>(data.size())};
}

ArchiveFile RawFile(std::string name, job::Bytes packed, std::int32_t unpacked_size) {
  return ArchiveFile{std::move(name), std::move(packed), unpacked_size};
}

job::Bytes BuildArchive(std::span<const ArchiveFile> files) {
  job::Bytes out(16, 0);
  AppendU32LE(out, static_cast<std::uint32_t>(files.size()));
  out.resize(32, 0);
  std::vector<std::size_t> offset_fields;
  for (const ArchiveFile& f : files) {
    const std::size_t at = out.size();
    out.resize(at + 32, 0);
    std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 16), out.begin() + static_cast<std::ptrdiff_t>(at));
    offset_fields.push_back(at + 16);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ArchiveFile& f = files[i];
    const std::size_t block = out.size();
    // Offsets count from the start of the archive: with two files the first block is at 32 + 2 *
    // 32 = 96. An override changes only the stored number; a negative one means none.
    StoreU32LE(out, offset_fields[i],
               static_cast<std::uint32_t>(f.block_offset_override >= 0 ? f.block_offset_override : block));
    out.resize(block + 8, 0);
    AppendU32LE(out, static_cast<std::uint32_t>(f.unpacked_size));
    AppendU32LE(out, static_cast<std::uint32_t>(f.block_size_override >= 0 ? f.block_size_override
                                                                            : f.packed.size() + 16));
    out.insert(out.end(), f.packed.begin(), f.packed.end());
  }
  return out;
}

}  // namespace tools
