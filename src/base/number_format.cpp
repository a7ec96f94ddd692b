#include "base/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

std::string FormatReal(long double x, int width, int decimals) {
  if (width < 0) width = 0;
  if (decimals < 1) {
    decimals = 0;
    x = std::nearbyint(x);
    if (x == 0) x = 0;  // an integer has no sign of zero: -0.4 is written "0"
  }
  const int n = std::snprintf(nullptr, 0, "%*.*Lf", width, decimals, x);
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, "%*.*Lf", width, decimals, x);
  return text;
}

std::int32_t RoundToInt32(long double x) {
  using Limits = std::numeric_limits<std::int32_t>;
  if (std::isnan(x)) return 0;
  const long double r = std::nearbyint(x);
  if (r <= Limits::min()) return Limits::min();
  if (r >= Limits::max()) return Limits::max();
  return static_cast<std::int32_t>(r);
}

void AppendFixed(std::string& out, double x, int width, int decimals) {
  char text[400];
#if defined(__cpp_lib_to_chars)
  const char* end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals).ptr;
#else
  // Libraries without floating-point to_chars: printf rounds the same exact value alike.
  const int n = std::snprintf(text, sizeof text, "%.*f", decimals, x);
  const char* end = text + (n > 0 ? std::min<int>(n, sizeof text - 1) : 0);
#endif
  for (std::ptrdiff_t pad = width - (end - text); pad > 0; --pad) out.push_back(' ');
  out.append(text, static_cast<std::size_t>(end - text));
}
