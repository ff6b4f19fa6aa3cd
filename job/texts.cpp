#include "job/texts.h"

namespace job::text {

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  // Names come from game files; 200 bytes is far more than any real image or
  // file name and keeps every message short enough for a message box.
  constexpr std::size_t kMaxArg = 200;
  if (arg.size() > kMaxArg) arg = arg.substr(0, kMaxArg);
  std::string out;
  const auto at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  out.append(pattern.substr(0, at));
  out.append(arg);
  out.append(pattern.substr(at + 2));
  return out;
}

}  // namespace job::text
