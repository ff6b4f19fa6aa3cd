#include "scenario/scenario_database.h"

#include "job/file_access.h"
#include "scenario/archive_extraction.h"
#include "scenario/scenario_conversion.h"
#include "scenario/scenario_listing.h"
#include "scenario/work_folder.h"

namespace scenario {

void BuildScenarioDatabase(const job::ConversionSettings& settings, job::Host& host, int span, int base,
                           job::WorkerPool* pool) {
  job::BuildPool threads(settings, pool);
  host.SetControlText(job::Control::kStatus, "extract...");
  // Formed from the output folder; the process's current folder is never
  // changed, so relative game and output paths keep meaning what they did.
  WorkFolder work_folder(settings.output_folder);
  // An archive that cannot be read has said so; the build goes on, and the
  // passes then find none of their files.
  ExtractScenarioArchive(job::ResolvePath(settings.game_folder, {"dat", "seen.txt"}), work_folder, host,
                         threads.get());

  if (host.ListingRequested()) {
    // The extracted files stay in the work folder beside the listing.
    WriteScenarioListing(settings, host, work_folder.path(), ListingPath(settings.output_folder));
    return;
  }
  ConvertScenarioFiles(settings, host, work_folder.path(), span, base, threads.get());
  work_folder.Clean();
}

}  // namespace scenario
