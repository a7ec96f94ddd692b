// Numbers written for the screen, the picture and the reports.
#pragma once

#include <string>

// x right-aligned in width characters (more when the number needs them): with decimals < 1
// rounded to the nearest integer, ties to even; otherwise in fixed-point notation with that
// many decimals.
std::string FormatReal(long double x, int width, int decimals);
