// The picture pipeline stage by stage on a 640 x 480 scene, and the
// window-match packer against zlib's fastest level on the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "image/image_preparation.h"
#include "image/image_scaler.h"
#include "image/pdt_decoder.h"
#include "image/pixel_converter.h"
#include "image/record_packer.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

namespace {

// The picture every stage works on has a mask, like a third of a game's;
// the packer and zlib also get one without, like the rest, whose colours
// run over the whole picture and pack more slowly.
struct Fixture {
  tools::PdtPicture scene = tools::MakeScenePicture(640, 480, true, 2024);
  job::Bytes file = tools::EncodePdt(scene);
  // The converted picture for each format the job writes, by (format, masked).
  std::map<std::pair<int, int>, job::Bytes> converted;
  std::map<std::pair<int, int>, std::pair<int, int>> geometry;  // bytes per row, rows

  Fixture() {
    const job::Bytes unmasked_file = tools::EncodePdt(tools::MakeScenePicture(640, 480, false, 2025));
    for (int masked : {1, 0}) {
      for (int format : {0x00, 0x10, 0x80, 0x90}) {
        image::PdtImage work = image::MakePdtImage();
        if (image::DecodePdt(masked ? file : unmasked_file, work) != image::PdtStatus::kOk) std::abort();
        image::PrepareImage(work, format);
        converted[{format, masked}].assign(work.pixels.begin(), work.pixels.begin() + work.width * work.height);
        geometry[{format, masked}] = {work.width, work.height};
      }
    }
  }
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

void BM_Decode(benchmark::State& state) {
  const Fixture& f = TheFixture();
  image::PdtImage work = image::MakePdtImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(image::DecodePdt(f.file, work));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.file.size()));
}
BENCHMARK(BM_Decode);

// Scales the decoded pixels (3 channels) at 1/4 or 1/2 into a second plane;
// in place does the same work, but would need a fresh picture each time.
template <int (*kScale)(image::ScaleParams&)>
void ScaleScene(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const float factor = state.range(0) == 4 ? 0.25f : 0.5f;
  std::vector<std::uint8_t> out(f.scene.bgr.size());
  for (auto _ : state) {
    image::ScaleParams params;
    params.source = f.scene.bgr.data();
    params.channels = 3;
    params.source_width = params.region_width = 640;
    params.source_height = params.region_height = 480;
    params.destination = out.data();
    params.horizontal_factor = params.vertical_factor = factor;
    kScale(params);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.scene.bgr.size()));
}

// The scaler as the build runs it, and the float algorithm it must match.
void BM_Scale(benchmark::State& state) { ScaleScene<image::ScaleImage>(state); }
BENCHMARK(BM_Scale)->Arg(4)->Arg(2);
void BM_ScaleFloat(benchmark::State& state) { ScaleScene<image::ScaleImageFloat>(state); }
BENCHMARK(BM_ScaleFloat)->Arg(4)->Arg(2);
// The portable loops the vector kernels replace, where the processor has them.
int ScalePortable(image::ScaleParams& params) {
  return image::detail::ScaleImageWith(params, image::detail::PixelKernel::kScalar);
}
void BM_ScalePortable(benchmark::State& state) { ScaleScene<ScalePortable>(state); }
BENCHMARK(BM_ScalePortable)->Arg(4)->Arg(2);

// Converts the 320 x 240 scaled scene, masked, to grey (1) or the cube (2),
// as the build does or on the portable loops.
template <image::detail::PixelKernel (*kKernel)()>
void ConvertScene(benchmark::State& state) {
  const Fixture& f = TheFixture();
  static const auto scaled = [&] {
    std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> planes;
    planes.first.resize(f.scene.bgr.size());
    planes.second.resize(f.scene.mask.size());
    for (int channels : {3, 1}) {
      image::ScaleParams params;
      params.source = channels == 3 ? f.scene.bgr.data() : f.scene.mask.data();
      params.channels = static_cast<std::uint8_t>(channels);
      params.source_width = params.region_width = 640;
      params.source_height = params.region_height = 480;
      params.destination = channels == 3 ? planes.first.data() : planes.second.data();
      params.horizontal_factor = params.vertical_factor = 0.5f;
      image::ScaleImage(params);
    }
    return planes;
  }();
  std::vector<std::uint8_t> out(320 * 240 * 3);
  for (auto _ : state) {
    image::ConvertParams params;
    params.source = scaled.first.data();
    params.mask = scaled.second.data();
    params.destination = out.data();
    params.width = 320;
    params.height = 240;
    params.colour_mode = static_cast<std::uint8_t>(state.range(0));
    params.mask_threshold = 248;
    image::detail::ConvertPixelsWith(params, kKernel());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 320 * 240 * 3);
}

