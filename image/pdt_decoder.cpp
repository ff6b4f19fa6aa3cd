#include "image/pdt_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "job/byte_reader.h"

namespace image {
namespace {

constexpr std::uint8_t kSignature[8] = {'P', 'D', 'T', '1', '0', 0, 0, 0};
constexpr std::uint64_t kHeaderSize = 32;

// Byte access for a stream that may run past the end of the file: missing
// bytes read as zero.
struct ZeroExtendedBytes {
  job::ByteView data;
  std::uint8_t operator[](std::size_t i) const { return i < data.size() ? data[i] : 0; }
};

// Byte access for a stream whose every read is known to lie inside the file.
struct InBoundsBytes {
  const std::uint8_t* data;
  std::uint8_t operator[](std::size_t i) const { return data[i]; }
};

// Copies length bytes from distance_bytes back, with the result of a copy
// made byte by byte forward: an overlapping copy repeats the last
// distance_bytes. Such copies are most of a mask stream (runs of one
// opacity, up to 257 bytes from 1 back) and many of the pixel stream's, so
// they are not made a byte at a time: a run of one byte is a fill, and any
// other repeat is copied once, then doubled from what is already written,
// each span a whole number of repeats.
inline void CopyBack(std::uint8_t* out, std::size_t distance_bytes, std::size_t length) {
  const std::uint8_t* from = out - distance_bytes;
  if (distance_bytes >= length) {
    std::memcpy(out, from, length);
  } else if (distance_bytes == 1) {
    std::memset(out, from[0], length);
  } else {
    std::memcpy(out, from, distance_bytes);
    for (std::size_t span = distance_bytes; span < length; span *= 2) {
      std::memcpy(out + span, out, std::min(span, length - span));
    }
  }
}

// The flag bits of the current group, from bit 7 down, in the top byte of a
// word with a marker bit just below them: when the marker reaches the top,
// the group is used up. One word, where a separate count of the bits left
// would take one more of the decoding loop's registers.
class FlagBits {
 public:
  bool Empty() const { return word_ == kMarkerAtTop; }
  void Load(std::uint8_t flags) { word_ = std::uint32_t{flags} << 24 | std::uint32_t{1} << 23; }
  // The next flag; true for a literal.
  bool Next() {
    const bool literal = (word_ & kMarkerAtTop) != 0;
    word_ <<= 1;
    return literal;
  }

