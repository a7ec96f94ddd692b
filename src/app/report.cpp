#include "app/report.h"

#include <cstdio>

#include "app/gas_flow.h"
#include "app/param_check.h"
#include "app/results_table.h"
#include "base/codepage.h"
#include "base/float_text.h"

namespace {

std::string FieldLines(const NozzleParams& n) {
  std::string text;
  for (const ParamField& f : ParamFields()) {
    const std::string value = f.real ? ShortestFixed(n.*f.real) : std::to_string(n.*f.integer);
    text += std::string(f.name) + " " + value + "\n";
  }
  return text;
}

std::string TableLines(const NozzleParams& n) {
  const ResultsTable table = ResultsTableTexts(n);
  std::string text = cp::Cp866ToUtf8(table.title) + "\n";
  for (const std::string& row : table.rows) text += cp::Cp866ToUtf8(row) + "\n";
  return text;
}

}  // namespace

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
    report.reason =
        "Расчет невозможен: значения вне допустимого диапазона;"
        "Cannot evaluate: values out of range"_866;
    return report;
  }
  n = work;
  report.ok = true;
  report.text = TableLines(n) + "\n" + FieldLines(n) + "BisectionSteps " +
                std::to_string(flow.bracket.iterations) + "\n";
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
  std::fputs(report.text.c_str(), stdout);
  return 0;
}
