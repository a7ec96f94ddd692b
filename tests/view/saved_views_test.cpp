/*
 * Checks how views are stored, recalled and replaced by standard ones, and how the depth command
 * moves the working plane. Most tests first turn and shift the view so that it differs from the
 * start view, then queue keys with Script and run ViewCommand, which reads its slot number or
 * value from that queue; the keys must therefore be queued before the command. Results are read
 * from the global View, ViewSlots and Cursor, or from the window's pixels.
 */
#include "view/saved_views.h"

#include <gtest/gtest.h>

#include <cmath>

#include "device/device_table.h"
#include "dialog/text_screen.h"
#include "support/view_window.h"
#include "view/cursor.h"
#include "view/grid.h"
#include "view/redraw.h"
#include "view/view_commands.h"
#include "view/view_transform.h"

namespace {

class SavedViewsTest : public ViewWindow {
 protected:
  void SetUp() override {
    ViewWindow::SetUp();
    Redraw();
  }
  // A view that is neither the identity nor at the start scales and centres.
  static void TurnAndMove() {
    // Three 15 degree steps make 45 degrees about axis 1, followed by 15 about axis 2.
    for (int i = 0; i < 3; ++i) RotateView(1, kRotStep15Sin, kRotStep15Cos);
    RotateView(2, kRotStep15Sin, kRotStep15Cos);
    View.XScale = View.YScale = 0.3f;
    View.XCentre = 12.5f;
    View.YCentre = -4.0f;
  }
  // Compares exactly, without a tolerance: every float widens to double unchanged, so a difference
  // means that more than widening took place.
  static void ExpectMatrix(const Matrix3& m, const Matrix3f& f) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], static_cast<double>(f[i][j]));
  }
};

TEST_F(SavedViewsTest, InitViewFillsTheSlotsAndGivesPaneSevenStandardViewFour) {
  // Slots count from 1. A slot nobody has saved to holds a usable view, with scale 1, centre 0 and
  // the default matrix.
  for (int n = 1; n <= 9; ++n) {
    const StoredView& s = ViewSlots.SavedViews[n];
    EXPECT_EQ(s.XScale, 1.0f);
    EXPECT_EQ(s.XCentre, 0.0f);
    EXPECT_EQ(s.ViewMatrix, StoredView{}.ViewMatrix);
  }
  EXPECT_EQ(ViewSlots.PaneViews[7].ViewMatrix, StandardViews[4]);
  EXPECT_EQ(ViewSlots.PaneViews[7].YScale, 1.0f);
  // The neighbouring slot shows that only pane 7 departs from the default among the two checked
  // here.
  EXPECT_EQ(ViewSlots.PaneViews[6].ViewMatrix, StoredView{}.ViewMatrix);
  EXPECT_EQ(View.ViewMatrix, kIdentity3);
  EXPECT_EQ(Grid.GridStep, 10.0f);
  EXPECT_EQ(Cursor.CursorStepZ, 10.0f);
  // A second InitView keeps what the user changed.
  TurnAndMove();
  SetGridStep(5.0f);
  const Matrix3 turned = View.ViewMatrix;
  RedrawChain.InitViewHook();
  EXPECT_EQ(View.ViewMatrix, turned);
  EXPECT_EQ(Grid.GridStep, 5.0f);
  EXPECT_EQ(View.XScale, 0.3f);
}

TEST_F(SavedViewsTest, StoringRoundsToSinglePrecisionAndLoadingWidens) {
  TurnAndMove();
  const Matrix3 turned = View.ViewMatrix;
  StoreView(kSavedView, 3);
  // Wipes the live view, so what LoadView brings back can come only from the slot.
  View = ViewState{};
  LoadView(kSavedView, 3);
  ExpectMatrix(View.ViewMatrix, ViewSlots.SavedViews[3].ViewMatrix);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(View.ViewMatrix[i][j], static_cast<double>(static_cast<float>(turned[i][j])));
      // Entries of a rotation are at most about 1 in size. Below 1, rounding to float errs by at
      // most half of 2^-24, about 3e-8, which is inside the limit.
      EXPECT_LE(std::fabs(View.ViewMatrix[i][j] - turned[i][j]), 6e-8);
    }
  EXPECT_EQ(View.XScale, 0.3f);
  EXPECT_EQ(View.XCentre, 12.5f);
  EXPECT_EQ(View.YCentre, -4.0f);
  // Slots out of range do nothing.
  const ViewState before = View;
  // Saved slots run from 1 to 9 and pane slots from 1 to 7, so 10, 8 and 0 lie just outside.
  LoadView(kSavedView, 10);
  LoadView(kPaneView, 8);
  LoadView(kPaneView, 0);
  StoreView(kSavedView, 0);
  EXPECT_EQ(View.XScale, before.XScale);
  EXPECT_EQ(View.ViewMatrix, before.ViewMatrix);
}

