#include "view/zoom_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/program_window.h"
#include "dialog/text_screen.h"
#include "support/view_window.h"
#include "view/cursor.h"
#include "view/panes.h"
#include "view/redraw.h"
#include "view/saved_views.h"
#include "view/view_commands.h"
#include "view/view_transform.h"

namespace {

class ZoomWindowTest : public ViewWindow {
 protected:
  void SetUp() override {
    ViewWindow::SetUp();
    Redraw();
  }
  // Runs the "Z" command on the key script.
  void Zoom(std::string_view keys) {
    Script(keys);
    ViewCommand('Z');
  }
};

std::string Click(int x, int y) {
  return "{Click " + std::to_string(x) + " " + std::to_string(y) + "}";
}

TEST_F(ZoomWindowTest, EitherCornerOrderFramesTheSameRectangle) {
  // The pixels picked: (101, 51) and (501, 251) in the window, interior pixels (100, 50) and
  // (500, 250), the view-plane points (-299, 148) and (101, -52) at scale 1 with the pixel
  // origin at (399, 198).
  const std::string orders[] = {Click(101, 51) + Click(501, 251), Click(501, 251) + Click(101, 51),
                                Click(101, 251) + Click(501, 51), Click(501, 51) + Click(101, 251)};
  std::vector<ViewState> views;
  for (const std::string& keys : orders) {
    View = ViewState{};
    SelectPane(1);
    Zoom(keys);
    views.push_back(View);
  }
  for (const ViewState& v : views) {
    EXPECT_EQ(v.XCentre, views[0].XCentre);
    EXPECT_EQ(v.YCentre, views[0].YCentre);
    EXPECT_EQ(v.XScale, views[0].XScale);
  }
  EXPECT_FLOAT_EQ(views[0].XCentre, -99.0f);
  EXPECT_FLOAT_EQ(views[0].YCentre, 48.0f);
  // The taller side decides: 200 units over the pane height less 7 pixels.
  EXPECT_FLOAT_EQ(views[0].XScale, 200.0f / (399 - 7));
  EXPECT_FLOAT_EQ(views[0].YScale, views[0].XScale);
}

TEST_F(ZoomWindowTest, CancelledAtEitherCornerTheViewStays) {
  for (const char* cancel : {"{Enter}", "{Esc}", "[", "]", "{RightClick 300 300}"}) {
    for (const bool atFirst : {true, false}) {
      View = ViewState{};
      SelectPane(1);
      const std::string keys = atFirst ? std::string(cancel) : Click(101, 51) + cancel;
      const unsigned clears = RedrawChain.PaneClears;
      Zoom(keys);
      EXPECT_EQ(View.XScale, 1.0f) << keys;
      EXPECT_EQ(View.XCentre, 0.0f) << keys;
      EXPECT_EQ(RedrawChain.PaneClears, clears) << keys << ": a cancelled zoom does not redraw";
      EXPECT_EQ(Cursor.CursorShape, CrossCursorShape) << keys;
    }
  }
}

TEST_F(ZoomWindowTest, KeysPickTheCornersAndTheResultIsStoredInThePane) {
  ViewCommand('@');
  View.XScale = View.YScale = 1.0f;
  View.XCentre = View.YCentre = 0.0f;
  ViewCommands.StorePaneView();
  Cursor.CursorPos = {0, 0, 0};
  // From the origin two steps left and one down, confirmed with a blank; then four right and
  // three up, confirmed with an ordinary key.
  Zoom("{Left}{Left}{Down} {Right}{Right}{Right}{Right}{Up}{Up}{Up}q");
  EXPECT_FLOAT_EQ(View.XCentre, 0.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 5.0f);
  EXPECT_FLOAT_EQ(View.XScale, 40.0f / (498 - 7));
  EXPECT_EQ(ViewSlots.PaneViews[2].XScale, View.XScale);
}

std::vector<std::vector<std::uint32_t>> Screens;
void (*DeliverNext)(int) = nullptr;

TEST_F(ZoomWindowTest, ARepaintDrawsTheRubberRectangleAgainAndLeavesNoTrail) {
  Window.RepaintHook = Redraw;
  Script(Click(101, 51) + "{Move 301 151}{Resize 900 600}{Esc}");
  // The screen as it stands each time the program waits for the next event.
  Screens.clear();
  DeliverNext = Window.backend.Wait;
  Window.backend.Wait = [](int ms) {
    Screens.push_back(ScreenPixels());
    DeliverNext(ms);
  };
  ViewCommand('Z');
  ASSERT_EQ(Screens.size(), 4u);
  const std::vector<std::uint32_t> shown = Screens[3];  // after the resize, before the Esc
  const std::vector<std::uint32_t> ended = ScreenPixels();
  Redraw();
  const std::vector<std::uint32_t> plain = ScreenPixels();
  // The rectangle between the two corners is on the new picture, dotted, and nothing else.
  int sx1, sy1, sx2, sy2;
  ViewPlaneToPixel(-299.0f, 148.0f, sx1, sy1);
  ViewPlaneToPixel(-99.0f, 48.0f, sx2, sy2);
  int onRectangle = 0;
  for (int y = 0; y < TextScreen.TextTop; ++y)
    for (int x = 0; x < 900; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 900 + x;
      if (shown[i] == plain[i]) continue;
      const int ix = x - 1, iy = y - 1;  // interior pixel
      const bool edge = ((ix == sx1 || ix == sx2) && iy >= sy1 && iy <= sy2) ||
                        ((iy == sy1 || iy == sy2) && ix >= sx1 && ix <= sx2);
      EXPECT_TRUE(edge) << x << " " << y;
      onRectangle += edge;
    }
  EXPECT_GT(onRectangle, 200);
  // Cancelled: no trail on the picture.
  const std::size_t picture = static_cast<std::size_t>(TextScreen.TextTop) * 900;
  EXPECT_TRUE(std::equal(ended.begin(), ended.begin() + picture, plain.begin()));
}

}  // namespace
