// Reading a finished database for the commands that look into one.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "job/bytes.h"

namespace cli {

// Both databases stay far below this; a larger file is none of them.
inline constexpr std::size_t kMaxDatabaseFileSize = 64u << 20;

// The whole file, or nullopt after telling the user on stderr why not
// ("tidemark COMMAND: ...").
std::optional<job::Bytes> ReadDatabaseFile(std::string_view command, const std::filesystem::path& path);

}  // namespace cli
