#include "app/program.h"

#include <cstdio>

#include "app/field_changes.h"
#include "app/nozzle_params.h"
#include "app/param_check.h"
#include "app/report.h"
#include "app/startup.h"
#include "device/program_window.h"

namespace {

// The version of the build, from the project's version in CMakeLists.txt.
constexpr const char* kVersion = "nozzle " NOZZLE_VERSION;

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
  ReportRun = {options.report, options.stations, options.contour};
  if (ReportRequested() && !options.backend.headless) return RunReport();
  if (const int status = SelectBackend(options.backend, error); status != 0) {
    std::fprintf(stderr, "nozzle: %s\n", error.c_str());
    return status;
  }
  // A headless run with --report prints the report of the set in effect when it ends.
  if (ReportRequested()) Window.AtExit = [] { RunReport(); };
  return RunInteractive(options);
}
