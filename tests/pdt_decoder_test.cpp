#include "image/pdt_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "image_test_support.h"
#include "job/byte_reader.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

namespace image {
namespace {

using image_test::Hex;
using image_test::ToHex;

// A plane prefilled with a value no stream writes, so that stale bytes show.
PdtImage DirtyImage() {
  PdtImage image = MakePdtImage();
  std::fill(image.pixels.begin(), image.pixels.end(), 0xEE);
  std::fill(image.mask.begin(), image.mask.end(), 0xEE);
  image.width = 77;
  image.height = 66;
  image.has_mask = true;
  return image;
}

std::string PixelsHex(const PdtImage& image) {
  return ToHex(job::ByteView(image.pixels).first(std::size_t(image.width) * image.height * 3));
}
std::string MaskHex(const PdtImage& image) {
  return ToHex(job::ByteView(image.mask).first(std::size_t(image.width) * image.height));
}

struct StreamCase {
  const char* name;
  int width;
  int height;
  const char* pixel_stream;
  const char* mask_stream;  // nullptr: no mask
  const char* pixels;
  const char* mask;
};

// The PDT file of a case's size and streams (a mask stream is optional).
template <class Case>
job::Bytes StreamsFile(const Case& c) {
  const job::Bytes pixel_stream = Hex(c.pixel_stream);
  if (!c.mask_stream) return tools::AssemblePdt(c.width, c.height, pixel_stream);
  const job::Bytes mask_stream = Hex(c.mask_stream);
  return tools::AssemblePdt(c.width, c.height, pixel_stream, job::ByteView(mask_stream));
}

// Streams of a few items each, one behaviour a line.
const StreamCase kStreamCases[] = {
    {"eight literals behind flag FF", 8, 1,
     "FF 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18", nullptr,
     "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18", nullptr},
    {"word 0F 00 repeats the previous pixel sixteen times", 17, 1, "80 01 02 03 0F 00", nullptr,
     "[01 02 03]*17", nullptr},
    {"overlapping copy of two pixels", 6, 1, "C0 01 02 03 04 05 06 13 00", nullptr,
     "[01 02 03 04 05 06]*3", nullptr},
    {"copy from far back", 3, 1, "C0 01 02 03 04 05 06 10 00", nullptr, "01 02 03 04 05 06 01 02 03",
     nullptr},
    {"a ninth item opens a second flag byte", 9, 1,
     "FF 01 01 01 02 02 02 03 03 03 04 04 04 05 05 05 06 06 06 07 07 07 08 08 08 80 09 09 09", nullptr,
     "01 01 01 02 02 02 03 03 03 04 04 04 05 05 05 06 06 06 07 07 07 08 08 08 09 09 09", nullptr},
    {"a short stream leaves the rest of the picture zero", 2, 2, "80 01 02 03", nullptr,
     "01 02 03 00 00 00 00 00 00 00 00 00", nullptr},
    {"empty pixel stream", 1, 1, "", nullptr, "00 00 00", nullptr},
    {"mask byte pair FF 00 repeats the previous byte 257 times", 258, 1, "80 00 00 00", "80 7F FF 00",
     "00*774", "7F*258"},
    {"mask pair 00 01: two bytes from two back", 4, 1, "80 00 00 00 02 00", "C0 10 20 00 01",
     "00*12", "10 20 10 20"},
    {"mask literals and a short mask stream", 2, 2, "80 00 00 00 02 00", "C0 FF 80",
     "00*12", "FF 80 00 00"},
    // Copies that repeat more than one unit, over lengths that are no whole
    // number of repeats.
    {"three pixels repeated over sixteen more", 19, 1, "E0 01 02 03 04 05 06 07 08 09 2F 00", nullptr,
     "[01 02 03 04 05 06 07 08 09]*6 01 02 03", nullptr},
    {"mask pair 08 02: ten bytes repeating the last three", 13, 1, "", "E0 10 20 30 08 02", "00*39",
     "[10 20 30]*4 10"},
    {"mask pair FF 01: 257 bytes repeating the last two", 259, 1, "", "C0 10 20 FF 01", "00*777",
     "[10 20]*129 10"},
    // The last pixel item reads its third byte from the mask stream, as the
    // game's reader does: the stream's end is only a byte budget.
    {"an item may read past the end of its stream", 1, 1, "80 01 02", "80 09", "01 02 80", "09"},
};

TEST(PdtDecoder, DecodesStreams) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    const job::Bytes file = StreamsFile(c);
    PdtImage image = DirtyImage();
    ASSERT_EQ(DecodePdt(file, image), PdtStatus::kOk);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.has_mask, c.mask_stream != nullptr);
    EXPECT_EQ(PixelsHex(image), ToHex(Hex(c.pixels)));
    if (c.mask) {
      EXPECT_EQ(MaskHex(image), ToHex(Hex(c.mask)));
    } else {
      // No mask: the mask plane is not touched.
      EXPECT_TRUE(std::all_of(image.mask.begin(), image.mask.end(), [](auto v) { return v == 0xEE; }));
    }
    // Nothing past the picture is written.
    const std::size_t n = std::size_t(c.width) * c.height;
    EXPECT_EQ(image.pixels[n * 3], 0xEE);
    if (c.mask) {
      EXPECT_EQ(image.mask[n], 0xEE);
    }
  }
}

