// Numbers written for the screen, the picture and the reports.
#pragma once

#include <string>

// x right-aligned in width characters (more when the number needs them): with decimals < 1
// rounded to the nearest integer, ties to even; otherwise in fixed-point notation with that
// many decimals.
std::string FormatReal(long double x, int width, int decimals);

// Appends x in fixed-point notation with that many decimals, right-aligned in at least width
// characters: the characters "%*.*f" gives, without a format string per number (the
// exporters write millions of them).
void AppendFixed(std::string& out, double x, int width, int decimals);
