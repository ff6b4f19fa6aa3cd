// The built-in image name table and its lookup.
#include "image/image_name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "job/file_access.h"
#include "job/texts.h"
#include "tests/recording_host.h"

namespace {

TEST(ImageNameTable, RowsFollowTheTableRules) {
  const auto rows = image::ImageNameRows();
  ASSERT_EQ(rows.size(), 824u);
  int marked_a = 0, marked_x = 0;
  std::set<std::string> folded;
  std::string_view previous;
  for (std::string_view row : rows) {
    // Names may hold only capitals, digits and underscores, as checked below, so a lower-case
    // letter at the front of a row can only be a marker, not part of the name.
    marked_a += row.front() == 'a';
    marked_x += row.front() == 'x';
    const std::string_view name = image::ImageNameOf(row);
    EXPECT_GE(name.size(), 4u) << row;
    EXPECT_LE(name.size(), 8u) << row;
    for (char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << row;
    // previous starts empty, so the first row passes; the strict comparison also refuses a
    // repeated name.
    EXPECT_LT(previous, name) << "rows must be in ascending byte order";
    previous = name;
    std::string f(name);
    std::transform(f.begin(), f.end(), f.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_TRUE(folded.insert(f).second) << "duplicate " << row;
  }
  EXPECT_EQ(marked_a, 53);
  EXPECT_EQ(marked_x, 18);
}

TEST(ImageNameTable, LookupIgnoresCaseAndMarkers) {
  const auto rows = image::ImageNameRows();
  struct Case {
    std::string name;
    int number;  // 0: no row
  };
  const Case cases[] = {
      {std::string(image::ImageNameOf(rows.front())), 1},
      {std::string(image::ImageNameOf(rows.back())), 824},
      {"CONF_01", image::FindImageNumber("conf_01")},
      {"xDAYS", 0},  // a marker letter is not part of any name
      {"NOSUCHIMAGE", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(image::FindImageNumber(c.name), c.number) << c.name;
  // Every row by its own name, as it stands and in lower case.
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::string name(image::ImageNameOf(rows[k]));
    // Numbers start at 1 because 0 means no row: k = 0 answers 1 and k = 823 answers 824.
    EXPECT_EQ(image::FindImageNumber(name), static_cast<int>(k + 1)) << name;
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(image::FindImageNumber(name), static_cast<int>(k + 1)) << name;
    // Only a whole name may match. Both checks rely on the table holding no name that is another
    // name plus X, or another name less its last character; a new row of that kind fails here even
    // if the lookup is right.
    EXPECT_EQ(image::FindImageNumber(name + "X"), 0) << name;
    EXPECT_EQ(image::FindImageNumber(name.substr(0, name.size() - 1)), 0) << name;
  }
  // The case table takes its expected CONF_01 number from the lookup itself, so it would also
  // agree if both spellings gave 0. This pins the row as present.
  EXPECT_NE(image::FindImageNumber("CONF_01"), 0);
  EXPECT_NE(image::FindImageNumber("DAYS"), 0);
  EXPECT_EQ(image::FindImageNumber("DAYS"), image::FindImageNumber("days"));
}

TEST(ImageNameTable, UnknownNamesWarnExceptTheQuestionMark) {
  testing_support::RecordingHost host;
  EXPECT_EQ(image::LookupImageName("?", host), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(image::LookupImageName("", host), 0);
  EXPECT_EQ(image::LookupImageName("NOSUCH", host), 0);
  // The question mark stays silent; the empty name and NOSUCH add one message each. The check is
  // fatal because the next lines index both entries.
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], job::text::FormatMessage(job::text::kUnknownImageName, ""));
  EXPECT_EQ(host.messages[1], job::text::FormatMessage(job::text::kUnknownImageName, "NOSUCH"));
  EXPECT_EQ(host.Matching("message warning").size(), 2u);
  EXPECT_EQ(image::LookupImageName("DAYS", host), image::FindImageNumber("DAYS"));
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST(ImageNameTable, LongUnknownNamesGiveABoundedMessage) {
  testing_support::RecordingHost host;
  image::LookupImageName(std::string(5000, 'Q'), host);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_LT(host.messages[0].size(), 256u);
}

}  // namespace
