/*
 * Checks the redraw chain in two ways: on a recording device, where the order and arguments of
 * device calls are compared as strings, and on a framebuffer, where whole pixel arrays are
 * compared. The recording fixture starts the view and then empties the log, so a test sees just
 * the calls it causes itself. Tests put lambdas into the slots of RedrawChain, run a redraw, the
 * decorations, a pane clearing or a view start, and then search the shared log by index. View,
 * TextScreen, Cursor and Grid are global, so both fixtures begin with FreshSystem::SetUp.
 */
#include "view/redraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "dialog/text_screen.h"
#include "support/device_keys.h"
#include "support/fresh_system.h"
#include "view/cursor.h"
#include "view/grid.h"
#include "view/view_transform.h"

namespace {

std::vector<std::string>& Calls = DeviceCalls;

void Log(const std::string& call) { LogCall(call); }

// A 1024 x 768 client area that records the device calls of the view.
void InstallFakeDevice() {
  // These return the size itself, 1024 and 768, not the last coordinate; the pane width of 1024
  // expected further down rests on this.
  Device.GetMaxX = [] { return std::int16_t{1024}; };
  Device.GetMaxY = [] { return std::int16_t{768}; };
  RecordDeviceCalls();
}

// Gives Calls.size() when the call is absent. That value may be passed on as from, where it makes
// an empty search with the same result, so a chain of searches needs one bound check at its end.
// from must not exceed Calls.size().
std::size_t IndexOf(const std::string& call, std::size_t from = 0) {
  auto it = std::find(Calls.begin() + static_cast<long>(from), Calls.end(), call);
  return static_cast<std::size_t>(it - Calls.begin());
}

bool Has(const std::string& call) { return IndexOf(call) < Calls.size(); }

class RedrawTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    InstallFakeDevice();
    RedrawChain.InitViewHook();
    Calls.clear();
  }
};

TEST_F(RedrawTest, PictureComesBetweenHidingTheMouseAndTheDecorations) {
  // The slots are compared with plain function addresses in ModuleStartFillsEverySlot, so a hook
  // must be a lambda without captures and reports through the global log.
  RedrawChain.PictureHook = [] {
    ClearPane();
    Log("Picture");
  };
  RedrawChain.DecorationsHook = [] { Log("Decorations"); };
  Redraw();
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls.front(), "HideMouse");
  EXPECT_LT(IndexOf("ClearViewPort"), IndexOf("Picture"));
  // Adjacent indices mean that no device call is logged between the picture and the decorations.
  EXPECT_EQ(IndexOf("Picture") + 1, IndexOf("Decorations"));
  EXPECT_EQ(Calls.back(), "ShowMouse");
}

TEST_F(RedrawTest, WithoutAPictureTheMissingProcedureIsNamedAndAKeyAwaited) {
  RedrawChain.DecorationsHook = [] { Log("Decorations"); };
  // PictureHook is not set here, so its placeholder runs: it reads one key, and the redraw still
  // goes on to the decorations and shows the mouse again.
  Redraw();
  EXPECT_LT(IndexOf("HideMouse"), IndexOf("ReadKey"));
  EXPECT_EQ(IndexOf("ReadKey") + 1, IndexOf("Decorations"));
  EXPECT_EQ(Calls.back(), "ShowMouse");
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "ReadKey"), 1);
}

