// A tiny built-in 5 x 7 pixel font for the labels of the contact sheet:
// digits, capital letters (small ones are drawn as capitals), the
// underscore and a few signs. Characters it lacks are drawn as a box.
#pragma once

#include <cstdint>
#include <string_view>

namespace cli {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Row r (0 at the top) of the glyph for c: bit 4 is the leftmost pixel.
std::uint8_t GlyphRow(char c, int r);

inline int TextWidth(std::string_view text) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}

}  // namespace cli
