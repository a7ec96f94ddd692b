#include "app/program.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/gas_flow.h"
#include "app/nozzle_params.h"
#include "app/param_check.h"
#include "app/report.h"
#include "app/startup.h"
#include "app/view_report.h"
#include "base/codepage.h"
#include "device/device_table.h"
#include "device/program_window.h"
#include "device/window_graphics.h"

namespace {

// The version of the build, from the project's version in CMakeLists.txt.
constexpr const char* kVersion = "nozzle " NOZZLE_VERSION;

// What the main menu does after a field changes.
enum class Rederive { None, Gas, TangentAndExit, HalfAngle, ExitFromLength, LengthFromExit };

struct SettableField {
  const char* name;
  Rederive rule;
};

// The fields the main menu changes, with its rule for each.
constexpr std::array<SettableField, 17> kSettable = {{
    {"ChamberPressure", Rederive::Gas},
    {"ChamberTemperature", Rederive::Gas},
    {"AmbientPressure", Rederive::Gas},
    {"ThroatDiameter", Rederive::TangentAndExit},
    {"HalfAngle", Rederive::HalfAngle},
    {"FilletRadius", Rederive::TangentAndExit},
    {"NozzleLength", Rederive::ExitFromLength},
    {"ExitDiameter", Rederive::LengthFromExit},
    {"ChamberDiameter", Rederive::None},
    {"Radius1", Rederive::None},
    {"Radius2", Rederive::None},
    {"PressureScale", Rederive::None},
    {"TemperatureScale", Rederive::None},
    {"VelocityScale", Rederive::None},
    {"GraphPoints", Rederive::None},
    {"Accuracy", Rederive::None},
    {"ShowResults", Rederive::None},
}};

const SettableField* FindSettable(std::string_view name) {
  for (const SettableField& f : kSettable)
    if (name == f.name) return &f;
  return nullptr;
}

// The settable names separated by blanks; lineBreak after every sixth (for the help).
std::string SettableNames(const char* lineBreak = " ") {
  std::string names;
  for (std::size_t i = 0; i < kSettable.size(); ++i) {
    if (i > 0) names += i % 6 == 0 ? lineBreak : " ";
    names += kSettable[i].name;
  }
  return names;
}

// A decimal number that a float field can hold.
bool ParseValue(const std::string& text, long double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtold(text.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// Menu integers are the entered real rounded to the nearest integer, ties to even.
int32_t RoundToInt(long double v) {
  const long double r = std::nearbyint(v);
  if (r <= INT32_MIN) return INT32_MIN;
  if (r >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// The geometry rules. The chamber state runs only once the set is known to be valid, because
// it divides by the temperature.
void ApplyGeometryRule(Rederive rule, NozzleParams& n) {
  switch (rule) {
    case Rederive::TangentAndExit:
      UpdateTangent(n);
      UpdateExitFromLength(n);
      break;
    case Rederive::HalfAngle:
      UpdateHalfAngle(n);
      break;
    case Rederive::ExitFromLength:
      UpdateExitFromLength(n);
      break;
    case Rederive::LengthFromExit:
      UpdateLengthFromExit(n);
      break;
    case Rederive::None:
    case Rederive::Gas:
      break;
  }
}

void PrintSettingError(const FieldSetting& s, const std::string& message, bool bilingual) {
  const std::string text = bilingual ? ReasonForTerminal(message) : message;
  std::fprintf(stderr, "nozzle: --set %s=%s: %s\n", s.field.c_str(), s.value.c_str(), text.c_str());
}

void PrintHelp() {
  std::printf(
      "Usage: nozzle [OPTION]... [PARAMETER]\n"
      "Calculates and draws a supersonic gas nozzle.\n\n"
      "Options:\n%s\n"
      "Fields for --set (stored units: mm, degrees, Pa, K):\n  %s\n",
      OptionsHelp().c_str(), SettableNames("\n  ").c_str());
}

}  // namespace

bool ApplySetting(const FieldSetting& setting, std::string& message, bool& bilingual) {
  bilingual = false;
  const SettableField* settable = FindSettable(setting.field);
  if (!settable) {
    message = "unknown field (allowed: " + SettableNames() + ")";
    return false;
  }
  long double value = 0;
  if (!ParseValue(setting.value, value)) {
    message = "not a number that a field can hold";
    return false;
  }
  if (setting.field == "ShowResults" && RoundToInt(value) != 0 && RoundToInt(value) != 1) {
    message = "ShowResults takes 0 or 1";
    return false;
  }
  const ParamCheck check = ApplyFieldValue(settable->name, value);
  if (!check.ok) {
    message = check.reason;
    bilingual = true;
    return false;
  }
  return true;
}

ParamCheck ApplyFieldValue(std::string_view name, long double value) {
  const SettableField* settable = FindSettable(name);
  if (!settable) return {false, std::string("Нет такого параметра;No such field"_866)};
  const ParamField* field = FindParamField(settable->name);
  NozzleParams candidate = Nozzle;
  if (field->real) {
    candidate.*field->real = static_cast<float>(value);
  } else {
    candidate.*field->integer = RoundToInt(value);
  }
  ApplyGeometryRule(settable->rule, candidate);
  const ParamCheck check = CheckParams(candidate);
  if (!check.ok) return check;
  if (settable->rule == Rederive::Gas) ChamberState(candidate);
  Nozzle = candidate;
  return check;
}

int RunProgram(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "nozzle: %s\nTry 'nozzle --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    PrintHelp();
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", kVersion);
    return 0;
  }
  StartModules();
  SetDefaultParams();
  for (const FieldSetting& setting : options.settings) {
    bool bilingual = false;
    if (!ApplySetting(setting, error, bilingual)) {
      PrintSettingError(setting, error, bilingual);
      return 2;
    }
  }
  if (options.report && !options.backend.headless) return RunReport();
  if (const int status = SelectBackend(options.backend, error); status != 0) {
    std::fprintf(stderr, "nozzle: %s\n", error.c_str());
    return status;
  }
  // A headless run with --report prints the report of the set in effect when it ends.
  // The view's state follows, so that a script can check what its keys did to the view.
  if (options.report)
    Window.AtExit = [] {
      if (RunReport() == 0) std::fputs(ViewReportLines().c_str(), stdout);
    };
  return RunInteractive(options);
}
