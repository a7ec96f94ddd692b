#include "app/batch_export.h"

#include <cstdio>

#include "app/program_start.h"
#include "device/platform/headless_backend.h"
#include "device/program_window.h"
#include "device/window_graphics.h"
#include "drawing/picture_export.h"
#include "view/redraw.h"

namespace {

// The view the export submenu would see after a fresh start: the window device on a headless
// window, the view started and fitted to the picture. The screen itself is not drawn: the
// export draws the picture on its own run.
void PrepareFreshScreen() {
  InstallHeadlessBackend(HeadlessConfig{});
  InstallWindowDevice();
  OpenWindow();
  RedrawChain.InitViewHook();
  InstallApplicationSlots();
  FitStartView(false);
}

}  // namespace

int RunExports(const std::vector<std::string>& paths) {
  PrepareFreshScreen();
  for (const std::string& path : paths) {
    ExchangeFormat format;
    std::string reason = "the extension must be .DXF, .UGF or .GEO";
    if (!ExchangeFormatOfName(path, format) || !ExportPictureTo(format, path, reason)) {
      std::fprintf(stderr, "nozzle: --export %s: %s\n", path.c_str(), reason.c_str());
      return 2;
    }
  }
  return 0;
}
