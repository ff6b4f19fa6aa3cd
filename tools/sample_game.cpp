#include "tools/sample_game.h"

#include <cctype>
#include <system_error>

#include "image/image_name_table.h"
#include "job/file_access.h"
#include "tools/sample_scenario.h"
#include "tools/synthetic_picture.h"

namespace tools {

std::vector<SamplePicture> MakeSamplePictures() {
  const auto rows = image::ImageNameRows();
  std::vector<SamplePicture> pictures;
  // Every 14th row, plus the last: about 60 pictures across the whole table.
  for (std::size_t k = 0; k < rows.size(); k += 14) {
    pictures.push_back({std::string(image::ImageNameOf(rows[k])), {}});
  }
  if (pictures.back().name != image::ImageNameOf(rows.back())) {
    pictures.push_back({std::string(image::ImageNameOf(rows.back())), {}});
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Mostly full-screen pictures; every ninth one of another size, up to
    // the largest the converter takes; every fourth with a mask.
    int w = 640, h = 480;
    switch (i % 9) {
      case 3: w = 800; h = 600; break;
      case 6: w = 642; h = 481; break;
      case 8: w = 200; h = 150; break;
      default: break;
    }
    pictures[i].picture = MakeScenePicture(w, h, i % 4 == 1, static_cast<std::uint32_t>(i + 1));
  }
  return pictures;
}

bool WriteSampleGame(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder / "pdt", ec);
  std::filesystem::create_directories(folder / "dat", ec);
  if (ec) return false;
  const std::string ini =
      "; sample game made by tidemark's sample_game tool\r\n"
      "#CAPTION=\"Sample\"\r\n#SCREENSIZE_MOD=0\r\n";
  bool ok = job::WriteFileSimple(folder / "gameexe.ini",
                                 job::ByteView(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size()));
  const std::vector<SamplePicture> pictures = MakeSamplePictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Some files in lower case, as a copy from a disc may have them.
    std::string file = pictures[i].name + ".PDT";
    if (i % 10 == 5) {
      for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    ok = job::WriteFileSimple(folder / "pdt" / file, EncodePdt(pictures[i].picture)) && ok;
  }
  return WriteSampleScenario(folder) && ok;
}

}  // namespace tools
