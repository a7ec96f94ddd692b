/*
 * Checks the UGF and GEO text that picture exports produce, byte for byte, along with how an
 * export fails and how a format is picked from a file name. A test puts a drawing routine in
 * Panels, fills the store from it, and compares the resulting file with a literal string. Files
 * are made by two routes: Export runs the batch call, which needs no keys here, while Write runs a
 * menu writer that takes its answers from the scripted keys. Those keys must therefore be queued
 * before Write is called.
 */
#include "drawing/ugf_geo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/device_table.h"
#include "drawing/drawing_store.h"
#include "drawing/file_menu_slots.h"
#include "drawing/pen_plot.h"
#include "drawing/picture_export.h"
#include "drawing/picture_output.h"
#include "support/device_keys.h"
#include "support/scratch_picture.h"
#include "view/redraw.h"

namespace fs = std::filesystem;

namespace {

// Adds one element to the store, so it belongs between BUF_NEW and BUF_END. The first point
// becomes the element's start record, carrying the colour as pen number; the later ones become
// draws with pen 0.
void Element(std::initializer_list<std::array<float, 3>> points) {
  BUF_BEGIN();
  for (const auto& p : points) BUF_ADD(p[0], p[1], p[2]);
}

// A fresh system in an empty directory, with a picture of the test's own panels.
class ExchangeTest : public ScratchPicture {
 protected:
  void SetUp() override {
    ScratchPicture::SetUp();
    ReadKeysFromList();
  }

  // The file a batch export of the format writes.
  std::string Export(ExchangeFormat format, const char* name) {
    std::string reason;
    EXPECT_TRUE(ExportPictureTo(format, (dir_ / name).string(), reason)) << reason;
    return ReadWholeFile(dir_ / name);
  }

