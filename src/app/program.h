// The program's entry: options, report mode, and the interactive start-up and main loop.
#pragma once

#include "app/options.h"

// The whole program: parses the options, starts the modules, establishes the default set,
// applies --set, then reports or runs interactively. Returns the exit status (2 for a usage
// error or a refused --set).
int RunProgram(int argc, char** argv);

// The interactive (or headless) start-up and main loop, after the set is established.
int RunInteractive(const ProgramOptions& options);
