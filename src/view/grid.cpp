#include "view/grid.h"

#include <cmath>

#include "base/codepage.h"
#include "base/number_format.h"
#include "device/device_table.h"
#include "dialog/messages.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "view/cursor.h"
#include "view/redraw.h"
#include "view/view_commands.h"
#include "view/view_transform.h"

GridState Grid;

void GridStart() {
  Grid = GridState{};
  RedrawChain.DrawGridHook = DrawGrid;
  ViewCommands.GridStepCommand = GridStepCommand;
}

namespace {

void DrawGridDots(int colour) {
  const GridState& g = Grid;
  const int w = TextScreen.PictureW, h = TextScreen.PictureH;
  float uc = 0.0f, vc = 0.0f, level = 0.0f;
  PixelToFrame(w / 2, h / 2, uc, vc, level);
  const long double step = g.GridStep;
  const std::int32_t nu = RoundToInt32(1.2L * w * View.XScale / step);
  const std::int32_t nv = RoundToInt32(1.2L * h * View.YScale / step);
  if (nu > static_cast<long double>(w) / g.GridDensityLimit) return;
  // Aligned on multiples of the step in frame coordinates, centred on the point under the pane
  // centre.
  const auto us = static_cast<float>((std::nearbyint(uc / step) - nu / 2) * step);
  const auto vs = static_cast<float>((std::nearbyint(vc / step) - nv / 2) * step);
  const unsigned clears = RedrawChain.PaneClears;
  for (std::int32_t i = 1; i <= nu; ++i) {
    const auto u = static_cast<float>(i * step + us);
    for (std::int32_t j = 1; j <= nv; ++j) {
      int sx, sy;
      FrameToPixel(u, static_cast<float>(j * step + vs), 0.0f, sx, sy);
      Device.PutPixel(sx, sy, colour);
    }
    if (Device.KeyPressed() || RedrawChain.PaneClears != clears) return;
  }
}

}  // namespace

void DrawGrid(int colour) {
  Device.SetWriteMode(1);
  if (Grid.GridShown != 0 && 2.0L * View.XScale < Grid.GridStep) DrawGridDots(colour);
  Device.SetWriteMode(0);
}

void SetGridStep(float step) {
  Grid.GridStep = step;
  SetCursorStep(step);
}

void GridStepCommand() {
  float v = Grid.GridStep;
  std::int32_t result = 0;
  InputReal("Шаг сетки"_866, v, result);
  if (result < 0) return;
  ShowMessage(0, "SETKA");
  DrawGrid(15);
  ShowMessage(1, "SETKA 0");
  SetGridStep(v);
  Grid.GridShown = 1;
  ShowMessage(2, "SETKA 0");
  DrawGrid(15);
}
