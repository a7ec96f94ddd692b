// Decimal texts of floats that read back exactly.
#pragma once

#include <string>

// The shortest fixed-point text that reads back as the same float ("101391.36", "0.0001",
// "-2.5", "1e20" as "100000000000000000000"). NaN and infinities give "nan", "inf", "-inf".
std::string ShortestFixed(float v);
