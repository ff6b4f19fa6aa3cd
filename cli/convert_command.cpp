// tidemark convert: one conversion job from the command line.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/cp932.h"
#include "cli/terminal_host.h"
#include "job/conversion_job.h"
#include "job/texts.h"

namespace cli {
namespace {

constexpr const char* kConvertUsage =
    "usage: tidemark convert --game DIR [--out DIR] [--format F] [--mode M] [--listing]\n"
    "                        [--given-name NAME] [--family-name NAME] [--jobs N]\n"
    "  --game DIR        the game folder, or the path of its gameexe.ini\n"
    "  --out DIR         the output folder (default: the current folder)\n"
    "  --format F        160x160-4bpp, 160x160-8bpp (default), 320x320-4bpp, 320x320-8bpp\n"
    "  --mode M          all (default), scenario, images\n"
    "  --listing         write the scenario listing seen.dmp (into the output folder's\n"
    "                    parent) instead of the scenario database\n"
    "  --given-name, --family-name\n"
    "                    the protagonist's names, two full-width characters each\n"
    "                    (default 太郎 and 山田)\n"
    "  --jobs N          threads for the conversion (default: one per core)\n";

// Maps a --format value to the job's format code.
struct FormatName {
  const char* name;
  int code;
};
// Being listed here only makes a name known; job::IsAcceptedFormat decides whether it can be used.
// Names the usage text leaves out can thus get the unsupported-format message rather than "unknown
// format".
constexpr FormatName kFormats[] = {
    {"160x160-4bpp", job::kFormat160Grey4},     {"160x160-8bpp", job::kFormat160Colour8},
    {"160x160-16bpp", job::kFormat160Colour16}, {"320x320-4bpp", job::kFormat320Grey4},
    {"320x320-8bpp", job::kFormat320Colour8},   {"320x320-16bpp", job::kFormat320Colour16},
    {"240x320-4bpp", job::kFormat240Grey4},
};

// The settings of the running job, for the Ctrl-C handler. Storing into a
// lock-free atomic is safe from a signal handler.
job::ConversionSettings* g_running_settings = nullptr;

// Only asks for cancellation; the job itself has to notice the flag and stop. The pointer is null
// outside a run, and then nothing happens.
extern "C" void OnInterrupt(int) {
  if (g_running_settings) g_running_settings->cancel.store(1);
}

// Returns the exit status 2, so a caller can report and leave in one statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tidemark convert: %s\n%s", message.c_str(), kConvertUsage);
  return 2;
}

// A protagonist name must be exactly two double-byte Shift-JIS characters:
// the text records have exactly four bytes of room for it.
std::optional<job::ProtagonistName> ParseProtagonistName(std::string_view utf8) {
  const std::optional<std::string> sjis = Utf8ToCp932(utf8);
  // The length alone is not enough: "abcd" is also four bytes, and is refused below because 0x61
  // is no lead byte.
  if (!sjis || sjis->size() != 4) return std::nullopt;
  // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, so these do not pass as
  // lead bytes. The default 太郎 is 91 BE 98 59, with leads 0x91 and 0x98.
  const auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
  if (!lead(static_cast<unsigned char>((*sjis)[0])) || !lead(static_cast<unsigned char>((*sjis)[2]))) {
    return std::nullopt;
  }
  job::ProtagonistName name;
  std::memcpy(name.data(), sjis->data(), 4);
  return name;
}

}  // namespace

