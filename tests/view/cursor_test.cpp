#include "view/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "device/device_table.h"
#include "device/program_window.h"
#include "dialog/text_screen.h"
#include "support/view_window.h"
#include "view/panes.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

using Point = std::array<float, 3>;

class CursorTest : public ViewWindow {
 protected:
  void SetUp() override {
    ViewWindow::SetUp();
    Redraw();
  }
  // Runs the cursor on the key script; returns the ending key, the point in `picked`.
  KeyCode Pick(std::string_view keys, Point& picked) {
    Script(keys);
    KeyCode key = 0;
    GetCursorPoint(picked[0], picked[1], picked[2], key);
    return key;
  }
  // The window pixel under a world point: the point's pixel in the pane's interior plus the
  // interior's place in the window.
  static std::array<int, 2> WindowPixel(const Point& p) {
    int sx, sy;
    ProjectPoint(p[0], p[1], p[2], sx, sy);
    return {sx + TextScreen.PictureX + 1, sy + TextScreen.PictureY + 1};
  }
};

TEST_F(CursorTest, KeyMovesGoOneStepAndLandOnMultiplesOfTheStep) {
  struct Case {
    Point start;
    const char* keys;
    Point expected;
  };
  const Case cases[] = {
      {{3, 0, 0}, "{Right}", {10, 0, 0}},  // Round(1.3) = 1, not 13
      {{3, 0, 0}, "{Right}{Right}", {20, 0, 0}},
      {{3, 0, 0}, "{Left}", {-10, 0, 0}},  // Round(-0.7) = -1
      {{0, 4, 0}, "{Up}", {0, 10, 0}},
      {{0, 5, 0}, "{Down}", {0, 0, 0}},  // Round(-0.5) = -0, ties to even
      {{0, 0, 0}, "{Shift+Up}", {0, 0, 10}},
      {{0, 0, 0}, "{Shift+Down}{Shift+Down}", {0, 0, -20}},
      {{0, 0, 7}, "{End}", {0, 0, 0}},
      {{0, 0, 0}, "{Shift+Up}{End}", {0, 0, 0}},
      {{3, 4, 0}, ",.<>", {3, 4, 0}},  // these neither move nor end the input
  };
  for (const Case& c : cases) {
    Cursor.CursorPos = c.start;
    Point picked{};
    EXPECT_EQ(Pick(std::string(c.keys) + "{Enter}", picked), 13) << c.keys;
    EXPECT_EQ(picked, c.expected) << c.keys;
    EXPECT_EQ(Cursor.CursorPos, c.expected) << c.keys;
  }
}

TEST_F(CursorTest, AMoveThatWouldLeaveThePaneIsNotTaken) {
  SetCursorStep(1000.0f);  // one step is more than the pane is wide
  Cursor.CursorPos = {0, 0, 0};
  Point picked{};
  Pick("{Right}{Up}{Enter}", picked);
  EXPECT_EQ(picked, (Point{0, 0, 0}));
}

TEST_F(CursorTest, PlusAndMinusScaleTheFourStepsByFour) {
  Point picked{};
  Pick("+{Enter}", picked);
  EXPECT_EQ(Cursor.CursorStepX, 40.0f);
  Pick("--{Enter}", picked);
  for (float s : {Cursor.CursorStep, Cursor.CursorStepX, Cursor.CursorStepY, Cursor.CursorStepZ})
    EXPECT_EQ(s, 2.5f);
  Cursor.CursorPos = {0, 0, 0};
  Pick("{Right}{Enter}", picked);
  EXPECT_EQ(picked[0], 2.5f);
}

// The steps stay finite and above 0 however often they are scaled, so that a key move always
// lands on a number.
TEST_F(CursorTest, ScaledStepsStayFiniteAndAboveZero) {
  Point picked{};
  Pick(std::string(80, '+') + "{Enter}", picked);
  for (float s : {Cursor.CursorStep, Cursor.CursorStepX, Cursor.CursorStepY, Cursor.CursorStepZ})
    EXPECT_TRUE(std::isfinite(s)) << s;
  Pick(std::string(160, '-') + "{Right}{Enter}", picked);
  for (float s : {Cursor.CursorStep, Cursor.CursorStepX, Cursor.CursorStepY, Cursor.CursorStepZ})
    EXPECT_GT(s, 0.0f);
  for (float v : picked) EXPECT_TRUE(std::isfinite(v)) << v;
}

