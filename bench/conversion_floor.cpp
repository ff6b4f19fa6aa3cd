// conversion_floor GAME [THREADS]: what any converter of GAME must do at
// least — read every file of the game folder and decode every picture —
// on THREADS threads (default: one per core). Prints the seconds taken.
// The end-to-end benchmark sets the whole conversion against this figure.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/memory_policy.h"
#include "image/pdt_decoder.h"
#include "job/file_access.h"

int main(int argc, char** argv) {
  // The converter's own memory settings, so that the two differ only in
  // the work they do.
  cli::KeepFreedMemoryInProcess();
  if (argc < 2) {
    std::fputs("usage: conversion_floor GAME [THREADS]\n", stderr);
    return 2;
  }
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }

  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> bytes{0};
  std::atomic<int> decoded{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      image::PdtImage work = image::MakePdtImage();
      for (std::size_t i; (i = next++) < files.size();) {
        const job::FileContents f = job::ReadFileBounded(files[i], std::size_t{64} << 20);
        bytes += f.bytes.size();
        const std::string ext = files[i].extension().string();
        if ((ext == ".PDT" || ext == ".pdt") && image::DecodePdt(f.bytes, work) == image::PdtStatus::kOk) ++decoded;
      }
    });
  }
  for (std::thread& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f\n", seconds);
  std::fprintf(stderr, "%zu files, %.1f MB, %d pictures decoded, %u threads\n", files.size(), bytes.load() / 1048576.0,
               decoded.load(), threads);
  return 0;
}