// Reads the arguments, checks the game folder, runs the job with Ctrl-C turned into a cancel
// request, and derives the exit status from what the host recorded. Arguments are handled left to
// right: a repeated option overrides the earlier one, and the first error or --help ends the
// command before anything is written.
int RunConvertCommand(const Arguments& args) {
  job::ConversionSettings settings;
  std::optional<std::filesystem::path> game;
  std::filesystem::path out = ".";
  bool listing = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Advances i past the value, so the loop does not read it again as an option. Whatever follows
    // is taken as it stands: "--out --listing" names a folder "--listing".
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kConvertUsage, stdout);
      return 0;
    } else if (arg == "--listing") {
      listing = true;
    } else if (arg == "--game" || arg == "--out" || arg == "--format" || arg == "--mode" || arg == "--jobs" ||
               arg == "--given-name" || arg == "--family-name") {
      const std::optional<std::string_view> v = value();
      if (!v) return UsageError(std::string(arg) + " needs a value");
      if (arg == "--game") {
        game = std::filesystem::path(std::string(*v));
      } else if (arg == "--out") {
        out = std::filesystem::path(std::string(*v));
      } else if (arg == "--format") {
        const FormatName* found = nullptr;
        for (const FormatName& f : kFormats) {
          if (*v == f.name) found = &f;
        }
        if (!found) return UsageError("unknown format " + std::string(*v));
        // A known name the job does not accept ends here with the job's own message, converted
        // from CP932 to UTF-8, and without the usage text.
        if (!job::IsAcceptedFormat(found->code)) {
          std::fprintf(stderr, "%s\n", Cp932ToUtf8(job::text::kFormatUnsupported).c_str());
          return 2;
        }
        settings.format_code = found->code;
      } else if (arg == "--mode") {
        if (*v == "all") {
          settings.conversion_mode = job::kModeAll;
        } else if (*v == "scenario") {
          settings.conversion_mode = job::kModeScenarioOnly;
        } else if (*v == "images") {
          settings.conversion_mode = job::kModeImagesOnly;
        } else {
          return UsageError("unknown mode " + std::string(*v));
        }
      } else if (arg == "--jobs") {
        char* end = nullptr;
        // strtol needs a terminated string, which a string_view does not promise.
        const std::string s(*v);
        const long n = std::strtol(s.c_str(), &end, 10);
        // The end check refuses trailing characters, as in "4x". A number too large for long comes
        // back as LONG_MAX or LONG_MIN, which the range check refuses.
        if (s.empty() || *end != '\0' || n < 1 || n > 256) return UsageError("--jobs needs a number from 1 to 256");
        settings.worker_threads = static_cast<unsigned>(n);
      } else {
        // Only the two name options reach this branch; the assignment below picks the field by
        // which one it was.
        const std::optional<job::ProtagonistName> name = ParseProtagonistName(*v);
        if (!name) return UsageError(std::string(arg) + " must be exactly two full-width (double-byte Shift-JIS) characters");
        (arg == "--given-name" ? settings.protagonist_given_name : settings.protagonist_family_name) = *name;
      }
    } else {
      return UsageError("unknown argument " + std::string(arg));
    }
  }
  if (!game) {
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(job::text::kGameFolderMissing).c_str());
    std::fputs(kConvertUsage, stderr);
    return 2;
  }

  std::error_code ec;
  // The game may be named by its gameexe.ini; only its folder is used.
  if (std::filesystem::is_regular_file(*game, ec)) *game = game->parent_path();
  // A bare "gameexe.ini" has an empty parent path, which would fail the directory check below
  // although it means the current folder.
  if (game->empty()) *game = ".";
  // A game folder without some of its files still converts (those become
  // missing images), but a folder that is not there at all is a mistyped
  // path: converting it would replace the databases in the output folder
  // with 824 missing images.
  if (!std::filesystem::is_directory(*game, ec)) {
    std::fprintf(stderr, "tidemark convert: game folder %s does not exist; nothing was converted\n",
                 game->string().c_str());
    return 2;
  }
  // Done only once the game folder is known to exist, so a mistyped path leaves no new output
  // folder behind.
  std::filesystem::create_directories(out, ec);
  settings.game_folder = *game;
  settings.output_folder = out;

  // The listing choice reaches the job through the host; the settings do not carry it.
  TerminalHost host(stderr, isatty(fileno(stderr)) != 0, listing);
  // Set before the handler is installed, so a Ctrl-C arriving right after finds the settings to
  // cancel.
  g_running_settings = &settings;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGINT, &action, &previous);

  // Raised here by the caller, before the job starts; the job lowers it when it ends.
  settings.running.store(1);
  job::RunConversionJob(settings, host);
  // RunConversionJob clears the flags at its end; the closing message has
  // already told which way it went, so remember it from the host.
  sigaction(SIGINT, &previous, nullptr);
  // Cleared after the old handler is back, because settings is a local and the pointer must not
  // outlive this call.
  g_running_settings = nullptr;

  // An images-only run does not look for the listing, so a seen.dmp left by an earlier run is not
  // announced as its result.
  if (listing && settings.conversion_mode != job::kModeImagesOnly) {
    // The path is made absolute first because "." has an empty parent: run in /a/out, the default
    // folder gives /a/seen.dmp.
    const std::filesystem::path dump = std::filesystem::weakly_canonical(out, ec).parent_path() / "seen.dmp";
    if (std::filesystem::exists(dump, ec)) std::fprintf(stderr, "listing: %s\n", dump.string().c_str());
  }
  // 130 is the shell convention for an interrupted command, 128 + SIGINT (2). It is tested first,
  // so a cancelled run returns 130 even if a failure was reported too.
  if (host.cancelled()) return 130;
  return host.failure_reported() ? 1 : 0;
}

}  // namespace cli
