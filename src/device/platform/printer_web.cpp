// The printer of the program in a browser page: a page has no print system, so printing always
// takes the path of the PDF file, which the page then hands to the browser as a download. The
// PDF pages are written here directly (a browser build has no cairo): the paper's size, black
// lines one printer dot wide through the middle of their dots, clipped to the sheet and to the
// printable area, as the desktop's pages are drawn.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "device/printer.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The page's drawing operators in PDF points, y upwards from the bottom of the paper.
std::string PageContent(const SheetPage& sheet) {
  const PrinterInfo& paper = sheet.paper;
  const double sx = 72.0 / paper.dpiX;
  const double sy = 72.0 / paper.dpiY;
  const double height = paper.paperLengthMm * kPointsPerMm;
  const double left = paper.leftMm * kPointsPerMm;
  const double top = paper.topMm * kPointsPerMm;
  const double right =
      std::max(0.0, std::min<double>(sheet.clipRight * sx, paper.printableWidthMm * kPointsPerMm));
  const double bottom = std::max(
      0.0, std::min<double>(sheet.clipBottom * sy, paper.printableLengthMm * kPointsPerMm));
  auto x = [&](int dot) { return Number(left + (dot + 0.5) * sx); };
  auto y = [&](int dot) { return Number(height - top - (dot + 0.5) * sy); };
  std::string s = Number(left) + " " + Number(height - top - bottom) + " " + Number(right) + " " +
                  Number(bottom) + " re W n\n0 G " + Number(std::min(sx, sy)) + " w 1 J 1 j\n";
  for (const auto& path : sheet.paths) {
    if (path.size() < 2) continue;
    s += x(path[0][0]) + " " + y(path[0][1]) + " m\n";
    for (std::size_t i = 1; i < path.size(); ++i) s += x(path[i][0]) + " " + y(path[i][1]) + " l\n";
    s += "S\n";
  }
  return s;
}

// A document written page by page: the header, then each page and its contents as they come,
// then the page tree, the catalogue and the cross-reference table. Objects 1 and 2 are the
// catalogue and the page tree; pages follow in pairs from 3.
class PdfWriter {
 public:
  void Start(PdfBytesSink write, void* closure) {
    write_ = write;
    closure_ = closure;
    written_ = 0;
    offsets_.assign(3, 0);
    Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }

  void AddPage(const SheetPage& sheet) {
    if (!write_) return;
    const PrinterInfo& paper = sheet.paper;
    const int page = static_cast<int>(offsets_.size());
    offsets_.resize(offsets_.size() + 2, 0);
    Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                     Number(paper.paperWidthMm * kPointsPerMm) + " " +
                     Number(paper.paperLengthMm * kPointsPerMm) + "] /Contents " +
                     std::to_string(page + 1) + " 0 R /Resources << >> >>");
    const std::string content = PageContent(sheet);
    Object(page + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                         "endstream");
  }

  bool Finish() {
    if (!write_) return false;
    const std::size_t pages = (offsets_.size() - 3) / 2;
    std::string kids;
    for (std::size_t i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const std::size_t xref = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
      table += line;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) +
             " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Emit(table);
    write_ = nullptr;
    offsets_.clear();
    return pages > 0;
  }

 private:
  void Emit(const std::string& bytes) {
    write_(closure_, bytes.data(), bytes.size());
    written_ += bytes.size();
  }
  void Object(int number, const std::string& body) {
    offsets_[static_cast<std::size_t>(number)] = written_;
    Emit(std::to_string(number) + " 0 obj\n" + body + "\nendobj\n");
  }

  PdfBytesSink write_ = nullptr;
  void* closure_ = nullptr;
  std::size_t written_ = 0;
  std::vector<std::size_t> offsets_;
};

// The open document of the file.
PdfWriter Document;

void AppendBytes(void* closure, const char* bytes, std::size_t size) {
  static_cast<std::string*>(closure)->append(bytes, size);
}

PrinterInfo NoPrinter() {
  PrinterInfo info;
  info.problem = "a browser page has no printer";
  return info;
}

}  // namespace

// The print system's part of the printer, as a page has it: no destination, no jobs.
PrinterInfo QueryCupsDefault() { return NoPrinter(); }
PrinterInfo QueryCupsNamed(const std::string&) { return NoPrinter(); }

bool SendCupsJob(const std::string&, const std::string&, const SheetPage&, std::string& problem) {
  problem = NoPrinter().problem;
  return false;
}

void StartPdfDocument(PdfBytesSink write, void* closure) { Document.Start(write, closure); }
void AddPdfDocumentPage(const SheetPage& sheet) { Document.AddPage(sheet); }
bool FinishPdfDocument() { return Document.Finish(); }

std::string RenderPdf(const std::vector<SheetPage>& sheets) {
  std::string pdf;
  if (sheets.empty()) return pdf;
  PdfWriter writer;
  writer.Start(AppendBytes, &pdf);
  for (const SheetPage& sheet : sheets) writer.AddPage(sheet);
  writer.Finish();
  return pdf;
}
