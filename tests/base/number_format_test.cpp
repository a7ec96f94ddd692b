#include "base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(FormatRealTest, Cases) {
  const struct {
    long double x;
    int width, decimals;
    const char* text;
  } kCases[] = {
      {50, 6, 1, "  50.0"},
      {2.5f, 6, 2, "  2.50"},
      {0.5, 10, 5, "   0.50000"},
      {-273, 10, 1, "    -273.0"},
      {0.519149f, 6, 3, " 0.519"},
      {31.270824f, 10, 1, "      31.3"},
      {123456.75, 6, 1, "123456.8"},  // longer than the field when it must be
      {7, 1, 0, "7"},
      {12, 1, 0, "12"},
      // Integers round to even on a tie.
      {2.5, 4, 0, "   2"},
      {3.5, 4, 0, "   4"},
      {-2.5, 4, 0, "  -2"},
      {2.4999, 1, 0, "2"},
      {-0.4, 3, 0, "  0"},  // no negative zero
      {12.6, 6, -1, "    13"},
      {0, 0, 2, "0.00"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FormatReal(c.x, c.width, c.decimals), c.text)
        << static_cast<double>(c.x) << " " << c.width << " " << c.decimals;
}

TEST(RoundToInt32, TiesGoToTheEvenNeighbour) {
  const struct {
    long double x;
    std::int32_t i;
  } cases[] = {{0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-0.5L, 0}, {2.51L, 3}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.x), c.i) << double(c.x);
}

TEST(RoundToInt32, SaturatesAndANanGivesZero) {
  EXPECT_EQ(RoundToInt32(1e20L), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RoundToInt32(-1e20L), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToInt32(std::numeric_limits<long double>::quiet_NaN()), 0);
}

// The exporters' fast form writes what printf's "%*.*f" writes, ties and widths included.
TEST(AppendFixedTest, MatchesPrintf) {
  const struct {
    double x;
    int width, decimals;
  } kCases[] = {{0, 6, 3},         {-0.0004f, 6, 3},     {0.125, 5, 2}, {0.375, 5, 2},
                {1.005f, 5, 2},    {99.999f, 5, 2},      {-10, 5, 2},   {123456.5f, 6, 3},
                {-81.5591f, 5, 3}, {3.4028235e38, 6, 3}, {1e-30, 5, 2}, {2.5, 1, 0}};
  for (const auto& c : kCases) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%*.*f", c.width, c.decimals, c.x);
    std::string out = "x";
    AppendFixed(out, c.x, c.width, c.decimals);
    EXPECT_EQ(out, std::string("x") + expected) << c.x;
  }
}

// Random values of every size that the integer path takes or hands on (doubles of random bits,
// floats, ties such as 0.0625 at three decimals, values that round to a negative zero), at one
// to four decimals and beyond, each against printf.
TEST(AppendFixedTest, MatchesPrintfOnRandomValues) {
  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<int> exponent(-40, 70), decimals(0, 6), width(0, 12);
  std::uniform_int_distribution<std::int64_t> mantissa(-(std::int64_t{1} << 53),
                                                       std::int64_t{1} << 53);
  std::uniform_int_distribution<std::uint32_t> floatBits;
  for (int i = 0; i < 300000; ++i) {
    double x = 0;
    switch (i % 4) {
      case 0:
        x = std::ldexp(static_cast<double>(mantissa(random)), exponent(random) - 53);
        break;
      case 1: {
        const std::uint32_t bits = floatBits(random);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        x = f;
        break;
      }
      case 2:
        x = std::ldexp(static_cast<double>(mantissa(random) % 4096), -(i % 12));
        break;
      default:
        x = std::ldexp(static_cast<double>(mantissa(random) % 64), -20) * -1;
        break;
    }
    const int w = width(random), d = decimals(random);
    char expected[512];
    std::snprintf(expected, sizeof expected, "%*.*f", w, d, x);
    std::string out;
    AppendFixed(out, x, w, d);
    ASSERT_EQ(out, expected) << "x " << x << " width " << w << " decimals " << d;
  }
}

}  // namespace
