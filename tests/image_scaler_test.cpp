/*
 * Holds the picture scaler against three yardsticks: block means computed directly, the float
 * algorithm, and the portable loops that the vector kernels must equal byte for byte. ScaleWhole
 * runs a given scaler into a prefilled buffer, either from a separate source or in place; Scale
 * trims the result to the output, while ScaledBuffer keeps the whole buffer for kernel
 * comparisons. Random pictures come from fixed seeds, so a failure can be repeated. The vector
 * kernel comparisons depend on the processor the tests run on.
 */
#include "image/image_scaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_test_support.h"

namespace image {
namespace {

// Rows lie end to end with no padding, the channels of a pixel side by side.
struct Picture {
  int width;
  int height;
  int channels;
  std::vector<std::uint8_t> bytes;
  std::uint8_t at(int x, int y, int c) const {
    // Boxes at the right and bottom may hang over the edge; what lies past it counts as zero.
    // Coordinates must not be negative.
    if (x >= width || y >= height) return 0;
    return bytes[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

Picture RandomPicture(int width, int height, int channels, std::uint64_t seed) {
  image_test::Random random(seed);
  Picture p{width, height, channels, std::vector<std::uint8_t>(std::size_t(width) * height * channels)};
  for (auto& v : p.bytes) v = random.Byte();
  return p;
}

// Scales p into a fresh buffer prefilled with 0xEE (or in place in a copy
// of p's bytes with room to spare), and returns output size and bytes.
struct Scaled {
  int width;
  int height;
  std::vector<std::uint8_t> bytes;
};

// The whole working buffer is kept by ScaledBuffer: past the output it
// holds whatever the scale left (0xEE, or the source in place), so a stray
// write past the output shows too.
template <typename Scaler>
Scaled ScaleWhole(const Picture& p, float factor, bool in_place, Scaler scaler) {
  std::vector<std::uint8_t> source = p.bytes;
  // Room for the padding, which dwarfs tiny pictures: one 3-channel pixel at 1/4 turns 3 bytes
  // into 4 x 2 x 3 = 24. The minimum and the extra 64 leave a filled tail even for an empty
  // picture.
  std::vector<std::uint8_t> target(std::max<std::size_t>(source.size(), 16) * 4 + 64, 0xEE);
  // In place, source and destination are the same address, so the scaler has to read each value
  // before it writes over it.
  if (in_place) std::copy(source.begin(), source.end(), target.begin());
  ScaleParams params;
  params.source = in_place ? target.data() : source.data();
  params.channels = static_cast<std::uint8_t>(p.channels);
  params.source_width = params.region_width = p.width;
  params.source_height = params.region_height = p.height;
  params.destination = target.data();
  params.horizontal_factor = params.vertical_factor = factor;
  EXPECT_EQ(scaler(params), 0);
  return {params.output_width, params.output_height, target};
}

Scaled Scale(const Picture& p, float factor, bool in_place, int (*scaler)(ScaleParams&)) {
  Scaled s = ScaleWhole(p, factor, in_place, scaler);
  // Past the output an in-place run holds source bytes and a separate one 0xEE; cutting them off
  // lets the two be compared.
  s.bytes.resize(std::size_t(s.width) * s.height * p.channels);
  return s;
}

// Compare two results only with the same in_place, as the bytes past the output depend on it.
std::vector<std::uint8_t> ScaledBuffer(const Picture& p, float factor, bool in_place, detail::PixelKernel kernel) {
  const Scaled s =
      ScaleWhole(p, factor, in_place, [&](ScaleParams& params) { return detail::ScaleImageWith(params, kernel); });
  EXPECT_EQ(s.width, ScaledWidth(p.width, factor));
  EXPECT_EQ(s.height, ScaledHeight(p.height, factor));
  return s.bytes;
}

TEST(ImageScaler, OutputSizes) {
  struct Case {
    int width, height;
    float factor;
    int out_width, out_height;
  };
  // Each side is scaled and rounded up, then the width goes up to a multiple of 4 and the height
  // to an even number: 642 x 0.25 = 160.5 gives 161, then 164; 481 x 0.25 = 120.25 gives 121, then
  // 122.
  const Case cases[] = {
      {640, 480, 0.25f, 160, 120}, {640, 480, 0.5f, 320, 240}, {642, 481, 0.25f, 164, 122},
      {800, 600, 0.25f, 200, 150}, {800, 600, 0.5f, 400, 300}, {1, 1, 0.25f, 4, 2},
      {7, 5, 0.5f, 4, 4},          {3, 3, 0.25f, 4, 2},        {0, 0, 0.25f, 0, 0},
      {10, 10, 1.0f, 12, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.factor));
    EXPECT_EQ(ScaledWidth(c.width, c.factor), c.out_width);
    EXPECT_EQ(ScaledHeight(c.height, c.factor), c.out_height);
    const Picture p = RandomPicture(c.width, c.height, 3, 1);
    const Scaled s = Scale(p, c.factor, false, ScaleImageFloat);
    EXPECT_EQ(s.width, c.out_width);
    EXPECT_EQ(s.height, c.out_height);
  }
}

// Every output value is the truncated mean of its k x k block, the block
// reading zeros past the picture's edges; the padding beyond is zero.
void ExpectBlockMeans(const Picture& p, int k, const Scaled& s) {
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < p.channels; ++c) {
        unsigned sum = 0;
        for (int dy = 0; dy < k; ++dy) {
          for (int dx = 0; dx < k; ++dx) sum += p.at(x * k + dx, y * k + dy, c);
        }
        const bool covered = x * k < p.width && y * k < p.height;
        // A block over the edge is still divided by all k * k places, so edge pixels come out
        // darker instead of averaging only the real ones.
        const unsigned expected = covered ? sum / (k * k) : 0;
        ASSERT_EQ(s.bytes[(std::size_t(y) * s.width + x) * p.channels + c], expected)
            << "pixel " << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST(ImageScaler, FullPicturesAreTruncatedBlockMeans) {
  for (float factor : {0.25f, 0.5f}) {
    for (auto scaler : {ScaleImage, ScaleImageFloat}) {
      const Picture p = RandomPicture(640, 480, 3, 2);
      ExpectBlockMeans(p, static_cast<int>(1 / factor), Scale(p, factor, true, scaler));
    }
  }
}

TEST(ImageScaler, WorkedBlocks) {
  struct Case {
    const char* name;
    int width, height;
    float factor;
    const char* source;
    const char* output;
  };
  // The smallest output of a non-empty picture is 4 x 2 pixels, hence eight bytes for one computed
  // value. In the last case 3 x 16 = 48, over 16 places, gives 3.
  const Case cases[] = {
      {"sixteen 255 values give 255", 4, 4, 0.25f, "FF*16", "FF 00 00 00 00 00 00 00"},
      {"0 0 0 1 truncates to 0", 2, 2, 0.5f, "00 00 00 01", "00 00 00 00 00 00 00 00"},
      {"3 3 3 4 gives 3", 2, 2, 0.5f, "03 03 03 04", "03 00 00 00 00 00 00 00"},
      // Three rows at 1/4: one computed row, the even padding row is zero and
      // the box's fourth row reads as zero.
      {"rows below the picture count as zero", 1, 3, 0.25f, "10 10 10", "03 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto scaler : {ScaleImage, ScaleImageFloat}) {
      Picture p{c.width, c.height, 1, image_test::Hex(c.source)};
      EXPECT_EQ(image_test::ToHex(Scale(p, c.factor, false, scaler).bytes), image_test::ToHex(image_test::Hex(c.output)));
    }
  }
}

TEST(ImageScaler, RightEdgeAtAQuarter) {
  // 642 columns: 161 computed pixels per row, the last of two real columns
  // and two zero columns, then zeros up to 164.
  Picture p{642, 4, 1, std::vector<std::uint8_t>(642 * 4, 200)};
  for (auto scaler : {ScaleImage, ScaleImageFloat}) {
    const Scaled s = Scale(p, 0.25f, false, scaler);
    ASSERT_EQ(s.width, 164);
    ASSERT_EQ(s.height, 2);
    EXPECT_EQ(s.bytes[159], 200);
    // Columns 640 and 641 over four rows: 8 x 200 = 1600, over 16 places, gives 100.
    EXPECT_EQ(s.bytes[160], 100);
    // Runs through the rest of the first row and all of the second, which is pure padding: four
    // source rows make one computed row.
    for (int x = 161; x < 164 * 2; ++x) EXPECT_EQ(s.bytes[x], 0) << x;
  }
}

TEST(ImageScaler, IntegerPathMatchesTheFloatAlgorithm) {
  image_test::Random random(5);
  for (int round = 0; round < 200; ++round) {
    const int width = 1 + random.Below(round < 100 ? 40 : 700);
    const int height = 1 + random.Below(round < 100 ? 40 : 60);
    // Channels, factor and placement change at different rates, so eight rounds in a row go
    // through all eight combinations, apart from the case excluded below.
    const int channels = round % 2 ? 3 : 1;
    const float factor = round % 4 < 2 ? 0.25f : 0.5f;
    // At 1/2 a one-column picture outgrows its source: two source rows hold 2 values per channel
    // but make an output row of 4, so writing would overtake reading. At 1/4 four source rows
    // supply those 4 and reading keeps pace.
    const bool in_place = round % 8 < 4 && !(factor == 0.5f && width == 1);
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " channels " + std::to_string(channels) +
                 " factor " + std::to_string(factor) + (in_place ? " in place" : ""));
    const Picture p = RandomPicture(width, height, channels, round);
    const Scaled fast = Scale(p, factor, in_place, ScaleImage);
    const Scaled reference = Scale(p, factor, false, ScaleImageFloat);
    ASSERT_EQ(fast.width, reference.width);
    ASSERT_EQ(fast.height, reference.height);
    ASSERT_EQ(fast.bytes, reference.bytes);
    ExpectBlockMeans(p, static_cast<int>(1 / factor), fast);
  }
}

TEST(ImageScaler, FractionalBoxesWeighThePartCovered) {
  // Factor 0.4 across: boxes of 2.5 columns. The first takes 10 + 20 + half
  // of 30, the second the other half of 30 + 40 + 50; times 0.4.
  Picture p{5, 1, 1, image_test::Hex("0A 14 1E 28 32")};
  const Scaled s = [&] {
    std::vector<std::uint8_t> target(8, 0xEE);
    ScaleParams params;
    params.source = p.bytes.data();
    params.channels = 1;
    params.source_width = params.region_width = 5;
    params.source_height = params.region_height = 1;
    params.destination = target.data();
    params.horizontal_factor = 0.4f;
    params.vertical_factor = 1.0f;
    ScaleImage(params);
    return Scaled{params.output_width, params.output_height, target};
  }();
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(s.height, 2);
  // 10 + 20 + 15 = 45, times 0.4 is 18 or 0x12; 15 + 40 + 50 = 105 gives 42 or 0x2A. The zeros pad
  // the size to 4 x 2.
  EXPECT_EQ(image_test::ToHex(s.bytes), "12 2A 00 00 00 00 00 00");
}

TEST(ImageScaler, RegionOfTheSource) {
  // The 2 x 2 block at (2, 2) of a 4 x 4 picture, at 1/2.
  Picture p{4, 4, 1, image_test::Hex("00 00 00 00 00 00 00 00 00 00 08 0C 00 00 10 14")};
  std::vector<std::uint8_t> target(8, 0xEE);
  ScaleParams params;
  params.source = p.bytes.data();
  params.channels = 1;
  // source_width is the step from row to row, the region only what is read: its first byte is at 2
  // x 4 + 2 = 10. The mean (8 + 12 + 16 + 20) / 4 = 14 is 0x0E.
  params.source_width = params.source_height = 4;
  params.region_left = params.region_top = 2;
  params.region_width = params.region_height = 2;
  params.destination = target.data();
  params.horizontal_factor = params.vertical_factor = 0.5f;
  ScaleImage(params);
  EXPECT_EQ(params.output_width, 4);
  EXPECT_EQ(params.output_height, 2);
  EXPECT_EQ(image_test::ToHex(target), "0E 00 00 00 00 00 00 00");
}

TEST(ImageScaler, FactorsOutsideTheRangeGiveNothing) {
  for (float factor : {0.0f, -0.5f, 1.5f}) {
    std::vector<std::uint8_t> source(16, 9), target(16, 0xEE);
    ScaleParams params;
    params.source = source.data();
    params.channels = 1;
    params.source_width = params.region_width = params.source_height = params.region_height = 4;
    params.destination = target.data();
    params.horizontal_factor = params.vertical_factor = factor;
    ScaleImage(params);
    EXPECT_EQ(params.output_width, 0);
    EXPECT_EQ(params.output_height, 0);
    // A refused factor must leave the destination untouched. 1.0 itself is accepted, as
    // OutputSizes shows.
    EXPECT_EQ(target, std::vector<std::uint8_t>(16, 0xEE));
  }
}


// How the source values are drawn: random, or at the ends of the range
// where the box sums are largest or a carry would show.
enum class Values { kRandom, kAllWhite, kAllBlack, kWhiteOrBlack, kNearWhite };

// A box of sixteen 255 values sums to 4080, far past what a byte holds, so values at the top
// strain the sums, while mixed 0 and 255 put full and empty neighbours side by side. The seed
// fixes the random kinds.
Picture PictureOf(int width, int height, int channels, Values values, std::uint64_t seed) {
  image_test::Random random(seed);
  Picture p{width, height, channels, std::vector<std::uint8_t>(std::size_t(width) * height * channels)};
  for (auto& v : p.bytes) {
    switch (values) {
      case Values::kRandom: v = random.Byte(); break;
      case Values::kAllWhite: v = 255; break;
      case Values::kAllBlack: v = 0; break;
      case Values::kWhiteOrBlack: v = random.Below(2) ? 255 : 0; break;
      case Values::kNearWhite: v = static_cast<std::uint8_t>(250 + random.Below(6)); break;
    }
  }
  return p;
}

TEST(ImageScaler, VectorKernelsGiveThePortableBytes) {
  const std::vector<detail::PixelKernel> kernels = image_test::VectorKernels();
  // Without this the loops below would run zero times and the test would pass having compared
  // nothing.
  if (kernels.empty()) GTEST_SKIP() << "no vector kernel runs on this processor";
  struct Size {
    int width, height;
  };
  // Tiny pictures, widths on both sides of the vector chunks (20 and 64
  // source pixels for 3 and 1 channels), odd heights, and the full sizes.
  const Size sizes[] = {{1, 1},   {2, 1},   {3, 3},    {4, 4},    {5, 7},    {19, 2},   {20, 3},
                        {21, 5},  {39, 4},  {41, 9},   {63, 1},   {64, 2},   {65, 6},   {127, 3},
                        {129, 8}, {161, 5}, {640, 480}, {642, 481}, {800, 600}};
  const Values values[] = {Values::kRandom, Values::kAllWhite, Values::kAllBlack, Values::kWhiteOrBlack,
                           Values::kNearWhite};
  for (detail::PixelKernel kernel : kernels) {
    for (const Size& size : sizes) {
      for (int channels : {1, 3}) {
        for (float factor : {0.25f, 0.5f}) {
          for (Values v : values) {
            // True for the three full sizes, from 640 x 480 = 307200 up; they run with two kinds
            // of values only, which holds down the run time.
            const bool big = size.width * size.height > 100000;
            if (big && v != Values::kRandom && v != Values::kAllWhite) continue;
            const Picture p = PictureOf(size.width, size.height, channels, v, size.width * 7 + size.height);
            for (bool in_place : {false, true}) {
              if (in_place && factor == 0.5f && size.width == 1) continue;  // the one case that needs a copy
              SCOPED_TRACE(std::string(image_test::KernelName(kernel)) + " " + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + " channels " + std::to_string(channels) + " factor " +
                           std::to_string(factor) + " values " + std::to_string(static_cast<int>(v)) +
                           (in_place ? " in place" : ""));
              ASSERT_EQ(ScaledBuffer(p, factor, in_place, kernel),
                        ScaledBuffer(p, factor, in_place, detail::PixelKernel::kScalar));
            }
          }
        }
      }
    }
  }
}

TEST(ImageScaler, VectorKernelsLeaveOtherChannelCountsToThePortableLoops) {
  // Two channels, unlike the 1 and 3 used above; the result must still equal the portable one,
  // tail of the buffer included.
  const Picture p = RandomPicture(37, 11, 2, 9);
  for (detail::PixelKernel kernel : image_test::VectorKernels()) {
    for (float factor : {0.25f, 0.5f}) {
      EXPECT_EQ(ScaledBuffer(p, factor, false, kernel), ScaledBuffer(p, factor, false, detail::PixelKernel::kScalar));
    }
  }
}

TEST(PixelKernel, TheBuildRunsTheWidestKernelTheProcessorHas) {
  EXPECT_TRUE(detail::Available(detail::PixelKernel::kScalar));
  // The library's answer is held against the test's separate query of the processor, so a build
  // that leaves the kernel out on a capable machine fails here.
  EXPECT_EQ(detail::Available(detail::PixelKernel::kAvx512), image_test::ProcessorHasAvx512Kernel());
  EXPECT_EQ(detail::FastestPixelKernel(),
            image_test::ProcessorHasAvx512Kernel() ? detail::PixelKernel::kAvx512 : detail::PixelKernel::kScalar);
}

}  // namespace
}  // namespace image
