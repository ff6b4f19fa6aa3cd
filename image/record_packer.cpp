#include "image/record_packer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

// On x86 the candidate search runs on vector compares: SSE2 always on
// x86-64, and AVX2 or AVX-512 when the processor has it (GCC and Clang only,
// which can compile code for an instruction set the build does not assume).
// The AVX-512 search is a different algorithm, not a wider copy of the AVX2
// one: the same walk with 64-byte compares measured slower than with 32-byte
// ones. A 32-bit build (the Windows program) cannot assume even SSE2, so
// there the processor is asked for that too.
#if defined(__x86_64__) || defined(_M_X64)
#define TIDEMARK_SCAN 1
#if defined(__GNUC__)
#define TIDEMARK_SCAN_AVX2 1
#define TIDEMARK_SCAN_LEVELS 1
#endif
#elif defined(__i386__) && defined(__GNUC__)
#define TIDEMARK_SCAN 1
#define TIDEMARK_SCAN_AVX2 1
#define TIDEMARK_SCAN_LEVELS 1
#define TIDEMARK_SCAN_SSE2_ASKED 1
#endif
#ifdef TIDEMARK_SCAN
#include <immintrin.h>

#include "image/low_bits.h"
#endif

namespace image {
namespace {

constexpr int kMaxMatch = 19;   // longest match the search reports
constexpr int kMaxLong = 18;    // longest match a code can carry
constexpr int kMinMatch = 3;    // shorter matches are sent as literals

constexpr CandidateTable MakeCandidates(bool wide) {
  constexpr int kRows[8] = {0, 160, 320, 480, 640, 960, 1280, 1600};
  constexpr int kFine[32] = {22, 20, 18, 16, 14, 12, 10, 8,  7,  6,  5,   4,   3,   2,   1,   0,
                             -1, -2, -3, -4, -5, -6, -7, -8, -10, -12, -14, -16, -18, -20, -22, -24};
  CandidateTable table{};
  for (int i = 0; i < 256; ++i) {
    int distance;
    if (i < 16) {
      distance = i + 1;
    } else if (i < 32) {
      distance = 2 * (i - 7);
    } else {
      distance = kRows[i >> 5] * (wide ? 2 : 1) - kFine[i & 31];
    }
    table[i] = static_cast<std::uint16_t>(distance);
  }
  return table;
}

constexpr CandidateTable kNarrowCandidates = MakeCandidates(false);
constexpr CandidateTable kWideCandidates = MakeCandidates(true);
constexpr int kMaxDistance = 3200 + 24;

// Candidates whose distance is at most b: the table is sorted.
inline int UsableCandidates(const CandidateTable& table, std::size_t b) {
  if (b >= table[255]) return 256;
  return static_cast<int>(std::upper_bound(table.begin(), table.end(), b) - table.begin());
}

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline std::uint32_t Load24(const std::uint8_t* p) { return p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16; }

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Equal bytes at a and b (a before b), up to limit (<= 19); b + limit must
// lie inside the data.
inline int MatchLength(const std::uint8_t* a, const std::uint8_t* b, int limit) {
  if constexpr (std::endian::native == std::endian::little) {
    if (limit == 19) {
      // The usual case, in three word compares: bytes 0-7, 8-15, 15-18.
      std::uint64_t diff = Load64(a) ^ Load64(b);
      if (diff != 0) return std::countr_zero(diff) / 8;
      diff = Load64(a + 8) ^ Load64(b + 8);
      if (diff != 0) return 8 + std::countr_zero(diff) / 8;
      const std::uint32_t tail = (Load32(a + 15) ^ Load32(b + 15)) >> 8;
      return tail != 0 ? 16 + std::countr_zero(tail) / 8 : 19;
    }
    int k = 0;
    while (k + 8 <= limit) {
      const std::uint64_t diff = Load64(a + k) ^ Load64(b + k);
      if (diff != 0) return k + std::countr_zero(diff) / 8;
      k += 8;
    }
    while (k < limit && a[k] == b[k]) ++k;
    return k;
  } else {
    int k = 0;
    while (k < limit && a[k] == b[k]) ++k;
    return k;
  }
}

// Method 2's candidate search as a loop over the candidates, each trimmed
// to what can still win: a candidate must match the first byte, and once a
// match of length L is known, the byte at L too, to be strictly longer.
Match SearchCandidates(const std::uint8_t* data, std::size_t n, const CandidateTable& table, std::size_t p,
                       int first, int usable, Match best) {
  const int limit = static_cast<int>(std::min<std::size_t>(kMaxMatch, n - p));
  const std::uint8_t* here = data + p;
  for (int i = first; i < usable && best.length < limit; ++i) {
    const std::uint8_t* there = here - table[i];
    if (there[0] != here[0] || there[best.length] != here[best.length]) continue;
    const int length = MatchLength(there, here, limit);
    if (length > best.length) best = {i + 1, length};
  }
  return best;
}

#include "image/window_match_encoder.inc"

struct NaiveSearch {
  const PackParams& params;
  Match Find(std::size_t p) const { return FindMatchNaive(params, p, p); }
  void Insert(std::size_t) const {}
};

// Finds the same match as FindMatch whenever that match is 3 bytes or
// longer, which is all the encoder uses. A hash chain over 3-byte prefixes
// lists, nearest first, every earlier position that starts with the same
// three bytes; walking it in order of distance and keeping only candidate
// distances visits exactly the candidates that match 3 bytes or more, in
// candidate order. A chain that runs long (repetitive data) hands over to
// the candidate loop for the farther candidates.
class ChainSearch {
 public:
  ChainSearch(const std::uint8_t* data, std::size_t n, const CandidateTable& table)
      : data_(data), n_(n), table_(table), head_(std::size_t{1} << kHashBits, -1), prev_(kWindow) {
    candidate_of_.fill(-1);
    for (int i = 0; i < 256; ++i) candidate_of_[table[i]] = static_cast<std::int16_t>(i);
  }

