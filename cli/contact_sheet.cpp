/*
 * Draws a grid of labelled thumbnails onto one RGB canvas whose size is fixed at construction from
 * the expected number of cells. Each Add call asks CellOrigin for the place of cell next_, draws a
 * picture or a crossed box there, writes the label below it and then advances next_. Drawing ends
 * in Put, which clips to the canvas, so the callers do no bounds checks of their own. Enlarge
 * stands apart: it scales a raw pixel buffer and does not touch the sheet.
 */
#include "cli/contact_sheet.h"

#include <algorithm>

#include "cli/bitmap_font.h"

namespace cli {
namespace {

constexpr int kMargin = 4;
constexpr int kCellWidth = ContactSheet::kBoxWidth + 4;
constexpr int kLabelGap = 2;
// 60 + 2 + 7 + 3 = 72 pixels; the last 3 keep a label off the box in the row below.
constexpr int kCellHeight = ContactSheet::kBoxHeight + kLabelGap + kGlyphHeight + 3;
constexpr std::uint8_t kBackground = 236;

// Transparent parts of a picture show a checkerboard.
std::uint8_t Checker(int x, int y) { return ((x / 4 + y / 4) & 1) ? 204 : 252; }

}  // namespace

ContactSheet::ContactSheet(int cells) {
  // Rounded up, so 40 cells give 2 rows. Zero cells still give a canvas of one empty cell. Fewer
  // than 32 cells narrow the sheet instead of leaving blank columns.
  const int rows = std::max(1, (cells + kColumns - 1) / kColumns);
  const int columns = std::min(std::max(cells, 1), kColumns);
  canvas_.width = 2 * kMargin + columns * kCellWidth;
  canvas_.height = 2 * kMargin + rows * kCellHeight;
  canvas_.rgb.assign(static_cast<std::size_t>(canvas_.width) * static_cast<std::size_t>(canvas_.height) * 3,
                     kBackground);
}

void ContactSheet::CellOrigin(int& x, int& y) const {
  // The spare 4 pixels of a cell are split evenly, so cell 33 (column 1, row 1) starts at x = 4 +
  // 84 + 2 = 90, y = 4 + 72 = 76.
  x = kMargin + (next_ % kColumns) * kCellWidth + (kCellWidth - kBoxWidth) / 2;
  y = kMargin + (next_ / kColumns) * kCellHeight;
}

void ContactSheet::Put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Labels may be wider than their box, so coordinates can fall off the canvas; those pixels are
  // dropped.
  if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_.width) +
                          static_cast<std::size_t>(x)) * 3;
  canvas_.rgb[at] = r;
  canvas_.rgb[at + 1] = g;
  canvas_.rgb[at + 2] = b;
}

void ContactSheet::Label(int x, int y, std::string_view label) {
  const int ty = y + kBoxHeight + kLabelGap;
  // A label over 80 pixels wide gives a negative offset and sticks out on both sides: 14
  // characters are 83 wide and start 1 pixel left of the box.
  const int tx = x + (kBoxWidth - TextWidth(label)) / 2;
  for (std::size_t i = 0; i < label.size(); ++i) {
    for (int r = 0; r < kGlyphHeight; ++r) {
      const std::uint8_t bits = GlyphRow(label[i], r);
      for (int c = 0; c < kGlyphWidth; ++c) {
        if (bits & (0x10 >> c)) Put(tx + static_cast<int>(i) * kGlyphAdvance + c, ty + r, 30, 30, 30);
      }
    }
  }
}

void ContactSheet::CrossedBox(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (int i = 0; i < kBoxWidth; ++i) {
    Put(x + i, y, r, g, b);
    Put(x + i, y + kBoxHeight - 1, r, g, b);
  }
  for (int j = 0; j < kBoxHeight; ++j) {
    Put(x, y + j, r, g, b);
    Put(x + kBoxWidth - 1, y + j, r, g, b);
  }
  for (int i = 0; i < kBoxWidth; ++i) {
    // Scaled by the last indexes, 59 / 79, so the diagonals end exactly in the corners: i = 0
    // gives 0, i = 79 gives 59.
    const int j = i * (kBoxHeight - 1) / (kBoxWidth - 1);
    Put(x + i, y + j, r, g, b);
    Put(x + i, y + kBoxHeight - 1 - j, r, g, b);
  }
}

