// Numbers written for the screen, the picture and the reports, and the one rounding of reals
// to integer fields.
#pragma once

#include <cstdint>
#include <string>

// x right-aligned in width characters (more when the number needs them): with decimals < 1
// rounded to the nearest integer, ties to even; otherwise in fixed-point notation with that
// many decimals.
std::string FormatReal(long double x, int width, int decimals);

// Rounds to the nearest integer, ties to even; values beyond the 32-bit range saturate and a
// NaN gives 0 (the integer fields take entered and set reals through it).
std::int32_t RoundToInt32(long double x);

// Appends x in fixed-point notation with that many decimals, right-aligned in at least width
// characters: the characters "%*.*f" gives, without a format string per number (the
// exporters write millions of them).
void AppendFixed(std::string& out, double x, int width, int decimals);
