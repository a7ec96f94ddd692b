/*
 * Writes the picture as UGF or GEO text: a header line the user can edit, the records, and an end
 * record with pen -1. UgfGeoStart puts the writers into the file menu's slots and BUF_GEO into the
 * drawing store, so it has to run before those slots are used. BUF_GEO sends its points both to
 * the running output and to the view.
 */
#include "drawing/ugf_geo.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/number_format.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "drawing/file_menu_slots.h"
#include "drawing/pen_plot.h"
#include "drawing/picture_output.h"
#include "view/view_transform.h"

UgfGeoState UgfGeo;

namespace {

constexpr std::string_view kGeoEndLine = " 0 0 0 -1\r\n";

// The header entry: Russian input (Latin under the English texts), the offered line as the start;
// Esc gives an empty line.
std::string AskHeader(std::string_view offered) {
  std::string header(offered);
  TextEntry.InputMode = TextInputModeForLanguage();
  EditText("Заголовок файла ;Comment"_866, header);
  return header;
}

}  // namespace

void UgfGeoStart() {
  UgfGeo = UgfGeoState{};
  FileMenuSlots.UGF_WRITE = WriteUgf;
  FileMenuSlots.GEO_WRITE = WriteGeo;
  Store.BUF_GEO = BUF_GEO;
}

std::string UgfRecordText(float x, float y, std::int32_t pen) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%5.2f %5.2f %d\r\n", static_cast<double>(x),
                              static_cast<double>(y), static_cast<int>(pen));
  return std::string(line, static_cast<std::size_t>(n));
}

// The widest float takes 44 characters here, so a record is at most 148 with spaces, pen and line
// end, which fits the buffer.
std::string GeoRecordText(float x, float y, float z, std::int32_t pen) {
  char line[160];
  const int n =
      std::snprintf(line, sizeof line, "%5.3f %5.3f %5.3f %d\r\n", static_cast<double>(x),
                    static_cast<double>(y), static_cast<double>(z), static_cast<int>(pen));
  return std::string(line, static_cast<std::size_t>(n));
}

void UGF_RECORD(float x, float y, std::int32_t pen) { WriteOutput(UgfRecordText(x, y, pen)); }

// True comes back even for a cut picture, because RunPictureIn marks that failure on out itself.
bool WriteUgf(StreamFile& out) {
  PLOT_SETUP();
  WriteUgfRecords(out, AskHeader(kUgfHeader));
  return true;
}

bool WriteGeo(StreamFile& out) {
  WriteGeoRecords(out, AskHeader(kGeoHeader));
  return true;
}

void WriteUgfRecords(StreamFile& out, std::string_view header) {
  StreamLine(out, header);
  RunPictureIn(kPenPlotOutput, &out);
  // The end record is written directly: nothing is drawn for it.
  StreamText(out, UgfRecordText(0, 0, -1));
}

void WriteGeoRecords(StreamFile& out, std::string_view header) {
  StreamLine(out, header);
  RunPictureIn(kGeoOutput, &out);
  SetDrawColor(15);
  UgfGeo.OutputPen = 15;
  // The run is over and PictureOutput.File is restored, so WriteOutput would no longer reach out.
  StreamText(out, kGeoEndLine);
}

void BUF_GEO(std::int32_t pen) {
  UgfGeo.OutputPen = pen;
  // The stop is tested between elements, so one already begun is finished.
  for (std::int32_t i = 1; i <= Store.ElementCount && !OutputStopped(); ++i) {
    SetDrawColor(pen);
    std::int32_t first = 0, last = 0;
    BUF_RANGE(i, first, last);
    for (std::int32_t j = first; j <= last; ++j) {
      float x = 0, y = 0, z = 0;
      BUF_GET(j, x, y, z);
      // The pen marks where an element starts: points 4 to 6 with pen 3 give records ending in 3,
      // 0 and 0.
      WriteOutput(GeoRecordText(x, y, z, j == first ? pen : 0));
      if (j == first) {
        View.WorldMoveTo(x, y, z);
      } else {
        View.WorldLineTo(x, y, z);
      }
    }
  }
  SetDrawColor(15);
}
