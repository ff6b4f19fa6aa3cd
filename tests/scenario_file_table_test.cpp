/*
 * Checks that a scenario number maps to its one-based row among the 63 names, with 0 for a number
 * that has no row and -1 for one below the first row, 50. One test probes chosen numbers around
 * gaps and limits; the other feeds each row's own number back into the lookup, so names and lookup
 * cannot drift apart.
 */
#include "scenario/scenario_file_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace scenario {
namespace {

TEST(ScenarioFileTableTest, LookupByNumber) {
  struct Case {
    std::int32_t number;
    std::int32_t position;
  } cases[] = {
      {50, 1},   {166, 12}, {429, 62}, {500, 63}, {70, 2},  {326, 45}, {400, 46},
      {60, 0},   {327, 0},  {51, 0},   {499, 0},                  // no row
      {49, -1},  {0, -1},   {-1, -1},  {INT32_MIN, -1},           // below the table
      {501, 0},  {1000, 0}, {INT32_MAX, 0},                       // above it
  };
  for (const Case& c : cases) EXPECT_EQ(LookupScenarioNumber(c.number), c.position) << c.number;
}

TEST(ScenarioFileTableTest, RowsAreAscendingScenarioNames) {
  const auto rows = ScenarioFileRows();
  ASSERT_EQ(rows.size(), 63u);
  int previous = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 7u);
    ASSERT_EQ(rows[i].substr(0, 4), "SEEN");
    const int number = std::stoi(std::string(rows[i].substr(4)));
    // Strictly greater, so a duplicate row fails as well.
    EXPECT_GT(number, previous) << rows[i];
    previous = number;
    // Every row finds itself.
    EXPECT_EQ(LookupScenarioNumber(number), static_cast<std::int32_t>(i + 1)) << rows[i];
  }
}

}  // namespace
}  // namespace scenario
