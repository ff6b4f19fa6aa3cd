// tidemark preview sorelpdt.pdb --out DIR [--scale N]: every picture of
// the image database as the handheld would show it, one PNG each named by
// its image name, and contact_sheet.png with all of them.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/commands.h"
#include "cli/contact_sheet.h"
#include "cli/database_file.h"
#include "cli/png_file.h"
#include "handheld/image_unpacker.h"
#include "handheld/pdb_reader.h"
#include "handheld/pixel_colours.h"
#include "image/image_name_table.h"
#include "job/file_access.h"

namespace cli {
namespace {

constexpr const char* kPreviewUsage =
    "usage: tidemark preview sorelpdt.pdb --out DIR [--scale N]\n"
    "  Writes every picture as DIR/NAME.png (N x N screen pixels per handheld\n"
    "  pixel, 1 to 8, default 1) and DIR/contact_sheet.png with all of them.\n"
    "  Whether a picture had a mask is not stored; a 0 pixel is shown as\n"
    "  transparent when the picture's values say it had one, or when all four\n"
    "  of its corners are 0. Missing pictures show as grey crossed boxes on\n"
    "  the sheet, broken ones as red. Exit status 1 when a picture is broken\n"
    "  or a file cannot be written.\n";

// Records past the end of the name table are named by index, so record 700 would become RECORD700.
std::string ImageName(std::size_t k) {
  const auto rows = image::ImageNameRows();
  if (k < rows.size()) return std::string(image::ImageNameOf(rows[k]));
  return "RECORD" + std::to_string(k);
}

// Flattens the colours to four bytes each in the order R, G, B, A, the layout WritePng expects for
// 4 channels.
std::vector<std::uint8_t> RgbaBytes(const std::vector<handheld::Rgba>& colours) {
  std::vector<std::uint8_t> out;
  out.reserve(colours.size() * 4);
  for (const handheld::Rgba& c : colours) out.insert(out.end(), {c.r, c.g, c.b, c.a});
  return out;
}

}  // namespace

int RunPreviewCommand(const Arguments& args) {
  std::string_view path;
  std::string_view out_dir;
  int scale = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kPreviewUsage, stdout);
      return 0;
    }
    // An option at the very end has no value to take, so it falls through to the usage branch
    // below. A value that is present is taken as it stands, even when it begins with a dash.
    if (a == "--out" && i + 1 < args.size()) {
      out_dir = args[++i];
    } else if (a == "--scale" && i + 1 < args.size()) {
      const std::string_view v = args[++i];
      const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), scale);
      // The end pointer has to reach the end of the argument: for "2x" from_chars stores 2 but
      // stops at the x, so the argument is refused.
      if (error != std::errc() || end != v.data() + v.size() || scale < 1 || scale > 8) {
        std::fprintf(stderr, "tidemark preview: --scale takes a whole number from 1 to 8\n");
        return 2;
      }
    } else if ((!a.empty() && a[0] == '-') || !path.empty()) {
      // Reached by an unknown option and by a second file name. Status 2 stands for a wrong
      // command line, status 1 for work that failed.
      std::fputs(kPreviewUsage, stderr);
      return 2;
    } else {
      path = a;
    }
  }
  if (path.empty() || out_dir.empty()) {
    std::fputs(kPreviewUsage, stderr);
    return 2;
  }
  const auto file = ReadDatabaseFile("preview", std::filesystem::path(path));
  if (!file) return 1;
  if (handheld::IdentifyDatabase(*file) != handheld::DatabaseKind::kImage) {
    std::fprintf(stderr, "tidemark preview: %.*s is not an image database (type \"aC18\", creator \"Sorl\")\n",
                 static_cast<int>(path.size()), path.data());
    return 1;
  }
  const std::filesystem::path dir(out_dir);
  std::error_code error;
  // An existing folder is no error here. Doing this before the loop ends the run early when there
  // is nowhere to write.
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "tidemark preview: cannot create %s\n", job::PathForDisplay(dir).c_str());
    return 1;
  }

  const handheld::PdbFile pdb = handheld::ReadPdb(*file, 1);
  // The header's count and the records actually read may differ; the smaller one keeps records[k]
  // in range.
  const std::size_t count = std::min<std::size_t>(pdb.header.num_records, pdb.records.size());
  ContactSheet sheet(static_cast<int>(count));
  std::size_t written = 0, missing = 0, broken = 0, unwritable = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string name = ImageName(k);
    const handheld::PdbRecord& rec = pdb.records[k];
    handheld::ImageRecord image;
    // Only a located record has its bytes unpacked; otherwise the fault set here keeps
    // PictureColours from being called.
    if (rec.located) image = handheld::UnpackImageRecord(rec.bytes);
    else image.fault = "not found in the file";
    // A missing picture gets its place on the sheet and is counted, but does not change the exit
    // status.
    if (image.missing) {
      sheet.AddMissing(name);
      ++missing;
      continue;
    }
    std::vector<handheld::Rgba> colours;
    if (image.fault.empty()) colours = handheld::PictureColours(image, handheld::MaskedReading(image));
    // Empty colours cover two cases: a fault, where they were never computed, and a picture for
    // which PictureColours gave nothing. The message tells them apart by the fault text.
    if (colours.empty()) {
      std::fprintf(stderr, "tidemark preview: %s (record %zu): %s\n", name.c_str(), k,
                   image.fault.empty() ? "a colour depth the preview cannot show" : image.fault.c_str());
      sheet.AddBroken(name);
      ++broken;
      continue;
    }
    const int width = handheld::PixelWidth(image);
    // The sheet takes the picture at its original size, because the finished sheet is enlarged as
    // a whole after the loop. Passing the enlarged pixels here would apply the scale twice.
    sheet.AddPicture(name, width, image.rows, colours);
    const std::vector<std::uint8_t> rgba = RgbaBytes(colours);
    const std::vector<std::uint8_t> big = scale == 1 ? rgba : Enlarge(rgba, width, image.rows, 4, scale);
    const std::filesystem::path png = dir / (name + ".png");
    // Width and height must be scaled along with the bytes: a 100 x 80 picture at scale 2 is
    // written as 200 x 160. A failed write is counted and the loop goes on with the next record.
    if (WritePng(png, width * scale, image.rows * scale, 4, big)) {
      ++written;
    } else {
      std::fprintf(stderr, "tidemark preview: cannot write %s\n", job::PathForDisplay(png).c_str());
      ++unwritable;
    }
  }
  const RgbCanvas& canvas = sheet.canvas();
  // The canvas has three bytes per pixel and no alpha, hence 3 here and in WritePng, against 4 for
  // the single pictures.
  const std::vector<std::uint8_t> sheet_pixels =
      scale == 1 ? canvas.rgb : Enlarge(canvas.rgb, canvas.width, canvas.height, 3, scale);
  const std::filesystem::path sheet_path = dir / "contact_sheet.png";
  const bool sheet_ok = WritePng(sheet_path, canvas.width * scale, canvas.height * scale, 3, sheet_pixels);
  if (!sheet_ok) std::fprintf(stderr, "tidemark preview: cannot write %s\n", job::PathForDisplay(sheet_path).c_str());
  std::printf("%zu pictures written, %zu missing, %zu broken; contact sheet %s (%d x %d)\n", written, missing, broken,
              sheet_ok ? job::PathForDisplay(sheet_path).c_str() : "not written", canvas.width * scale,
              canvas.height * scale);
  // The sheet is still written when pictures were broken or could not be saved, so the status is
  // settled only here, from all three results.
  return broken == 0 && unwritable == 0 && sheet_ok ? 0 : 1;
}

}  // namespace cli
