// The fixed header fields and record list rules both databases share:
// name, zero attributes and version, the fixed dates, the type and
// creator, zero entry attributes, records at even offsets and within the
// size the device's memory manager hands out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/pdb_reader.h"

namespace handheld {

struct DatabaseIdentity {
  std::string_view name;
  std::string_view type;
  std::string_view creator;
};

inline constexpr DatabaseIdentity kImageDatabaseIdentity{"PalmSorel pdt File", "aC18", "Sorl"};
inline constexpr DatabaseIdentity kScenarioDatabaseIdentity{"PalmSorel seen File", "aSNX", "Sorl"};

// Both dates: 13 January 1997, 15:06:40, in seconds since 1904.
inline constexpr std::uint32_t kFixedDate = 0xAF000000;

// Unique-ID bases: image records and first scenario records, second
// scenario records, text records.
inline constexpr std::uint32_t kFirstRecordIds = 0x34F300;
inline constexpr std::uint32_t kSecondRecordIds = 0x34F400;
inline constexpr std::uint32_t kTextRecordIds = 0x34F500;

// Appends one sentence per header field or entry rule that pdb breaks.
void CheckHeaderAndEntries(const PdbFile& pdb, const DatabaseIdentity& identity,
                           std::vector<std::string>& faults);

}  // namespace handheld
