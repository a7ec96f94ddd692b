/*
 * Picks an exchange format from a file name and writes the picture in it without dialogs: the
 * chosen writer fills a StreamFile, and its commit decides the result.
 */
#include "drawing/picture_export.h"

#include <cctype>

#include "base/codepage.h"
#include "device/stream_file.h"
#include "drawing/dxf_writer.h"
#include "drawing/pen_plot.h"
#include "drawing/picture_output.h"
#include "drawing/ugf_geo.h"

namespace {

// A script's reason is the English alternative of a bilingual text (a system's error text has
// only the one).
std::string EnglishText(const std::string& text) {
  const std::size_t semicolon = text.find(';');
  // "Нет;No" gives "No"; a text without a semicolon comes back whole.
  return semicolon == std::string::npos ? text : text.substr(semicolon + 1);
}

}  // namespace

bool ExchangeFormatOfName(std::string_view name, ExchangeFormat& format) {
  // The last dot counts, and substr keeps it: "a.b.ugf" gives ".UGF".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext;
  for (const char c : name.substr(dot))
    ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".UGF") {
    format = ExchangeFormat::Ugf;
  } else if (ext == ".GEO") {
    format = ExchangeFormat::Geo;
  } else if (ext == ".DXF") {
    format = ExchangeFormat::Dxf;
  } else {
    return false;
  }
  return true;
}

bool ExportPictureTo(ExchangeFormat format, const std::string& path, std::string& reason) {
  StreamFile out;
  out.name = cp::Utf8ToCp866(path);
  StartStreamFile(out, path, PictureOutput.MostBytes);
  switch (format) {
    case ExchangeFormat::Ugf:
      // Sets MarkerSize to 1 first; at its start value 0 the diamond of a one-point element would
      // shrink to a point.
      FinishPlotSetup();
      WriteUgfRecords(out, kUgfHeader);
      break;
    case ExchangeFormat::Geo:
      WriteGeoRecords(out, kGeoHeader);
      break;
    case ExchangeFormat::Dxf:
      DXF_WRITE(out);
      break;
  }
  std::string error;
  if (CommitStreamFile(out, error)) return true;
  reason = cp::Cp866ToUtf8(EnglishText(error));
  return false;
}
