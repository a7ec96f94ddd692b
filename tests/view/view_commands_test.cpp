#include "view/view_commands.h"

#include <gtest/gtest.h>

#include "device/device_table.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "support/fresh_system.h"
#include "view/hook_slots.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

int Pictures = 0;
int Keys = 0;

// A pane of 807 x 407 pixels whose picture only counts its redraws.
class FitAllTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    Pictures = Keys = 0;
    TextScreen.PictureW = 807;
    TextScreen.PictureH = 407;
    View.XScale = View.YScale = View.ZScale = 9.0f;
    RedrawChain.PictureHook = [] { ++Pictures; };
    Device.ReadKey = [] {
      ++Keys;
      return KeyCode{' '};
    };
  }
};

TEST_F(FitAllTest, FitsTheMeasuredBoxAndRedraws) {
  Store.BUF_EXTENT = [](float& xmin, float& ymin, float& xmax, float& ymax) {
    xmin = -10.0f;
    ymin = -150.0f;
    xmax = 430.0f;
    ymax = 150.0f;
  };
  FitAll();
  EXPECT_FLOAT_EQ(View.XScale, 0.75f);
  EXPECT_FLOAT_EQ(View.YScale, 0.75f);
  EXPECT_FLOAT_EQ(View.XCentre, 210.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 0.0f);
  EXPECT_EQ(Pictures, 1);
}

TEST_F(FitAllTest, MeasuresWhatThePictureShows) {
  // The store's own measuring runs the picture once in measuring mode.
  RedrawChain.PictureHook = [] {
    ++Pictures;
    BUF_NEW();
    BUF_BEGIN();
    BUF_ADD(-81.56f, -20.0f, 0.0f);
    BUF_ADD(60.0f, 40.0f, 0.0f);
    BUF_END();
    Store.BUF_SHOW();
  };
  FitAll();
  EXPECT_EQ(Pictures, 2);  // measured, then redrawn
  EXPECT_EQ(Store.OutputMode, kShowOnScreen);
  EXPECT_FLOAT_EQ(View.XCentre, (-81.56f + 60.0f) / 2);
  EXPECT_FLOAT_EQ(View.YCentre, 10.0f);
  EXPECT_FLOAT_EQ(View.XScale, (60.0f + 81.56f) / 800);
}

TEST_F(FitAllTest, WithoutAStoreTheMissingProcedureIsNamed) {
  HookSlotsStart();
  FitAll();
  EXPECT_EQ(Keys, 1);  // the placeholder waited for its key
  EXPECT_EQ(Pictures, 1);
  EXPECT_FLOAT_EQ(View.XCentre, 210.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 150.0f);
  EXPECT_FLOAT_EQ(View.YScale, 0.75f);
}

}  // namespace
