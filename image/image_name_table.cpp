#include "image/image_name_table.h"

#include <array>

#include "job/file_access.h"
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
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    if (job::EqualsIgnoringAsciiCase(ImageNameOf(kRows[k]), name)) return static_cast<int>(k + 1);
  }
  return 0;
}

int LookupImageName(std::string_view name, job::Host& host) {
  const int number = FindImageNumber(name);
  if (number == 0 && name != "?") {
    host.ShowMessage(job::MessageKind::kWarning, job::text::FormatMessage(job::text::kUnknownImageName, name));
  }
  return number;
}

}  // namespace image
