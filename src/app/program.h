// The program's entry: options, report mode, and the interactive start-up and main loop.
#pragma once

#include <string>

#include "app/options.h"

// The whole program: parses the options, starts the modules, establishes the default set,
// applies --set, then reports or runs interactively. Returns the exit status (2 for a usage
// error or a refused --set).
int RunProgram(int argc, char** argv);

// A --load file that an interactive start could not load: its name (code page 866) and the
// bilingual reason. An empty name: nothing was refused.
struct LoadRefusal {
  std::string name;
  std::string reason;
};

// The interactive (or headless) start-up and main loop, after the set is established. A
// refused --load is shown on text line 0 over the first picture, until a key is pressed.
int RunInteractive(const ProgramOptions& options, const LoadRefusal& refusal = {});
