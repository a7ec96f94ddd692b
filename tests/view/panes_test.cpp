/*
 * Exercises the split of the picture area into one, two or four panes and the view kept for each.
 * The tests switch layout and pane through ViewCommand and SelectPane, then read shared state:
 * TextScreen holds the current pane's rectangle, View the live view and ViewSlots.PaneViews the
 * stored ones. StorePaneView puts a direct edit of View into the current pane's slot.
 */
#include "view/panes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/device_table.h"
#include "device/program_window.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "support/view_window.h"
#include "view/redraw.h"
#include "view/saved_views.h"
#include "view/view_commands.h"
#include "view/view_transform.h"

namespace {

// The view of a pane as its slot keeps it.
struct PaneView {
  float xs, xc;
  bool operator==(const PaneView&) const = default;
};

class PanesTest : public ViewWindow {
 protected:
  void SetUp() override {
    ViewWindow::SetUp();
    Redraw();
    // Scale 0.5 and centre 40 mark the single pane's view, so it can be told from pane 2's, which
    // starts at scale 1.
    View.XScale = View.YScale = 0.5f;
    View.XCentre = 40.0f;
  }
  static void ExpectPane(int x, int y, int w, int h) {
    EXPECT_EQ(TextScreen.PictureX, x);
    EXPECT_EQ(TextScreen.PictureY, y);
    EXPECT_EQ(TextScreen.PictureW, w);
    EXPECT_EQ(TextScreen.PictureH, h);
    // Integer division throughout: a pane of 498 x 399 gives OriginX 248, OriginY 198 and PanStepX
    // 124.
    EXPECT_EQ(View.OriginX, w / 2 - 1);
    EXPECT_EQ(View.OriginY, h / 2 - 1);
    EXPECT_EQ(View.PanStepX, w / 4);
  }
};

TEST_F(PanesTest, TheTableSplitsTheAreaFiveToThreeAndInFour) {
  // The rectangles below are worked out for a picture area 400 pixels high, so another height ends
  // the test here.
  ASSERT_EQ(TextScreen.TextTop, 400);
  struct Case {
    int pane;
    PaneRect r;
  };
  // Neighbouring panes are two pixels apart: pane 2 covers x 0 to 497 and pane 3 starts at 500,
  // pane 4 covers y 0 to 197 and pane 6 starts at 200.
  const Case cases[] = {
      {1, {0, 0, 800, 399}},     {2, {0, 0, 498, 399}},   {3, {500, 0, 300, 399}},
      {4, {0, 0, 398, 198}},     {5, {400, 0, 400, 198}}, {6, {0, 200, 398, 200}},
      {7, {400, 200, 400, 200}},
  };
  for (const Case& c : cases) {
    SelectPane(c.pane);
    EXPECT_EQ(RedrawChain.CurrentPane, c.pane);
    ExpectPane(c.r.x, c.r.y, c.r.w, c.r.h);
  }
}

TEST_F(PanesTest, TwoPanesShowTheirOwnViewsAndTabCycles) {
  // Set before the split, so that finding 2.0 after Tab proves the view came from pane 3's slot.
  ViewSlots.PaneViews[3].XScale = 2.0f;
  ViewCommand('@');
  EXPECT_EQ(RedrawChain.CurrentPane, 2);
  ExpectPane(0, 0, 498, 399);
  EXPECT_EQ(ViewSlots.PaneViews[1].XCentre, 40.0f);  // the one pane's view was kept
  EXPECT_EQ(View.XScale, 1.0f);                      // pane 2's own start view
  View.XScale = 0.25f;
  ViewCommands.StorePaneView();
  ViewCommand(9);
  EXPECT_EQ(RedrawChain.CurrentPane, 3);
  EXPECT_EQ(View.XScale, 2.0f);
  ViewCommand(9);
  EXPECT_EQ(RedrawChain.CurrentPane, 2);
  EXPECT_EQ(View.XScale, 0.25f);
  // "!" goes on with the view of the pane that was current.
  ViewCommand('!');
  EXPECT_EQ(RedrawChain.CurrentPane, 1);
  ExpectPane(0, 0, 800, 399);
  EXPECT_EQ(View.XScale, 0.25f);
  ViewCommand(9);  // Tab does nothing with one pane
  EXPECT_EQ(RedrawChain.CurrentPane, 1);
}

TEST_F(PanesTest, FourPanesShowStandardViewsOneToThreeAndPaneSevensOwn) {
  ViewSlots.PaneViews[5].XScale = 3.0f;
  ViewCommand('$');
  EXPECT_EQ(RedrawChain.CurrentPane, 4);
  for (int n = 4; n <= 6; ++n) EXPECT_EQ(ViewSlots.PaneViews[n].ViewMatrix, StandardViews[n - 3]);
  EXPECT_EQ(ViewSlots.PaneViews[5].XScale, 3.0f);  // the scales stay
  EXPECT_EQ(ViewSlots.PaneViews[7].ViewMatrix, StandardViews[4]);
  // Tab wraps from pane 7 to pane 4; the fifth Tab ends on pane 5, whose scale of 3 must then be
  // the live one.
  const int order[] = {5, 6, 7, 4, 5};
  for (int next : order) {
    ViewCommand(9);
    EXPECT_EQ(RedrawChain.CurrentPane, next);
  }
  EXPECT_EQ(View.XScale, 3.0f);
}

TEST_F(PanesTest, EveryPaneKeepsItsViewAcrossRedrawsAndResizes) {
  ViewCommand('$');
  for (int n = 4; n <= 7; ++n) {
    SelectPane(n);
    // The pane's own number serves as its centre, so a view restored into the wrong pane is
    // recognised.
    View.XCentre = static_cast<float>(n);
    ViewCommands.StorePaneView();
  }
  SelectPane(6);
  ViewCommand(18);  // Ctrl-R: every pane, then the current one
  EXPECT_EQ(RedrawChain.CurrentPane, 6);
  EXPECT_EQ(View.XCentre, 6.0f);
  // The window's repaint keeps the layout and every pane's view.
  Window.RepaintHook = ViewCommands.RedrawAllPanes;
  Script("{Resize 1000 600}");
  // The headless window delivers one event per wait, so this call is what carries out the resize.
  Device.WaitEvent();
  EXPECT_EQ(RedrawChain.CurrentPane, 6);
  // Pane 6 is in the left column: half of 1000 less the two-pixel gap is 498.
  EXPECT_EQ(TextScreen.PictureW, 1000 / 2 - 2);
  for (int n = 4; n <= 7; ++n) {
    SelectPane(n);
    EXPECT_EQ(View.XCentre, static_cast<float>(n));
  }
}

TEST_F(PanesTest, RedrawingAllPanesLeavesTheScreenOfEveryPaneThenTheCurrentOne) {
  ViewCommand('$');
  for (const int current : {4, 6, 7}) {
    SelectPane(current);
    ViewCommand(18);
    const std::vector<std::uint32_t> all = ScreenPixels();
    // The command's screen is copied before this loop draws over it. The loop leaves pane 7
    // current, so the chosen pane is selected and drawn again before the comparison.
    for (int n = 4; n <= 7; ++n) {
      SelectPane(n);
      Redraw();
    }
    SelectPane(current);
    Redraw();
    EXPECT_EQ(ScreenPixels(), all) << "current pane " << current;
    EXPECT_EQ(RedrawChain.CurrentPane, current);
  }
}

TEST_F(PanesTest, FitAllFitsEveryPaneOfTheLayout) {
  RedrawChain.BUF_EXTENT = [](float& xmin, float& ymin, float& xmax, float& ymax) {
    xmin = 0.0f;
    ymin = 0.0f;
    xmax = 200.0f;
    ymax = 100.0f;
  };
  ViewCommand('@');
  ViewCommand(2);  // Ctrl-B
  // The wider side wins in both panes: 200 units over the pane width less 7 pixels.
  const float width[] = {0, 0, 498, 300};
  for (int n = 2; n <= 3; ++n) {
    EXPECT_FLOAT_EQ(ViewSlots.PaneViews[n].XCentre, 100.0f);
    // Pane 2 gets 200 / 491, about 0.41 units per pixel, and pane 3 gets 200 / 293, about 0.68.
    // The height needs only about 0.25, so the width decides.
    EXPECT_FLOAT_EQ(ViewSlots.PaneViews[n].XScale, 200.0f / (width[n] - 7));
  }
  EXPECT_EQ(RedrawChain.CurrentPane, 2);
}

TEST_F(PanesTest, OnlyTheCurrentPaneWearsTheBadge) {
  ViewCommand('@');
  // The badge's mark sits in the interior's upper left corner; the other pane's is erased.
  SelectPane(3);
  DrawViewBadge();
  const auto pixels = ScreenPixels();
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kViewWindowW + x]; };
  // Pane 3 starts at x = 500, so this is its pixel (3, 4); the same pixel of pane 2 lies in the
  // block that must be blank.
  EXPECT_NE(at(503, 4), 0u);
  for (int y = 2; y <= 2 * TextScreen.CharH + 4; ++y)
    for (int x = 2; x <= 25; ++x) EXPECT_EQ(at(x, y), 0u) << x << " " << y;
}

}  // namespace
