/*
 * Checks the conversion of blue, green, red pixels into grey nibbles, colour cube indices and
 * 16-bit values, first against written-out bytes and a formula, then kernel against kernel. The
 * conversion tests fill a ConvertParams, run it and compare the bytes left in the destination. The
 * call also rewrites params.width, from pixels going in to the width of an output row, so params
 * are built afresh for every conversion. For the kernel tests, PlanesOf makes pictures, ConvertOn
 * runs one of them through a chosen kernel, and ExpectKernelsAgree compares the result with that
 * of the scalar kernel.
 */
#include "image/pixel_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_test_support.h"

namespace image {
namespace {

using image_test::Hex;
using image_test::ToHex;

struct Case {
  const char* name;
  std::uint8_t mode;
  int width;
  int height;
  const char* pixels;  // blue, green, red
  const char* mask;    // nullptr: no mask (threshold 0)
  // Only the bytes the conversion produces; the test compares this many from the start of the
  // plane and ignores the source bytes left behind them.
  const char* output;
  // The value params.width must hold afterwards: bytes in a row for the three colour modes, so 3
  // grey pixels give 2 and 2 pixels of 16 bits give 4. Mode 0 leaves the pixel count as it was.
  int out_width;
};

// Pixels as B G R triples; 2 x 2 blocks put one pixel in each dither cell:
// (0,0) offset index 0, (1,0) 1, (0,1) 2, (1,1) 3.
const Case kCases[] = {
    {"grey: white is 0 in every cell", kColourGrey4, 2, 2, "FF*12", nullptr, "00 00", 1},
    {"grey: black is 15 in every cell", kColourGrey4, 2, 2, "00*12", nullptr, "FF FF", 1},
    {"grey: 124 dithers to 8 then 7", kColourGrey4, 2, 2, "7C*12", nullptr, "87 77", 1},
    {"grey: first pixel in the high bits", kColourGrey4, 4, 1, "00 00 00 FF FF FF FF FF FF 00 00 00", nullptr,
     "F0 0F", 2},
    {"grey: odd width ends on a held pixel", kColourGrey4, 3, 1, "00*9", nullptr, "FF F0", 2},
    {"grey masked: opaque white 1, black 15", kColourGrey4, 2, 1, "FF FF FF 00 00 00", "FF F8", "1F", 1},
    {"grey masked: 247 and below are transparent", kColourGrey4, 4, 1, "00*12", "F7 00 F8 80", "00 F0", 2},
    {"cube: white 0, black 215", kColourCube8, 2, 1, "FF FF FF 00 00 00", nullptr, "00 D7", 2},
    {"cube: red 125, green 210, blue 95", kColourCube8, 3, 1, "00 00 FF 00 FF 00 FF 00 00", nullptr,
     "7D D2 5F", 3},
    {"cube: grey 128 gives 50 at offsets 0 and 13, 165 at 26 and 38", kColourCube8, 2, 2, "80*12", nullptr,
     "32 A5 A5 32", 2},
    {"cube masked: white 255, black 40, transparent 0", kColourCube8, 3, 1, "FF FF FF 00 00 00 00 00 00",
     "FF FF F7", "FF 28 00", 3},
    {"16-bit: white 0, black 7FFF, low byte first", kColour16, 2, 1, "FF FF FF 00 00 00", nullptr,
     "00 00 FF 7F", 4},
    {"16-bit: pure red", kColour16, 1, 1, "00 00 FF", nullptr, "E0 7F", 2},
    {"16-bit: dither offset 2 in the second cell", kColour16, 2, 1, "F9 F9 F9 F9 F9 F9", nullptr, "00 00 21 04", 4},
    {"16-bit masked: complement, transparent 0", kColour16, 2, 1, "FF FF FF 00 00 00", "FF 00", "FF FF 00 00", 4},
    {"mode 0 converts nothing", kColourNone, 2, 1, "01 02 03 04 05 06", nullptr, "01 02 03 04 05 06", 2},
};

TEST(PixelConverter, WorkedExamples) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> plane = Hex(c.pixels);
    const std::vector<std::uint8_t> mask = c.mask ? Hex(c.mask) : std::vector<std::uint8_t>{};
    ConvertParams params;
    params.source = plane.data();
    params.mask = c.mask ? mask.data() : nullptr;  // without mask, never read
    // Converting in place works because an output pixel takes at most two bytes where a source
    // pixel takes three, so writing never overtakes reading.
    params.destination = plane.data();
    params.width = c.width;
    params.height = c.height;
    params.colour_mode = c.mode;
    params.dither = true;
    // A mask value of 248 or more is opaque: in the masked grey case F7 00 F8 80 only the third
    // pixel survives, which puts F in the high half of the second byte. A threshold of 0 turns
    // masking off.
    params.mask_threshold = c.mask ? 248 : 0;
    EXPECT_EQ(ConvertPixels(params), 0);
    EXPECT_EQ(params.width, c.out_width);
    EXPECT_EQ(params.height, c.height);
    const job::Bytes expected = Hex(c.output);
    EXPECT_EQ(ToHex(job::ByteView(plane).first(expected.size())), ToHex(expected));
  }
}

