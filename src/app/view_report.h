// The view's state as report lines, for scripts that check what the keys of a headless run did
// to the view.
#pragma once

#include <string>

// "Name value" lines: CurrentPane, XScale, YScale, XCentre, YCentre, ViewMatrix (nine values,
// row by row), GridStep, GridShown, CursorStep, CursorPos (three values), each number the
// shortest decimal that reads back as the same value.
std::string ViewReportLines();

// Writes those lines on standard output; false when they could not be written (the reason on
// standard error).
bool WriteViewReport();