// A picture with no area or too few pixels gets the red box but still uses its cell, so later
// pictures keep their places.
void ContactSheet::AddPicture(std::string_view label, int width, int height, std::span<const handheld::Rgba> pixels) {
  int x0, y0;
  CellOrigin(x0, y0);
  if (width > 0 && height > 0 &&
      pixels.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    // The smallest whole factor that fits both sides, never enlarging. 100 x 40 gives max(1, 2, 1)
    // = 2, a 50 x 20 thumbnail placed 15 right and 20 down in the box.
    const int f = std::max({1, (width + kBoxWidth - 1) / kBoxWidth, (height + kBoxHeight - 1) / kBoxHeight});
    const int tw = (width + f - 1) / f;
    const int th = (height + f - 1) / f;
    const int ox = x0 + (kBoxWidth - tw) / 2;
    const int oy = y0 + (kBoxHeight - th) / 2;
    for (int ty = 0; ty < th; ++ty) {
      for (int tx = 0; tx < tw; ++tx) {
        // Alpha-weighted mean of the block, then laid over the checkerboard.
        unsigned long r = 0, g = 0, b = 0, a = 0, n = 0;
        // Blocks at the right and bottom edges may be cut short; n counts the pixels really read,
        // so their mean stays correct.
        for (int sy = ty * f; sy < std::min((ty + 1) * f, height); ++sy) {
          for (int sx = tx * f; sx < std::min((tx + 1) * f, width); ++sx) {
            const handheld::Rgba& p = pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(sx)];
            r += p.r * p.a;
            g += p.g * p.a;
            b += p.b * p.a;
            a += p.a;
            ++n;
          }
        }
        const int px = ox + tx;
        const int py = oy + ty;
        const unsigned long back = Checker(px, py);
        auto mix = [&](unsigned long sum) {
          // sum / 255 is the colour times the covered share; the rest shows the checker.
          return static_cast<std::uint8_t>((sum / 255 + back * (255 * n - a) / 255) / n);
        };
        Put(px, py, mix(r), mix(g), mix(b));
      }
    }
  } else {
    CrossedBox(x0, y0, 200, 40, 40);
  }
  Label(x0, y0, label);
  ++next_;
}

void ContactSheet::AddMissing(std::string_view label) {
  int x0, y0;
  CellOrigin(x0, y0);
  CrossedBox(x0, y0, 150, 150, 150);
  Label(x0, y0, label);
  ++next_;
}

void ContactSheet::AddBroken(std::string_view label) {
  int x0, y0;
  CellOrigin(x0, y0);
  CrossedBox(x0, y0, 200, 40, 40);
  Label(x0, y0, label);
  ++next_;
}

// Builds each output row once, repeating pixels sideways, then copies it scale - 1 times below.
// The one-channel row A B at scale 3 becomes three rows of A A A B B B. The sizes must not be
// negative, and pixels must hold width x height x channels bytes.
std::vector<std::uint8_t> Enlarge(std::span<const std::uint8_t> pixels, int width, int height, int channels,
                                  int scale) {
  const std::size_t c = static_cast<std::size_t>(channels);
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t s = static_cast<std::size_t>(scale);
  const std::size_t out_row = w * s * c;
  std::vector<std::uint8_t> out(out_row * h * s);
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* row = out.data() + y * s * out_row;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t* p = pixels.data() + (y * w + x) * c;
      for (std::size_t k = 0; k < s; ++k) std::copy(p, p + c, row + (x * s + k) * c);
    }
    for (std::size_t k = 1; k < s; ++k) std::copy(row, row + out_row, row + k * out_row);
  }
  return out;
}

}  // namespace cli
