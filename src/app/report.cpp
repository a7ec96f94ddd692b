#include "app/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/exact_flow.h"
#include "app/flow_tables.h"
#include "app/gas_flow.h"
#include "app/param_check.h"
#include "app/propellant.h"
#include "app/results_table.h"
#include "base/codepage.h"
#include "base/float_text.h"
#include "device/text_file.h"

namespace {

std::string FieldLines(const NozzleParams& n) {
  std::string text;
  for (const ParamField& f : ParamFields()) {
    const std::string value = f.real ? ShortestFixed(n.*f.real) : std::to_string(n.*f.integer);
    text += std::string(f.name) + " " + value + "\n";
  }
  return text;
}

// The propellant the gas came from, when CEA gave it; an air set's report has no such lines.
std::string PropellantLines() {
  if (!Propellant.Chosen) return {};
  return "Propellant " + PropellantName(Propellant.InEffect) + "\nMixtureRatio " +
         ShortestFixed(Propellant.InEffect.MixtureRatio) + "\n";
}

std::string TableLines(const NozzleParams& n) {
  const ResultsTable table = ResultsTableTexts(n);
  std::string text = cp::Cp866ToUtf8(table.title) + "\n";
  for (const std::string& row : table.rows) text += cp::Cp866ToUtf8(row) + "\n";
  return text;
}

std::string Line(const char* name, long double v) {
  return std::string(name) + " " + NumberText(static_cast<double>(v)) + "\n";
}

// Writes text to standard output; false with the reason when it cannot.
bool WriteStdout(const std::string& text, std::string& reason) {
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                  std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!ok) reason = errno != 0 ? std::strerror(errno) : "write error";
  return ok;
}

// Writes text to path ("-": standard output); false with the reason when it cannot. A file is
// saved as a parameter file is, so a full disk leaves a table that was there as it was.
bool WriteText(const std::string& path, const std::string& text, std::string& reason) {
  if (path == "-") return WriteStdout(text, reason);
  if (SaveFileBytes(path, text, reason)) return true;
  reason = cp::Cp866ToUtf8(reason);
  return false;
}

// Writes one table for its option; 0, or 1 with the reason on standard error.
int WriteTable(const char* option, const std::string& path, bool built, const std::string& csv) {
  std::string reason = "the set cannot be evaluated";
  if (built && WriteText(path, csv, reason)) return 0;
  std::fprintf(stderr, "nozzle: %s %s: %s\n", option, path.c_str(), reason.c_str());
  return 1;
}

}  // namespace

ReportState ReportRun;

void ReportStart() { ReportRun = ReportState{}; }

bool ReportRequested() {
  return ReportRun.Text || !ReportRun.StationsFile.empty() || !ReportRun.ContourFile.empty();
}

std::string ExactFlowLines(const NozzleParams& n) {
  ExactFlow f;
  if (!ComputeExactFlow(n, f)) return "FlowRegime undefined\n";
  std::string text = Line("AreaRatio", f.areaRatio) + Line("ExactMassFlow", f.chokedMassFlow) +
                     Line("DesignExitMach", f.designMach) +
                     Line("DesignExitPressure", f.designPressure) +
                     Line("DesignExitTemperature", f.designTemperature) +
                     Line("DesignExitVelocity", f.designVelocity) +
                     Line("ShockAtExitAmbient", f.shockAtExitAmbient) +
                     Line("SubsonicExitAmbient", f.subsonicExitAmbient) +
                     Line("SeparationAmbient", f.separationAmbient);
  text += std::string("FlowRegime ") + FlowRegimeName(f.regime) + "\n";
  if (f.regime == FlowRegime::ShockInside)
    text += std::string("ShockX ") + NumberText(static_cast<float>(f.shockX)) + "\n" +
            Line("ShockMach", f.shockMach);
  text += std::string("SeparationLikely ") + (f.separationLikely ? "1" : "0") + "\n";
  return text + Line("ExactExitMach", f.exitMach) + Line("ExactExitPressure", f.exitPressure) +
         Line("ExactExitTemperature", f.exitTemperature) +
         Line("ExactExitVelocity", f.exitVelocity) + Line("MassFlowActual", f.massFlow) +
         Line("Thrust", f.thrust) + Line("VacuumThrust", f.vacuumThrust) +
         Line("ThrustCoefficient", f.thrustCoefficient) +
         Line("SpecificImpulse", f.specificImpulse);
}

Report BuildReport(NozzleParams& n) {
  Report report;
  const ParamCheck check = CheckParams(n);
  if (!check.ok) {
    report.reason = check.reason;
    return report;
  }
  NozzleParams work = n;
  FlowResults flow;
  if (!UpdateChamberEnd(work).defined || (work.ShowResults > 0 && !ComputeFlow(flow, work))) {
    report.reason = kValuesOutOfRange;
    return report;
  }
  n = work;
  report.ok = true;
  report.text = TableLines(n) + "\n" + FieldLines(n) + PropellantLines() + "BisectionSteps " +
                std::to_string(flow.bracket.iterations) + "\n\n" + ExactFlowLines(n);
  return report;
}

std::string ReasonForTerminal(std::string_view bilingual) {
  const std::size_t semicolon = bilingual.find(';');
  if (semicolon == std::string_view::npos) return cp::Cp866ToUtf8(bilingual);
  return cp::Cp866ToUtf8(bilingual.substr(0, semicolon)) + " / " +
         cp::Cp866ToUtf8(bilingual.substr(semicolon + 1));
}

int RunReport() {
  const Report report = BuildReport();
  if (!report.ok) {
    std::fprintf(stderr, "nozzle: %s\n", ReasonForTerminal(report.reason).c_str());
    return 2;
  }
  int status = 0;
  if (!ReportRun.StationsFile.empty()) {
    std::string csv;
    const bool built = StationsCsv(Nozzle, csv);
    status |= WriteTable("--stations", ReportRun.StationsFile, built, csv);
  }
  if (!ReportRun.ContourFile.empty()) {
    std::string csv;
    const bool built = ContourCsv(Nozzle, csv);
    status |= WriteTable("--contour", ReportRun.ContourFile, built, csv);
  }
  std::string reason;
  if (ReportRun.Text && !WriteText("-", report.text, reason)) {
    std::fprintf(stderr, "nozzle: --report: %s\n", reason.c_str());
    status = 1;
  }
  return status;
}
