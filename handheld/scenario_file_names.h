// The 63 scenario files of the scenario database, in record order: file n
// (from 0) owns the records with unique IDs 0x34F300 + n and, when split,
// 0x34F400 + n, and the bytecode names it by its position n + 1. Kept
// here rather than taken from the converter so that the readers check the
// converter against their own copy.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace handheld {

inline constexpr std::size_t kScenarioFileCount = 63;

inline constexpr std::array<std::string_view, kScenarioFileCount> kScenarioFileNames = {
    "SEEN050", "SEEN070", "SEEN080", "SEEN090", "SEEN100", "SEEN110", "SEEN120", "SEEN130", "SEEN140",
    "SEEN150", "SEEN160", "SEEN166", "SEEN170", "SEEN176", "SEEN180", "SEEN186", "SEEN190", "SEEN196",
    "SEEN198", "SEEN206", "SEEN208", "SEEN216", "SEEN218", "SEEN226", "SEEN228", "SEEN236", "SEEN238",
    "SEEN246", "SEEN248", "SEEN256", "SEEN258", "SEEN259", "SEEN266", "SEEN268", "SEEN269", "SEEN276",
    "SEEN278", "SEEN286", "SEEN288", "SEEN296", "SEEN298", "SEEN306", "SEEN308", "SEEN316", "SEEN326",
    "SEEN400", "SEEN401", "SEEN402", "SEEN403", "SEEN404", "SEEN410", "SEEN411", "SEEN412", "SEEN413",
    "SEEN414", "SEEN419", "SEEN420", "SEEN421", "SEEN422", "SEEN423", "SEEN424", "SEEN429", "SEEN500",
};

// The name of file n (from 0), or "" past the table.
inline std::string_view ScenarioFileName(std::size_t n) {
  return n < kScenarioFileNames.size() ? kScenarioFileNames[n] : std::string_view();
}

}  // namespace handheld