TEST(PdtDecoder, FileShorterThanItsHeaderSaysReadsZeros) {
  // One literal, then 17 bytes the file does not have: a zero flag byte and
  // eight zero words, each a copy of one pixel from one back.
  job::Bytes file = tools::AssemblePdt(9, 1, Hex("80 01 02 03"));
  tools::PatchU32LE(file, 8, static_cast<std::uint32_t>(file.size() + 17));
  PdtImage image = DirtyImage();
  ASSERT_EQ(DecodePdt(file, image), PdtStatus::kOk);
  EXPECT_EQ(PixelsHex(image), ToHex(Hex("[01 02 03]*9")));
}

TEST(PdtDecoder, HeaderSizesNearFourGigabytesRunOnPastThePicture) {
  // A small 9 x 1 file whose header says it is almost 4 GB long: past the
  // file a stream reads zeros, copies of one unit from one back, and goes on
  // after the picture is full, which makes it corrupt. (Counted in 32 bits,
  // its positions must not wrap around into the file either.)
  struct Case {
    const char* name;
    const char* pixel_stream;
    std::uint32_t mask_offset;  // 0: no mask
    bool mask_at_file_end;      // the mask stream starts where the file ends
  };
  const Case cases[] = {
      {"pixel stream to the end of a 4 GB file", "80 01 02 03", 0, false},
      {"pixel stream up to a mask almost 4 GB in", "80 01 02 03", 0xFFFFFFF0, false},
      {"the whole picture, then a mask stream to 4 GB", "FF [01 02 03]*8 80 01 02 03", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job::Bytes file = tools::AssemblePdt(9, 1, Hex(c.pixel_stream));
    tools::PatchU32LE(file, 8, 0xFFFFFFFF);
    tools::PatchU32LE(file, 28, c.mask_at_file_end ? static_cast<std::uint32_t>(file.size()) : c.mask_offset);
    PdtImage image = DirtyImage();
    EXPECT_EQ(DecodePdt(file, image), PdtStatus::kCorruptStream);
  }
}

TEST(PdtDecoder, ReadsAFileLargerThanOneMebibyteWhole) {
  // A valid picture near the planes' size stored mostly as literals is more
  // than 1 MiB long; every pixel past the first mebibyte must be decoded
  // from the file, not read as zero.
  tools::PdtStreamWriter stream;
  image_test::Random random(3);
  std::vector<std::uint8_t> expected;
  for (std::size_t k = 0; k < 50000 * 8; ++k) {
    const std::uint8_t b = random.Byte(), g = random.Byte(), r = random.Byte();
    stream.PixelLiteral(b, g, r);
    expected.insert(expected.end(), {b, g, r});
  }
  const int pixels = static_cast<int>(expected.size() / 3);
  const job::Bytes file = tools::AssemblePdt(pixels / 500, 500, stream.bytes());
  ASSERT_GT(file.size(), std::size_t{1} << 20);

  PdtImage image = MakePdtImage();
  ASSERT_EQ(DecodePdt(file, image), PdtStatus::kOk);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin()));
}