// In a view that cannot place the pane's pixels (a centre out of the floats' range, as a fit
// to an infinite picture once left), the cursor keeps a finite position: it starts at the frame's
// origin and stays there when the mouse moves.
TEST_F(CursorTest, AViewWithoutFinitePixelsLeavesTheCursorFinite) {
  Cursor.CursorPos = {1.0e30f, 0.0f, 0.0f};
  View.YCentre = std::numeric_limits<float>::infinity();
  Point picked{};
  Pick("{Move 300 200}{Right}{Enter}", picked);
  EXPECT_EQ(picked, (Point{0, 0, 0}));
  EXPECT_EQ(Cursor.CursorPos, (Point{0, 0, 0}));
}

// Every value of the coordinate box is shown whole, with a blank after its label, and the box
// is wide enough for its longest line.
TEST_F(CursorTest, TheCoordinateBoxShowsEveryValueWhole) {
  View.FrameOrigin = {0.0f, 0.0f, 0.0f};
  struct Case {
    Point frame;
    std::array<std::string, 3> lines;
  };
  const Case cases[] = {
      {{12.5f, -3.0f, 0.0f},
       {"Xr  12.5000 X  12.5000", "Yr  -3.0000 Y  -3.0000", "Zr   0.0000 Z   0.0000"}},
      {{-3000.0f, 123456.0f, -9999999.0f},
       {"Xr -3000.0000 X -3000.0000", "Yr 123456.0000 Y 123456.0000",
        "Zr -9999999.0000 Z -9999999.0000"}},
      {{1.0e20f, -2.5e9f, 0.0f},
       {"Xr 1e+20 X 1e+20", "Yr -2500000000 Y -2500000000", "Zr   0.0000 Z   0.0000"}},
  };
  static int boxW = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(CoordinateLines(c.frame[0], c.frame[1], c.frame[2]), c.lines);
    Cursor.coordinateBoxW = 0;
    boxW = 0;
    Device.SetViewPort = [](int x1, int, int x2, int) {
      if (boxW == 0) boxW = x2 - x1;
    };
    ShowCoordinates(c.frame[0], c.frame[1], c.frame[2]);
    for (const std::string& line : c.lines)
      EXPECT_GE(boxW, static_cast<int>(line.size()) * TextScreen.CharW + 2) << line;
  }
}

TEST_F(CursorTest, TheStepEntryTakesOnlyStepsAboveZero) {
  Point picked{};
  Pick("x3{Enter}{Enter}", picked);
  EXPECT_EQ(Cursor.CursorStepY, 3.0f);
  Pick("x-5{Enter}{Enter}", picked);
  for (float s : {Cursor.CursorStep, Cursor.CursorStepX, Cursor.CursorStepY, Cursor.CursorStepZ})
    EXPECT_EQ(s, 3.0f);
  Pick("x0{Enter}{Enter}", picked);
  EXPECT_EQ(Cursor.CursorStep, 3.0f);
}

TEST_F(CursorTest, ThePickedPointIsInWorldCoordinates) {
  // The working plane moved 5 along Z: frame (1, 2, 0) is the world point (1, 2, 5).
  View.FrameDepth = 5.0f;
  View.FrameOrigin = {0, 0, 5};
  SetCursorStep(1.0f);
  Cursor.CursorPos = {0, 0, 5};
  Point picked{};
  Pick("{Right}{Up}{Up}{Enter}", picked);
  EXPECT_EQ(picked, (Point{1, 2, 5}));
}

TEST_F(CursorTest, AClickPicksThePointUnderThePointer) {
  Point picked{};
  EXPECT_EQ(Pick("{Click 431 171}", picked), ' ');  // left button: the blank
  EXPECT_EQ(WindowPixel(picked), (std::array<int, 2>{431, 171}));
  EXPECT_EQ(Pick("{RightClick 200 300}", picked), 13);  // right button: Enter
  EXPECT_EQ(WindowPixel(picked), (std::array<int, 2>{200, 300}));
  // A pointer outside the pane holds the cursor at the pane's edge.
  Pick("{Move 300 440}{Enter}", picked);
  int sx, sy;
  ProjectPoint(picked[0], picked[1], picked[2], sx, sy);
  EXPECT_EQ(sy, TextScreen.PictureH);
}

