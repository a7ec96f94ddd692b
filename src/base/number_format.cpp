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

namespace {

// With at most four decimals, x times 10^decimals is exact in long double: a double's 53 bits
// and at most 10 more for 5^4 fit its 64. Rounding that product to an integer in the default
// mode (to nearest, ties to even) is then printf's rounding of the exact value, and the digits
// are those of an integer. False where that does not hold (more decimals, no finite value, a
// product beyond 64-bit integers): the caller takes the general way.
bool AppendFixedByInteger(std::string& out, double x, int width, int decimals) {
  static constexpr long double kScale[] = {1, 10, 100, 1000, 10000};
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  if (decimals < 1 || decimals > 4 || !std::isfinite(x)) return false;
  const long double scaled = static_cast<long double>(x) * kScale[decimals];
  if (!(std::fabs(scaled) < 9e18L)) return false;
  // llrint rounds by the mode in force without switching it (a cast to an integer would).
  const long long rounded = std::llrint(scaled);
  unsigned long long n = rounded < 0 ? 0ULL - static_cast<unsigned long long>(rounded)
                                     : static_cast<unsigned long long>(rounded);
  char text[32];
  char* const end = text + sizeof text;
  char* p = end;
  for (int i = 0; i < decimals; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = '.';
  do *--p = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  if (std::signbit(x)) *--p = '-';  // printf keeps the sign of what rounds to zero: "-0.000"
  for (std::ptrdiff_t pad = width - (end - p); pad > 0; --pad) out.push_back(' ');
  out.append(p, static_cast<std::size_t>(end - p));
  return true;
}

}  // namespace

void AppendFixed(std::string& out, double x, int width, int decimals) {
  if (AppendFixedByInteger(out, x, width, decimals)) return;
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