TEST(PdtDecoder, MaskOffsetLimits) {
  // One file, its mask offset bent: "C0 05 06" is a pixel stream of one
  // literal (its last byte read past the file's end) or a mask stream of two.
  struct Case {
    const char* name;
    std::uint32_t mask_offset;  // added to the file's size when from_end
    bool from_end;
    PdtStatus status;
    const char* pixels;
    const char* mask;
  };
  const Case cases[] = {
      {"mask offset 1", 1, false, PdtStatus::kBadHeader, nullptr, nullptr},
      {"mask offset 31", 31, false, PdtStatus::kBadHeader, nullptr, nullptr},
      {"mask offset 32: empty pixel stream", 32, false, PdtStatus::kOk, "00*6", "05 06"},
      {"mask offset at the file size: empty mask stream", 0, true, PdtStatus::kOk, "05 06 00 00 00 00", "00 00"},
      {"mask offset beyond the file size", 1, true, PdtStatus::kBadHeader, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job::Bytes file = tools::AssemblePdt(2, 1, Hex("C0 05 06"));
    tools::PatchU32LE(file, 28, c.from_end ? static_cast<std::uint32_t>(file.size()) + c.mask_offset : c.mask_offset);
    PdtImage image = DirtyImage();
    ASSERT_EQ(DecodePdt(file, image), c.status);
    if (c.status == PdtStatus::kOk) {
      EXPECT_TRUE(image.has_mask);
      EXPECT_EQ(PixelsHex(image), ToHex(Hex(c.pixels)));
      EXPECT_EQ(MaskHex(image), ToHex(Hex(c.mask)));
    }
  }
}

TEST(PdtDecoder, RefusesBadFilesWithoutTouchingTheImage) {
  struct Case {
    const char* name;
    job::Bytes file;
    PdtStatus status;
  };
  const job::Bytes good = tools::AssemblePdt(1, 1, Hex("80 01 02 03"));
  std::vector<Case> cases;
  for (std::size_t i = 0; i < 8; ++i) {
    job::Bytes file = good;
    file[i] ^= i == 4 ? 0x01 : 0x40;  // byte 4 becomes the digit 1
    cases.push_back({"signature byte", file, PdtStatus::kBadSignature});
  }
  cases.push_back({"empty file", {}, PdtStatus::kBadSignature});
  cases.push_back({"PDT1 and nothing more", Hex("50 44 54 31"), PdtStatus::kBadSignature});
  // Past its end a file reads as zeros, so a bare signature is a header whose
  // file size is 0.
  cases.push_back({"bare signature", Hex("50 44 54 31 30"), PdtStatus::kBadHeader});
  const auto with_header = [&](std::uint32_t file_size, std::int32_t width, std::int32_t height) {
    job::Bytes file = good;
    tools::PatchU32LE(file, 8, file_size);
    tools::PatchU32LE(file, 12, static_cast<std::uint32_t>(width));
    tools::PatchU32LE(file, 16, static_cast<std::uint32_t>(height));
    return file;
  };
  const auto size = static_cast<std::uint32_t>(good.size());
  cases.push_back({"negative width", with_header(size, -1, 1), PdtStatus::kBadHeader});
  cases.push_back({"negative height", with_header(size, 1, -1), PdtStatus::kBadHeader});
  cases.push_back({"800 x 601", with_header(size, 800, 601), PdtStatus::kBadHeader});
  cases.push_back({"480001 x 1", with_header(size, 480001, 1), PdtStatus::kBadHeader});
  cases.push_back({"product overflows 32 bits", with_header(size, 65536, 65536), PdtStatus::kBadHeader});
  // No pixels, but one side longer than the planes could ever hold.
  cases.push_back({"0 x 480001", with_header(size, 0, 480001), PdtStatus::kBadHeader});
  cases.push_back({"480001 x 0", with_header(size, 480001, 0), PdtStatus::kBadHeader});
  cases.push_back({"0 x 2147483647", with_header(size, 0, 2147483647), PdtStatus::kBadHeader});
  cases.push_back({"2147483647 x 0", with_header(size, 2147483647, 0), PdtStatus::kBadHeader});
  cases.push_back({"file size below the header", with_header(31, 1, 1), PdtStatus::kBadHeader});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdtImage image = DirtyImage();
    EXPECT_EQ(DecodePdt(c.file, image), c.status);
    EXPECT_EQ(image.width, 77);
    EXPECT_EQ(image.height, 66);
    EXPECT_TRUE(image.has_mask);
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](auto v) { return v == 0xEE; }));
    EXPECT_TRUE(std::all_of(image.mask.begin(), image.mask.end(), [](auto v) { return v == 0xEE; }));
  }
}

