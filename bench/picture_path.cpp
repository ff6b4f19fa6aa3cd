// picture_path PDT_FOLDER [FORMAT] [ROUNDS]: the picture path of the
// image database build (decode, scale and convert, pack) over every PDT
// file of a folder, on one thread, once with the code this processor gets
// (the fastest packer search and pixel kernel) and once with the portable
// code, alternately ROUNDS times each (default 3). Prints the milliseconds
// of each stage per round and whether both kinds of code wrote the same
// records.
//
// A plain program, without Google Benchmark, so that the 32-bit Windows
// build carries it too: `wine build-win32/picture_path.exe
// build/bench-game/pdt` measures the code the Windows program runs.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_preparation.h"
#include "image/pdt_decoder.h"
#include "image/pixel_kernel.h"
#include "image/record_packer.h"
#include "job/file_access.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stages {
  double decode = 0;
  double prepare = 0;
  double pack = 0;
  std::vector<job::Bytes> records;
};

// The steps of ConvertPdtToRecord, with the kernel and the search given
// rather than chosen.
Stages RunPath(const std::vector<job::Bytes>& files, int format, image::detail::PixelKernel kernel,
               image::detail::MatchSearch search) {
  Stages stages;
  image::PdtImage work = image::MakePdtImage();
  image::PackScratch scratch;
  image::PackScratch packing_room;
  for (const job::Bytes& file : files) {
    auto start = Clock::now();
    if (image::DecodePdt(file, work) != image::PdtStatus::kOk) continue;
    stages.decode += MillisecondsSince(start);

    start = Clock::now();
    image::detail::PrepareImageWith(work, format, kernel);
    stages.prepare += MillisecondsSince(start);

    start = Clock::now();
    image::PackParams pack;
    pack.source = work.pixels;
    pack.width = work.width;
    pack.height = work.height;
    pack.kind = static_cast<std::uint8_t>(format + 2);
    // Into a room reused from picture to picture, then copied out, as the
    // build packs: a fresh record sized for the worst case would time the
    // allocator's page faults too.
    const std::size_t room_size = image::PackRoomNeeded(pack);
    std::uint8_t* room = packing_room.Room(room_size);
    const std::size_t length = image::detail::PackWindowMatchInto(pack, room, search, scratch);
    job::Bytes record(room, room + length);
    stages.pack += MillisecondsSince(start);
    stages.records.push_back(std::move(record));
  }
  return stages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: picture_path PDT_FOLDER [FORMAT] [ROUNDS]\n", stderr);
    return 2;
  }
  const int format = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 0)) : 0x90;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<job::Bytes> files;
  for (const auto& path : paths) files.push_back(job::ReadFileBounded(path, std::size_t{64} << 20).bytes);
  if (files.empty()) {
    std::fprintf(stderr, "picture_path: no PDT files in %s\n", argv[1]);
    return 1;
  }

  const auto kernel = image::detail::FastestPixelKernel();
  const auto search = image::detail::FastestSearch();
  std::printf("%zu PDT files, format 0x%02X; fastest here: pixel kernel %d, packer search %d\n", files.size(), format,
              static_cast<int>(kernel), static_cast<int>(search));
  bool same = true;
  for (int round = 0; round < rounds; ++round) {
    const Stages fast = RunPath(files, format, kernel, search);
    const Stages portable =
        RunPath(files, format, image::detail::PixelKernel::kScalar, image::detail::MatchSearch::kChain);
    same = same && fast.records == portable.records;
    for (const auto& [name, s] : {std::pair{"fastest ", &fast}, std::pair{"portable", &portable}}) {
      std::printf("round %d %s: decode %7.1f ms, scale+convert %7.1f ms, pack %7.1f ms, all %7.1f ms\n", round + 1, name,
                  s->decode, s->prepare, s->pack, s->decode + s->prepare + s->pack);
    }
  }
  std::printf("records of the fastest and the portable code: %s\n", same ? "identical" : "DIFFERENT");
  return same ? 0 : 1;
}
