#include "app/view_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/float_text.h"
#include "view/cursor.h"
#include "view/grid.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

std::string Line(const char* name, const std::string& values) {
  return std::string(name) + " " + values + "\n";
}

}  // namespace

std::string ViewReportLines() {
  std::string matrix;
  for (const auto& row : View.ViewMatrix)
    for (const double v : row) matrix += (matrix.empty() ? "" : " ") + ShortestFixed(v);
  const auto& p = Cursor.CursorPos;
  return Line("CurrentPane", std::to_string(RedrawChain.CurrentPane)) +
         Line("XScale", ShortestFixed(View.XScale)) + Line("YScale", ShortestFixed(View.YScale)) +
         Line("XCentre", ShortestFixed(View.XCentre)) +
         Line("YCentre", ShortestFixed(View.YCentre)) + Line("ViewMatrix", matrix) +
         Line("GridStep", ShortestFixed(Grid.GridStep)) +
         Line("GridShown", std::to_string(Grid.GridShown)) +
         Line("CursorStep", ShortestFixed(Cursor.CursorStep)) +
         Line("CursorPos",
              ShortestFixed(p[0]) + " " + ShortestFixed(p[1]) + " " + ShortestFixed(p[2]));
}

bool WriteViewReport() {
  const std::string text = ViewReportLines();
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                  std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!ok)
    std::fprintf(stderr, "nozzle: --report: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
  return ok;
}
