// The sheets as PDF pages, drawn with cairo: the paper's size, black lines one printer dot
// wide, clipped to the sheet and to the printable area. The only file that includes cairo.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "device/printer.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Dot n covers [n, n + 1) on the device, so lines run through the middle of their dots.
void DrawSheet(cairo_t* cr, const SheetPage& sheet) {
  const PrinterInfo& paper = sheet.paper;
  const double sx = 72.0 / paper.dpiX;
  const double sy = 72.0 / paper.dpiY;
  cairo_save(cr);
  cairo_translate(cr, paper.leftMm * kPointsPerMm, paper.topMm * kPointsPerMm);
  const double right =
      std::min<double>(sheet.clipRight * sx, paper.printableWidthMm * kPointsPerMm);
  const double bottom =
      std::min<double>(sheet.clipBottom * sy, paper.printableLengthMm * kPointsPerMm);
  cairo_rectangle(cr, 0, 0, std::max(right, 0.0), std::max(bottom, 0.0));
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, std::min(sx, sy));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& path : sheet.paths) {
    if (path.size() < 2) continue;
    cairo_move_to(cr, (path[0][0] + 0.5) * sx, (path[0][1] + 0.5) * sy);
    for (std::size_t i = 1; i < path.size(); ++i)
      cairo_line_to(cr, (path[i][0] + 0.5) * sx, (path[i][1] + 0.5) * sy);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace

std::string RenderPdf(const std::vector<SheetPage>& sheets) {
  std::string pdf;
  if (sheets.empty()) return pdf;
  const PrinterInfo& first = sheets.front().paper;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      AppendBytes, &pdf, first.paperWidthMm * kPointsPerMm, first.paperLengthMm * kPointsPerMm);
  cairo_t* cr = cairo_create(surface);
  for (const SheetPage& sheet : sheets) {
    cairo_pdf_surface_set_size(surface, sheet.paper.paperWidthMm * kPointsPerMm,
                               sheet.paper.paperLengthMm * kPointsPerMm);
    DrawSheet(cr, sheet);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) pdf.clear();
  return pdf;
}
