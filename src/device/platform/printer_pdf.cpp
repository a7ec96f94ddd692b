// The sheets as PDF pages, drawn with cairo: the paper's size, black lines one printer dot
// wide, clipped to the sheet and to the printable area. cairo is reached through cairo_library.h.
#include <algorithm>

#include "device/platform/cairo_library.h"
#include "device/printer.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The open document: its surface and drawing context, and where its bytes go.
struct PdfDocumentState {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PdfBytesSink write = nullptr;
  void* closure = nullptr;
  bool pages = false;  // whether a page was added
};
PdfDocumentState Document;

cairo_status_t PassBytes(void* document, const unsigned char* data, unsigned int length) {
  const PdfDocumentState& d = *static_cast<PdfDocumentState*>(document);
  d.write(d.closure, reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void AppendBytes(void* closure, const char* bytes, std::size_t size) {
  static_cast<std::string*>(closure)->append(bytes, size);
}

// Dot n covers [n, n + 1) on the device, so lines run through the middle of their dots.
void DrawSheet(cairo_t* cr, const SheetPage& sheet) {
  const PrinterInfo& paper = sheet.paper;
  const double sx = 72.0 / paper.dpiX;
  const double sy = 72.0 / paper.dpiY;
  CairoLib.cairo_save(cr);
  CairoLib.cairo_translate(cr, paper.leftMm * kPointsPerMm, paper.topMm * kPointsPerMm);
  const double right =
      std::min<double>(sheet.clipRight * sx, paper.printableWidthMm * kPointsPerMm);
  const double bottom =
      std::min<double>(sheet.clipBottom * sy, paper.printableLengthMm * kPointsPerMm);
  CairoLib.cairo_rectangle(cr, 0, 0, std::max(right, 0.0), std::max(bottom, 0.0));
  CairoLib.cairo_clip(cr);
  CairoLib.cairo_set_source_rgb(cr, 0, 0, 0);
  CairoLib.cairo_set_line_width(cr, std::min(sx, sy));
  CairoLib.cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  CairoLib.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& path : sheet.paths) {
    if (path.size() < 2) continue;
    CairoLib.cairo_move_to(cr, (path[0][0] + 0.5) * sx, (path[0][1] + 0.5) * sy);
    for (std::size_t i = 1; i < path.size(); ++i)
      CairoLib.cairo_line_to(cr, (path[i][0] + 0.5) * sx, (path[i][1] + 0.5) * sy);
    CairoLib.cairo_stroke(cr);
  }
  CairoLib.cairo_restore(cr);
}

// The document d: started, a page per sheet, finished.
void Start(PdfDocumentState& d, PdfBytesSink write, void* closure) {
  d = PdfDocumentState{};
  d.write = write;
  d.closure = closure;
  // Without cairo the document has no surface, and finishing it fails.
  if (std::string why; !LoadCairo(why)) return;
  // The size is each page's own, set before it is drawn.
  d.surface = CairoLib.cairo_pdf_surface_create_for_stream(PassBytes, &d, 210 * kPointsPerMm,
                                                           297 * kPointsPerMm);
  d.cr = CairoLib.cairo_create(d.surface);
}

void AddPage(PdfDocumentState& d, const SheetPage& sheet) {
  if (!d.cr) return;
  CairoLib.cairo_pdf_surface_set_size(d.surface, sheet.paper.paperWidthMm * kPointsPerMm,
                                      sheet.paper.paperLengthMm * kPointsPerMm);
  DrawSheet(d.cr, sheet);
  CairoLib.cairo_show_page(d.cr);
  d.pages = true;
}

bool Finish(PdfDocumentState& d) {
  if (!d.cr) return false;
  CairoLib.cairo_destroy(d.cr);
  CairoLib.cairo_surface_finish(d.surface);
  const bool ok = d.pages && CairoLib.cairo_surface_status(d.surface) == CAIRO_STATUS_SUCCESS;
  CairoLib.cairo_surface_destroy(d.surface);
  d = PdfDocumentState{};
  return ok;
}

}  // namespace

void StartPdfDocument(PdfBytesSink write, void* closure) { Start(Document, write, closure); }
void AddPdfDocumentPage(const SheetPage& sheet) { AddPage(Document, sheet); }
bool FinishPdfDocument() { return Finish(Document); }

// A document of its own, so that a job's page can be drawn while the file is open.
std::string RenderPdf(const std::vector<SheetPage>& sheets) {
  std::string pdf;
  if (sheets.empty()) return pdf;
  PdfDocumentState d;
  Start(d, AppendBytes, &pdf);
  for (const SheetPage& sheet : sheets) AddPage(d, sheet);
  if (!Finish(d)) pdf.clear();
  return pdf;
}
