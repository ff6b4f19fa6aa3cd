#include "cli/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace cli {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// One conversion descriptor per call: iconv state is not to be shared
// between threads, and opening one is cheap next to the work done.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of in as it can, appending to out. Returns 0 at the
  // end of the input, otherwise the errno that stopped it (EILSEQ, EINVAL)
  // with in advanced to the offending byte.
  int Convert(std::string_view& in, std::string& out) {
    char buffer[512];
    while (!in.empty()) {
      char* in_ptr = const_cast<char*>(in.data());
      std::size_t in_left = in.size();
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      in.remove_prefix(in.size() - in_left);
      if (error != 0 && error != E2BIG) return error;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  Converter converter("UTF-8", "CP932");
  if (!converter.ok()) {
    // No CP932 tables in this C library: keep ASCII, mark everything else.
    for (const char c : cp932) {
      if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
      else out.append(kReplacementCharacter);
    }
    return out;
  }
  while (converter.Convert(cp932, out) != 0) {
    out.append(kReplacementCharacter);
    cp932.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  Converter converter("CP932", "UTF-8");
  if (!converter.ok()) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  if (converter.Convert(utf8, out) != 0) return std::nullopt;
  return out;
}

}  // namespace cli