TEST(PdtDecoder, RefusesCorruptStreams) {
  struct Case {
    const char* name;
    int width;
    int height;
    const char* pixel_stream;
    const char* mask_stream;
  };
  const Case cases[] = {
      {"pixel copy with nothing before it", 4, 1, "00 00 00", nullptr},
      {"pixel copy from two back after one pixel", 4, 1, "80 01 02 03 10 00", nullptr},
      {"pixel copy from 4096 back", 4096, 2, "80 01 02 03 F0 FF", nullptr},
      {"literal past width x height", 1, 1, "C0 01 02 03 04 05 06", nullptr},
      {"copy past width x height", 2, 1, "80 01 02 03 01 00", nullptr},
      {"any pixel of a zero-width picture", 0, 5, "80 01 02 03", nullptr},
      {"zero tail past width x height", 2, 1, "80 01 02 03 00 00 00 00", nullptr},
      {"mask copy with nothing before it", 2, 1, "80 00 00 00 00 00", "00 00 00"},
      {"mask copy from two back after one byte", 4, 1, "80 00 00 00 02 00", "80 FF 00 01"},
      {"mask literal past width x height", 1, 1, "80 00 00 00", "C0 FF FF"},
      {"mask copy past width x height", 2, 1, "80 00 00 00 00 00", "80 FF 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const job::Bytes file = StreamsFile(c);
    PdtImage image = DirtyImage();
    EXPECT_EQ(DecodePdt(file, image), PdtStatus::kCorruptStream);
  }
}

TEST(PdtDecoder, ClearsWhatAnEarlierPictureLeft) {
  PdtImage image = MakePdtImage();
  const tools::PdtPicture first = tools::MakeScenePicture(64, 48, true, 1);
  ASSERT_EQ(DecodePdt(tools::EncodePdt(first), image), PdtStatus::kOk);
  // A second picture whose streams cover only its first pixel and mask byte.
  const job::Bytes mask_stream = Hex("80 FF");
  ASSERT_EQ(DecodePdt(tools::AssemblePdt(64, 48, Hex("80 01 02 03"), job::ByteView(mask_stream)), image),
            PdtStatus::kOk);
  EXPECT_EQ(image.pixels[0], 1);
  EXPECT_TRUE(std::all_of(image.pixels.begin() + 3, image.pixels.begin() + 64 * 48 * 3, [](auto v) { return v == 0; }));
  EXPECT_EQ(image.mask[0], 0xFF);
  EXPECT_TRUE(std::all_of(image.mask.begin() + 1, image.mask.begin() + 64 * 48, [](auto v) { return v == 0; }));
}

TEST(PdtDecoder, GrowsSmallPlanes) {
  PdtImage image;  // no planes at all
  ASSERT_EQ(DecodePdt(tools::AssemblePdt(1, 1, Hex("80 01 02 03")), image), PdtStatus::kOk);
  EXPECT_EQ(image.pixels.size(), std::size_t{kMaxPlanePixels} * 3);
  EXPECT_EQ(image.mask.size(), std::size_t{kMaxPlanePixels});
  EXPECT_EQ(PixelsHex(image), "01 02 03");
}

// Items of an encoded stream, for checking what the encoder uses.
struct StreamItems {
  std::set<int> copy_counts;
  std::set<int> copy_distances;
  int literals = 0;
};

StreamItems ParseStream(job::ByteView stream, bool pixels) {
  StreamItems items;
  std::size_t pos = 0;
  unsigned flags = 0;
  int bits = 0;
  while (pos < stream.size()) {
    if (bits == 0) {
      flags = stream[pos++];
      bits = 8;
    }
    if (flags & 0x80) {
      ++items.literals;
      pos += pixels ? 3 : 1;
    } else if (pixels) {
      const unsigned w = stream[pos] | stream[pos + 1] << 8;
      items.copy_counts.insert((w & 15) + 1);
      items.copy_distances.insert((w >> 4) + 1);
      pos += 2;
    } else {
      items.copy_counts.insert(stream[pos] + 2);
      items.copy_distances.insert(stream[pos + 1] + 1);
      pos += 2;
    }
    flags <<= 1;
    --bits;
  }
  return items;
}

void ExpectRoundTrip(const tools::PdtPicture& picture) {
  const job::Bytes file = tools::EncodePdt(picture);
  PdtImage image = DirtyImage();
  ASSERT_EQ(DecodePdt(file, image), PdtStatus::kOk);
  ASSERT_EQ(image.width, picture.width);
  ASSERT_EQ(image.height, picture.height);
  ASSERT_EQ(image.has_mask, !picture.mask.empty());
  EXPECT_TRUE(std::equal(picture.bgr.begin(), picture.bgr.end(), image.pixels.begin()));
  if (!picture.mask.empty()) {
    EXPECT_TRUE(std::equal(picture.mask.begin(), picture.mask.end(), image.mask.begin()));
  }
}

TEST(PdtEncoder, RoundTripsScenes) {
  const int sizes[][2] = {{640, 480}, {800, 600}, {1, 1}, {3, 7}, {333, 5}, {0, 0}, {0, 9}};
  for (const auto& size : sizes) {
    for (bool mask : {false, true}) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + (mask ? " with mask" : ""));
      ExpectRoundTrip(tools::MakeScenePicture(size[0], size[1], mask, size[0] + size[1]));
    }
  }
}

