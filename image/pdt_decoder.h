// Unpacks a game picture file (PDT10): a 32-byte header, an LZ stream of
// 24-bit pixels and, for pictures with transparent parts, an LZ stream of
// 8-bit opacity values.
#pragma once

#include <cstddef>

#include "image/pdt_image.h"
#include "job/bytes.h"

namespace image {

enum class PdtStatus {
  kOk,
  kBadSignature,   // the first eight bytes are not "PDT10\0\0\0"
  kBadHeader,      // impossible size or offsets; nothing decoded
  kCorruptStream,  // a stream refers before its output or runs past the picture
};

// Contract: never reads outside `file` nor writes outside the first
// width x height pixels of image's planes. Bytes that the header places past
// the end of `file` read as zero, as from a zero-filled buffer. The whole
// file is used: a valid 800 x 600 picture can be longer than 1 MiB.
//
// On kOk, width, height and has_mask are set, the first width x height
// pixels of the pixel plane (and of the mask plane when has_mask) hold the
// picture, and whatever the streams did not cover is zero. The mask plane of
// a picture without a mask is left as it was.
//
// Malformed input is refused, never guessed at:
//  - kBadSignature, kBadHeader: image is not touched at all. A header is bad
//    when width or height is negative or exceeds kMaxPlanePixels (also
//    when the other is 0), width x height exceeds kMaxPlanePixels, the
//    file-size field is below 32 (the header itself), or
//    a non-zero mask offset lies before 32 or beyond the file-size field.
//  - kCorruptStream: a back reference reaches before the start of the output
//    or a stream produces more than width x height items. The fields are set
//    and the planes hold a partial picture that the caller must not use.
// A file-size field larger than the bytes read is legal (zeros follow), and
// so is a stream that ends early (the rest of the picture stays zero).
//
// Planes smaller than full size are grown to full size first.
PdtStatus DecodePdt(job::ByteView file, PdtImage& image);

}  // namespace image