// A 2 x 2 picture of one colour visits all four dither cells, so equal output in each shows that
// position no longer counts. With dither on, the same grey 124 gives 87 77 and the same cube grey
// gives 32 A5 A5 32.
TEST(PixelConverter, WithoutDitherEveryCellGetsTheFixedOffset) {
  struct Fixed {
    std::uint8_t mode;
    const char* pixels;
    const char* output;
  };
  // 124 grey + 0x80000 gives 7; 128 + 25: (127 + 25) / 51 = 2 -> 50;
  // 250 + 4: (5 + 4) >> 3 = 1 per channel -> 0x0421.
  const Fixed cases[] = {
      {kColourGrey4, "7C*12", "77 77"},
      {kColourCube8, "80*12", "32 32 32 32"},
      {kColour16, "FA*12", "21 04 21 04 21 04 21 04"},
  };
  for (const Fixed& c : cases) {
    std::vector<std::uint8_t> plane = Hex(c.pixels);
    ConvertParams params;
    params.source = params.destination = plane.data();
    params.width = 2;
    params.height = 2;
    params.colour_mode = c.mode;
    params.dither = false;
    ConvertPixels(params);
    const job::Bytes expected = Hex(c.output);
    EXPECT_EQ(ToHex(job::ByteView(plane).first(expected.size())), ToHex(expected));
  }
}

TEST(PixelConverter, GreyRowOf160PixelsIs80Bytes) {
  // Rows start on their own byte: row 1's first pixel is the high half of
  // byte 80.
  std::vector<std::uint8_t> plane(160 * 2 * 3, 0xFF);
  // Byte 480 starts row 1, so its first pixel turns black and the rest stay white. Black becomes
  // 15 in the high half of byte 80, giving F0, while bytes 79 and 81 on either side hold two white
  // pixels each.
  plane[160 * 3] = plane[160 * 3 + 1] = plane[160 * 3 + 2] = 0;
  ConvertParams params;
  params.source = params.destination = plane.data();
  params.width = 160;
  params.height = 2;
  params.colour_mode = kColourGrey4;
  ConvertPixels(params);
  EXPECT_EQ(params.width, 80);
  EXPECT_EQ(plane[79], 0x00);
  EXPECT_EQ(plane[80], 0xF0);
  EXPECT_EQ(plane[81], 0x00);
}

// Setting the top bit of a grey or cube code does not change its mode. Codes outside the known
// groups, such as 0x30 and 0xC0, map to the mode that converts nothing.
TEST(PixelConverter, ColourModeFromFormatCode) {
  EXPECT_EQ(ColourModeOf(0x00), kColourGrey4);
  EXPECT_EQ(ColourModeOf(0x80), kColourGrey4);
  EXPECT_EQ(ColourModeOf(0x10), kColourCube8);
  EXPECT_EQ(ColourModeOf(0x90), kColourCube8);
  EXPECT_EQ(ColourModeOf(0xA0), kColour16);
  EXPECT_EQ(ColourModeOf(0x30), kColourNone);
  EXPECT_EQ(ColourModeOf(0xC0), kColourNone);
}


