// Packs a converted picture into its image record: a 3-byte header (kind
// byte, row words, height) and the picture's bytes, stored, run-length coded
// or window-match coded as the low four bits of the kind byte say.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "job/bytes.h"

namespace image {

inline constexpr int kPackStored = 0;
inline constexpr int kPackRunLength = 1;
inline constexpr int kPackWindowMatch = 2;

struct PackParams {
  job::ByteView source;    // the picture: height rows of width bytes, no gaps
  int width = 0;           // bytes per row
  int height = 0;          // rows
  std::uint8_t kind = 0;   // the record's first byte; low four bits: method
};

// The bytes packed: the first width x height bytes of source (fewer if
// source is shorter; none for a negative width or height).
std::size_t PackedDataSize(const PackParams& params);

// The 256 backward distances a window match may use, strictly increasing.
// Bit 7 of the kind byte picks the table for the 320-pixel screens, whose
// rows are twice as long.
using CandidateTable = std::array<std::uint16_t, 256>;
const CandidateTable& CandidateDistances(std::uint8_t kind);

struct Match {
  int candidate = 0;  // candidate number + 1; 0: nothing matches
  int length = 0;     // 0 to 19, never past the end of the data
};

// The best candidate at `position` of the data when bytes_before bytes
// precede it (candidates farther back are not tried): the longest match up
// to 19 bytes, the nearest candidate among equally long ones.
Match FindMatch(const PackParams& params, std::size_t position, std::size_t bytes_before);

// The same search done the plain way, every candidate byte by byte: the
// reference FindMatch and the packer must agree with.
Match FindMatchNaive(const PackParams& params, std::size_t position, std::size_t bytes_before);

// Working room reused from record to record, its bytes never cleared: the
// window-match searches keep the digests of every position there, a few
// bytes per byte packed, and a caller may pack records into one. A thread
// that packs many pictures keeps one, so it is allocated once, not once
// per picture (and the allocator does not hand the pages back and fault
// them in again each time). Nothing carries over from one record to the
// next: every search writes what it reads.
class PackScratch {
 public:
  // At least `bytes` bytes, their contents undefined.
  std::uint8_t* Room(std::size_t bytes);

 private:
  std::unique_ptr<std::uint8_t[]> room_;
  std::size_t size_ = 0;
};

// Appends the record for the method in the kind byte to out and returns its
// length: header plus body, padded with a zero byte to an even length.
// Method 0 stores the bytes as they are; method 1 run-length codes them and
// ends with 0xFF; method 2 codes window matches and literals. Other methods
// write nothing and return 0. Without a scratch the packer makes its own.
std::size_t PackImageRecord(const PackParams& params, job::Bytes& out, PackScratch& scratch);
std::size_t PackImageRecord(const PackParams& params, job::Bytes& out);

// The room a record may need: header, the body at its worst (every byte a
// literal) and the padding byte; 0 for a method that writes nothing.
std::size_t PackRoomNeeded(const PackParams& params);
// Writes the record at the start of room, as PackImageRecord appends it,
// and returns its length; writes nothing and returns 0 when room is smaller
// than PackRoomNeeded. Bytes of room past the record are left as they were.
std::size_t PackImageRecordInto(const PackParams& params, std::span<std::uint8_t> room, PackScratch& scratch);

// Method 2 driven by FindMatchNaive at every position: slow, and the bytes
// PackImageRecord must produce for method 2.
std::size_t PackImageRecordNaive(const PackParams& params, job::Bytes& out);

namespace detail {

// The searches method 2 can run on; every one gives the same record.
enum class MatchSearch {
  kNaive,       // FindMatchNaive at every position
  kChain,       // hash chain over 3-byte prefixes, portable
  kScanSse2,    // vector compares over the candidate windows, x86 (asked for on 32-bit)
  kScanAvx2,    // the same with AVX2, when the processor has it
  kScanAvx512,  // digest levels with AVX-512BW and GFNI, when the processor has them
};
bool Available(MatchSearch search);
// The search PackImageRecord uses: the fastest available scan, else the chain.
MatchSearch FastestSearch();
// Method 2 with the given search (the chain when it is not available here).
std::size_t PackWindowMatchWith(const PackParams& params, job::Bytes& out, MatchSearch search, PackScratch& scratch);
std::size_t PackWindowMatchWith(const PackParams& params, job::Bytes& out, MatchSearch search);
// The same into room, which has PackRoomNeeded bytes for method 2.
std::size_t PackWindowMatchInto(const PackParams& params, std::uint8_t* room, MatchSearch search, PackScratch& scratch);

}  // namespace detail

}  // namespace image
