// Small scenario fixtures written inline: code bytes as hex with 'ASCII'
// tokens, wrapped into a whole file, converted by the real passes with the
// pass-2/pass-3 agreement check switched on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "job/bytes.h"
#include "scenario/instruction_shapes.h"
#include "scenario/scenario_database_builder.h"
#include "tools/hex.h"

namespace scenario_test {

using tools::Hex;
using tools::ToHex;

// A whole scenario file: the header nothing reads, the code, and the final
// 0x00 unless told otherwise.
inline job::Bytes ScenarioFile(const job::Bytes& code, bool final_zero = true) {
  job::Bytes file(scenario::kCodeStart + code.size() + (final_zero ? 1 : 0), 0x00);
  std::fill(file.begin(), file.begin() + scenario::kCodeStart, 0xEE);
  std::copy(code.begin(), code.end(), file.begin() + scenario::kCodeStart);
  return file;
}

// Image names the fixtures use; every other name is number 0.
inline int FixtureImageNumber(std::string_view name) {
  static const std::map<std::string, int, std::less<>> kImages = {{"CG01", 5}, {"BG02", 0x123}};
  const auto it = kImages.find(name);
  return it == kImages.end() ? 0 : it->second;
}

constexpr job::ProtagonistName kTaro = {0x91, 0xBE, 0x98, 0x59};    // 太郎
constexpr job::ProtagonistName kYamada = {0x8E, 0x52, 0x93, 0x63};  // 山田

// Runs every pass over files as a build does, failing the test on any
// instruction whose written offset differs from pass 2's map.
class Conversion {
 public:
  explicit Conversion(const std::vector<job::Bytes>& files)
      : builder_(kTaro, kYamada, [this](std::string_view name) {
          images_looked_up.emplace_back(name);
          return FixtureImageNumber(name);
        }) {
    builder_.set_offset_check([](std::size_t code_offset, std::optional<std::uint32_t> mapped, std::size_t written) {
      ADD_FAILURE() << "instruction at code offset " << code_offset << " mapped to "
                    << (mapped ? std::to_string(*mapped) : std::string("nothing")) << ", written at " << written;
    });
    for (const job::Bytes& f : files) {
      const scenario::ScenarioWarnings w = builder_.CollectFile(f);
      warnings.insert(warnings.end(), w.begin(), w.end());
    }
    builder_.LayOutTexts();
    for (const job::Bytes& f : files) {
      converted.push_back(builder_.ConvertFile(f));
      warnings.insert(warnings.end(), converted.back().warnings.begin(), converted.back().warnings.end());
    }
  }

  scenario::ScenarioDatabaseBuilder& builder() { return builder_; }
  // The rewritten bytecode of file i.
  job::ByteView Code(std::size_t i) const {
    std::size_t start = 0;
    for (std::size_t k = 0; k < i; ++k) start += converted[k].length;
    return builder_.scenario_data().subspan(start, converted[i].length);
  }
  bool HasWarning(scenario::WarningKind kind) const {
    for (const auto& w : warnings) {
      if (w.kind == kind) return true;
    }
    return false;
  }

  std::vector<scenario::ConvertedFile> converted;
  scenario::ScenarioWarnings warnings;
  std::vector<std::string> images_looked_up;

 private:
  scenario::ScenarioDatabaseBuilder builder_;
};

}  // namespace scenario_test