TEST(PdtEncoder, UsesEveryCopyLengthAndTheLongestDistances) {
  // Copies of random length and distance, each followed by a fresh random
  // pixel that ends it, make copies of every length; a period of exactly
  // 4096 unique pixels forces copies from the farthest allowed point.
  image_test::Random random(11);
  tools::PdtPicture picture;
  picture.width = 4096;
  picture.height = 8;
  const auto append = [&](std::uint8_t b, std::uint8_t g, std::uint8_t r) { picture.bgr.insert(picture.bgr.end(), {b, g, r}); };
  append(1, 2, 3);
  while (picture.bgr.size() < 4096 * 4 * 3) {
    const std::size_t have = picture.bgr.size() / 3;
    const int count = 1 + random.Below(16);
    const std::size_t distance = 1 + random.Below(static_cast<int>(std::min<std::size_t>(have, 4096)));
    for (int k = 0; k < count; ++k) {
      const std::size_t from = (picture.bgr.size() / 3 - distance) * 3;
      append(picture.bgr[from], picture.bgr[from + 1], picture.bgr[from + 2]);
    }
    append(random.Byte(), random.Byte(), random.Byte());
  }
  picture.bgr.resize(4096 * 4 * 3);
  for (int i = 0; i < 4096 * 4; ++i) append(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8 & 15), 200);
  picture.mask.resize(4096 * 8);
  for (std::size_t i = 0; i < picture.mask.size(); ++i) {
    // Runs of every length up to 300 between single odd bytes, and a
    // stretch with a period of 256.
    picture.mask[i] = i < 16384 ? (random.Below(150) == 0 ? random.Byte() : 255) : static_cast<std::uint8_t>(i % 256 * 7 % 256);
  }
  ExpectRoundTrip(picture);

  const job::Bytes file = tools::EncodePdt(picture);
  const std::uint32_t mask_offset = job::LoadU32LE(file, 28);
  const StreamItems pixel_items = ParseStream(job::ByteView(file).subspan(32, mask_offset - 32), true);
  const StreamItems mask_items = ParseStream(job::ByteView(file).subspan(mask_offset), false);
  EXPECT_GT(pixel_items.literals, 0);
  for (int count = 1; count <= 16; ++count) EXPECT_TRUE(pixel_items.copy_counts.count(count)) << count;
  EXPECT_TRUE(pixel_items.copy_distances.count(1));
  EXPECT_TRUE(pixel_items.copy_distances.count(4096));
  EXPECT_GT(mask_items.literals, 0);
  EXPECT_TRUE(mask_items.copy_counts.count(257));
  EXPECT_TRUE(mask_items.copy_distances.count(1));
  EXPECT_TRUE(mask_items.copy_distances.count(256));
}