// The colour cube written out as its definition: each inverted channel
// quantised to six levels after the dither offset, green fastest, then blue,
// then red, in two halves split on blue. Every channel value at every
// offset must give what the converter gives.
TEST(PixelConverter, CubeIndexMatchesItsDefinitionForEveryChannelValue) {
  constexpr int kOffsets[4] = {0, 26, 38, 13};  // by (x & 1) + 2 * (y & 1)
  const auto cube = [](int r, int g, int b, int o) {
    // Grey 128 at offset 0 gives 127 / 51 = 2 for each channel, so 36 + 12 + 2 = 50; at offset 26
    // it gives 153 / 51 = 3, so 108 + 54 + 0 + 3 = 165. The offsets stay below 51, so a level
    // never exceeds 5 and an index never exceeds 215.
    const int qr = (255 - r + o) / 51, qg = (255 - g + o) / 51, qb = (255 - b + o) / 51;
    return qb <= 2 ? 18 * qr + 6 * qb + qg : 108 + 18 * qr + 6 * (qb - 3) + qg;
  };
  for (bool masked : {false, true}) {
    for (int v = 0; v < 256; ++v) {
      for (int other : {0, 77, 128, 204, 255}) {
        // A 2 x 2 picture per channel under test, so all four offsets occur.
        for (int channel = 0; channel < 3; ++channel) {
          std::vector<std::uint8_t> plane(2 * 2 * 3);
          for (int p = 0; p < 4; ++p) {
            // Channel 0 is blue, 1 green and 2 red, matching the byte order in the plane; the r, g
            // and b worked out below must keep to the same order.
            for (int c = 0; c < 3; ++c) plane[p * 3 + c] = static_cast<std::uint8_t>(c == channel ? v : other);
          }
          const std::vector<std::uint8_t> mask(4, 255);
          ConvertParams params;
          params.source = plane.data();
          // The mask is passed in both passes, so the unmasked one also shows that a zero
          // threshold is enough to turn masking off.
          params.mask = mask.data();
          params.destination = plane.data();
          params.width = 2;
          params.height = 2;
          params.colour_mode = kColourCube8;
          params.dither = true;
          params.mask_threshold = masked ? 248 : 0;
          ConvertPixels(params);
          const int b = channel == 0 ? v : other, g = channel == 1 ? v : other, r = channel == 2 ? v : other;
          for (int p = 0; p < 4; ++p) {
            const int index = cube(r, g, b, kOffsets[p]);
            // Masked output is the complement, which runs from 40 for black (255 - 215) to 255 for
            // white and so leaves 0 free to mean transparent.
            ASSERT_EQ(plane[p], masked ? 255 - index : index) << "value " << v << " channel " << channel;
          }
        }
      }
    }
  }
}


// A picture's planes and the whole buffer a conversion leaves, with room
// past the pixels so a stray write shows.
struct Planes {
  int width, height;
  std::vector<std::uint8_t> pixels;  // blue, green, red
  std::vector<std::uint8_t> mask;
};

struct Converted {
  int width;
  std::vector<std::uint8_t> buffer;
};

Converted ConvertOn(const Planes& planes, std::uint8_t mode, bool masked, bool dither, bool in_place,
                    detail::PixelKernel kernel) {
  // The 64 extra bytes and the EE fill let a write beyond the output show up as a difference
  // between two kernels' buffers.
  std::vector<std::uint8_t> buffer(planes.pixels.size() + 64, 0xEE);
  if (in_place) std::copy(planes.pixels.begin(), planes.pixels.end(), buffer.begin());
  ConvertParams params;
  params.source = in_place ? buffer.data() : planes.pixels.data();
  // Unmasked runs get a null mask, so a kernel must not load mask bytes before it has looked at
  // the threshold.
  params.mask = masked ? planes.mask.data() : nullptr;
  params.destination = buffer.data();
  params.width = planes.width;
  params.height = planes.height;
  params.colour_mode = mode;
  params.dither = dither;
  params.mask_threshold = masked ? 248 : 0;
  // EXPECT rather than ASSERT, since a fatal GoogleTest assertion can only be used in a function
  // that returns void.
  EXPECT_EQ(detail::ConvertPixelsWith(params, kernel), 0);
  return {params.width, buffer};
}

// Runs 24 combinations of mode, masking, dither and placement for one picture. A failed ASSERT
// leaves only this function, so the calling test still goes on to its next picture.
void ExpectKernelsAgree(const Planes& planes, detail::PixelKernel kernel, const std::string& what) {
  for (std::uint8_t mode : {kColourGrey4, kColourCube8, kColour16}) {
    for (bool masked : {false, true}) {
      for (bool dither : {true, false}) {
        for (bool in_place : {false, true}) {
          SCOPED_TRACE(what + " mode " + std::to_string(mode) + (masked ? " masked" : "") +
                       (dither ? " dither" : " fixed offset") + (in_place ? " in place" : ""));
          const Converted fast = ConvertOn(planes, mode, masked, dither, in_place, kernel);
          const Converted reference = ConvertOn(planes, mode, masked, dither, in_place, detail::PixelKernel::kScalar);
          ASSERT_EQ(fast.width, reference.width);
          // Whole buffers are compared, not just the output: in place, even the source bytes left
          // after the output must match what the scalar kernel leaves.
          ASSERT_EQ(fast.buffer, reference.buffer);
        }
      }
    }
  }
}

// How pixel and mask values are drawn: random, at the ends of the range,
// or next to the cube's level boundaries; masks around the threshold 248.
enum class Values { kRandom, kWhiteOrBlack, kNearLevels };