TEST_F(RedrawTest, AxesIconKeepsItsPixelSizeAndCorner) {
  // World lengths on the screen change with the scale, but the icon's arms must stay 40 pixels
  // long: from (50, y0) to (90, y0) for X and up to (50, y0 - 40) for Y.
  for (float scale : {1.0f, 0.3f, 250.0f}) {
    View.XScale = View.YScale = View.ZScale = scale;
    View.XCentre = 1000.0f;  // the icon does not move with the view
    Calls.clear();
    const int y0 = TextScreen.PictureH - 50;
    DrawDecorations();
    const std::size_t x = IndexOf("SetColor 11");
    // Stops the test before Calls[x + 1] could index past the end of the log.
    ASSERT_LT(x, Calls.size()) << scale;
    EXPECT_EQ(Calls[x + 1], "MoveTo " + Xy(50, y0)) << scale;
    EXPECT_EQ(Calls[x + 2], "LineTo " + Xy(90, y0)) << scale;
    // Each search starts at the previous arm's colour, which also fixes the drawing order X, Y, Z.
    // The offset of 2 skips the SetColor and MoveTo that open an arm.
    const std::size_t y = IndexOf("SetColor 10", x);
    EXPECT_EQ(Calls[y + 2], "LineTo " + Xy(50, y0 - 40)) << scale;
    const std::size_t z = IndexOf("SetColor 14", y);
    EXPECT_EQ(Calls[z + 2], "LineTo " + Xy(50, y0)) << scale;  // Z looks at the viewer
  }
}

TEST_F(RedrawTest, FrameIconIsDrawnWithExclusiveOrAtTheFrameOrigin) {
  View.FrameDepth = 10.0f;
  View.FrameAxes = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};  // Zr is world y
  // The origin lies FrameDepth along the third row of FrameAxes: 10 * (0, 1, 0) = (0, 10, 0). The
  // three fields are set by hand, so they have to agree.
  View.FrameOrigin = {0.0f, 10.0f, 0.0f};
  RedrawChain.DrawGridHook = [](int c) { Log("Grid " + std::to_string(c)); };
  DrawDecorations();
  int sx, sy;
  FrameToPixel(0.0f, 0.0f, 0.0f, sx, sy);
  const std::size_t grid = IndexOf("Grid 15");
  // Searching on from the grid proves the order grid, exclusive-or mode, origin pixel. If one is
  // missing, the later indices become Calls.size() and the assertion below fails.
  const std::size_t xor1 = IndexOf("SetWriteMode 1", grid);
  const std::size_t pixel = IndexOf("PutPixel " + Xy(sx, sy) + " 15", xor1);
  ASSERT_LT(pixel, Calls.size());
  EXPECT_LT(IndexOf("SetColor 11"), grid);
  EXPECT_EQ(Calls[pixel + 2], "MoveTo " + Xy(sx, sy));
  EXPECT_EQ(Calls[pixel + 3], "LineTo " + Xy(sx + 20, sy));
  // Exclusive-or mode must not outlast the decorations, or the next plain drawing would be mixed
  // with the pixels under it.
  EXPECT_EQ(Calls.back(), "SetWriteMode 0");

  RedrawChain.ShowWorldAxes = 0;
  RedrawChain.ShowFrameIcon = 0;
  Calls.clear();
  DrawDecorations();
  // Comparing the whole log shows that a hidden icon leaves no colour or write mode call behind
  // either.
  EXPECT_EQ(Calls, std::vector<std::string>{"Grid 15"});
}

TEST_F(RedrawTest, ClearPaneTakesTheWindowAfreshAndFramesThePane) {
  TextScreen.PictureW = 10;  // stale figures from before a resize
  View.PanStepX = 1;
  ClearPane();
  // One pane spans the full width and ends just above the text rows. With w = 1024, OriginX
  // becomes 511 and PanStepX 256.
  const int w = 1024;
  const int h = TextScreen.TextTop - 1;
  EXPECT_EQ(TextScreen.PictureW, w);
  EXPECT_EQ(TextScreen.PictureH, h);
  EXPECT_EQ(View.OriginX, w / 2 - 1);
  EXPECT_EQ(View.OriginY, h / 2 - 1);
  EXPECT_EQ(View.PanStepX, w / 4);
  EXPECT_EQ(View.PanStepY, h / 4);

  const std::size_t border = IndexOf("SetLineStyle 3");
  ASSERT_LT(border, Calls.size());
  EXPECT_LT(IndexOf("ClearViewPort"), border);
  const std::vector<std::string> expected = {"MoveTo 1 1",
                                             "LineTo " + Xy(w - 1, 1),
                                             "LineTo " + Xy(w - 1, h - 2),
                                             "LineTo " + Xy(1, h - 2),
                                             "LineTo 1 1",
                                             "SetLineStyle 1"};
  // Takes the six calls after the line style change: the outline runs from (1, 1) around the pane
  // and back to its start, then style 1 is restored.
  EXPECT_EQ(std::vector<std::string>(Calls.begin() + static_cast<long>(border) + 1,
                                     Calls.begin() + static_cast<long>(border) + 7),
            expected);
  EXPECT_TRUE(Has("SetViewPort 1 1 " + Xy(w - 1, h - 1)));  // the interior follows
}