TEST_F(SavedViewsTest, SaveAndCallRoundTrip) {
  TurnAndMove();
  const ViewState turned = View;
  // The command takes its slot digit from this script.
  Script("4");
  ViewCommand(22);  // Ctrl-V 4: saved slot 4 and pane slot 4
  EXPECT_EQ(ViewSlots.SavedViews[4].XCentre, 12.5f);
  EXPECT_EQ(ViewSlots.PaneViews[4].XCentre, 12.5f);
  Script("8");
  ViewCommand(22);  // Ctrl-V 8: no pane has slot 8
  EXPECT_EQ(ViewSlots.SavedViews[8].XScale, 0.3f);

  // Moves the live view away from the saved one, so the recall has something to restore.
  View.ViewMatrix = kIdentity3;
  View.XScale = View.YScale = 2.0f;
  Script("4");
  ViewCommand('V');
  ExpectMatrix(View.ViewMatrix, ViewSlots.SavedViews[4].ViewMatrix);
  EXPECT_EQ(View.XScale, turned.XScale);
  EXPECT_EQ(View.YCentre, turned.YCentre);
  // The call goes into the current pane's slot, which the pane is drawn from.
  EXPECT_EQ(ViewSlots.PaneViews[1].XCentre, 12.5f);
}

TEST_F(SavedViewsTest, CallingAnUnsavedSlotGivesTheStartView) {
  TurnAndMove();
  Script("5");
  // No special case is needed for an empty slot: its initial contents are loaded like any saved
  // view.
  ViewCommand('V');
  EXPECT_EQ(View.ViewMatrix, kIdentity3);
  EXPECT_EQ(View.XScale, 1.0f);
  EXPECT_EQ(View.XCentre, 0.0f);
}

TEST_F(SavedViewsTest, AStandardViewChangesOnlyTheOrientation) {
  TurnAndMove();
  for (int n = 1; n <= 9; ++n) {
    // After the command key, a leading 0 selects the standard views and the next digit picks one,
    // so the scripts run from "01" to "09".
    Script("0" + std::to_string(n));
    ViewCommand('v');
    ExpectMatrix(View.ViewMatrix, StandardViews[n]);
    EXPECT_EQ(View.XScale, 0.3f);
    EXPECT_EQ(View.XCentre, 12.5f);
  }
  // Each standard view is a rotation: orthonormal rows to single precision.
  for (int n = 1; n <= 9; ++n)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        long double dot = 0;
        // Row i times row j must give 1 for i = j and 0 otherwise. The tolerance of 2e-6 allows
        // for table entries held in single precision.
        for (int k = 0; k < 3; ++k) dot += StandardViews[n][i][k] * StandardViews[n][j][k];
        EXPECT_NEAR(static_cast<double>(dot), i == j ? 1.0 : 0.0, 2e-6) << n;
      }
}

TEST_F(SavedViewsTest, OtherKeysLeaveTheViewAsItWas) {
  TurnAndMove();
  const ViewState before = View;
  // Covers a refusal at each step: no digit, no digit after the 0, standard view 0, which does not
  // exist, and Esc.
  for (const char* keys : {"q", "0q", "00", "{Esc}"}) {
    Script(keys);
    ViewCommand('V');
    EXPECT_EQ(View.ViewMatrix, before.ViewMatrix) << keys;
    EXPECT_EQ(View.XScale, before.XScale) << keys;
  }
  Script("x");
  ViewCommand(22);
  // The live scale is 0.3 at this point, so a slot written by mistake would no longer hold 1.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(ViewSlots.SavedViews[n].XScale, 1.0f);
}

TEST_F(SavedViewsTest, TheIconRowLeavesTheViewAsItWas) {
  // From the start view, a reset to the defaults would go unnoticed; the turned view exposes it.
  TurnAndMove();
  const ViewState before = View;
  ShowViewIcons(kStandardView);
  ShowViewIcons(kSavedView);
  EXPECT_EQ(View.ViewMatrix, before.ViewMatrix);
  EXPECT_EQ(View.XScale, before.XScale);
  EXPECT_EQ(View.YCentre, before.YCentre);
}

TEST_F(SavedViewsTest, DepthMovesThePlaneItsGridAndTheCursor) {
  Cursor.CursorPos = {3.0f, 4.0f, 0.0f};
  const std::vector<std::uint32_t> before = ScreenPixels();
  // Counts the pixels of the rows above the text area. The comparisons stop there because the
  // dialogue may change the text rows below.
  const std::size_t picture = static_cast<std::size_t>(TextScreen.TextTop) * kViewWindowW;
  Script("5{Esc}");  // refused: nothing changes
  ViewCommand('G');
  EXPECT_EQ(View.FrameDepth, 0.0f);
  EXPECT_EQ(Cursor.CursorPos[2], 0.0f);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + picture, ScreenPixels().begin()));

  Script("{Enter}");  // accepted with the current value: the same grid again
  ViewCommand('G');
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + picture, ScreenPixels().begin()));

  View.FrameAxes = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};  // Zr along -Y
  Script("2.5{Enter}");
  ViewCommand('g');
  EXPECT_EQ(View.FrameDepth, 2.5f);
  EXPECT_EQ(View.FrameOrigin, (std::array<float, 3>{0.0f, -2.5f, 0.0f}));
  // Along Zr = (0, -1, 0) the cursor at y = 4 has depth -4. Reaching depth 2.5 takes a move of 6.5
  // along Zr, so y = 4 - 6.5 = -2.5, while x and z, which lie in the plane, stay.
  EXPECT_EQ(Cursor.CursorPos, (std::array<float, 3>{3.0f, -2.5f, 0.0f}));
}

}  // namespace
