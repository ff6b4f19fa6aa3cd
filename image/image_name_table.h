// The fixed table of the 824 images the handheld player knows. Row k is
// record k of the image database; its image number is k + 1 (0: no image).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "job/host.h"

namespace image {

// The rows as they stand, marker letters ("a", "x") included.
std::span<const std::string_view> ImageNameRows();

// A row without its marker letter: the image name, the base name of its PDT file.
std::string_view ImageNameOf(std::string_view row);

// Image number of the first row whose name equals name without regard to
// ASCII case; 0 when no row matches. Pure: no message.
int FindImageNumber(std::string_view name);

// As FindImageNumber, and tells the user about an unknown name with the
// "unknown PDT name" warning, except for the lone "?" that scenarios use
// to mean "no image".
int LookupImageName(std::string_view name, job::Host& host);

}  // namespace image