TEST_F(RedrawTest, InitViewRunsOnce) {
  // SetUp ran it: the view looks along world Z with the arrows rotating.
  EXPECT_EQ(RedrawChain.ViewInitialised, 1);
  EXPECT_EQ(View.ViewMatrix, kIdentity3);
  EXPECT_EQ(View.ArrowMode, 1);
  EXPECT_EQ(View.PanStepX, TextScreen.PictureW / 4);
  EXPECT_GT(View.PanStepX, 0);

  // The arguments are sine and cosine; 0.6 and 0.8 satisfy 0.36 + 0.64 = 1, so the matrix stays a
  // rotation and clearly differs from the identity.
  RotateView(2, 0.6, 0.8);
  const Matrix3 turned = View.ViewMatrix;
  View.XScale = 3.0f;
  View.ArrowMode = 0;
  // Both slots lead to InitView, and whichever is called first does the work. Later calls must
  // keep the user's view and touch no device.
  RedrawChain.FileInitViewHook();
  RedrawChain.InitViewHook();
  EXPECT_EQ(View.ViewMatrix, turned);
  EXPECT_FLOAT_EQ(View.XScale, 3.0f);
  EXPECT_EQ(View.ArrowMode, 0);
  EXPECT_TRUE(Calls.empty());
}

