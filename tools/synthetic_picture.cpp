/*
 * Paints a picture in layers, each over the one before: sky and ground, twelve random shapes, a
 * patch of grain, then a shaded figure. All layers draw from one generator started with the seed,
 * so adding, removing or reordering a draw changes everything painted after it. The optional mask
 * is computed from the size alone and uses no random numbers.
 */
#include "tools/synthetic_picture.h"

#include <algorithm>
#include <cstddef>

#include "tools/random.h"

namespace tools {
namespace {

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

PdtPicture MakeScenePicture(int width, int height, bool with_mask, std::uint32_t seed) {
  PdtPicture picture;
  // A negative size becomes 0; the loops then do nothing and the pixel buffer stays empty.
  picture.width = std::max(width, 0);
  picture.height = std::max(height, 0);
  const int w = picture.width;
  const int h = picture.height;
  picture.bgr.assign(static_cast<std::size_t>(w) * h * 3, 0);
  Random random(seed);
  const auto put = [&](int x, int y, int b, int g, int r) {
    // Rows are stored without padding, three bytes per pixel in the order blue, green, red. There
    // is no bounds check, so callers must keep x and y inside the picture.
    std::uint8_t* p = &picture.bgr[(static_cast<std::size_t>(y) * w + x) * 3];
    p[0] = Clamp(b);
    p[1] = Clamp(g);
    p[2] = Clamp(r);
  };

  // Sky: a vertical gradient with a slight horizontal tint. Ground: flat.
  const int horizon = h * 5 / 8;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (y < horizon) {
        put(x, y, 255 - y * 80 / std::max(horizon, 1), 200 - y * 60 / std::max(horizon, 1),
            120 + x * 40 / std::max(w, 1));
      } else {
        put(x, y, 40, 90, 60);
      }
    }
  }
  // Flat-coloured rectangles and discs, like buildings and props.
  for (int k = 0; k < 12 && w > 0 && h > 0; ++k) {
    const int x0 = random.Below(w), y0 = random.Below(h);
    // At least 10 is added before clipping to the edge, so x1 is greater than x0 and each shape
    // covers some pixels.
    const int x1 = std::min(w, x0 + 10 + random.Below(std::max(w / 4, 1)));
    const int y1 = std::min(h, y0 + 10 + random.Below(std::max(h / 4, 1)));
    const int b = random.Below(256), g = random.Below(256), r = random.Below(256);
    const bool disc = k % 2 == 1;
    const std::int64_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = std::max((x1 - x0) / 2, 1),
                       ry = std::max((y1 - y0) / 2, 1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // The ellipse equation multiplied out to avoid division. The products need 64 bits: with
        // both radii at 216 the right side already exceeds a signed 32-bit int.
        if (disc && (x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx > rx * rx * ry * ry) continue;
        put(x, y, b, g, r);
      }
    }
  }
  // A patch of grain (foliage, cloth) and a shaded figure with noise.
  for (int y = h / 3; y < h / 2; ++y) {
    for (int x = w / 8; x < w * 3 / 8; ++x) {
      put(x, y, 30 + random.Below(60), 100 + random.Below(80), 20 + random.Below(40));
    }
  }
  for (int y = h / 4; y < h; ++y) {
    for (int x = w * 5 / 8; x < w * 7 / 8; ++x) {
      // Shade climbs from 0 at the left edge to just under 120 at the right; for w = 640, x runs
      // from 400 to 559 and shade from 0 to 119.
      const int shade = (x - w * 5 / 8) * 120 / std::max(w / 4, 1);
      put(x, y, 150 + shade / 2 + random.Below(9) - 4, 170 + shade / 3 + random.Below(9) - 4,
          220 - shade / 4 + random.Below(9) - 4);
    }
  }

  if (with_mask) {
    // An opaque ellipse with a soft rim, transparent outside.
    picture.mask.assign(static_cast<std::size_t>(w) * h, 0);
    const double cx = w / 2.0, cy = h / 2.0, rx = std::max(w * 0.4, 1.0), ry = std::max(h * 0.45, 1.0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        const double d = dx * dx + dy * dy;
        // The rim starts at full opacity, since (1.0 - 0.9) * 2550 is 255, and falls to 0 at d =
        // 1; d = 0.95 gives about 127.
        int value = d < 0.9 ? 255 : d < 1.0 ? static_cast<int>((1.0 - d) * 2550) : 0;
        picture.mask[static_cast<std::size_t>(y) * w + x] = Clamp(value);
      }
    }
  }
  return picture;
}

}  // namespace tools
