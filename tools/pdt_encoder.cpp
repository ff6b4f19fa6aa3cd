/*
 * Encodes a picture as a PDT10 file: a 32-byte header, a compressed pixel stream and, when there
 * is a mask, a compressed mask stream. EncodePdt trims the planes to the picture's size, runs the
 * two stream encoders and lets AssemblePdt compute the offsets and join the parts. Both encoders
 * walk their input once, find earlier positions through a hash table with chains, and hand each
 * literal or copy to PdtStreamWriter, which collects the items behind shared flag bytes. Items
 * must be written in stream order, because a copy counts back from what came before it.
 */
#include "tools/pdt_encoder.h"

#include <algorithm>
#include <cassert>

namespace tools {
namespace {

// Candidates tried per position: enough to find the long copies of flat
// areas and rows, few enough to encode a full game's pictures in seconds.
constexpr int kChainLimit = 24;

constexpr int kHashBits = 16;

// The product wraps at 32 bits and its top 16 bits are kept, so the result always fits the head
// tables of 65536 entries.
inline std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - kHashBits); }

}  // namespace

void PdtStreamWriter::Item(bool literal, job::ByteView bytes) {
  if (bits_used_ == 8) {
    // The flag byte is remembered by index, as inserting items may move the buffer.
    flag_at_ = bytes_.size();
    bytes_.push_back(0);
    bits_used_ = 0;
  }
  // Literals set their bit and copies leave it clear: literal, copy, literal gives 0xA0.
  if (literal) bytes_[flag_at_] |= static_cast<std::uint8_t>(0x80 >> bits_used_);
  ++bits_used_;
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void PdtStreamWriter::PixelLiteral(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  const std::uint8_t item[3] = {blue, green, red};
  Item(true, item);
}

void PdtStreamWriter::PixelCopy(int distance, int count) {
  assert(distance >= 1 && distance <= kMaxPixelDistance && count >= 1 && count <= kMaxPixelCount);
  // Distance takes the upper 12 bits and count the lower 4, both less one: distance 640 with count
  // 16 gives 0x27FF, stored as FF 27.
  const unsigned w = static_cast<unsigned>((distance - 1) << 4 | (count - 1));
  const std::uint8_t item[2] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
  Item(false, item);
}

void PdtStreamWriter::MaskLiteral(std::uint8_t value) {
  const std::uint8_t item[1] = {value};
  Item(true, item);
}

void PdtStreamWriter::MaskCopy(int distance, int count) {
  assert(distance >= 1 && distance <= kMaxMaskDistance && count >= kMinMaskCount &&
         count <= kMaxMaskCount);
  // Storing count - 2 and distance - 1 fits both ranges exactly into a byte: 257 and 256 each
  // become 255.
  const std::uint8_t item[2] = {static_cast<std::uint8_t>(count - 2),
                                static_cast<std::uint8_t>(distance - 1)};
  Item(false, item);
}

// Greedy LZ over whole pixels with a hash chain keyed on the pixel value. A
// copy of even one pixel (2 bytes) beats a literal (3 bytes), so every match
// found is taken.
job::Bytes EncodePixelStream(job::ByteView bgr) {
  // One or two bytes left over after the last whole pixel are ignored.
  const std::size_t n = bgr.size() / 3;
  std::vector<std::uint32_t> key(n);
  for (std::size_t i = 0; i < n; ++i) {
    key[i] = bgr[3 * i] | bgr[3 * i + 1] << 8 | static_cast<std::uint32_t>(bgr[3 * i + 2]) << 16;
  }
  // head holds the newest position for each hash and prev links it to the one before; -1 ends a
  // chain.
  std::vector<std::int32_t> head(std::size_t{1} << kHashBits, -1);
  std::vector<std::int32_t> prev(n, -1);
  const auto insert = [&](std::size_t i) {
    const std::uint32_t h = Hash(key[i]);
    prev[i] = head[h];
    head[h] = static_cast<std::int32_t>(i);
  };

  PdtStreamWriter out;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t max_count = std::min<std::size_t>(kMaxPixelCount, n - i);
    std::size_t best_count = 0;
    std::size_t best_distance = 0;
    int steps = 0;
    // Chains run from newest to oldest, so the first candidate out of range ends the search. Hash
    // collisions skipped below use up steps too.
    for (std::int32_t j = head[Hash(key[i])]; j >= 0 && i - j <= kMaxPixelDistance && steps < kChainLimit;
         j = prev[j], ++steps) {
      if (key[j] != key[i]) continue;
      // The match may run past i into the pixels being encoded: 20 equal pixels become one
      // literal, a copy of 16 and a copy of 3, both at distance 1. A decoder must therefore copy
      // pixel by pixel.
      std::size_t count = 1;
      while (count < max_count && key[j + count] == key[i + count]) ++count;
      if (count > best_count) {
        best_count = count;
        best_distance = i - j;
        if (count == max_count) break;
      }
    }
    if (best_count == 0) {
      out.PixelLiteral(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
      best_count = 1;
    } else {
      out.PixelCopy(static_cast<int>(best_distance), static_cast<int>(best_count));
    }
    // Positions inside a copy are entered as well, so later matches can start there; entering them
    // after the search keeps i from matching itself.
    for (std::size_t k = 0; k < best_count; ++k) insert(i + k);
    i += best_count;
  }
  return out.bytes();
}

// Greedy LZ over bytes with a hash chain keyed on byte pairs, since a copy
// is at least two bytes long.
job::Bytes EncodeMaskStream(job::ByteView mask) {
  const std::size_t n = mask.size();
  std::vector<std::int32_t> head(std::size_t{1} << kHashBits, -1);
  std::vector<std::int32_t> prev(n, -1);
  const auto pair_hash = [&](std::size_t i) { return Hash(mask[i] | mask[i + 1] << 8); };
  const auto insert = [&](std::size_t i) {
    // The last byte starts no pair, and hashing it would read past the end.
    if (i + 1 >= n) return;
    const std::uint32_t h = pair_hash(i);
    prev[i] = head[h];
    head[h] = static_cast<std::int32_t>(i);
  };

  PdtStreamWriter out;
  std::size_t i = 0;
  while (i < n) {
    std::size_t best_count = 0;
    std::size_t best_distance = 0;
    if (i + 1 < n) {
      const std::size_t max_count = std::min<std::size_t>(kMaxMaskCount, n - i);
      int steps = 0;
      for (std::int32_t j = head[pair_hash(i)]; j >= 0 && i - j <= kMaxMaskDistance && steps < kChainLimit;
           j = prev[j], ++steps) {
        // Counting from zero checks the hashed pair itself, so a collision yields fewer than two
        // equal bytes and is dropped below.
        std::size_t count = 0;
        while (count < max_count && mask[j + count] == mask[i + count]) ++count;
        if (count >= kMinMaskCount && count > best_count) {
          best_count = count;
          best_distance = i - j;
          if (count == max_count) break;
        }
      }
    }
    if (best_count == 0) {
      out.MaskLiteral(mask[i]);
      best_count = 1;
    } else {
      out.MaskCopy(static_cast<int>(best_distance), static_cast<int>(best_count));
    }
    for (std::size_t k = 0; k < best_count; ++k) insert(i + k);
    i += best_count;
  }
  return out.bytes();
}

job::Bytes PdtHeader(std::uint32_t file_size, std::int32_t width, std::int32_t height,
                     std::uint32_t mask_offset) {
  // Made at full size first: growing the 8-byte signature to 32 bytes makes
  // GCC 12 warn about a copy it imagines past the end.
  job::Bytes header(32, 0);
  constexpr char kSignature[] = "PDT10";
  // Copies five characters without the terminating zero; the header bytes no call here writes stay
  // zero.
  std::copy(kSignature, kSignature + 5, header.begin());
  PatchU32LE(header, 8, file_size);
  PatchU32LE(header, 12, static_cast<std::uint32_t>(width));
  PatchU32LE(header, 16, static_cast<std::uint32_t>(height));
  PatchU32LE(header, 28, mask_offset);
  return header;
}

job::Bytes AssemblePdt(std::int32_t width, std::int32_t height, job::ByteView pixel_stream,
                       std::optional<job::ByteView> mask_stream) {
  // Offset 0 marks a picture without a mask. With a 100-byte pixel stream the mask starts at 132.
  const std::size_t mask_offset = mask_stream ? 32 + pixel_stream.size() : 0;
  const std::size_t file_size = 32 + pixel_stream.size() + (mask_stream ? mask_stream->size() : 0);
  job::Bytes file = PdtHeader(static_cast<std::uint32_t>(file_size), width, height,
                              static_cast<std::uint32_t>(mask_offset));
  file.insert(file.end(), pixel_stream.begin(), pixel_stream.end());
  if (mask_stream) file.insert(file.end(), mask_stream->begin(), mask_stream->end());
  return file;
}

job::Bytes EncodePdt(const PdtPicture& picture) {
  // Negative sizes count as zero pixels here, while the header still gets the width and height as
  // given.
  const std::size_t pixels = static_cast<std::size_t>(std::max(picture.width, 0)) *
                             static_cast<std::size_t>(std::max(picture.height, 0));
  // Surplus bytes are cut off; a plane that is too short is encoded as it is, without padding.
  const job::ByteView bgr = job::ByteView(picture.bgr).first(std::min(picture.bgr.size(), pixels * 3));
  const job::Bytes pixel_stream = EncodePixelStream(bgr);
  if (picture.mask.empty()) return AssemblePdt(picture.width, picture.height, pixel_stream);
  const job::ByteView mask = job::ByteView(picture.mask).first(std::min(picture.mask.size(), pixels));
  const job::Bytes mask_stream = EncodeMaskStream(mask);
  return AssemblePdt(picture.width, picture.height, pixel_stream, job::ByteView(mask_stream));
}

void PatchU32LE(job::Bytes& file, std::size_t offset, std::uint32_t value) {
  // A field reaching past the end grows the file with zeros, so any offset can be patched.
  if (file.size() < offset + 4) file.resize(offset + 4, 0);
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace tools
