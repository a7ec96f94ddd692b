// Changes of single fields of the parameter set, as the main menu and --set make them: the
// fields that can be changed (those with a submenu item in the field table), the
// re-derivation each change brings with it, and the check that refuses a change the
// calculation could not evaluate.
#pragma once

#include <string>
#include <string_view>

#include "app/nozzle_params.h"
#include "app/options.h"
#include "app/param_check.h"

// Tries value (stored units; rounded for an integer field) in the field on a copy of the
// program's set, with the re-derivation its row names (and the chamber state after a gas
// field). The set takes the copy only when it can be evaluated; otherwise it is unchanged and
// the verdict holds the bilingual reason. While a propellant is chosen, a new chamber pressure
// asks CEA for the gas again (refused with the set unchanged when CEA cannot answer), and a
// chamber temperature, heat ratio or gas constant typed by hand makes the gas the user's own:
// no propellant is chosen any more.
ParamCheck ApplyFieldValue(const ParamField& field, long double value);

// The same change on a set of the caller's own (a sweep's row), with the check --set makes of a
// toggle's value (0 or 1) first. The set takes the change only when it can be evaluated.
ParamCheck ApplyFieldValueTo(NozzleParams& set, const ParamField& field, long double value);

// The field called name when it is one that can be changed, else null.
const ParamField* FindSettableField(std::string_view name);

// Reads a decimal number that a float field can hold; false when text is not one.
bool ParseFieldValue(const std::string& text, long double& value);

// The same for the field called name; refused when no field of that name can be changed.
ParamCheck ApplyFieldValue(std::string_view name, long double value);

// Applies one --set to the program's set with the re-derivation the main menu applies after
// that field changes. False, with the set unchanged, when the field is not one the menu
// changes, the value is no number, or the resulting set cannot be evaluated; message then
// holds the bilingual code page 866 reason (bilingual is always set).
bool ApplySetting(const FieldSetting& setting, std::string& message, bool& bilingual);

// The names of the fields that can be changed, separated by blanks; lineBreak comes after
// every sixth in place of the blank (for the help).
std::string SettableNames(const char* lineBreak = " ");
