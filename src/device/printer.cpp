// The printer's slots and the file of the sheets, whatever draws the pages and whatever print
// system there is.
#include "device/printer.h"

#include "base/codepage.h"
#include "device/text_file.h"

PrinterPlatformState PrinterPlatform;

bool WriteSheetsPdf(const std::string& path, const std::vector<SheetPage>& sheets,
                    std::string& problem) {
  TextFile file;
  file.bytes = RenderPdf(sheets);
  if (file.bytes.empty()) {
    problem = "the pages could not be drawn";
    return false;
  }
  std::string error;
  if (SaveTextFile(path, file, error)) return true;
  problem = cp::Cp866ToUtf8(error);
  return false;
}

void PrinterPlatformStart() { PrinterPlatform = PrinterPlatformState{}; }
