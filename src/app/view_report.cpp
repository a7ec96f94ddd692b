#include "app/view_report.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "view/cursor.h"
#include "view/grid.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

template <class Real>
std::string Shortest(Real v) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string Line(const char* name, const std::string& values) {
  return std::string(name) + " " + values + "\n";
}

}  // namespace

std::string ViewReportLines() {
  std::string matrix;
  for (const auto& row : View.ViewMatrix)
    for (const double v : row) matrix += (matrix.empty() ? "" : " ") + Shortest(v);
  const auto& p = Cursor.CursorPos;
  return Line("CurrentPane", std::to_string(RedrawChain.CurrentPane)) +
         Line("XScale", Shortest(View.XScale)) + Line("YScale", Shortest(View.YScale)) +
         Line("XCentre", Shortest(View.XCentre)) + Line("YCentre", Shortest(View.YCentre)) +
         Line("ViewMatrix", matrix) + Line("GridStep", Shortest(Grid.GridStep)) +
         Line("GridShown", std::to_string(Grid.GridShown)) +
         Line("CursorStep", Shortest(Cursor.CursorStep)) +
         Line("CursorPos", Shortest(p[0]) + " " + Shortest(p[1]) + " " + Shortest(p[2]));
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
