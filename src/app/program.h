// The program's entry: options, report mode, and the interactive start-up and main loop.
#pragma once

#include <string>
#include <string_view>

#include "app/options.h"
#include "app/param_check.h"

// The whole program: parses the options, starts the modules, establishes the default set,
// applies --set, then reports or runs interactively. Returns the exit status (2 for a usage
// error or a refused --set).
int RunProgram(int argc, char** argv);

// The interactive (or headless) start-up and main loop, after the set is established.
int RunInteractive(const ProgramOptions& options);

// Applies one --set to the program's set with the re-derivation the main menu applies after
// that field changes. False, with the set unchanged, when the field is not one the menu
// changes, the value is no number, or the resulting set cannot be evaluated; message then
// holds the reason (bilingual code page 866 for a refused set, English otherwise).
bool ApplySetting(const FieldSetting& setting, std::string& message, bool& bilingual);

// Tries value (stored units; rounded for an integer field) in the named field on a copy of the
// program's set, with the re-derivation the main menu applies after that field changes (and
// the chamber state after a gas field). The set takes the copy only when it can be evaluated;
// otherwise it is unchanged and the verdict holds the bilingual reason.
ParamCheck ApplyFieldValue(std::string_view name, long double value);
