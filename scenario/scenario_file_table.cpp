/*
 * Keeps the fixed row list and turns a scenario number into a row position by formatting the
 * number as a row name and searching for it.
 */
#include "scenario/scenario_file_table.h"

#include <cstdio>

#include "job/file_access.h"

namespace scenario {
namespace {

constexpr std::string_view kRows[] = {
    "SEEN050", "SEEN070", "SEEN080", "SEEN090", "SEEN100", "SEEN110", "SEEN120", "SEEN130", "SEEN140",
    "SEEN150", "SEEN160", "SEEN166", "SEEN170", "SEEN176", "SEEN180", "SEEN186", "SEEN190", "SEEN196",
    "SEEN198", "SEEN206", "SEEN208", "SEEN216", "SEEN218", "SEEN226", "SEEN228", "SEEN236", "SEEN238",
    "SEEN246", "SEEN248", "SEEN256", "SEEN258", "SEEN259", "SEEN266", "SEEN268", "SEEN269", "SEEN276",
    "SEEN278", "SEEN286", "SEEN288", "SEEN296", "SEEN298", "SEEN306", "SEEN308", "SEEN316", "SEEN326",
    "SEEN400", "SEEN401", "SEEN402", "SEEN403", "SEEN404", "SEEN410", "SEEN411", "SEEN412", "SEEN413",
    "SEEN414", "SEEN419", "SEEN420", "SEEN421", "SEEN422", "SEEN423", "SEEN424", "SEEN429", "SEEN500",
};
// Positions follow from the order here, so inserting or moving a row renumbers the rows after it.
static_assert(std::size(kRows) == 63);

}  // namespace

std::span<const std::string_view> ScenarioFileRows() { return kRows; }

std::int32_t LookupScenarioNumber(std::int32_t number) {
  // The upper bound is tested first, as the player expects 0 for any
  // number past the last file.
  if (number > 500) return 0;
  if (number < 50) return -1;
  char name[16];
  // Three digits match the rows' spelling: 50 gives "SEEN050" and position 1, 500 gives position
  // 63, and 60 has no row and gives 0.
  std::snprintf(name, sizeof name, "SEEN%03d", static_cast<int>(number));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (job::EqualsIgnoringAsciiCase(kRows[i], name)) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

}  // namespace scenario