  void Insert(std::size_t q) {
    if (q + 2 >= n_) return;
    const std::uint32_t h = Hash(Load24(data_ + q));
    prev_[q & (kWindow - 1)] = head_[h];
    head_[h] = static_cast<std::int32_t>(q);
  }

  Match Find(std::size_t p) {
    Match best;
    if (n_ - p < kMinMatch) return best;
    const int usable = UsableCandidates(table_, p);
    const std::size_t farthest = table_[usable - 1];
    const int limit = static_cast<int>(std::min<std::size_t>(kMaxMatch, n_ - p));
    const std::uint8_t* here = data_ + p;
    const std::uint32_t key = Load24(here);
    int steps = 0;
    for (std::int32_t q = head_[Hash(key)]; q >= 0; q = prev_[q & (kWindow - 1)]) {
      const std::size_t distance = p - static_cast<std::size_t>(q);
      if (distance > farthest) return best;
      const int candidate = candidate_of_[distance];
      if (candidate >= 0) {
        const std::uint8_t* there = here - distance;
        if (Load24(there) == key && there[best.length] == here[best.length]) {
          const int length = MatchLength(there, here, limit);
          if (length > best.length) {
            best = {candidate + 1, length};
            if (length == limit) return best;
          }
        }
      }
      if (++steps == kChainSteps) {
        const int next = UsableCandidates(table_, distance);
        return SearchCandidates(data_, n_, table_, p, next, usable, best.length >= kMinMatch ? best : Match{});
      }
    }
    return best;
  }

