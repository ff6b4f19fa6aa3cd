// The readers' fault sentences: a printf pattern with up to three numbers,
// each passed as unsigned long long (%llu, %llX, %05llX, ...).
#pragma once

#include <cstdio>
#include <string>

namespace handheld {

inline std::string Format(const char* pattern, unsigned long long a = 0, unsigned long long b = 0,
                          unsigned long long c = 0) {
  char text[240];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

}  // namespace handheld