 private:
  static constexpr std::uint32_t kMarkerAtTop = std::uint32_t{1} << 31;
  std::uint32_t word_ = kMarkerAtTop;
};

// Both streams: a flag byte, then one item per flag bit from bit 7 down.
// Decoding goes on while the position is before the stream's end, so the
// last item may read a little past it (into the next stream or the zeros
// beyond).
//
// Pixel items: literal 3 bytes, or a word w copying (w & 15) + 1 pixels from
// (w >> 4) + 1 pixels back.
// Each returns the number of items produced, or kCorrupt.
constexpr std::size_t kCorrupt = static_cast<std::size_t>(-1);

template <class Bytes>
std::size_t DecodePixelStream(Bytes in, std::size_t pos, std::size_t end, std::uint8_t* out, std::size_t limit) {
  std::size_t done = 0;
  FlagBits flags;
  while (pos < end) {
    if (flags.Empty()) flags.Load(in[pos++]);
    if (flags.Next()) {
      if (done >= limit) return kCorrupt;
      std::uint8_t* p = out + done * 3;
      p[0] = in[pos];
      p[1] = in[pos + 1];
      p[2] = in[pos + 2];
      pos += 3;
      done += 1;
    } else {
      const unsigned w = in[pos] | (in[pos + 1] << 8);
      pos += 2;
      const std::size_t count = (w & 15) + 1;
      const std::size_t distance = (w >> 4) + 1;
      if (distance > done || count > limit - done) return kCorrupt;
      CopyBack(out + done * 3, distance * 3, count * 3);
      done += count;
    }
  }
  return done;
}

// Mask items: literal 1 byte, or two bytes copying first + 2 bytes from
// second + 1 bytes back.
template <class Bytes>
std::size_t DecodeMaskStream(Bytes in, std::size_t pos, std::size_t end, std::uint8_t* out, std::size_t limit) {
  std::size_t done = 0;
  FlagBits flags;
  while (pos < end) {
    if (flags.Empty()) flags.Load(in[pos++]);
    if (flags.Next()) {
      if (done >= limit) return kCorrupt;
      out[done++] = in[pos++];
    } else {
      const std::size_t count = in[pos] + std::size_t{2};
      const std::size_t distance = in[pos + 1] + std::size_t{1};
      pos += 2;
      if (distance > done || count > limit - done) return kCorrupt;
      CopyBack(out + done, distance, count);
      done += count;
    }
  }
  return done;
}

// A stream's reads end at most `slack` bytes past its end; only streams
// that could reach past the file pay for the bounds check on every byte.
//
// Positions are counted in size_t, 32 bits in the Windows program: there
// 64-bit counters took the decoding loops' few registers, and a fifth of
// the decoding time. That changes nothing that is decoded. A stream the
// header starts past the file reads nothing but zeros, however far past,
// so it starts at the file's end. And every item adds at least one unit (a
// pixel or a mask byte) to the output or ends the stream as corrupt, taking
// at most 4 bytes with its share of the flag bytes; so no stream reads more
// than 4 bytes a unit before its output is full, and a stream cut to that
// length decodes the same.
template <class Decode>
std::size_t RunStream(job::ByteView file, std::uint64_t begin, std::uint64_t end, std::uint64_t slack,
                      std::size_t output_units, Decode decode) {
  const std::uint64_t most_read = std::uint64_t{4} * output_units + 8;
  const auto start = static_cast<std::size_t>(std::min<std::uint64_t>(begin, file.size()));
  const std::size_t stop = start + static_cast<std::size_t>(std::min(end - begin, most_read));
  if (end + slack <= file.size()) return decode(InBoundsBytes{file.data()}, start, stop);
  return decode(ZeroExtendedBytes{file}, start, stop);
}

}  // namespace

// The decoding loops run at a speed that depends on where they fall among
// the processor's 64-byte instruction fetch blocks, by several per cent.
// Aligned, they fall the same way in every program that links them, so a
// benchmark that sets one program's decoding against another's compares
// the same code at the same speed.
[[gnu::aligned(64)]] PdtStatus DecodePdt(job::ByteView file, PdtImage& image) {
  const ZeroExtendedBytes header{file};
  for (std::size_t i = 0; i < sizeof kSignature; ++i) {
    if (header[i] != kSignature[i]) return PdtStatus::kBadSignature;
  }
  const std::uint64_t file_size = job::LoadU32LE(file, 8);
  const std::int32_t width = job::LoadI32LE(file, 12);
  const std::int32_t height = job::LoadI32LE(file, 16);
  const std::uint64_t mask_offset = job::LoadU32LE(file, 28);

  // Each side alone must fit the planes too: a picture with no pixels
  // passes the product's test at any length of its other side, and the
  // scaler and converter walk that side row by row (an 89-byte file of
  // width 0 and height 452,984,832 took half a second a format).
  if (width < 0 || height < 0 || width > kMaxPlanePixels || height > kMaxPlanePixels) return PdtStatus::kBadHeader;
  const std::int64_t pixel_count = std::int64_t{width} * height;
  if (pixel_count > kMaxPlanePixels) return PdtStatus::kBadHeader;
  if (file_size < kHeaderSize) return PdtStatus::kBadHeader;
  if (mask_offset != 0 && (mask_offset < kHeaderSize || mask_offset > file_size)) {
    return PdtStatus::kBadHeader;
  }

  const auto pixels = static_cast<std::size_t>(pixel_count);
  if (image.pixels.size() < std::size_t{kMaxPlanePixels} * 3) {
    image.pixels.resize(std::size_t{kMaxPlanePixels} * 3);
  }
  if (image.mask.size() < std::size_t{kMaxPlanePixels}) image.mask.resize(kMaxPlanePixels);

  image.width = width;
  image.height = height;
  image.has_mask = mask_offset != 0;
  const std::uint64_t pixel_end = image.has_mask ? mask_offset : file_size;
  std::uint8_t* const pixel_out = image.pixels.data();
  const std::size_t pixels_done =
      RunStream(file, kHeaderSize, pixel_end, 3, pixels, [&](auto in, std::size_t pos, std::size_t stream_end) {
        return DecodePixelStream(in, pos, stream_end, pixel_out, pixels);
      });
  if (pixels_done == kCorrupt) return PdtStatus::kCorruptStream;
  // What the stream did not cover is zero, never an earlier picture's
  // leftovers; clearing only the rest spares a pass over the whole plane.
  std::fill(pixel_out + pixels_done * 3, pixel_out + pixels * 3, std::uint8_t{0});

  if (image.has_mask) {
    std::uint8_t* const mask_out = image.mask.data();
    const std::size_t mask_done =
        RunStream(file, mask_offset, file_size, 2, pixels, [&](auto in, std::size_t pos, std::size_t stream_end) {
          return DecodeMaskStream(in, pos, stream_end, mask_out, pixels);
        });
    if (mask_done == kCorrupt) return PdtStatus::kCorruptStream;
    std::fill(mask_out + mask_done, mask_out + pixels, std::uint8_t{0});
  }
  return PdtStatus::kOk;
}

}  // namespace image
