/*
 * Turns one image record into pixel bytes. The low four bits of its first byte choose among three
 * packing methods, which read through a shared Decoder and append to the result's own pixel
 * buffer. Only after a method succeeds is the output measured against the row width and height in
 * the header. On failure the fault is set and the bytes unpacked so far stay in the result.
 */
#include "handheld/image_unpacker.h"
#include "handheld/fault_text.h"

#include <cstdio>

namespace handheld {
namespace {

// Both tables serve candidates from 32 up: bits 5-7 pick the row distance, the low five bits the
// correction subtracted from it. Entry 0 is never reached, and the smallest result is 160 - 22 =
// 138, so no distance can be zero.
constexpr std::uint32_t kRowDistance[8] = {0, 160, 320, 480, 640, 960, 1280, 1600};
constexpr int kFine[32] = {22, 20, 18, 16, 14, 12, 10, 8,  7,  6,  5,   4,   3,   2,   1,   0,
                           -1, -2, -3, -4, -5, -6, -7, -8, -10, -12, -14, -16, -18, -20, -22, -24};

// Decoding state shared by the packed methods: the record, the read
// position and the picture built so far.
struct Decoder {
  job::ByteView rec;
  // Starts after the three header bytes and never passes rec.size(); the subtraction in Literals
  // would wrap around otherwise.
  std::size_t pos = 3;
  job::Bytes& out;
  std::string& fault;

