// The scenario listing of one file from any bytes: every instruction is
// listed without reading past the file, a cut instruction is named, and the
// listing always has its header.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scenario/scenario_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietHost host;
  job::Bytes listing;
  scenario::ListScenarioFile(job::ByteView(data, size), "SEEN050", listing, host);
  const std::string_view text(reinterpret_cast<const char*>(listing.data()), listing.size());
  FUZZ_CHECK(text.starts_with("\r\n;SEEN050(0x63+"));
  return 0;
}
