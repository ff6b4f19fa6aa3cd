// full_game FOLDER: a full-size synthetic game for the end-to-end
// benchmark — a picture for every one of the 824 rows of the image name
// table at 640 x 480, every third with a mask, and a scenario archive of
// the 63 files with about 3 MB of bytecode and 40,000 distinct texts.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "image/image_name_table.h"
#include "job/file_access.h"
#include "tools/large_scenario.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: full_game FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder / "pdt", ec);
  std::filesystem::create_directories(folder / "dat", ec);

  const auto rows = image::ImageNameRows();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    pool.emplace_back([&] {
      for (std::size_t k; (k = next++) < rows.size();) {
        const tools::PdtPicture picture = tools::MakeScenePicture(640, 480, k % 3 == 0, static_cast<std::uint32_t>(k + 1000));
        const std::string name(image::ImageNameOf(rows[k]));
        if (!job::WriteFileSimple(folder / "pdt" / (name + ".PDT"), tools::EncodePdt(picture))) ok = false;
      }
    });
  }
  for (std::thread& t : pool) t.join();
  if (!ok || !tools::WriteLargeScenario(folder, 3u << 20, 40000)) {
    std::fprintf(stderr, "full_game: could not write the game into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
