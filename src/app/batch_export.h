// The picture's files written without a window, for scripts: --export.
#pragma once

#include <string>
#include <vector>

// Writes each file (its format chosen by its extension) from the program's set, exactly as the
// export submenu writes it right after a fresh start: the start-up's fit-all view on a screen
// of the headless size, default colours and thicknesses, the offered header lines. Returns 0,
// or 2 after printing the reason of the first failure on standard error.
int RunExports(const std::vector<std::string>& paths);