TEST_F(CursorTest, AnyOtherKeyEndsTheInputWhereTheCursorIs) {
  for (const char* key : {"E", "G", ";", "{Ctrl+Z}", "7", "q", "{Esc}", "]"}) {
    Cursor.CursorPos = {20, 30, 0};
    Point picked{};
    Script(key);
    KeyCode ending = 0;
    GetCursorPoint(picked[0], picked[1], picked[2], ending);
    EXPECT_NE(ending, 0) << key;
    EXPECT_EQ(picked, (Point{20, 30, 0})) << key;
  }
}

TEST_F(CursorTest, AnInvisibleCursorStartsUnderThePaneCentre) {
  Cursor.CursorPos = {5000, 0, 0};
  Point picked{};
  Pick("{Enter}", picked);
  int sx, sy;
  ProjectPoint(picked[0], picked[1], picked[2], sx, sy);
  EXPECT_EQ(sx, TextScreen.PictureW / 2);
  EXPECT_EQ(sy, TextScreen.PictureH / 2);
}

TEST_F(CursorTest, ThePointerSitsOnTheCursorInEveryPane) {
  for (int pane = 1; pane <= 7; ++pane) {
    SelectPane(pane);
    View.XScale = View.YScale = 1.0f;
    View.XCentre = View.YCentre = 0.0f;
    View.ViewMatrix = kIdentity3;
    Cursor.CursorPos = {0, 0, 0};
    Point picked{};
    // A key move takes the pointer along.
    Pick("{Right}{Enter}", picked);
    EXPECT_EQ(WindowPixel(picked), (std::array<int, 2>{Window.mouse.x, Window.mouse.y}))
        << "pane " << pane;
    // And the pointer takes the cursor along.
    const int x = TextScreen.PictureX + TextScreen.PictureW / 3;
    const int y = TextScreen.PictureY + TextScreen.PictureH / 3;
    Pick("{Move " + std::to_string(x) + " " + std::to_string(y) + "}{Enter}", picked);
    EXPECT_EQ(WindowPixel(picked), (std::array<int, 2>{x, y})) << "pane " << pane;
  }
}

int Polls = 0;
int Waits = 0;

TEST_F(CursorTest, AnIdleCursorWaitsForTheNextEventInsteadOfPolling) {
  static bool (*poll)() = Device.KeyPressed;
  static void (*wait)() = Device.WaitEvent;
  Polls = Waits = 0;
  Device.KeyPressed = [] { return ++Polls, poll(); };
  Device.WaitEvent = [] { ++Waits, wait(); };
  Point picked{};
  // The headless window delivers one event per wait and none to a poll: a cursor that polled
  // without waiting would never see the pointer move and would never end.
  Pick("{Move 300 200}{Move 310 210}{Move 320 220}{Enter}", picked);
  EXPECT_EQ(Waits, 4);
  EXPECT_LE(Polls, 3 * Waits + 1);
  EXPECT_EQ(WindowPixel(picked), (std::array<int, 2>{320, 220}));
}

std::vector<unsigned> ShapeCalls;

TEST_F(CursorTest, ARepaintDrawsTheCursorAgainAndLeavesNoTrail) {
  ShapeCalls.clear();
  Cursor.CursorShape = [](float xr, float yr, float zr) {
    ShapeCalls.push_back(RedrawChain.PaneClears);
    CrossCursorShape(xr, yr, zr);
  };
  Window.RepaintHook = Redraw;
  const unsigned before = RedrawChain.PaneClears;
  Point picked{};
  Pick("{Move 300 200}{Resize 900 600}{Move 320 220}{Enter}", picked);
  // Drawn and moved on the old picture; after the repaint drawn on the new one (not erased from
  // it), moved, and erased at the end.
  ASSERT_EQ(ShapeCalls.size(), 7u);
  EXPECT_EQ(std::count(ShapeCalls.begin(), ShapeCalls.end(), before), 3);
  EXPECT_EQ(std::count(ShapeCalls.begin(), ShapeCalls.end(), before + 1), 4);
  // Nothing of the cursor is left on the picture: it equals a plain redraw.
  const std::vector<std::uint32_t> after = ScreenPixels();
  Redraw();
  const std::vector<std::uint32_t> redrawn = ScreenPixels();
  const std::size_t pictureArea = static_cast<std::size_t>(TextScreen.TextTop) * 900;
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + pictureArea, redrawn.begin()));
}

}  // namespace
