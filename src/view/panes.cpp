#include "view/panes.h"

#include <algorithm>

#include "device/device_table.h"
#include "dialog/text_screen.h"
#include "view/redraw.h"
#include "view/saved_views.h"
#include "view/view_commands.h"
#include "view/view_transform.h"

PaneRect PaneRectangle(int n, int w, int h) {
  switch (n) {
    case 2:
      return {0, 0, 5 * w / 8 - 2, h - 1};
    case 3:
      return {5 * w / 8, 0, 3 * w / 8, h - 1};
    case 4:
      return {0, 0, w / 2 - 2, h / 2 - 2};
    case 5:
      return {w / 2, 0, w / 2, h / 2 - 2};
    case 6:
      return {0, h / 2, w / 2 - 2, h / 2};
    case 7:
      return {w / 2, h / 2, w / 2, h / 2};
    default:
      return {0, 0, w, h - 1};
  }
}

void PanesStart() {
  ViewCommands.OnePaneLayout = OnePaneLayout;
  ViewCommands.TwoPaneLayout = TwoPaneLayout;
  ViewCommands.FourPaneLayout = FourPaneLayout;
  ViewCommands.NextPane = NextPane;
  ViewCommands.RedrawAllPanes = RedrawAllPanes;
  ViewCommands.FitAllPanes = FitAllPanes;
  ViewCommands.StorePaneView = StorePaneView;
}

namespace {

// Erases the view badge of the current pane: its mark and the number beside it, which reaches
// below the mark once the characters are taller than the mark.
void EraseViewBadge() {
  const TextScreenState& s = TextScreen;
  const int numberAt = s.FrameWidth + s.CharH + 1;
  const int bottom = std::max(10, numberAt + s.FrameWidth + 1);
  const int right = std::max(25, numberAt + s.FrameWidth + 2 * s.CharH);
  SetPictureViewPort();
  SetDrawColor(0);
  for (int y = 2; y <= bottom; ++y) Device.Line(2, y, right, y);
}

}  // namespace

void SelectPane(int n) {
  TextScreenState& s = TextScreen;
  EraseViewBadge();
  SetDrawColor(s.ViewBadgeColor);

  if (n >= 1 && n <= kPaneCount) {
    const PaneRect r = PaneRectangle(n, s.ScreenW, s.TextTop);
    s.PictureX = r.x;
    s.PictureY = r.y;
    s.PictureW = r.w;
    s.PictureH = r.h;
  }
  CentreOriginInPicture();
  SetPanSteps(4);
  SetInnerViewPort();
  if (n != 1) LoadView(kPaneView, n);
  RedrawChain.CurrentPane = n;
}

void StorePaneView() { StoreView(kPaneView, RedrawChain.CurrentPane); }

namespace {

// The panes of the current pane's layout: none besides pane 1 for the one-pane layout.
struct PaneRange {
  int first = 0, last = -1;
};

PaneRange LayoutPanes(int pane) {
  if (pane == 2 || pane == 3) return {2, 3};
  if (pane > 3) return {4, 7};
  return {};
}

// The whole picture area cleared, ready for the panes of a new layout.
void ClearPictureArea() {
  Device.SetViewPort(0, 0, TextScreen.ScreenW, TextScreen.TextTop);
  Device.ClearViewPort();
}

void ForEachPane(int pane, void (*action)()) {
  const PaneRange r = LayoutPanes(pane);
  for (int n = r.first; n <= r.last; ++n) {
    SelectPane(n);
    action();
  }
}

}  // namespace

void OnePaneLayout() {
  StorePaneView();
  SelectPane(1);
  Redraw();
}

void TwoPaneLayout() {
  ClearPictureArea();
  StorePaneView();
  ForEachPane(2, Redraw);
  SelectPane(2);
  DrawViewBadge();
}

void FourPaneLayout() {
  ClearPictureArea();
  StorePaneView();
  for (int n = 4; n <= 6; ++n)
    ViewSlots.PaneViews[static_cast<std::size_t>(n)].ViewMatrix = StandardViews[n - 3];
  ForEachPane(4, Redraw);
  SelectPane(4);
  DrawViewBadge();
}

void NextPane() {
  const int p = RedrawChain.CurrentPane;
  if (p <= 1) return;
  StorePaneView();
  int next = p + 1;
  if (next == 4) next = 2;
  if (next == 8) next = 4;
  SelectPane(next);
  Redraw();
}

// The current pane is drawn last, once: drawing it in the loop as well would only be drawn
// over by its final redraw, which leaves the same screen.
void RedrawAllPanes() {
  const int p = RedrawChain.CurrentPane;
  const PaneRange r = LayoutPanes(p);
  for (int n = r.first; n <= r.last; ++n) {
    if (n == p) continue;
    SelectPane(n);
    Redraw();
  }
  SelectPane(p);
  Redraw();
}

void FitAllPanes() {
  const int p = RedrawChain.CurrentPane;
  ForEachPane(p, FitAll);
  SelectPane(p);
  FitAll();
}