Planes PlanesOf(int width, int height, Values values, std::uint64_t seed) {
  image_test::Random random(seed);
  Planes p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3),
           std::vector<std::uint8_t>(std::size_t(width) * height)};
  for (auto& v : p.pixels) {
    switch (values) {
      case Values::kRandom: v = random.Byte(); break;
      case Values::kWhiteOrBlack: v = random.Below(2) ? 255 : 0; break;
      // A cube level changes between 51k + o and the next value, where o is the dither offset, at
      // most 38; adding 0 to 39 therefore reaches both sides of every change. With k = 2 and o =
      // 38, value 140 gives 153 / 51 = 3 and 141 gives 152 / 51 = 2. The cap keeps 255 + 39 within
      // a byte.
      case Values::kNearLevels: v = static_cast<std::uint8_t>(std::min(255, 51 * random.Below(6) + random.Below(40))); break;
    }
  }
  // Three draws in four fall in 245 to 251, on both sides of 248, so opaque and transparent pixels
  // mix within one vector chunk; the rest can be any byte.
  for (auto& m : p.mask) m = random.Below(4) ? static_cast<std::uint8_t>(245 + random.Below(7)) : random.Byte();
  return p;
}

TEST(PixelConverter, VectorKernelsGiveThePortableBytes) {
  const std::vector<detail::PixelKernel> kernels = image_test::VectorKernels();
  // With no kernels the loops below would run zero times and pass; skipping makes it visible that
  // nothing was compared.
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel runs on this processor";
  struct Size {
    int width, height;
  };
  // Widths on both sides of the vector chunks (16 pixels for grey, 20 for
  // the cube), odd widths for the held grey nibble, odd heights.
  const Size sizes[] = {{0, 3},   {3, 0},   {1, 1},   {2, 1},    {3, 2},    {15, 3},   {16, 1},
                        {17, 2},  {19, 3},  {20, 2},  {21, 1},   {31, 5},   {33, 4},   {40, 3},
                        {41, 2},  {63, 3},  {164, 122}, {320, 240}, {640, 480}, {642, 481}, {800, 600}};
  for (detail::PixelKernel kernel : kernels) {
    for (const Size& size : sizes) {
      for (Values v : {Values::kRandom, Values::kWhiteOrBlack, Values::kNearLevels}) {
        // Pictures above 100000 pixels run with random values only, to limit the time: 320 x 240
        // still gets all three kinds, 640 x 480 just one.
        if (size.width * size.height > 100000 && v != Values::kRandom) continue;
        ExpectKernelsAgree(PlanesOf(size.width, size.height, v, size.width * 31 + size.height),
                           kernel, std::to_string(size.width) + "x" + std::to_string(size.height) + " values " +
                                       std::to_string(static_cast<int>(v)));
      }
    }
  }
}

// Every colour in every dither cell: a 512 x 512 picture per red value,
// green by column pair and blue by row pair, so each (green, blue) sits in
// all four cells; the mask alternates around the threshold by column.
TEST(PixelConverter, VectorKernelsGiveThePortableBytesForEveryColour) {
  const std::vector<detail::PixelKernel> kernels = image_test::VectorKernels();
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel runs on this processor";
  Planes planes{512, 512, std::vector<std::uint8_t>(512 * 512 * 3), std::vector<std::uint8_t>(512 * 512)};
  for (int y = 0; y < 512; ++y) {
    // The mask is constant within a 2 x 2 block and steps through 247, 248 and 249 from block to
    // block along both axes, so one block in three is transparent.
    for (int x = 0; x < 512; ++x) planes.mask[y * 512 + x] = static_cast<std::uint8_t>(247 + (x / 2 + y / 2) % 3);
  }
  for (detail::PixelKernel kernel : kernels) {
    for (int red = 0; red < 256; ++red) {
      for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
          std::uint8_t* p = &planes.pixels[(y * 512 + x) * 3];
          // Halving the coordinates gives each blue and green pair its own 2 x 2 block, which
          // holds one pixel for each dither offset. Only red changes between rounds, and the mask
          // is kept.
          p[0] = static_cast<std::uint8_t>(y / 2);
          p[1] = static_cast<std::uint8_t>(x / 2);
          p[2] = static_cast<std::uint8_t>(red);
        }
      }
      for (std::uint8_t mode : {kColourGrey4, kColourCube8}) {
        for (bool masked : {false, true}) {
          SCOPED_TRACE("red " + std::to_string(red) + " mode " + std::to_string(mode) + (masked ? " masked" : ""));
          ASSERT_EQ(ConvertOn(planes, mode, masked, true, false, kernel).buffer,
                    ConvertOn(planes, mode, masked, true, false, detail::PixelKernel::kScalar).buffer);
        }
      }
    }
  }
}


}  // namespace
}  // namespace image
