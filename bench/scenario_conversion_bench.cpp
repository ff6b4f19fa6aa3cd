// The scenario passes in memory on a large synthetic game: 63 files of
// about 48 KB of bytecode each (3 MB in all) with 40,000 distinct texts,
// and the same game at twice the size. Measures the whole in-memory
// conversion (pass 1, layout, passes 2 and 3, record list) and, apart,
// the text pool's share of it: what the pool does there, on the texts
// pass 1 finds (interning them, the layout, and pass 3 taking each one's
// position by its index). Ends with a summary: time per MB of bytecode,
// the pool's share, and how the time grows when the input doubles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "image/image_name_table.h"
#include "scenario/instruction_decoder.h"
#include "scenario/scenario_database_builder.h"
#include "scenario/text_collection.h"
#include "tools/synthetic_scenario.h"

namespace {

constexpr job::ProtagonistName kGiven = {0x91, 0xBE, 0x98, 0x59};
constexpr job::ProtagonistName kFamily = {0x8E, 0x52, 0x93, 0x63};
constexpr int kFiles = 63;

struct Game {
  std::vector<job::Bytes> files;
  std::size_t code_bytes = 0;
  std::vector<scenario::FileTexts> found;  // pass 1's texts of each file, normalised
  std::size_t text_uses = 0;
};

// scale 1: about 3 MB of bytecode and 40,000 distinct texts; scale 2 twice that.
const Game& TheGame(int scale) {
  static std::map<int, Game> games;
  auto [it, fresh] = games.try_emplace(scale);
  Game& game = it->second;
  if (!fresh) return game;
  std::uint32_t next_text = 0;
  for (int n = 0; n < kFiles; ++n) {
    tools::SyntheticScenarioOptions options;
    options.seed = 1000 * scale + n;
    options.code_bytes = 48000 * scale;
    options.first_text_id = next_text;
    options.new_texts = 635 * scale;  // 63 x 635 = 40,005
    options.text_percent = 35;
    next_text += options.new_texts;
    game.files.push_back(tools::MakeSyntheticScenario(options));
    game.code_bytes += scenario::CodeOf(game.files.back()).size();
  }
  for (const job::Bytes& file : game.files) {
    game.found.push_back(scenario::FindFileTexts(file, kGiven, kFamily));
    game.text_uses += game.found.back().ends.size();
  }
  return game;
}

int ImageNumber(std::string_view name) { return image::FindImageNumber(name); }

void BM_ConvertScenarios(benchmark::State& state) {
  const Game& game = TheGame(static_cast<int>(state.range(0)));
  std::size_t distinct = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    scenario::ScenarioDatabaseBuilder builder(kGiven, kFamily, ImageNumber);
    for (const job::Bytes& file : game.files) builder.CollectFile(file);
    builder.LayOutTexts();
    for (const job::Bytes& file : game.files) builder.ConvertFile(file);
    benchmark::DoNotOptimize(builder.RecordEntries());
    distinct = builder.text_pool().size();
    written = builder.scenario_data().size();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(game.code_bytes));
  state.counters["code_MB"] = static_cast<double>(game.code_bytes) / 1e6;
  state.counters["texts"] = static_cast<double>(distinct);
  state.counters["written_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_ConvertScenarios)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What the text pool does in that conversion: every text pass 1 found
// interned in file order, the layout, and every text's position taken by
// its index, as pass 3 does for a file it reads unchanged.
void BM_TextPoolShare(benchmark::State& state) {
  const Game& game = TheGame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scenario::TextPool pool(kGiven, kFamily);
    std::vector<std::vector<std::int32_t>> indexes;
    for (const scenario::FileTexts& texts : game.found) indexes.push_back(scenario::PoolFileTexts(texts, pool));
    benchmark::DoNotOptimize(pool.LayOutTextRecords());
    for (const std::vector<std::int32_t>& file : indexes) {
      for (std::int32_t index : file) benchmark::DoNotOptimize(pool.PositionOf(static_cast<std::size_t>(index)));
    }
  }
  state.counters["text_uses"] = static_cast<double>(game.text_uses);
}
BENCHMARK(BM_TextPoolShare)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Keeps each run's time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
      }
    }
  }
  double Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full1 = reporter.Seconds("BM_ConvertScenarios/1");
  const double full2 = reporter.Seconds("BM_ConvertScenarios/2");
  const double pool1 = reporter.Seconds("BM_TextPoolShare/1");
  const double pool2 = reporter.Seconds("BM_TextPoolShare/2");
  if (full1 > 0) {
    const double mb1 = static_cast<double>(TheGame(1).code_bytes) / 1e6;
    std::printf("\nscenario passes: %.1f ms per MB of bytecode (%.2f MB, %zu text uses)\n", 1e3 * full1 / mb1, mb1,
                TheGame(1).text_uses);
    if (pool1 > 0) std::printf("text pool share: %.0f%%\n", 100.0 * pool1 / full1);
    if (full2 > 0) {
      const double mb2 = static_cast<double>(TheGame(2).code_bytes) / 1e6;
      std::printf("twice the input (%.2f MB): %.2f times the time", mb2, full2 / full1);
      if (pool2 > 0) std::printf(", text pool share %.0f%%", 100.0 * pool2 / full2);
      std::printf("\n");
    }
  }
  benchmark::Shutdown();
  return 0;
}
