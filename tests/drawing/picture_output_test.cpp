#include "drawing/picture_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/drawing_store.h"
#include "support/fresh_system.h"
#include "view/redraw.h"

namespace {

// What the picture saw of the output on each call.
struct Seen {
  std::int32_t mode;
  TextFile* file;
};
std::vector<Seen> gSeen;

void RecordingPicture() {
  gSeen.push_back({Store.OutputMode, PictureOutput.File});
  WriteOutput("panel\r\n");
}

class PictureOutputTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    gSeen.clear();
    RedrawChain.PictureHook = RecordingPicture;
  }
};

// Every output runs the picture exactly once with its mode and file, and leaves the screen and
// no file behind.
TEST_F(PictureOutputTest, OneRunInTheModeIntoTheFileThenTheScreenAgain) {
  for (const std::int32_t mode : {kMeasureExtent, kPenPlotOutput, kGeoOutput, kDxfOutput}) {
    gSeen.clear();
    TextFile file;
    RunPictureIn(mode, &file);
    ASSERT_EQ(gSeen.size(), 1u) << mode;
    EXPECT_EQ(gSeen[0].mode, mode);
    EXPECT_EQ(gSeen[0].file, &file);
    EXPECT_EQ(file.bytes, "panel\r\n");
    EXPECT_EQ(Store.OutputMode, kShowOnScreen);
    EXPECT_EQ(PictureOutput.File, nullptr);
  }
  // Outside a run the records go nowhere.
  WriteOutput("lost");
  EXPECT_EQ(PictureOutput.File, nullptr);
}

// A run inside another (a fit-all measured while the printer's sheets go out) gives the outer
// run back its mode and file, not the screen.
TEST_F(PictureOutputTest, ANestedRunPutsBackTheOuterOne) {
  TextFile outer, inner;
  RunInOutputMode(kPenPlotOutput, &outer, [&] {
    RunPictureIn(kMeasureExtent, &inner);
    EXPECT_EQ(Store.OutputMode, kPenPlotOutput);
    EXPECT_EQ(PictureOutput.File, &outer);
    WriteOutput("outer\r\n");
  });
  EXPECT_EQ(inner.bytes, "panel\r\n");
  EXPECT_EQ(outer.bytes, "outer\r\n");
  EXPECT_EQ(Store.OutputMode, kShowOnScreen);
  EXPECT_EQ(PictureOutput.File, nullptr);
}

// Measuring the extent goes through the same run: its mode while the picture runs, the screen
// afterwards.
TEST_F(PictureOutputTest, ExtentMeasuringRunsThePictureOnce) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RedrawChain.BUF_EXTENT(x1, y1, x2, y2);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].mode, kMeasureExtent);
  EXPECT_EQ(gSeen[0].file, nullptr);
  EXPECT_EQ(Store.OutputMode, kShowOnScreen);
}

}  // namespace
