// The scenario listing "seen.dmp": every scenario file of the table decoded
// instruction by instruction, one line per instruction with its operands
// and what it means. A diagnostic: it replaces the scenario database in a
// run that asks for it.
#pragma once

#include <filesystem>
#include <string_view>

#include "job/bytes.h"
#include "job/conversion_settings.h"
#include "job/host.h"

namespace scenario {

// Where the listing goes: "seen.dmp" in the parent of the output folder,
// formed from the output folder itself.
std::filesystem::path ListingPath(const std::filesystem::path& output_folder);

// Appends the listing of one scenario file to out: its header, then a line
// per instruction, lines ended by CR LF. file holds the bytes read (the
// game's reader sees at most 256 KiB). Contract: reads only inside file; a
// file whose data ends inside an instruction is listed up to there (the
// cut instruction with the operands it has, no comment) and named in a
// notice. A malformed condition shows the "level!=0" message through host.
void ListScenarioFile(job::ByteView file, std::string_view row, job::Bytes& out, job::Host& host);

// Lists the table's files from work_folder, in table order, into
// listing_path. Reports progress over the whole 0-1000 range after each
// file and stops between files when the job is cancelled; what was listed
// until then is written. Returns false (after showing the failure) when
// the listing could not be written.
bool WriteScenarioListing(const job::ConversionSettings& settings, job::Host& host,
                          const std::filesystem::path& work_folder, const std::filesystem::path& listing_path);

}  // namespace scenario
