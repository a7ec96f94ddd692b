#include "drawing/picture_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "dialog/messages.h"
#include "drawing/drawing_store.h"
#include "drawing/file_menu.h"
#include "drawing/picture_export.h"
#include "support/device_keys.h"
#include "support/scratch_picture.h"
#include "view/redraw.h"

namespace fs = std::filesystem;

namespace {

// What the picture saw of the output on each call.
struct Seen {
  std::int32_t mode;
  StreamFile* file;
};
std::vector<Seen> gSeen;

void RecordingPicture() {
  gSeen.push_back({Store.OutputMode, PictureOutput.File});
  WriteOutput("panel\r\n");
}

class PictureOutputTest : public ScratchPicture {
 protected:
  void SetUp() override {
    ScratchPicture::SetUp();
    gSeen.clear();
    RedrawChain.PictureHook = RecordingPicture;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // The bytes file holds once committed.
  std::string Committed(StreamFile& file) {
    std::string error;
    EXPECT_TRUE(CommitStreamFile(file, error)) << error;
    return ReadWholeFile(file.target);
  }
};

// Every output runs the picture exactly once with its mode and file, and leaves the screen and
// no file behind.
TEST_F(PictureOutputTest, OneRunInTheModeIntoTheFileThenTheScreenAgain) {
  for (const std::int32_t mode : {kMeasureExtent, kPenPlotOutput, kGeoOutput, kDxfOutput}) {
    gSeen.clear();
    StreamFile file;
    StartStreamFile(file, Path("a"), PictureOutput.MostBytes);
    RunPictureIn(mode, &file);
    ASSERT_EQ(gSeen.size(), 1u) << mode;
    EXPECT_EQ(gSeen[0].mode, mode);
    EXPECT_EQ(gSeen[0].file, &file);
    EXPECT_EQ(Store.OutputMode, kShowOnScreen);
    EXPECT_EQ(PictureOutput.File, nullptr);
    // Outside a run the records go nowhere.
    WriteOutput("lost");
    EXPECT_EQ(Committed(file), "panel\r\n");
  }
}

// A run inside another (a fit-all measured while the printer's sheets go out) gives the outer
// run back its mode and file, not the screen.
TEST_F(PictureOutputTest, ANestedRunPutsBackTheOuterOne) {
  StreamFile outer, inner;
  StartStreamFile(outer, Path("outer"), PictureOutput.MostBytes);
  StartStreamFile(inner, Path("inner"), PictureOutput.MostBytes);
  RunInOutputMode(kPenPlotOutput, &outer, [&] {
    RunPictureIn(kMeasureExtent, &inner);
    EXPECT_EQ(Store.OutputMode, kPenPlotOutput);
    EXPECT_EQ(PictureOutput.File, &outer);
    WriteOutput("outer\r\n");
  });
  EXPECT_EQ(Committed(inner), "panel\r\n");
  EXPECT_EQ(Committed(outer), "outer\r\n");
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

// Many panels of many elements: some megabytes in every format.
void ManyPanels() {
  for (int panel = 0; panel < 200; ++panel) {
    BUF_NEW();
    for (int e = 0; e < 100; ++e) {
      BUF_BEGIN();
      for (int k = 0; k < 10; ++k) BUF_ADD(static_cast<float>(e), static_cast<float>(k), 0);
    }
    BUF_END();
    Store.BUF_SHOW();
  }
}

// Bytes on disk beside the target while the picture still runs.
fs::path gScratch;
std::uintmax_t gOnDiskDuringRun = 0;

// The records reach the disk while the picture runs: by its last panel a hidden file beside the
// target holds most of them, so the export needs no memory for its size.
TEST_F(PictureOutputTest, AnExportWritesThroughAsThePictureRuns) {
  gScratch = dir_;
  Panels = [] {
    ManyPanels();
    for (const auto& e : fs::directory_iterator(gScratch))
      if (e.path().filename().string().starts_with(".big.DXF.")) gOnDiskDuringRun = e.file_size();
  };
  RedrawChain.PictureHook = [] { Panels(); };
  std::string reason;
  ASSERT_TRUE(ExportPictureTo(ExchangeFormat::Dxf, Path("big.DXF"), reason)) << reason;
  const std::uintmax_t size = fs::file_size(dir_ / "big.DXF");
  EXPECT_GT(size, 4u << 20);
  EXPECT_GE(gOnDiskDuringRun + kStreamChunk, size - 64);
}

// An export that would pass the size limit stops there: no file, the old one whole, no
// temporary file beside it, a reason that names the limit. Each format, with the limit lowered
// to 1 MB.
TEST_F(PictureOutputTest, AnExportPastTheSizeLimitStopsAndLeavesTheTargetAlone) {
  PictureOutput.MostBytes = 1 << 20;
  Panels = ManyPanels;
  RedrawChain.PictureHook = [] { Panels(); };
  for (const char* name : {"big.DXF", "big.UGF", "big.GEO"}) {
    std::ofstream(dir_ / name) << "old";
    ExchangeFormat format;
    ASSERT_TRUE(ExchangeFormatOfName(name, format));
    std::string reason;
    EXPECT_FALSE(ExportPictureTo(format, Path(name), reason)) << name;
    EXPECT_EQ(reason, "the file would pass the limit of 1 MB") << name;
    EXPECT_EQ(ReadWholeFile(dir_ / name), "old") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << name;
    fs::remove(dir_ / name);
  }
  // A file of up to the limit is written.
  Panels = [] {};
  PictureOutput.MostBytes = 2048;
  std::string reason;
  EXPECT_TRUE(ExportPictureTo(ExchangeFormat::Dxf, Path("fits.DXF"), reason)) << reason;
}

// A picture whose middle panel the store could not hold whole: its overflow failed, the
// panel keeps what fitted and the store says so by Full, as a failed overflow leaves it.
void PictureWithACutPanel() {
  for (int panel = 0; panel < 3; ++panel) {
    BUF_NEW();
    BUF_BEGIN();
    BUF_ADD(0, 0, 0);
    BUF_ADD(1, static_cast<float>(panel), 0);
    BUF_END();
    if (panel == 1) Store.Full = true;
    Store.BUF_SHOW();
  }
}

// An export of a cut picture is a failure, never a complete-looking file: each format fails
// with the reason, the old file stays, no temporary file is left; the next picture the store
// holds whole is written again.
TEST_F(PictureOutputTest, AnExportOfACutPictureFailsAndLeavesTheTargetAlone) {
  Panels = PictureWithACutPanel;
  RedrawChain.PictureHook = [] { Panels(); };
  for (const char* name : {"cut.DXF", "cut.UGF", "cut.GEO"}) {
    std::ofstream(dir_ / name) << "old";
    ExchangeFormat format;
    ASSERT_TRUE(ExchangeFormatOfName(name, format));
    std::string reason;
    EXPECT_FALSE(ExportPictureTo(format, Path(name), reason)) << name;
    EXPECT_EQ(reason, "the picture is incomplete: the drawing store could not hold all of it");
    EXPECT_EQ(ReadWholeFile(dir_ / name), "old") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << name;
    fs::remove(dir_ / name);
  }
  Panels = [] {
    BUF_NEW();
    BUF_BEGIN();
    BUF_ADD(0, 0, 0);
    BUF_END();
    Store.BUF_SHOW();
  };
  std::string reason;
  EXPECT_TRUE(ExportPictureTo(ExchangeFormat::Geo, Path("whole.GEO"), reason)) << reason;
}

std::vector<std::string> gNotices;  // line 0 at every key read

// The same through the export submenu: "не записан" with the reason instead of "Вывод
// завершен", the old file whole, and the submenu again.
TEST_F(PictureOutputTest, TheMenuSaysACutPictureIsNotWritten) {
  Panels = PictureWithACutPanel;
  RedrawChain.PictureHook = [] { Panels(); };
  ReadKeysFromList();
  gNotices.clear();
  BeforeScriptedKey = [] { gNotices.push_back(Messages.shown[0]); };
  std::ofstream(dir_ / "cut.DXF") << "old";
  std::ofstream(dir_ / "cut.GEO") << "old";
  // DXF: name, yes to replace, a key for the notice; GEO the same with Enter at its header.
  TypeKeys("4" + Path("cut") + "\ryq3" + Path("cut") + "\ry\rq\x1b");
  KeyCode key = '5';
  FILE_EXPORT(key);
  BeforeScriptedKey = [] {};
  EXPECT_TRUE(ScriptedKeys.empty());
  const std::string expected =
      std::string("Файл "_866) + cp::Utf8ToCp866(Path("cut.DXF")) +
      std::string(" не записан: рисунок неполон: хранилище чертежа не вместило его"_866);
  EXPECT_NE(std::find(gNotices.begin(), gNotices.end(), expected), gNotices.end());
  std::string geo = expected;
  geo.replace(geo.find(".DXF"), 4, ".GEO");
  EXPECT_NE(std::find(gNotices.begin(), gNotices.end(), geo), gNotices.end());
  for (const std::string& n : gNotices) EXPECT_EQ(n.find("Вывод завершен"_866), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir_ / "cut.DXF"), "old");
  EXPECT_EQ(ReadWholeFile(dir_ / "cut.GEO"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
