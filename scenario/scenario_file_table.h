// The fixed list of the game's scenario files that make up the scenario
// database, in the order every scenario loop visits them. A row's position
// p (1 to 63) is how the converted bytecode names the file; its index p - 1
// numbers the file's records.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace scenario {

// "SEEN" and the scenario number in three digits, ascending; the file of a
// row is the row plus ".TXT" in the work folder.
std::span<const std::string_view> ScenarioFileRows();

// The position (1 to 63) of the row for a scenario number: 0 when the
// number is above 500 or has no row, -1 when it is below 50. Pure.
std::int32_t LookupScenarioNumber(std::int32_t number);

}  // namespace scenario
