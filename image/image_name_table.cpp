#include "image/image_name_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "job/texts.h"

namespace image {
namespace {

constexpr std::string_view kRows[] = {
#include "image_names.inc"
};

}  // namespace

std::span<const std::string_view> ImageNameRows() { return kRows; }

std::string_view ImageNameOf(std::string_view row) {
  // A marker letter is lower case; image names are upper case, digits and '_'.
  if (!row.empty() && (row.front() == 'a' || row.front() == 'x')) row.remove_prefix(1);
  return row;
}

int FindImageNumber(std::string_view name) {
  // Every name is upper case, digits and '_', at most 8 characters, and
  // the rows stand in ascending byte order of their names with no two
  // alike: the name folded to upper case is looked up by halving.
  constexpr std::size_t kLongestName = 8;
  if (name.empty() || name.size() > kLongestName) return 0;
  char folded[kLongestName];
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    folded[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(folded, name.size());
  const auto* found = std::lower_bound(std::begin(kRows), std::end(kRows), key,
                                       [](std::string_view row, std::string_view k) { return ImageNameOf(row) < k; });
  if (found == std::end(kRows) || ImageNameOf(*found) != key) return 0;
  return static_cast<int>(found - std::begin(kRows)) + 1;
}

int LookupImageName(std::string_view name, job::Host& host) {
  const int number = FindImageNumber(name);
  if (number == 0 && name != "?") {
    host.ShowMessage(job::MessageKind::kWarning, job::text::FormatMessage(job::text::kUnknownImageName, name));
  }
  return number;
}

}  // namespace image
