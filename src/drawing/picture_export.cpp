#include "drawing/picture_export.h"

#include <cctype>

#include "base/codepage.h"
#include "device/device_table.h"
#include "device/export_file.h"
#include "dialog/messages.h"
#include "drawing/dxf_writer.h"
#include "drawing/pen_plot.h"
#include "drawing/ugf_geo.h"

namespace {

ExportFile& FileOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Ugf:
      return UgfGeo.UgfFile;
    case ExportFormat::Geo:
      return UgfGeo.GeoFile;
    case ExportFormat::Dxf:
      break;
  }
  return Dxf.File;
}

void WriteAsked(ExportFormat format) {
  switch (format) {
    case ExportFormat::Ugf:
      UgfGeo.UGF_WRITE();
      return;
    case ExportFormat::Geo:
      UgfGeo.GEO_WRITE();
      return;
    case ExportFormat::Dxf:
      DXF_WRITE();
      return;
  }
}

void WriteUnasked(ExportFormat format) {
  switch (format) {
    case ExportFormat::Ugf:
      FinishPlotSetup();
      WriteUgfRecords(kUgfHeader);
      return;
    case ExportFormat::Geo:
      WriteGeoRecords(kGeoHeader);
      return;
    case ExportFormat::Dxf:
      DXF_WRITE();
      return;
  }
}

bool RunExport(ExportFormat format, const std::string& path, void (*write)(ExportFormat),
               std::string& reason) {
  ExportFile& file = FileOf(format);
  if (!CreateExportFile(file, path, reason)) return false;
  write(format);
  return FinishExportFile(file, reason);
}

}  // namespace

bool ExportFormatOfName(std::string_view name, ExportFormat& format) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext;
  for (const char c : name.substr(dot))
    ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".UGF")
    format = ExportFormat::Ugf;
  else if (ext == ".GEO")
    format = ExportFormat::Geo;
  else if (ext == ".DXF")
    format = ExportFormat::Dxf;
  else
    return false;
  return true;
}

bool ExportPicture(ExportFormat format, std::string_view name) {
  std::string reason;
  if (RunExport(format, cp::Cp866ToUtf8(name), WriteAsked, reason)) return true;
  const std::string n(name);
  ShowMessage(0, std::string("Файл "_866) + n + std::string(" не записан: "_866) + reason +
                     ";File " + n + " not written: " + reason);
  Device.ReadKey();
  return false;
}

bool ExportPictureTo(ExportFormat format, const std::string& path, std::string& reason) {
  return RunExport(format, path, WriteUnasked, reason);
}
