// What the handheld shows for pixel values: the grey scale, the colour
// cube with its inverted levels and two halves, and how a picture is
// judged to carry transparency.
#include "handheld/pixel_colours.h"

#include <gtest/gtest.h>

namespace {

using handheld::CubeColour;
using handheld::Rgba;

handheld::ImageRecord Picture(std::uint8_t format, int bytes_per_row, job::Bytes pixels) {
  handheld::ImageRecord r;
  r.format = format;
  r.kind = static_cast<std::uint8_t>(format | 2);
  r.bytes_per_row = bytes_per_row;
  r.rows = static_cast<int>(pixels.size()) / bytes_per_row;
  r.pixels = std::move(pixels);
  return r;
}

TEST(PixelColours, CubeIndicesOfTheConversion) {
  // The indices the pixel conversion gives for these colours, read back.
  EXPECT_EQ(CubeColour(0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(CubeColour(215), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(CubeColour(125), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(CubeColour(210), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(CubeColour(95), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(CubeColour(50), (Rgba{153, 153, 153, 255}));   // grey 128 at dither offset 0
  EXPECT_EQ(CubeColour(165), (Rgba{102, 102, 102, 255}));  // and at 26
  EXPECT_EQ(CubeColour(108), (Rgba{255, 255, 102, 255}));  // first cell of the second half
  EXPECT_EQ(CubeColour(216), (Rgba{255, 0, 255, 255}));    // no cell
}

TEST(PixelColours, GreyLevelsTwoToAByte) {
  const handheld::ImageRecord grey = Picture(0x00, 2, {0x0F, 0x8A});
  const std::vector<Rgba> c = handheld::PictureColours(grey, false);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], (Rgba{255, 255, 255, 255}));  // level 0, high four bits first
  EXPECT_EQ(c[1], (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(c[2], (Rgba{119, 119, 119, 255}));
  EXPECT_EQ(c[3], (Rgba{85, 85, 85, 255}));
  // Read as masked: 0 is clear, 1 white and 15 black.
  const handheld::ImageRecord masked = Picture(0x80, 2, {0x01, 0xF0});
  const std::vector<Rgba> m = handheld::PictureColours(masked, true);
  EXPECT_EQ(m[0].a, 0);
  EXPECT_EQ(m[1], (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(m[2], (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(m[3].a, 0);
}

TEST(PixelColours, MaskedColourValuesAreComplemented) {
  const handheld::ImageRecord pic = Picture(0x10, 4, {0, 255, 40, 130});
  const std::vector<Rgba> c = handheld::PictureColours(pic, true);
  EXPECT_EQ(c[0].a, 0);
  EXPECT_EQ(c[1], CubeColour(0));
  EXPECT_EQ(c[2], CubeColour(215));
  EXPECT_EQ(c[3], CubeColour(125));
}

TEST(PixelColours, JudgingWhetherAPictureHadAMask) {
  const struct {
    const char* name;
    std::uint8_t format;
    int bytes_per_row;
    job::Bytes pixels;
    bool masked;
  } cases[] = {
      {"colour value only a masked picture has", 0x10, 4, {50, 60, 216, 70}, true},
      {"colour value only an unmasked picture has", 0x10, 4, {0, 0, 39, 0}, false},
      {"both: read as unmasked", 0x10, 4, {0, 250, 39, 0}, false},
      {"undecided colour, clear corners", 0x10, 3, {0, 0, 0, 0, 100, 0, 0, 0, 0}, true},
      {"undecided colour, a corner set", 0x10, 3, {0, 0, 0, 0, 100, 0, 0, 0, 50}, false},
      {"all white", 0x10, 2, {0, 0, 0, 0}, false},
      {"grey sprite", 0x00, 2, {0x00, 0x00, 0x05, 0x50, 0x00, 0x00}, true},
      {"grey with a dark corner", 0x00, 2, {0xF0, 0x00, 0x05, 0x50, 0x00, 0x00}, false},
      {"16-bit colour is not read", 0x20, 2, {0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handheld::MaskedReading(Picture(c.format, c.bytes_per_row, c.pixels)), c.masked) << c.name;
  }
}

}  // namespace
