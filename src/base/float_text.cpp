#include "base/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if !defined(__cpp_lib_to_chars)
namespace {

// The fewest significant digits that read back as v, with the decimal exponent of the first
// one: the digits a shortest-round-trip conversion picks, since among texts of that length the
// correctly rounded one is the nearest to v.
void ShortestDigits(float v, std::string& digits, int& exponent) {
  char buffer[32];
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v) break;
  }
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace
#endif

std::string ShortestFixed(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
#if defined(__cpp_lib_to_chars)
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
#else
  // Standard libraries without floating-point to_chars: the same digits, laid out in fixed
  // notation.
  std::string text = std::signbit(v) ? "-" : "";
  if (v == 0) return text + "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(v), digits, exponent);
  const int integerDigits = exponent + 1;
  if (integerDigits <= 0) return text + "0." + std::string(-integerDigits, '0') + digits;
  if (static_cast<std::size_t>(integerDigits) >= digits.size())
    return text + digits + std::string(integerDigits - digits.size(), '0');
  return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
#endif
}
