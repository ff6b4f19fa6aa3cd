// Writes PDT10 picture files for tests and the sample game: a real LZ
// encoder for whole pictures, and the pieces to hand-make a file item by
// item when a test needs exact bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "job/bytes.h"

namespace tools {

struct PdtPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;   // width x height pixels, blue, green, red
  std::vector<std::uint8_t> mask;  // width x height opacity bytes; empty: no mask
};

// A complete file: header, pixel stream and (when the picture has one) mask
// stream, with the header's file size and mask offset filled in.
job::Bytes EncodePdt(const PdtPicture& picture);

// Limits of the two stream formats.
inline constexpr int kMaxPixelDistance = 4096;
inline constexpr int kMaxPixelCount = 16;
inline constexpr int kMinMaskCount = 2;
inline constexpr int kMaxMaskCount = 257;
inline constexpr int kMaxMaskDistance = 256;

// Groups items behind flag bytes, bit 7 first. The typed calls take values
// within the format's limits; Item writes any bytes under any flag bit, for
// streams that are meant to be wrong.
class PdtStreamWriter {
 public:
  void PixelLiteral(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
  void PixelCopy(int distance, int count);  // 1-4096 pixels back, 1-16 pixels
  void MaskLiteral(std::uint8_t value);
  void MaskCopy(int distance, int count);  // 1-256 bytes back, 2-257 bytes
  void Item(bool literal, job::ByteView bytes);

  const job::Bytes& bytes() const { return bytes_; }

 private:
  job::Bytes bytes_;
  std::size_t flag_at_ = 0;
  int bits_used_ = 8;  // of the current flag byte; 8: the next item opens a new one
};

// LZ-encoded streams of whole planes: the pixel stream of bgr.size() / 3
// pixels, the mask stream of mask.size() bytes.
job::Bytes EncodePixelStream(job::ByteView bgr);
job::Bytes EncodeMaskStream(job::ByteView mask);

// The 32-byte header with its fields as given.
job::Bytes PdtHeader(std::uint32_t file_size, std::int32_t width, std::int32_t height,
                     std::uint32_t mask_offset);

// Header followed by the streams, file size and mask offset computed.
job::Bytes AssemblePdt(std::int32_t width, std::int32_t height, job::ByteView pixel_stream,
                       std::optional<job::ByteView> mask_stream = std::nullopt);

// Overwrites a little-endian 32-bit field, for bending a header.
void PatchU32LE(job::Bytes& file, std::size_t offset, std::uint32_t value);

}  // namespace tools
