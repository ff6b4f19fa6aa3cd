// Everything one conversion runs with. The front end fills it in before it
// starts a job; while the job runs, the front end only sets the cancel flag.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>

namespace job {

// Format codes: bit 7 picks the 320-pixel screens, bits 4-6 the colour depth.
inline constexpr int kFormat160Grey4 = 0x00;
inline constexpr int kFormat160Colour8 = 0x10;
inline constexpr int kFormat160Colour16 = 0x20;
inline constexpr int kFormat320Grey4 = 0x80;
inline constexpr int kFormat320Colour8 = 0x90;
inline constexpr int kFormat320Colour16 = 0xA0;
inline constexpr int kFormat240Grey4 = 0xC0;

// The codes the converter can write; the others are refused at start.
inline constexpr bool IsAcceptedFormat(int code) {
  return code == kFormat160Grey4 || code == kFormat160Colour8 || code == kFormat320Grey4 ||
         code == kFormat320Colour8;
}

// Conversion modes: which databases a job builds.
inline constexpr int kModeAll = 0;
inline constexpr int kModeScenarioOnly = 1;
inline constexpr int kModeImagesOnly = 2;

using ProtagonistName = std::array<std::uint8_t, 4>;  // two double-byte Shift-JIS characters

struct ConversionSettings {
  std::filesystem::path game_folder;    // empty: no folder chosen
  std::filesystem::path output_folder;  // receives both databases and the work folder
  int format_code = kFormat160Colour8;
  int conversion_mode = kModeAll;
  // Shift-JIS 太郎 and 山田, the game's default names for its protagonist.
  ProtagonistName protagonist_given_name = {0x91, 0xBE, 0x98, 0x59};
  ProtagonistName protagonist_family_name = {0x8E, 0x52, 0x93, 0x63};
  // Worker threads for the builds; 0 means one per core.
  unsigned worker_threads = 0;
  // Shared with the front end's thread, hence atomic.
  std::atomic<int> running{0};
  std::atomic<int> cancel{0};
};

}  // namespace job
