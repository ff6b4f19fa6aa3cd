// The contact sheet of the preview command: every picture of the image
// database as a thumbnail in a grid, its name under it, missing pictures
// as a grey crossed box and broken ones as a red crossed box.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "handheld/pixel_colours.h"

namespace cli {

struct RgbCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

class ContactSheet {
 public:
  // Thumbnails fit a box of this size; larger pictures are shrunk by a
  // whole factor, box-averaged, so the 160-pixel screens show at half and
  // the 320-pixel screens at a quarter of their size.
  static constexpr int kBoxWidth = 80;
  static constexpr int kBoxHeight = 60;
  static constexpr int kColumns = 32;

  explicit ContactSheet(int cells);

  // Cells are filled in order, left to right, top to bottom.
  void AddPicture(std::string_view label, int width, int height, std::span<const handheld::Rgba> pixels);
  void AddMissing(std::string_view label);
  void AddBroken(std::string_view label);

  const RgbCanvas& canvas() const { return canvas_; }

 private:
  void CellOrigin(int& x, int& y) const;
  void Label(int x, int y, std::string_view label);
  void CrossedBox(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void Put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);

  RgbCanvas canvas_;
  int next_ = 0;
};

// Every pixel repeated scale x scale times.
std::vector<std::uint8_t> Enlarge(std::span<const std::uint8_t> pixels, int width, int height, int channels,
                                  int scale);

}  // namespace cli
