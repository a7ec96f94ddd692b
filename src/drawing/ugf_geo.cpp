#include "drawing/ugf_geo.h"

#include <cstdio>

#include "base/codepage.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "drawing/pen_plot.h"
#include "view/redraw.h"
#include "view/view_transform.h"

UgfGeoState UgfGeo;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kGeoEndLine = " 0 0 0 -1\r\n";

void WriteLine(ExportFile& f, std::string_view line) {
  WriteExport(f, line);
  WriteExport(f, kLineEnd);
}

// The header entry: Russian input, the offered line as the start; Esc gives an empty line.
std::string AskHeader(std::string_view offered) {
  std::string header(offered);
  TextEntry.InputMode = kRussianInput;
  EditText("Заголовок файла "_866, header);
  return header;
}

// Runs the picture once in an output mode: every panel is shown and written.
void RunPictureIn(std::int32_t mode) {
  Store.OutputMode = mode;
  RedrawChain.PictureHook();
  Store.OutputMode = kShowOnScreen;
}

}  // namespace

void UgfGeoStart() {
  AbandonExportFile(UgfGeo.UgfFile);
  AbandonExportFile(UgfGeo.GeoFile);
  UgfGeo = UgfGeoState{};
  UgfGeo.UGF_WRITE = WriteUgf;
  UgfGeo.GEO_WRITE = WriteGeo;
  Store.BUF_GEO = BUF_GEO;
}

std::string UgfRecordText(float x, float y, std::int32_t pen) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%5.2f %5.2f %d\r\n", static_cast<double>(x),
                              static_cast<double>(y), static_cast<int>(pen));
  return std::string(line, static_cast<std::size_t>(n));
}

std::string GeoRecordText(float x, float y, float z, std::int32_t pen) {
  char line[160];
  const int n =
      std::snprintf(line, sizeof line, "%5.3f %5.3f %5.3f %d\r\n", static_cast<double>(x),
                    static_cast<double>(y), static_cast<double>(z), static_cast<int>(pen));
  return std::string(line, static_cast<std::size_t>(n));
}

void UGF_RECORD(float x, float y, std::int32_t pen) {
  if (!IsExportFileOpen(UgfGeo.UgfFile)) return;
  WriteExport(UgfGeo.UgfFile, UgfRecordText(x, y, pen));
}

void WriteUgf() {
  PLOT_SETUP();
  WriteUgfRecords(AskHeader(kUgfHeader));
}

void WriteGeo() { WriteGeoRecords(AskHeader(kGeoHeader)); }

void WriteUgfRecords(std::string_view header) {
  WriteLine(UgfGeo.UgfFile, header);
  RunPictureIn(kPenPlotOutput);
  UGF_RECORD(0, 0, -1);
}

void WriteGeoRecords(std::string_view header) {
  WriteLine(UgfGeo.GeoFile, header);
  RunPictureIn(kGeoOutput);
  SetDrawColor(15);
  UgfGeo.OutputPen = 15;
  WriteExport(UgfGeo.GeoFile, kGeoEndLine);
}

void BUF_GEO(std::int32_t pen) {
  UgfGeo.OutputPen = pen;
  for (std::int32_t i = 1; i <= Store.ElementCount; ++i) {
    SetDrawColor(pen);
    std::int32_t first = 0, last = 0;
    BUF_RANGE(i, first, last);
    for (std::int32_t j = first; j <= last; ++j) {
      float x = 0, y = 0, z = 0;
      BUF_GET(j, x, y, z);
      WriteExport(UgfGeo.GeoFile, GeoRecordText(x, y, z, j == first ? pen : 0));
      if (j == first) {
        View.WorldMoveTo(x, y, z);
      } else {
        View.WorldLineTo(x, y, z);
      }
    }
  }
  SetDrawColor(15);
}
