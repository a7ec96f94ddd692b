#include "drawing/print_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/codepage.h"
#include "base/number_format.h"
#include "device/device_table.h"
#include "device/text_file.h"
#include "dialog/menus.h"
#include "dialog/messages.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "drawing/file_menu_slots.h"
#include "drawing/pen_plot.h"
#include "drawing/picture_output.h"
#include "view/redraw.h"

PrinterState Printer;

namespace {

constexpr long double kMmPerInch = 25.4L;
constexpr const char* kJobTitle = "Ferlak";
constexpr auto kPrintingNotice = " Вывод чертежа на принтер"_866;

// The extent the dialog plans with, after the user's last change.
struct PrintExtent {
  float x1, y1, x2, y2, scale, shiftX, shiftY;
};

void ReadResolution(const PrinterInfo& info) {
  Printer.PrinterDpiX = std::max(info.dpiX, 1.0f);
  Printer.PrinterDpiY = std::max(info.dpiY, 1.0f);
  Printer.MmPerDotX = static_cast<float>(kMmPerInch / Printer.PrinterDpiX);
  Printer.MmPerDotY = static_cast<float>(kMmPerInch / Printer.PrinterDpiY);
}

// The printable size in whole dots, as a printer reports it, and the resolution.
void ReadCapabilities(const PrinterInfo& info) {
  ReadResolution(info);
  Printer.PageDotsX = static_cast<float>(
      std::max(0.0L, std::floor(info.printableWidthMm / kMmPerInch * Printer.PrinterDpiX)));
  Printer.PageDotsY = static_cast<float>(
      std::max(0.0L, std::floor(info.printableLengthMm / kMmPerInch * Printer.PrinterDpiY)));
}

// Sheets needed for a length: Round(length / sheet + 0.49), at least 1, on the extended value.
std::int32_t SheetsFor(long double length, float sheet) {
  return std::max<std::int32_t>(1, RoundToInt32(length / sheet + 0.49L));
}

float PageWidthMm() { return static_cast<float>(1.0L * Printer.MmPerDotX * Printer.PageDotsX); }
float PageLengthMm() { return static_cast<float>(1.0L * Printer.MmPerDotY * Printer.PageDotsY); }

// A page that reports no printable area leaves the sheet as it is: the tiling divides by it.
void CutSheetToPage() {
  const float w = PageWidthMm(), l = PageLengthMm();
  if (w > 0.0f && w < Printer.SheetWidth) Printer.SheetWidth = w;
  if (l > 0.0f && l < Printer.SheetLength) Printer.SheetLength = l;
}

void ShowPrintMenu(const PrintExtent& e) {
  SetMenuLineValue(0, " Вывод чертежа на принтер. Разрешение принтера"_866, Printer.PrinterDpiX, 4,
                   0);
  SetMenuLineValue(1, "Размер по X"_866, static_cast<float>(1.0L * e.scale * (e.x2 - e.x1)), 4, 1);
  SetMenuLineValue(2, "Размер по Y"_866, static_cast<float>(1.0L * e.scale * (e.y2 - e.y1)), 4, 1);
  SetMenuLineValue(3, "Масштаб"_866, e.scale, 4, 3);
  SetMenuLineValue(4, "Смещение по X"_866, e.shiftX, 4, 0);
  SetMenuLineValue(5, "Смещение по Y"_866, e.shiftY, 4, 0);
  SetMenuLine(6, Printer.XAlongLength == 0 ? "Ось X - по ширине принтера"_866
                                           : "Ось X - по длине листа"_866);
  SetMenuLineValue(7, "Листов по X"_866, static_cast<float>(Printer.SheetsX), 6, 0);
  SetMenuLineValue(8, "Листов по Y"_866, static_cast<float>(Printer.SheetsY), 6, 0);
  SetMenuLine(9, "Выводить"_866);
}

// A size entered for one direction sets the scale; a picture without extent there keeps it.
void EnterSize(std::string_view prompt, float low, float high, float& scale) {
  float v = static_cast<float>(1.0L * scale * (high - low));
  std::int32_t result = 0;
  InputReal(prompt, v, result);
  if (high != low) scale = static_cast<float>(1.0L * v / (high - low));
}

// A sheet size no larger than the page; a size of zero or less would make the tiling divide
// by it, so it keeps the size it had.
void EnterSheetSize(std::string_view prompt, float page, float& size) {
  std::string text(prompt);
  text += FormatReal(page, 6, 1).substr(0, 8);
  text += ")";
  float v = size;
  std::int32_t result = 0;
  InputReal(text, v, result);
  if (v > 0.0f) size = v;
  if (page > 0.0f && page < size) size = page;
}

// How many sheets the answer to "Листов" prints: a refusal or a count below one none, a
// smaller positive count that many, nothing typed or a larger count all of them.
std::int32_t SheetsToPrint(std::int32_t result, std::int32_t asked, std::int32_t all) {
  if (result == kEntryRefused) return 0;
  if (result == kEntryEmpty || asked >= all) return all;
  return std::max(asked, 0);
}

// The program's name of the file (code page 866).
std::string PdfFileName() { return PrintFileBase() + ".pdf"; }

// The first words of the notice of the file: why the sheets are there and how many.
std::string FileNotice(std::int32_t sheets) {
  const std::string refused = FormatReal(Printer.RefusedSheet, 1, 0);
  const std::string count = FormatReal(sheets, 1, 0);
  const bool wasRefused = Printer.RefusedSheet > 0;
  std::string russian = wasRefused ? std::string("Принтер не принял лист "_866) + refused
                                   : std::string("Принтера нет"_866);
  russian += std::string(", все листы ("_866) + count + std::string(") в файле "_866);
  const std::string english =
      (wasRefused ? "The printer refused sheet " + refused : std::string("No printer")) + ", all " +
      count + " sheet(s) are in the file ";
  return ChooseText(russian + ";" + english);
}

// Writes the sheets into the file and tells where they went, the file's name in full on line 0
// and the print system's reason on line 1, then waits for a key.
void FinishOnFile(std::int32_t sheets) {
  const std::string name = PdfFileName();
  const std::string where = name.front() == '/' ? name : CurrentDirectory() + "/" + name;
  std::string problem;
  std::string text;
  if (PrinterPlatform.WritePdfFile(DiskName(name), Printer.Printed, problem)) {
    text = FileNotice(sheets);
    problem = Printer.Problem;
  } else {
    text = ChooseText("Листы не записаны в файл ;The sheets could not be written to "_866);
  }
  ShowMessage(0, text + where);
  if (!problem.empty()) ShowMessage(1, "(" + cp::Utf8ToCp866(problem) + ")");
  Device.ReadKey();
}

// The sheet loop: the picture once per sheet, replayed onto it; without a printer the sheets
// are only collected for the file.
void PrintEachSheet(std::int32_t sheets) {
  Printer.Printed.clear();
  Printer.ToFile = !Printer.Destination.found;
  Printer.Problem = Printer.Destination.problem;
  Printer.RefusedSheet = 0;
  for (std::int32_t i = 1; i <= sheets; ++i) {
    BeginSheet();
    // Built in two steps: clang 14 crashes on the literal as an operand of the sum.
    std::string notice(" Лист "_866);
    notice += FormatReal(i, 1, 0);
    ShowMessage(0, notice);
    Redraw();
    ShowMessage(1, notice);
    EndSheet();
  }
}

// Item 9: the line thickness, the pen-plot output onto the printer, the "Листов" answer, the
// sheets, and the file when they did not reach a printer.
void PrintSheets(const PrintExtent& e) {
  Plot.PassOffset = static_cast<float>(kMmPerInch / Printer.PrinterDpiX);
  PLOT_SETUP();
  ShowMessage(0, kPrintingNotice);
  Plot.PenPlot = PrinterPenMove;
  PlanSheets(e.x1, e.y1, e.x2, e.y2, e.scale, e.shiftX, e.shiftY);
  ShowMessage(1, kPrintingNotice);
  std::int32_t asked = Printer.SheetCount;
  std::int32_t result = 0;
  InputInteger("Листов"_866, asked, result);
  const std::int32_t sheets = SheetsToPrint(result, asked, Printer.SheetCount);
  RunInOutputMode(kPenPlotOutput, nullptr, [sheets] { PrintEachSheet(sheets); });
  Plot.PenPlot = FilePenMove;
  if (sheets > 0 && Printer.ToFile) FinishOnFile(sheets);
  Printer.Printed.clear();
}

}  // namespace

