// Writes the program icon of tidemark.exe (app/tidemark.ico): a 32 x 32 and
// a 16 x 16 picture in the 16 standard colours, drawn below as text so the
// picture can be reviewed and changed in the source.
//
//   make_icon app/tidemark.ico
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// One character a pixel: '.' is transparent, 0-9 and a-f index the palette.
constexpr std::string_view kPicture32[] = {
    "................................",
    ".......000000000000000000.......",
    "......07777777777777777770......",
    "......07888888888888888880......",
    "......07800000000000000880......",
    "......0780eeeeeeeeeeee0880......",
    "......0780eeeeeeeeeeee0880......",
    "......0780eeeeeeebbbee0880......",
    "......0780eeeeeeebbbee0880......",
    "......0780eeeeeeebbbee0880......",
    "......0780eeeeeeeeeeee0880......",
    "......0780eeeeeeeeeeee0880......",
    "......0780cceecceeccee0880......",
    "......0780cccccccccccc0880......",
    "......0780cccccccccccc0880......",
    "......0780cc44cc44cc440880......",
    "......07804444444444440880......",
    "......07804444444444440880......",
    "......07804444444444440880......",
    "......07800000000000000880......",
    "......07888888888888888880......",
    "......07888888888888888880......",
    "......07888888888888888880......",
    "......0788fff8fff8fff88880......",
    "......0788fff8fff8fff88880......",
    "......0788fff8fff8fff88880......",
    "......07888888888888888880......",
    "......07888777777777788880......",
    "......07888888888888888880......",
    "......07888888888888888880......",
    ".......000000000000000000.......",
    "................................",
};

constexpr std::string_view kPicture16[] = {
    "................",
    "...0000000000...",
    "...0777777770...",
    "...0700000080...",
    "...070eebb080...",
    "...070eebb080...",
    "...070eeee080...",
    "...070cccc080...",
    "...070c4c4080...",
    "...0704444080...",
    "...0700000080...",
    "...0788888880...",
    "...078f8f8f80...",
    "...0788888880...",
    "...0000000000...",
    "................",
};

// The 16 standard colours, as the blue, green, red bytes of an icon palette.
constexpr std::uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

// Low byte first, as icon files are little-endian; bits above the lowest 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Hex digits map to 0-15, so 'e' gives 14. Every other character, capital letters included, counts
// as transparent.
int PaletteIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // transparent
}

// One icon image: header, palette, colour plane and transparency mask, both
// planes bottom-up with rows padded to four bytes.
std::vector<std::uint8_t> IconImage(const std::string_view* rows, unsigned size) {
  std::vector<std::uint8_t> out;
  // Both lengths round up to a multiple of four: size 32 gives 16 colour and 4 mask bytes a row,
  // size 16 gives 8 and, from 2 rounded up, 4.
  const unsigned colour_row = (size * 4 / 8 + 3) / 4 * 4;
  const unsigned mask_row = (size / 8 + 3) / 4 * 4;
  // From here to the four zeros follows a BITMAPINFOHEADER; the order and widths of these calls
  // are its layout and must add up to the 40 bytes declared first.
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);  // colour plane and mask together
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, (colour_row + mask_row) * size);
  // The last two of these zeros are the colour counts, where zero stands for the full 16 entries
  // of a 4-bit palette.
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (const auto& c : kPalette) {
    out.insert(out.end(), c, c + 3);
    out.push_back(0);
  }
  // The test runs before the decrement, so the unsigned y goes from size - 1 down to 0 and the
  // loop ends without using a wrapped value.
  for (unsigned y = size; y-- > 0;) {
    std::vector<std::uint8_t> row(colour_row, 0);
    for (unsigned x = 0; x < size; ++x) {
      const int index = PaletteIndex(rows[y][x]);
      // Transparent pixels get colour 0, black: where the mask is set, the colour is XORed onto
      // the background, and another value would tint it.
      const unsigned v = index < 0 ? 0 : static_cast<unsigned>(index);
      // Two pixels share a byte, the left one in the high half: 'e' followed by 'b' gives 0xEB.
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (unsigned y = size; y-- > 0;) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (unsigned x = 0; x < size; ++x) {
      // A set bit means transparent, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte
      // 1.
      if (PaletteIndex(rows[y][x]) < 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  // IconImage indexes its rows without a bounds check, so a wrong width must stop the program
  // first. The arrays must likewise keep 32 and 16 rows.
  for (const auto& row : kPicture32) {
    if (row.size() != 32) return 1;
  }
  for (const auto& row : kPicture16) {
    if (row.size() != 16) return 1;
  }
  const std::vector<std::uint8_t> images[] = {IconImage(kPicture32, 32), IconImage(kPicture16, 16)};
  const unsigned sizes[] = {32, 16};

  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, 2);
  // Image data starts after the 6-byte file header and two 16-byte directory entries, at 38. The
  // larger image takes 40 + 64 + 640 = 744 bytes, which puts the second at 782.
  std::uint32_t offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    file.push_back(static_cast<std::uint8_t>(sizes[i]));
    file.push_back(static_cast<std::uint8_t>(sizes[i]));
    file.push_back(16);  // colours
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 4);
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  // The images must follow in directory order without gaps, since the offsets above were summed
  // that way.
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // Closing comes first in the test so the file is closed even after a short write; its result
  // counts because buffered bytes may fail only when flushed.
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