// The first InitView starts the view, the cursor and the grid whatever they held before.
TEST_F(RedrawTest, TheFirstInitViewStartsTheViewCursorAndGrid) {
  // Clearing the flag makes the next InitView count as the first. The values below all differ from
  // the expected start values, so a field that InitView skipped would show.
  RedrawChain.ViewInitialised = 0;
  RotateView(1, 0.6, 0.8);
  View.FrameAxes = View.ViewMatrix;
  View.FrameOrigin = {1.0f, 2.0f, 3.0f};
  View.FrameDepth = 4.0f;
  View.ArrowMode = 0;
  View.PanStepX = View.PanStepY = 1;
  View.XScale = View.YScale = 7.0f;
  View.XCentre = 9.0f;
  Cursor.CursorPos = {5.0f, 6.0f, 7.0f};
  Grid.GridShown = 0;
  Grid.GridDensityLimit = 2;
  SetGridStep(3.0f);
  RedrawChain.ShowWorldAxes = 0;
  InitView();
  EXPECT_EQ(View.ViewMatrix, kIdentity3);
  EXPECT_EQ(View.FrameAxes, kIdentity3);
  EXPECT_EQ(View.FrameOrigin, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(View.FrameDepth, 0.0f);
  EXPECT_EQ(View.ArrowMode, 1);
  // The stale step of 1 becomes 256, so InitView has taken the window's width itself, without a
  // prior ClearPane.
  EXPECT_EQ(View.PanStepX, 1024 / 4);
  EXPECT_EQ(View.PanStepY, TextScreen.PictureH / 4);
  EXPECT_EQ(View.XScale, 1.0f);
  EXPECT_EQ(View.XCentre, 0.0f);
  EXPECT_EQ(View.OriginX, 1024 / 2 - 1);
  EXPECT_EQ(Cursor.CursorPos, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Grid.GridShown, 1);
  EXPECT_EQ(Grid.GridDensityLimit, kGridDensityLimit);
  EXPECT_EQ(Grid.GridStep, 10.0f);
  // The cursor step follows the grid step back from 3 to 10.
  EXPECT_EQ(Cursor.CursorStepX, 10.0f);
  EXPECT_EQ(RedrawChain.ShowWorldAxes, 1);
}

TEST_F(RedrawTest, ModuleStartFillsEverySlot) {
  // These values are spoiled beforehand, so the checks below can pass only if ViewStart writes
  // them.
  RedrawChain.PictureHook = [] {};
  View.WorldMoveTo = [](float, float, float) {};
  View.RotStepSin = 0.1;
  ViewStart();
  // ViewStart fills the slots but leaves the view uninitialised; the work waits for the first
  // InitView.
  EXPECT_EQ(RedrawChain.ViewInitialised, 0);
  EXPECT_EQ(RedrawChain.CurrentPane, 1);
  EXPECT_EQ(RedrawChain.DecorationsHook, &DrawDecorations);
  EXPECT_EQ(RedrawChain.InitViewHook, &InitView);
  EXPECT_EQ(RedrawChain.FileInitViewHook, &InitView);
  EXPECT_EQ(RedrawChain.PictureHook, &PicturePlaceholder);
  EXPECT_EQ(View.WorldMoveTo, &ProjectingMoveTo);
  EXPECT_EQ(View.WorldLineTo, &ProjectingLineTo);
  EXPECT_DOUBLE_EQ(View.RotStepSin, kRotStep15Sin);
  EXPECT_DOUBLE_EQ(View.RotStepCos, kRotStep15Cos);
}

// The real window device on a 400 x 300 framebuffer.
class RedrawPixelsTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    // The size and the device come first because InitView and ClearPane work out the pane from
    // them.
    Screen.Resize(400, 300);
    InstallWindowDevice();
    Device.ReadKey = [] { return KeyCode{' '}; };
    InitView();
    ClearPane();
  }
};

TEST_F(RedrawPixelsTest, DecorationsTwiceLeaveOnlyTheWorldAxes) {
  // The axes are drawn plainly and the frame icon with exclusive or. Where they overlapped, a
  // second pass would repaint the axis colour and invert it again, so the frame icon would not
  // vanish there.
  View.FrameOrigin = {30.0f, -20.0f, 0.0f};  // the frame icon away from the axes icon
  // Stands in for the grid with 29 points, x = 10 to 290. Drawing colour c twice gives b ^ c ^ c =
  // b, the old pixel.
  RedrawChain.DrawGridHook = [](int c) {
    Device.SetWriteMode(1);
    for (int x = 10; x < 300; x += 10) Device.PutPixel(x, 40, c);
    Device.SetWriteMode(0);
  };
  const std::vector<std::uint32_t> before = Screen.pixels;
  RedrawChain.ShowWorldAxes = 0;
  DrawDecorations();
  // Without this check, a DrawDecorations that drew nothing would pass the comparison after the
  // second call.
  ASSERT_NE(Screen.pixels, before);
  DrawDecorations();
  EXPECT_EQ(Screen.pixels, before);

  // With the world axes on, the second pass leaves exactly the icon of a single pass.
  RedrawChain.ShowWorldAxes = 1;
  DrawDecorations();
  DrawDecorations();
  RedrawChain.ShowWorldAxes = 0;
  RedrawChain.ShowFrameIcon = 0;
  RedrawChain.DrawGridHook = DrawNoGrid;
  const std::vector<std::uint32_t> twice = Screen.pixels;
  // The reference picture starts from the same pixels and gets a single pass with the axes alone.
  Screen.pixels = before;
  Screen.ForgetBlank();
  RedrawChain.ShowWorldAxes = 1;
  DrawDecorations();
  EXPECT_EQ(twice, Screen.pixels);
}

}  // namespace