 private:
  static constexpr int kHashBits = 14;
  static constexpr std::size_t kWindow = 4096;  // a power of two above kMaxDistance
  static constexpr int kChainSteps = 24;
  static std::uint32_t Hash(std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

  const std::uint8_t* data_;
  std::size_t n_;
  const CandidateTable& table_;
  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> prev_;
  std::array<std::int16_t, kMaxDistance + 1> candidate_of_;
};

#ifdef TIDEMARK_SCAN
// The window scan: every position gets a one-byte digest of its next three
// bytes (equal bytes, equal digests), and the candidates are laid out as 8
// windows of 64 digests before the current position: distances 1-64, then
// one window around each multiple of the row distance. A lane's distance
// grows as its address falls, so lanes taken from the highest down, window
// by window, come in candidate order. One vector compare of a window with
// the current digest finds every candidate that may match 3 bytes or more;
// the walk measures them (an unequal triple with an equal digest measures
// short and cannot win), and each best length L strikes out the lanes whose
// digest at L - 2 differs, since they cannot reach L + 1. When a recent
// match's candidate still runs to the limit, only nearer candidates that
// also run to the limit can take its place.
//
// It finds the same match as FindMatch whenever that match is 3 bytes or
// longer. Positions whose windows reach before the data read a zero-padded
// copy of its start; the padding's lanes are never taken, their distance
// exceeding the position.
constexpr int kScanWindows = 8;
constexpr std::size_t kScanPadding = kMaxDistance + 64;
constexpr std::size_t kFrontBytes = 2 * kScanPadding + 32;
constexpr std::uint16_t kDigestFactors[3] = {0x9E37, 0x79B9, 0x7F4B};

inline std::uint8_t Digest(const std::uint8_t* p) {
  return static_cast<std::uint8_t>(
      ((p[0] * kDigestFactors[0] + p[1] * kDigestFactors[1] + p[2] * kDigestFactors[2]) & 0xFFFF) >> 8);
}

struct ScanWindow {
  int offset;               // of the window's first digest from the current position
  std::size_t nearest;      // smallest distance in the window
  std::uint64_t candidates; // lanes whose distance is in the table
};

struct ScanLayout {
  std::array<ScanWindow, kScanWindows> windows;
  std::array<std::int16_t, kMaxDistance + 1> candidate_of;
};

ScanLayout MakeScanLayout(const CandidateTable& table) {
  ScanLayout layout{};
  layout.candidate_of.fill(-1);
  for (int i = 0; i < 256; ++i) layout.candidate_of[table[i]] = static_cast<std::int16_t>(i);
  for (int v = 0; v < kScanWindows; ++v) {
    const int offset = v == 0 ? -64 : -table[32 * v + 15] - 24;  // fine offset 0 is the row distance
    layout.windows[v].offset = offset;
    layout.windows[v].nearest = static_cast<std::size_t>(-(offset + 63));
    for (int lane = 0; lane < 64; ++lane) {
      const int distance = -(offset + lane);
      if (distance >= 1 && distance <= kMaxDistance && layout.candidate_of[distance] >= 0) {
        layout.windows[v].candidates |= std::uint64_t{1} << lane;
      }
    }
  }
  return layout;
}

const ScanLayout& ScanLayoutFor(const CandidateTable& table) {
  static const ScanLayout narrow = MakeScanLayout(kNarrowCandidates);
  static const ScanLayout wide = MakeScanLayout(kWideCandidates);
  return &table == &kWideCandidates ? wide : narrow;
}

// The search is called once per match from the encoder loop; inlining it
// there keeps the loop's state in registers.
#if defined(__GNUC__)
#define TIDEMARK_SCAN_INLINE [[gnu::always_inline]] inline
#else
#define TIDEMARK_SCAN_INLINE inline
#endif

#ifdef TIDEMARK_SCAN_SSE2_ASKED
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif
#endif
#define TIDEMARK_SCAN_NAMESPACE scan_sse2
#define TIDEMARK_SCAN_BITS 128
#include "image/window_match_scan.inc"
#undef TIDEMARK_SCAN_NAMESPACE
#undef TIDEMARK_SCAN_BITS
#ifdef TIDEMARK_SCAN_SSE2_ASKED
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#ifdef TIDEMARK_SCAN_AVX2
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define TIDEMARK_SCAN_NAMESPACE scan_avx2
#define TIDEMARK_SCAN_BITS 256
#include "image/window_match_scan.inc"
#undef TIDEMARK_SCAN_NAMESPACE
#undef TIDEMARK_SCAN_BITS
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // TIDEMARK_SCAN_AVX2

#ifdef TIDEMARK_SCAN_LEVELS
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,gfni,avx2,bmi,bmi2,lzcnt,popcnt"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,gfni,avx2,bmi,bmi2,lzcnt,popcnt")
#endif
#include "image/window_level_scan.inc"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // TIDEMARK_SCAN_LEVELS
#endif  // TIDEMARK_SCAN

std::size_t EncodeRunLength(const std::uint8_t* data, std::size_t n, std::uint8_t* out) {
  std::uint8_t* o = out;
  std::uint8_t* open = nullptr;  // code byte of the open literal run
  std::size_t open_count = 0;
  const auto close = [&] {
    if (open) *open = static_cast<std::uint8_t>(open_count - 1);
    open = nullptr;
    open_count = 0;
  };
  const auto literal = [&](std::uint8_t byte) {
    if (open && open_count == 128) close();
    if (!open) {
      open = o++;
      open_count = 0;
    }
    *o++ = byte;
    ++open_count;
  };
  std::size_t p = 0;
  while (p < n) {
    if (n - p >= 3 && data[p] == data[p + 1] && data[p] == data[p + 2]) {
      close();
      const std::uint8_t byte = data[p];
      std::size_t count = 0;
      while (p < n && data[p] == byte) {
        ++count;
        ++p;
        if (count == 128) {
          *o++ = 0xFD;
          *o++ = byte;
          count = 0;
        }
      }
      if (count >= 3) {
        *o++ = static_cast<std::uint8_t>(count + 125);
        *o++ = byte;
      } else {
        // Too short for a run code: the leftover bytes go out as literals.
        for (std::size_t k = 0; k < count; ++k) literal(byte);
      }
    } else {
      literal(data[p++]);
    }
  }
  close();
  *o++ = 0xFF;
  return static_cast<std::size_t>(o - out);
}

// The most a record of a packing method can take with n bytes to pack:
// header, every byte a literal plus the codes of the literal runs, and the
// padding byte; 0 for a method that writes nothing.
std::size_t RecordRoom(int method, std::size_t n) {
  switch (method) {
    case kPackStored: return 3 + n + 1;
    case kPackRunLength: return 3 + n + n / 128 + 2 + 1;
    case kPackWindowMatch: return 3 + n + n / 32 + 2 + 1;
    default: return 0;
  }
}

// Writes header and body at room, which has RecordRoom bytes for the method,
// through encode(data, n, body) -> body length; pads to even when asked.
template <class Encode>
std::size_t WriteRecord(const PackParams& params, std::uint8_t* room, bool pad, Encode encode) {
  room[0] = params.kind;
  room[1] = static_cast<std::uint8_t>(params.width / 2);
  room[2] = static_cast<std::uint8_t>(params.height);
  std::size_t length = 3 + encode(params.source.data(), PackedDataSize(params), room + 3);
  // The padding byte is written, not assumed zero: the room may be reused.
  if (pad && length % 2 != 0) room[length++] = 0;
  return length;
}

// Appends a record of at most `room` bytes to out through write(first byte)
// -> record length.
template <class Write>
std::size_t AppendRecord(job::Bytes& out, std::size_t room, Write write) {
  if (room == 0) return 0;
  const std::size_t start = out.size();
  out.resize(start + room);
  const std::size_t length = write(out.data() + start);
  out.resize(start + length);
  return length;
}

}  // namespace

std::size_t PackedDataSize(const PackParams& params) {
  if (params.width <= 0 || params.height <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(params.width) * static_cast<std::size_t>(params.height);
  return std::min(wanted, params.source.size());
}

const CandidateTable& CandidateDistances(std::uint8_t kind) {
  return (kind & 0x80) ? kWideCandidates : kNarrowCandidates;
}

Match FindMatchNaive(const PackParams& params, std::size_t position, std::size_t bytes_before) {
  const std::size_t n = PackedDataSize(params);
  const std::uint8_t* data = params.source.data();
  const CandidateTable& table = CandidateDistances(params.kind);
  Match best;
  if (position >= n) return best;
  bytes_before = std::min(bytes_before, position);
  for (int i = 0; i < 256; ++i) {
    const std::size_t distance = table[i];
    if (distance > bytes_before) break;
    int length = 0;
    if (data[position - distance] == data[position]) {
      while (length < kMaxMatch && position + length < n &&
             data[position - distance + length] == data[position + length]) {
        ++length;
      }
    }
    if (length > best.length) {
      best = {i + 1, length};
      if (length == kMaxMatch) break;
    }
  }
  return best;
}

Match FindMatch(const PackParams& params, std::size_t position, std::size_t bytes_before) {
  const std::size_t n = PackedDataSize(params);
  if (position >= n) return {};
  const CandidateTable& table = CandidateDistances(params.kind);
  const int usable = UsableCandidates(table, std::min(bytes_before, position));
  return SearchCandidates(params.source.data(), n, table, position, 0, usable, Match{});
}

std::uint8_t* PackScratch::Room(std::size_t bytes) {
  if (bytes > size_) {
    room_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    size_ = bytes;
  }
  return room_.get();
}

std::size_t PackImageRecord(const PackParams& params, job::Bytes& out) {
  PackScratch scratch;
  return PackImageRecord(params, out, scratch);
}

std::size_t PackRoomNeeded(const PackParams& params) {
  return RecordRoom(params.kind & 0x0F, PackedDataSize(params));
}

std::size_t PackImageRecordInto(const PackParams& params, std::span<std::uint8_t> room, PackScratch& scratch) {
  const std::size_t needed = PackRoomNeeded(params);
  if (needed == 0 || room.size() < needed) return 0;
  switch (params.kind & 0x0F) {
    case kPackStored:
      // Header and bytes, padded to even like the other methods: the record
      // list needs the true length, and the output area keeps records even.
      return WriteRecord(params, room.data(), true, [](const std::uint8_t* data, std::size_t size, std::uint8_t* body) {
        if (size) std::memcpy(body, data, size);
        return size;
      });
    case kPackRunLength:
      return WriteRecord(params, room.data(), true, EncodeRunLength);
    case kPackWindowMatch:
      return detail::PackWindowMatchInto(params, room.data(), detail::FastestSearch(), scratch);
    default:
      return 0;
  }
}

std::size_t PackImageRecord(const PackParams& params, job::Bytes& out, PackScratch& scratch) {
  const std::size_t needed = PackRoomNeeded(params);
  return AppendRecord(out, needed, [&](std::uint8_t* room) {
    return PackImageRecordInto(params, {room, needed}, scratch);
  });
}

std::size_t PackImageRecordNaive(const PackParams& params, job::Bytes& out) {
  if ((params.kind & 0x0F) != kPackWindowMatch) return PackImageRecord(params, out);
  return detail::PackWindowMatchWith(params, out, detail::MatchSearch::kNaive);
}

namespace detail {

bool Available(MatchSearch search) {
  switch (search) {
    case MatchSearch::kNaive:
    case MatchSearch::kChain:
      return true;
#ifdef TIDEMARK_SCAN
    case MatchSearch::kScanSse2:
#ifdef TIDEMARK_SCAN_SSE2_ASKED
      return __builtin_cpu_supports("sse2");
#else
      return true;
#endif
#endif
#ifdef TIDEMARK_SCAN_AVX2
    case MatchSearch::kScanAvx2:
      return __builtin_cpu_supports("avx2");
#endif
#ifdef TIDEMARK_SCAN_LEVELS
    case MatchSearch::kScanAvx512:
      return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("gfni") && __builtin_cpu_supports("bmi2");
#endif
    default:
      return false;
  }
}

MatchSearch FastestSearch() {
  static const MatchSearch fastest = [] {
#if defined(__i386__)
    // Built for 32 bits, the AVX2 search packs faster than the AVX-512 one
    // on a processor that has both (the picture-path bench under Wine:
    // about 11 % less packing time), the other way round from a 64-bit
    // build. The AVX-512 search's 64-lane masks and 64-bit words each take
    // two of the eight general registers there.
    constexpr MatchSearch kOrder[] = {MatchSearch::kScanAvx2, MatchSearch::kScanAvx512, MatchSearch::kScanSse2};
#else
    constexpr MatchSearch kOrder[] = {MatchSearch::kScanAvx512, MatchSearch::kScanAvx2, MatchSearch::kScanSse2};
#endif
    for (MatchSearch s : kOrder) {
      if (Available(s)) return s;
    }
    return MatchSearch::kChain;
  }();
  return fastest;
}

std::size_t PackWindowMatchWith(const PackParams& params, job::Bytes& out, MatchSearch search) {
  PackScratch scratch;
  return PackWindowMatchWith(params, out, search, scratch);
}

std::size_t PackWindowMatchInto(const PackParams& params, std::uint8_t* room, MatchSearch search, PackScratch& scratch) {
  if (!Available(search)) search = MatchSearch::kChain;
  const CandidateTable& table = CandidateDistances(params.kind);
  return WriteRecord(params, room, true,
                      [&](const std::uint8_t* data, std::size_t size, std::uint8_t* body) -> std::size_t {
                        switch (search) {
                          case MatchSearch::kNaive: {
                            NaiveSearch naive{params};
                            return EncodeWindowMatch(data, size, body, naive);
                          }
#ifdef TIDEMARK_SCAN
                          case MatchSearch::kScanSse2:
                            return scan_sse2::Encode(data, size, table, body, scratch);
#endif
#ifdef TIDEMARK_SCAN_AVX2
                          case MatchSearch::kScanAvx2:
                            return scan_avx2::Encode(data, size, table, body, scratch);
#endif
#ifdef TIDEMARK_SCAN_LEVELS
                          case MatchSearch::kScanAvx512:
                            return scan_avx512::Encode(data, size, table, body, scratch);
#endif
                          default: {
                            ChainSearch chain(data, size, table);
                            return EncodeWindowMatch(data, size, body, chain);
                          }
                        }
                      });
}

std::size_t PackWindowMatchWith(const PackParams& params, job::Bytes& out, MatchSearch search, PackScratch& scratch) {
  return AppendRecord(out, RecordRoom(kPackWindowMatch, PackedDataSize(params)),
                      [&](std::uint8_t* room) { return PackWindowMatchInto(params, room, search, scratch); });
}

}  // namespace detail

}  // namespace image