  // The file a writer of the export submenu writes, as the menu commits it.
  std::string Write(bool (*writer)(StreamFile&)) {
    StreamFile out;
    // The writer only fills the stream; the result is read back after the commit, since that is
    // the step that completes menu.out.
    StartStreamFile(out, (dir_ / "menu.out").string(), PictureOutput.MostBytes);
    EXPECT_TRUE(writer(out));
    std::string error;
    EXPECT_TRUE(CommitStreamFile(out, error)) << error;
    return ReadWholeFile(dir_ / "menu.out");
  }
};

TEST_F(ExchangeTest, UgfOfAPictureWithoutMovesIsTwoLines) {
  EXPECT_EQ(Export(ExchangeFormat::Ugf, "a.ugf"), "     X     Y  PenNo\r\n 0.00  0.00 -1\r\n");
}

TEST_F(ExchangeTest, UgfRecordsWidenTheirFieldsAndKeepOneSpace) {
  Panels = [] {
    BUF_NEW();
    // A coordinate is padded to five characters, so 5 gives " 5.00", while -12.50 and 100.00 take
    // six and push the rest along. As a float, 1.005 lies just below its decimal value and prints
    // as 1.00; 99.999 rounds up to 100.00.
    Element({{{100, -10, 0}}, {{-12.5f, 5, 3}}, {{1.005f, 99.999f, 0}}});
    BUF_END();
    Store.BUF_SHOW();
  };
  DeviceColour = 12;
  EXPECT_EQ(Export(ExchangeFormat::Ugf, "a.ugf"),
            "     X     Y  PenNo\r\n"
            "100.00 -10.00 12\r\n"
            "-12.50  5.00 0\r\n"
            " 1.00 100.00 0\r\n"
            " 0.00  0.00 -1\r\n");
}

// The settings dialog: Left three times from 15 marks pen 12, Up gives it one pass pair, Enter;
// 0.5 as the offset; Enter keeps the offered header.
TEST_F(ExchangeTest, ThicknessDialogAddsPassesToTheUgf) {
  Panels = [] {
    BUF_NEW();
    Element({{{0, 0, 0}}, {{10, 0, 0}}});
    BUF_END();
    DeviceColour = 12;  // the dialog leaves the text colour; the panel sets its own
    Store.BUF_SHOW();
  };
  for (int i = 0; i < 3; ++i) TypeExtendedKey(75);
  TypeExtendedKey(72);
  TypeKeys("\r0.5\r\r");
  const std::string file = Write(FileMenuSlots.UGF_WRITE);
  EXPECT_TRUE(ScriptedKeys.empty());
  EXPECT_EQ(Plot.Thickness[12], 1);
  EXPECT_EQ(Plot.PassOffset, 0.5f);
  EXPECT_EQ(Plot.MarkerSize, 1.0f);
  // One pass pair draws the line three times: at its own y of 0, then shifted by the offset to
  // 0.50 and to -0.50. Each pass begins with its own start record for pen 12.
  EXPECT_EQ(file,
            "     X     Y  PenNo\r\n"
            " 0.00  0.00 12\r\n10.00  0.00 0\r\n"
            " 0.00  0.50 12\r\n10.00  0.50 0\r\n"
            " 0.00 -0.50 12\r\n10.00 -0.50 0\r\n"
            " 0.00  0.00 -1\r\n");
}

TEST_F(ExchangeTest, GeoRecordsAndEndLine) {
  Panels = [] {
    BUF_NEW();
    Element({{{1, 2, 3}}});
    // The tiny negative z rounds to zero but keeps its sign, giving -0.000 in the file.
    Element({{{10, -1.5f, 0}}, {{0.25f, 0, -0.0004f}}});
    BUF_TEXT("not written", 0, 0, 0, 0, 1, 5, 4, 0);
    BUF_END();
    // Shifts what is already stored by 1 in x, so the starts at 1 and 10 are written as 2.000 and
    // 11.000.
    BUF_MOVE(1, 0, 0);
    Store.BUF_SHOW();
  };
  DeviceColour = 7;
  EXPECT_EQ(Export(ExchangeFormat::Geo, "a.geo"),
            "     X     Y    Z  PenNo\r\n"
            "2.000 2.000 3.000 7\r\n"
            "11.000 -1.500 0.000 7\r\n"
            "1.250 0.000 -0.000 0\r\n"
            " 0 0 0 -1\r\n");
}

TEST_F(ExchangeTest, GeoStartRecordsOfColourZeroReadAsDraws) {
  Panels = [] {
    BUF_NEW();
    Element({{{1, 1, 0}}, {{2, 2, 0}}});
    BUF_END();
    Store.BUF_SHOW();
  };
  // With colour 0 the start record carries the same pen number as a draw, so nothing in the file
  // marks where the element begins.
  DeviceColour = 0;
  EXPECT_EQ(Export(ExchangeFormat::Geo, "a.geo"),
            "     X     Y    Z  PenNo\r\n1.000 1.000 0.000 0\r\n2.000 2.000 0.000 0\r\n"
            " 0 0 0 -1\r\n");
}

TEST_F(ExchangeTest, EscAtTheHeaderWritesAnEmptyFirstLine) {
  // Esc leaves the header empty but does not cancel the export: the line break and the end line
  // are still written.
  TypeKeys("\x1b");
  EXPECT_EQ(Write(FileMenuSlots.GEO_WRITE), "\r\n 0 0 0 -1\r\n");
}

// Records go only into the file of the export that runs.
TEST_F(ExchangeTest, UgfRecordWithoutAnOpenFileWritesNothing) {
  UGF_RECORD(1, 2, 3);
  EXPECT_EQ(PictureOutput.File, nullptr);
  EXPECT_EQ(UgfRecordText(-0.004f, 1234.5f, 0), "-0.00 1234.50 0\r\n");
}

// A failed export leaves the old file and no temporary one; the next export works.
TEST_F(ExchangeTest, FailedExportKeepsWhatWasThere) {
  // A directory with something in it cannot be replaced by a file, which makes the export fail at
  // this name.
  fs::create_directory(dir_ / "taken.dxf");
  std::ofstream(dir_ / "taken.dxf" / "inside") << "old";
  std::string reason;
  EXPECT_FALSE(ExportPictureTo(ExchangeFormat::Dxf, (dir_ / "taken.dxf").string(), reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadWholeFile(dir_ / "taken.dxf" / "inside"), "old");
  int entries = 0;
  // Counts the top level only, so the one entry expected is the directory itself; a leftover
  // temporary file would make it two.
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(Export(ExchangeFormat::Geo, "ok.geo"), std::string(kGeoHeader) + "\r\n 0 0 0 -1\r\n");
}

TEST_F(ExchangeTest, FormatComesFromTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool known;
    ExchangeFormat format;
  };
  // The dot in "dir.x" must not be taken for the extension's, and a bare "dxf" has no extension at
  // all.
  for (const Case& c :
       {Case{"a.dxf", true, ExchangeFormat::Dxf}, Case{"B.Ugf", true, ExchangeFormat::Ugf},
        Case{"dir.x/c.GEO", true, ExchangeFormat::Geo}, Case{"d.txt", false, ExchangeFormat::Dxf},
        Case{"dxf", false, ExchangeFormat::Dxf}}) {
    ExchangeFormat f = ExchangeFormat::Dxf;
    EXPECT_EQ(ExchangeFormatOfName(c.name, f), c.known) << c.name;
    // For an unknown name the format in the table is only a filler and is not compared.
    if (c.known) {
      EXPECT_EQ(f, c.format) << c.name;
    }
  }
}

}  // namespace
