// PDT encode then decode: the fixture encoder's LZ streams, pixels and
// mask, must come back from the decoder exactly. The input gives the size
// (first bytes) and the pixel and mask bytes (the rest, repeated).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "image/pdt_decoder.h"
#include "tools/pdt_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  tools::PdtPicture picture;
  picture.width = 1 + data[0] % 96;
  picture.height = 1 + data[1] % 64;
  const bool with_mask = (data[2] & 1) != 0;
  // A small palette index per byte makes long repeats, which exercise the
  // back references; bit 1 of byte 2 takes the bytes as they stand.
  const bool raw = (data[2] & 2) != 0;
  const std::uint8_t* rest = data + 3;
  const std::size_t rest_size = size - 3;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  std::size_t k = 0;
  const auto next = [&] { return rest[k++ % rest_size]; };
  for (std::size_t i = 0; i < pixels; ++i) {
    if (raw) {
      picture.bgr.push_back(next());
      picture.bgr.push_back(next());
      picture.bgr.push_back(next());
    } else {
      const std::uint8_t v = next() & 3;
      picture.bgr.push_back(static_cast<std::uint8_t>(v * 85));
      picture.bgr.push_back(static_cast<std::uint8_t>(v * 40));
      picture.bgr.push_back(static_cast<std::uint8_t>(255 - v));
    }
  }
  if (with_mask) {
    for (std::size_t i = 0; i < pixels; ++i) picture.mask.push_back(raw ? next() : static_cast<std::uint8_t>((next() & 1) * 255));
  }

  const job::Bytes file = tools::EncodePdt(picture);
  // Reused as the image build reuses its work picture.
  static image::PdtImage decoded = image::MakePdtImage();
  FUZZ_CHECK(image::DecodePdt(file, decoded) == image::PdtStatus::kOk);
  FUZZ_CHECK(decoded.width == picture.width && decoded.height == picture.height);
  FUZZ_CHECK(decoded.has_mask == with_mask);
  for (std::size_t i = 0; i < picture.bgr.size(); ++i) FUZZ_CHECK(decoded.pixels[i] == picture.bgr[i]);
  for (std::size_t i = 0; i < picture.mask.size(); ++i) FUZZ_CHECK(decoded.mask[i] == picture.mask[i]);
  return 0;
}
