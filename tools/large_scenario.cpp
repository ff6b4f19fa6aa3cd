/*
 * Builds a scenario archive of roughly the requested code size: one generated file for each row of
 * the scenario file table, packed together and written to dat/seen.txt under the game folder.
 */
#include "tools/large_scenario.h"

#include <string>
#include <system_error>
#include <vector>

#include "job/file_access.h"
#include "scenario/scenario_file_table.h"
#include "tools/archive_packer.h"
#include "tools/synthetic_scenario.h"

namespace tools {

bool WriteLargeScenario(const std::filesystem::path& game_folder, std::size_t code_bytes,
                        std::uint32_t distinct_texts) {
  const auto rows = scenario::ScenarioFileRows();
  const auto files = static_cast<std::uint32_t>(rows.size());
  std::vector<ArchiveFile> archive;
  std::uint32_t next_text = 0;
  for (std::uint32_t n = 0; n < files; ++n) {
    SyntheticScenarioOptions options;
    options.seed = 7000 + n;
    options.code_bytes = code_bytes / files;
    options.first_text_id = next_text;
    // The first files take one text more until the remainder is used up: 10 texts over 4 files
    // give 3, 3, 2, 2, with first ids 0, 3, 6, 8.
    options.new_texts = distinct_texts / files + (n < distinct_texts % files ? 1 : 0);
    options.text_percent = 35;
    next_text += options.new_texts;
    archive.push_back(PackedFile(std::string(rows[n]) + ".TXT", MakeSyntheticScenario(options)));
  }
  std::error_code ec;
  std::filesystem::create_directories(game_folder / "dat", ec);
  return job::WriteFileSimple(game_folder / "dat" / "seen.txt", BuildArchive(archive));
}

}  // namespace tools