  bool Literals(std::size_t n) {
    if (n > rec.size() - pos) {
      fault = Format("a literal run of %llu bytes at record offset %llu runs past the end of the record",
                     n, pos);
      return false;
    }
    // Tested before the copy, so the output never grows past the limit.
    if (out.size() + n > kMaxUnpackedBytes) return TooLarge();
    out.insert(out.end(), rec.begin() + static_cast<std::ptrdiff_t>(pos),
               rec.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
    return true;
  }

  bool Match(std::size_t code_at, std::uint32_t distance, std::size_t length) {
    if (distance > out.size()) {
      fault = Format("the match at record offset %llu reaches %llu bytes back, but only %llu are unpacked",
                     code_at, distance, out.size());
      return false;
    }
    // The index is taken anew as the output grows, so the distance stays constant: after A B,
    // distance 2 and length 5 append A B A B A.
    if (out.size() + length > kMaxUnpackedBytes) return TooLarge();
    // Byte by byte, so that a match may copy its own output.
    for (std::size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
    return true;
  }

  bool TooLarge() {
    fault = Format("the picture unpacks to more than %llu bytes", kMaxUnpackedBytes);
    return false;
  }
};

// There is no end code; the record's length ends the loop. Code 0x35 copies 4 bytes from 6 back.
// Code 0xA2 with candidate 32 copies 5 bytes from 138 back (298 on a wide screen), then takes 2
// literals.
bool UnpackWindowMatch(Decoder& d, bool wide) {
  const std::size_t size = d.rec.size();
  while (d.pos < size) {
    const std::size_t at = d.pos;
    const std::uint8_t c = d.rec[d.pos];
    // The record is padded to an even length with one zero byte; a zero
    // there cannot be a literal code, which would need a byte after it.
    if (at == size - 1 && c == 0 && size % 2 == 0) break;
    ++d.pos;
    if (c < 0x20) {
      if (!d.Literals(c + 1u)) return false;
    } else if (c < 0x80) {
      if (!d.Match(at, MatchDistance(c & 0x0F, wide), (c >> 4) + 1u)) return false;
    } else {
      if (d.pos >= size) {
        d.fault = Format("the long match at record offset %llu has no candidate byte", at);
        return false;
      }
      const int candidate = d.rec[d.pos++];
      if (!d.Match(at, MatchDistance(candidate, wide), (c & 0x0Fu) + 3u)) return false;
      if (!d.Literals((c >> 4) & 7u)) return false;
    }
  }
  return true;
}

// Codes 00-7F carry 1 to 128 literals, and 80-FD repeat the next byte 3 to 128 times, so 0x80
// gives 128 - 125 = 3.
bool UnpackRunLength(Decoder& d) {
  const std::size_t size = d.rec.size();
  for (;;) {
    if (d.pos >= size) {
      d.fault = "the run-length codes have no end code (FF)";
      return false;
    }
    const std::size_t at = d.pos;
    const std::uint8_t c = d.rec[d.pos++];
    if (c == 0xFF) break;
    if (c <= 0x7F) {
      if (!d.Literals(c + 1u)) return false;
    } else if (c <= 0xFD) {
      if (d.pos >= size) {
        d.fault = Format("the run at record offset %llu has no byte to repeat", at);
        return false;
      }
      const std::uint8_t value = d.rec[d.pos++];
      const std::size_t n = c - 125u;
      if (d.out.size() + n > kMaxUnpackedBytes) return d.TooLarge();
      d.out.insert(d.out.end(), n, value);
    } else {
      d.fault = Format("record offset %llu holds the code FE, which the run-length method does not use", at);
      return false;
    }
  }
  // After the end code only a single zero pad byte may remain; it is not consumed, so it stays out
  // of packed_size.
  const std::size_t rest = size - d.pos;
  if (rest > 1 || (rest == 1 && d.rec[d.pos] != 0)) {
    d.fault = Format("%llu bytes follow the end code", rest);
    return false;
  }
  return true;
}

// Rows have an even byte count, so whole rows plus the 3 header bytes make an odd record. Ten rows
// of 20 bytes give 203, padded to 204: body 201 leaves remainder 1 and is cut to 200. A nonzero
// extra byte is kept and fails the whole-row test later.
bool UnpackStored(Decoder& d, std::size_t bytes_per_row) {
  std::size_t body = d.rec.size() - 3;
  // A stored body may carry one zero byte that makes the record even.
  if (bytes_per_row > 0 && body % bytes_per_row == 1 && d.rec.back() == 0) --body;
  if (body > kMaxUnpackedBytes) return d.TooLarge();
  return d.Literals(body);
}

}  // namespace

// Candidates 0-15 give distances 1 to 16, and 16-31 the even ones from 18 to 48. Higher ones point
// near a whole number of rows up: 45 gives 160 - 2 = 158, or 320 - 2 = 318 when wide, as only the
// row part doubles.
std::uint32_t MatchDistance(int candidate, bool wide_screen) {
  if (candidate < 16) return static_cast<std::uint32_t>(candidate + 1);
  if (candidate < 32) return static_cast<std::uint32_t>(2 * (candidate - 7));
  const std::uint32_t row = kRowDistance[(candidate >> 5) & 7] * (wide_screen ? 2 : 1);
  return static_cast<std::uint32_t>(static_cast<int>(row) - kFine[candidate & 31]);
}

ImageRecord UnpackImageRecord(job::ByteView rec) {
  ImageRecord r;
  // Must come before the header is read, where a leading FF counts as a fault.
  if (rec.size() == 4 && rec[0] == 0xFF && rec[1] == 0xFF && rec[2] == 0xFF && rec[3] == 0xFF) {
    r.missing = true;
    return r;
  }
  if (rec.size() < 3) {
    r.fault = Format("the record has %llu bytes, fewer than the 3 of an image header", rec.size());
    return r;
  }
  r.kind = rec[0];
  r.method = rec[0] & 0x0F;
  r.format = rec[0] & 0xF0;
  r.row_words = rec[1];
  r.height_byte = rec[2];
  r.bytes_per_row = r.row_words * 2;
  if (r.kind == 0xFF) {
    r.fault = "the record starts with FF but is not the 4-byte missing-image marker";
    return r;
  }

  Decoder d{rec, 3, r.pixels, r.fault};
  bool ok = false;
  switch (r.method) {
    case 0: ok = UnpackStored(d, static_cast<std::size_t>(r.bytes_per_row)); break;
    case 1: ok = UnpackRunLength(d); break;
    case 2: ok = UnpackWindowMatch(d, (r.kind & 0x80) != 0); break;
    default:
      r.fault = Format("packing method %llu is unknown", static_cast<unsigned long long>(r.method));
      return r;
  }
  // Set on failure too, where it shows how far decoding got.
  r.packed_size = d.pos - 3;
  if (!ok) return r;

  const std::size_t n = r.pixels.size();
  // Leaves before the divisions by the row size below.
  if (r.bytes_per_row == 0) {
    if (n != 0) r.fault = Format("the header gives rows of 0 bytes, but the body unpacks to %llu", n);
    return r;
  }
  r.rows = static_cast<int>(n / static_cast<std::size_t>(r.bytes_per_row));
  // A picture of 300 rows must have 300 - 256 = 44 in its height byte.
  if (n % static_cast<std::size_t>(r.bytes_per_row) != 0) {
    r.fault = Format("the body unpacks to %llu bytes, not a whole number of %llu-byte rows", n,
                     static_cast<unsigned long long>(r.bytes_per_row));
  } else if (r.rows % 256 != r.height_byte) {
    // The header keeps only the row count's low 8 bits.
    r.fault = Format("the body unpacks to %llu rows, the header says %llu",
                     static_cast<unsigned long long>(r.rows),
                     static_cast<unsigned long long>(r.height_byte));
  } else if (r.method != 0 && rec.size() % 2 != 0) {
    r.fault = Format("the record has an odd length (%llu bytes)", rec.size());
  }
  return r;
}

}  // namespace handheld