TEST(PdtEncoder, StreamWriterCoversTheFormatsLimits) {
  // Hand-made streams reach every count and distance the decoder accepts.
  tools::PdtStreamWriter pixels;
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 4096; ++i) {
    pixels.PixelLiteral(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 9);
    expected.insert(expected.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 9});
  }
  for (int distance : {1, 2, 17, 1000, 4095, 4096}) {
    for (int count = 1; count <= 16; ++count) {
      pixels.PixelCopy(distance, count);
      for (int k = 0; k < count; ++k) expected.insert(expected.end(), expected.end() - distance * 3, expected.end() - distance * 3 + 3);
    }
  }
  tools::PdtStreamWriter mask;
  std::vector<std::uint8_t> expected_mask;
  for (int i = 0; i < 256; ++i) {
    mask.MaskLiteral(static_cast<std::uint8_t>(i));
    expected_mask.push_back(static_cast<std::uint8_t>(i));
  }
  // Lengths on both sides of each size of move a copy is made of, repeats
  // of several periods, and copies that lie apart.
  for (int distance : {1, 2, 3, 5, 17, 64, 65, 255, 256}) {
    for (int count : {2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 256, 257}) {
      mask.MaskCopy(distance, count);
      for (int k = 0; k < count; ++k) expected_mask.push_back(expected_mask[expected_mask.size() - distance]);
    }
  }
  // The pixels fill the first row; the mask runs on into the second.
  const int width = static_cast<int>(expected.size() / 3);
  ASSERT_GE(2 * width, static_cast<int>(expected_mask.size()));
  expected_mask.resize(2 * width, 0);
  const job::Bytes file = tools::AssemblePdt(width, 2, pixels.bytes(), job::ByteView(mask.bytes()));
  PdtImage image = MakePdtImage();
  ASSERT_EQ(DecodePdt(file, image), PdtStatus::kOk);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin()));
  EXPECT_TRUE(std::equal(expected_mask.begin(), expected_mask.end(), image.mask.begin()));
}

}  // namespace
}  // namespace image
