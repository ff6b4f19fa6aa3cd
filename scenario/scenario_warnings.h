// What a pass noticed in one scenario file and worked around. The passes
// only collect these; the build tells the user, naming file and offset.
#pragma once

#include <cstdint>
#include <vector>

namespace scenario {

enum class WarningKind {
  kTextShortened,        // a text normalised to more than 255 bytes was cut
  kValueTooLarge,        // an H field got a value above 0x3FFFF; 0x3FFFF written
  kMusicNameIsVariable,  // background music named by a string variable; track 0 written
  kBadJumpTarget,        // a target that is no instruction start of the file; 0 written
  kTextNotPooled,        // a text the pool does not hold; the empty text written
  kTextUnplaced,         // a text the text records had no room for; the empty text written
};

struct ScenarioWarning {
  WarningKind kind;
  std::uint32_t code_offset;  // of the instruction, from the start of the code
};

using ScenarioWarnings = std::vector<ScenarioWarning>;

}  // namespace scenario