image::detail::PixelKernel PortableKernel() { return image::detail::PixelKernel::kScalar; }
void BM_Convert(benchmark::State& state) { ConvertScene<image::detail::FastestPixelKernel>(state); }
BENCHMARK(BM_Convert)->Arg(1)->Arg(2);
void BM_ConvertPortable(benchmark::State& state) { ConvertScene<PortableKernel>(state); }
BENCHMARK(BM_ConvertPortable)->Arg(1)->Arg(2);

// Method 2 and zlib level 1 on the converted bytes of each format; rates
// count input bytes.
void BM_PackMethod2(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const int format = static_cast<int>(state.range(0));
  const std::pair<int, int> key{format, static_cast<int>(state.range(1))};
  const job::Bytes& data = f.converted.at(key);
  const auto [row_bytes, rows] = f.geometry.at(key);
  // As a worker packs: scratch and room kept from picture to picture.
  const image::PackParams params{data, row_bytes, rows, static_cast<std::uint8_t>(format + 2)};
  image::PackScratch scratch, room;
  const std::size_t room_size = image::PackRoomNeeded(params);
  std::uint8_t* const out = room.Room(room_size);
  std::size_t length = 0;
  for (auto _ : state) {
    length = image::PackImageRecordInto(params, {out, room_size}, scratch);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.counters["out_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_PackMethod2)->ArgsProduct({{0x00, 0x10, 0x80, 0x90}, {1, 0}});

void BM_PackMethod2Naive(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const int format = static_cast<int>(state.range(0));
  const job::Bytes& data = f.converted.at({format, 1});
  const auto [row_bytes, rows] = f.geometry.at({format, 1});
  job::Bytes out;
  for (auto _ : state) {
    out.clear();
    image::PackImageRecordNaive(image::PackParams{data, row_bytes, rows, static_cast<std::uint8_t>(format + 2)}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_PackMethod2Naive)->Arg(0x90);

// Each fast exact search method 2 can run on, format 0x90: 1 chain, 2 SSE2
// scan, 3 AVX2 scan, 4 AVX-512 digest levels (skipped where the processor
// lacks them).
void BM_PackSearch(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const auto search = static_cast<image::detail::MatchSearch>(state.range(0));
  if (!image::detail::Available(search)) {
    state.SkipWithError("not available on this processor");
    return;
  }
  const job::Bytes& data = f.converted.at({0x90, 1});
  const auto [row_bytes, rows] = f.geometry.at({0x90, 1});
  job::Bytes out;
  out.reserve(data.size() * 2);
  for (auto _ : state) {
    out.clear();
    image::detail::PackWindowMatchWith(image::PackParams{data, row_bytes, rows, 0x92}, out, search);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_PackSearch)->DenseRange(1, 4);

void BM_Zlib1(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const job::Bytes& data = f.converted.at({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  std::vector<Bytef> out(compressBound(data.size()));
  uLongf length = 0;
  for (auto _ : state) {
    length = out.size();
    if (compress2(out.data(), &length, data.data(), data.size(), 1) != Z_OK) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
  state.counters["out_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_Zlib1)->ArgsProduct({{0x00, 0x10, 0x80, 0x90}, {1, 0}});

// Keeps each run's input rate so the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
        rates[run.benchmark_name()] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The fast search must give the naive search's bytes, or its speed means nothing.
  const Fixture& f = TheFixture();
  for (const auto& [key, data] : f.converted) {
    const auto [format, masked] = key;
    const auto [row_bytes, rows] = f.geometry.at(key);
    const image::PackParams params{data, row_bytes, rows, static_cast<std::uint8_t>(format + 2)};
    job::Bytes fast, naive;
    image::PackImageRecord(params, fast);
    image::PackImageRecordNaive(params, naive);
    std::printf("format 0x%02X, %s: %zu bytes -> method 2 %zu bytes, %s the naive search\n", format,
                masked ? "masked" : "no mask", data.size(), fast.size(),
                fast == naive ? "identical to" : "DIFFERENT FROM");
    if (fast != naive) return 1;
  }

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (int masked : {1, 0}) {
    for (int format : {0x00, 0x10, 0x80, 0x90}) {
      char args[16];
      std::snprintf(args, sizeof args, "%d/%d", format, masked);
      const auto packed = reporter.rates.find(std::string("BM_PackMethod2/") + args);
      const auto zlib = reporter.rates.find(std::string("BM_Zlib1/") + args);
      if (packed == reporter.rates.end() || zlib == reporter.rates.end()) continue;
      std::printf("format 0x%02X, %s: method 2 %.1f MB/s, zlib level 1 %.1f MB/s, ratio %.2f\n", format,
                  masked ? "masked " : "no mask", packed->second / 1e6, zlib->second / 1e6,
                  packed->second / zlib->second);
    }
  }
  return 0;
}