void PrinterStart() { Printer = PrinterState{}; }

std::string PrintFileBase() {
  return FileMenuSlots.FileName.empty() ? std::string("nozzle") : FileMenuSlots.FileName;
}

void PrintPicture() {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RedrawChain.BUF_EXTENT(x1, y1, x2, y2);
  Redraw();
  Printer.PrinterDpiX = Printer.PrinterDpiY = 600.0f;
  float scale = 1.0f, shiftX = 0.0f, shiftY = 0.0f;
  PrintDialog(x1, y1, x2, y2, scale, shiftX, shiftY);
}

void QueryPrinter() {
  Printer.Destination = PrinterPlatform.QueryDefault();
  ReadCapabilities(Printer.Destination);
}

void OrientPoint(float& x, float& y) {
  if (Printer.XAlongLength == 0) return;
  const float t = x;
  x = -y;
  y = t;
}

void PlanSheets(float x1, float y1, float x2, float y2, float scale, float shiftX, float shiftY) {
  OrientPoint(x1, y1);
  OrientPoint(x2, y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Printer.SheetsX = SheetsFor(1.0L * (x2 - x1) * scale, Printer.SheetWidth);
  Printer.SheetsY = SheetsFor(1.0L * (y2 - y1) * scale, Printer.SheetLength);
  // A scale far beyond any paper must not overflow the count.
  Printer.SheetCount = static_cast<std::int32_t>(std::min<std::int64_t>(
      std::int64_t{Printer.SheetsX} * Printer.SheetsY, std::numeric_limits<std::int32_t>::max()));
  Printer.PrintOriginX = x1;
  Printer.PrintTopY = y2;
  Printer.PrintScale = scale;
  Printer.PrintShiftX = shiftX;
  Printer.PrintShiftY = shiftY;
  Printer.SheetOffsetX = Printer.SheetOffsetY = 0.0f;
  Printer.MmPerDotX = static_cast<float>(kMmPerInch / Printer.PrinterDpiX);
  Printer.MmPerDotY = static_cast<float>(kMmPerInch / Printer.PrinterDpiY);
  Printer.SheetColumn = Printer.SheetRow = 1;
}

void PrintDialog(float& x1, float& y1, float& x2, float& y2, float& scale, float& shiftX,
                 float& shiftY) {
  for (;;) {
    // The printer is read and the sheet cut to its page before the tiling, so the counts
    // shown are the counts printed.
    QueryPrinter();
    CutSheetToPage();
    PlanSheets(x1, y1, x2, y2, scale, shiftX, shiftY);
    const PrintExtent extent{x1, y1, x2, y2, scale, shiftX, shiftY};
    ShowPrintMenu(extent);
    KeyCode key = 0;
    Menu(9, key);
    std::int32_t result = 0;
    switch (key) {
      case '1':
        EnterSize("Размер по X"_866, x1, x2, scale);
        break;
      case '2':
        EnterSize("Размер по Y"_866, y1, y2, scale);
        break;
      case '3':
        InputReal("Масштаб"_866, scale, result);
        break;
      case '4':
        InputReal("Смещение по X, мм, = "_866, shiftX, result);
        break;
      case '5':
        InputReal("Смещение по Y, мм, = "_866, shiftY, result);
        break;
      case '6':
        Printer.XAlongLength = 1 - Printer.XAlongLength;
        break;
      case '7':
        EnterSheetSize("Ширина листа (max "_866, PageWidthMm(), Printer.SheetWidth);
        break;
      case '8':
        EnterSheetSize("Длина листа (max "_866, PageLengthMm(), Printer.SheetLength);
        break;
      case '9':
        PrintSheets(extent);
        return;
      default:
        return;
    }
  }
}

void BeginSheet() {
  // The sheet goes to the printer the last query found, as that printer is now; one that has
  // gone sends this sheet and the rest to the file.
  PrinterInfo paper = Printer.Destination;
  if (!Printer.ToFile) {
    paper = PrinterPlatform.QueryNamed(Printer.Destination.name);
    if (!paper.found) {
      Printer.ToFile = true;
      Printer.Problem = paper.problem;
      Printer.RefusedSheet = static_cast<std::int32_t>(Printer.Printed.size()) + 1;
      paper = Printer.Destination;
    }
  }
  ReadCapabilities(paper);
  Printer.Sheet = SheetPage{};
  Printer.Sheet.paper = paper;
  Printer.Sheet.clipRight = RoundToInt32(1.0L * Printer.SheetWidth / Printer.MmPerDotX);
  Printer.Sheet.clipBottom = RoundToInt32(1.0L * Printer.SheetLength / Printer.MmPerDotY);
}

void EndSheet() {
  if (!Printer.ToFile) {
    std::string problem;
    if (!PrinterPlatform.SendJob(Printer.Destination.name, kJobTitle, Printer.Sheet, problem)) {
      Printer.ToFile = true;
      Printer.Problem = problem;
      Printer.RefusedSheet = static_cast<std::int32_t>(Printer.Printed.size()) + 1;
    }
  }
  Printer.Printed.push_back(std::move(Printer.Sheet));
  Printer.Sheet = SheetPage{};
  Printer.SheetColumn += 1;
  if (Printer.SheetColumn > Printer.SheetsX) {
    Printer.SheetColumn = 1;
    Printer.SheetRow += 1;
  }
  Printer.SheetOffsetX = static_cast<float>((Printer.SheetColumn - 1) * 1.0L * Printer.SheetWidth);
  Printer.SheetOffsetY = static_cast<float>((Printer.SheetRow - 1) * 1.0L * Printer.SheetLength);
}

void PrinterPenMove(float x, float y, std::int32_t pen) {
  OrientPoint(x, y);
  const std::int32_t px = RoundToInt32(((1.0L * x - Printer.PrintOriginX) * Printer.PrintScale +
                                        Printer.PrintShiftX - Printer.SheetOffsetX) /
                                       Printer.MmPerDotX);
  const std::int32_t py = RoundToInt32(((1.0L * Printer.PrintTopY - y) * Printer.PrintScale +
                                        Printer.PrintShiftY - Printer.SheetOffsetY) /
                                       Printer.MmPerDotY);
  auto& paths = Printer.Sheet.paths;
  if (pen > 0) {
    paths.push_back({{px, py}});
    return;
  }
  // A line with no move before it starts where a fresh page's pen stands, at dot (0, 0).
  if (paths.empty()) paths.push_back({{0, 0}});
  paths.back().push_back({px, py});
}
