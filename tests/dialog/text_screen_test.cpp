/*
 * Checks how the text screen derives its layout from the client size, places the picture above the
 * text area, applies colour schemes and picks one language out of a text. Two devices serve the
 * tests. A fake one reports a chosen size and logs calls as strings, so that tests can compare
 * arguments and order; the window device draws into a framebuffer whose single pixels are then
 * read. In both cases the device comes first, then the layout, then the drawing, since each step
 * uses what the one before it left in the shared Device and TextScreen globals.
 */
#include "dialog/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "support/fresh_system.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// A device of a given client size that records the calls the text screen makes.
struct FakeScreen {
  int w = 1024;
  int h = 768;
  std::vector<std::string> calls;
};
// The device lambdas capture nothing, so they reach the size and the log through this global.
FakeScreen Fake;

void Log(const std::string& call) { Fake.calls.push_back(call); }

void InstallFakeScreen(int w, int h) {
  // Replacing the whole object also empties the log, so a second install within one test starts
  // without the earlier calls.
  Fake = FakeScreen{w, h, {}};
  Device.GetMaxX = [] { return static_cast<std::int16_t>(Fake.w); };
  Device.GetMaxY = [] { return static_cast<std::int16_t>(Fake.h); };
  Device.SetViewPort = [](int x1, int y1, int x2, int y2) {
    Log("SetViewPort " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) +
        " " + std::to_string(y2));
  };
  Device.SetBackground = [](int m) { Log("SetBackground " + std::to_string(m)); };
  Device.SetColor = [](int c) { Log("SetColor " + std::to_string(c)); };
  Device.ClearViewPort = [] { Log("ClearViewPort"); };
  Device.FillPoly = [](int n, const DevicePoint* p) {
    std::string s = "FillPoly " + std::to_string(n);
    // A negative n carries the point count as -n: for -4 the loop logs four points. A positive n
    // would be logged without its points.
    for (int i = 0; i < -n; ++i) s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    Log(s);
  };
  Device.InitGraph = [] { Log("InitGraph"); };
}

class TextScreenTest : public FreshSystem {};

struct LayoutCase {
  int w, h;
  int charH, charW, baseline, areaH, menuW;
};

TEST_F(TextScreenTest, LayoutFollowsTheClientSize) {
  // The heights follow from h: 768 div 50 - 2 gives letters 13 high, the baseline is 2 * 13 - 1 =
  // 25 and the area 8 * 13 = 104. The letter width depends on w alone and steps up just past 800,
  // 1000, 1200 and 1500, so the rows sit on both sides of those limits.
  const LayoutCase cases[] = {
      {1024, 768, 13, 12, 25, 104, 306},
      {640, 400, 7, 7, 13, 56, 194},  // 400 div 50 - 2 = 6 is raised to 7
      {800, 449, 7, 7, 13, 56, 248},
      {801, 450, 7, 10, 13, 56, 248},
      {1000, 500, 8, 10, 15, 64, 312},
      {1001, 500, 8, 12, 15, 64, 312},
      {1200, 900, 16, 12, 31, 128, 357},
      {1201, 900, 16, 14, 31, 128, 357},
      {1500, 1000, 18, 14, 35, 144, 452},
      {1501, 1000, 18, 16, 35, 144, 452},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    InstallFakeScreen(c.w, c.h);
    ComputeTextLayout();
    EXPECT_EQ(TextScreen.CharH, c.charH);
    EXPECT_EQ(TextScreen.CharW, c.charW);
    EXPECT_EQ(TextScreen.TextBaseline, c.baseline);
    EXPECT_EQ(TextScreen.TextAreaH, c.areaH);
    EXPECT_EQ(TextScreen.MenuWidth, c.menuW);
  }
}

TEST_F(TextScreenTest, RowDivisorSetsTheLetterHeight) {
  InstallFakeScreen(1024, 768);
  // Must be set before ComputeTextLayout, which reads it. The area grows with the letters: 8 * 17
  // = 136.
  TextScreen.RowDivisor = 40;
  ComputeTextLayout();
  EXPECT_EQ(TextScreen.CharH, 17);  // 768 div 40 - 2
  EXPECT_EQ(TextScreen.TextAreaH, 136);
}

// The view's start (InitView) sets up the screen first, then the view's start values.
TEST_F(TextScreenTest, ScreenInitPlacesPictureAndTextAreaAndStartsTheView) {
  InstallFakeScreen(1024, 768);
  // Values unlike the expected ones, so the checks below fail if InitView leaves any of them
  // standing.
  View.OriginZ = 5;
  View.XScale = View.YScale = View.ZScale = 3.0f;
  View.XCentre = 7.0f;
  TextScreen.ViewNumber = 4;
  InitView();

  EXPECT_EQ(Fake.calls.front(), "InitGraph");
  EXPECT_EQ(TextScreen.ScreenW, 1024);
  EXPECT_EQ(TextScreen.ScreenH, 768);
  EXPECT_EQ(TextScreen.PictureW, 1024);
  // The picture gets what the text area leaves: 768 - 104 = 664, which is also the text area's
  // first row.
  EXPECT_EQ(TextScreen.PictureH, 664);
  EXPECT_EQ(TextScreen.TextTop, 664);
  EXPECT_EQ(TextScreen.ViewNumber, 0);
  EXPECT_EQ(TextScreen.ViewBadgeColor, 15);

  // The origin is one less than half the picture, not half the screen: 1024 / 2 - 1 = 511 and 664
  // / 2 - 1 = 331.
  EXPECT_EQ(View.OriginX, 511);
  EXPECT_EQ(View.OriginY, 331);
  EXPECT_EQ(View.OriginZ, 0);
  EXPECT_FLOAT_EQ(View.Aspect, 132096.0f / 133120.0f);  // (172 / 1024) / (130 / 768)
  EXPECT_EQ(View.XScale, 1.0f);
  EXPECT_EQ(View.YScale, 1.0f);
  EXPECT_EQ(View.ZScale, 1.0f);
  EXPECT_EQ(View.XCentre, 0.0f);
}

TEST_F(TextScreenTest, RedrawScreenFrameClearsThePictureAndEndsInItsInterior) {
  InstallFakeScreen(1024, 768);
  ComputeTextLayout();
  TextScreen.ColorScheme = 3;
  RedrawScreenFrame();
  // Only the first four calls are compared in order, because the background must be set before the
  // clear that uses it. The interior's viewport may come anywhere in the log.
  const std::vector<std::string> head(Fake.calls.begin(), Fake.calls.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"SetViewPort 0 0 1024 663", "SetBackground 3",
                                            "ClearViewPort", "SetColor 9"}));
  EXPECT_NE(std::find(Fake.calls.begin(), Fake.calls.end(), "SetViewPort 1 1 1023 663"),
            Fake.calls.end());
}

TEST_F(TextScreenTest, ClearTextAreaFillsTheWholeTextAreaWithTheBackColour) {
  InstallFakeScreen(1024, 768);
  ScreenInit();
  SetColourScheme(2);
  // Drops the calls logged by the setup, so the exact comparison sees ClearTextArea alone.
  Fake.calls.clear();
  ClearTextArea();
  // The polygon is relative to the viewport just set, hence 0 to 104 rather than 664 to 768.
  // Colour 8 is the back colour of scheme 2; the last call puts the text colour back.
  EXPECT_EQ(Fake.calls,
            (std::vector<std::string>{"SetViewPort 0 664 1024 768", "ClearViewPort", "SetColor 8",
                                      "FillPoly -4 0,0 1024,0 1024,104 0,104", "SetColor 15"}));
}

TEST_F(TextScreenTest, ColourSchemesStartAtZeroAndSetTheirRow) {
  EXPECT_EQ(TextScreen.ColorScheme, 0);
  EXPECT_EQ(TextScreen.TextColor, 15);
  EXPECT_EQ(TextScreen.TextBackColor, 0);
  EXPECT_EQ(TextScreen.FrameColor, 9);
  EXPECT_EQ(TextScreen.LanguageIndex, 0);

  InstallFakeScreen(1024, 768);
  SetColourScheme(4);
  // Choosing a scheme tells the device the background and stores the colours but paints nothing;
  // the screen keeps its old look until it is redrawn.
  EXPECT_EQ(Fake.calls, std::vector<std::string>{"SetBackground 4"});
  EXPECT_EQ(TextScreen.ColorScheme, 4);
  EXPECT_EQ(TextScreen.TextBackColor, 15);
  EXPECT_EQ(TextScreen.FrameColor, 15);
  EXPECT_EQ(TextScreen.BevelLightColor, 7);
  EXPECT_EQ(TextScreen.BevelShadeColor, 8);
  // Going from 4 to 3 shows that a later scheme replaces the earlier colours: the back colour goes
  // from 15 to 7.
  SetColourScheme(3);
  EXPECT_EQ(TextScreen.TextBackColor, 7);
  EXPECT_EQ(TextScreen.BevelLightColor, 0);
  EXPECT_EQ(TextScreen.BevelShadeColor, 15);
}

struct ChooseCase {
  std::string_view text;
  int language;
  std::string_view expected;
};

TEST_F(TextScreenTest, ChooseTextPicksTheAlternativeOfTheLanguage) {
  // A missing or empty alternative falls back to the first one, so "a;;c;d" gives "a" for language
  // 1. The first itself may be empty, and blanks around an alternative are kept.
  const ChooseCase cases[] = {
      {"Импорт;Import"_866, 0, "Импорт"_866},
      {"Импорт;Import"_866, 1, "Import"},
      {"Импорт;Import"_866, 2, "Импорт"_866},
      {"Импорт;Import"_866, 3, "Импорт"_866},
      {";File/Exit", 0, ""},
      {";File/Exit", 1, "File/Exit"},
      {"Файл/Выход"_866, 0, "Файл/Выход"_866},
      {"Файл/Выход"_866, 1, "Файл/Выход"_866},
      {"Файл/Выход"_866, 3, "Файл/Выход"_866},
      {"Выход    (Ctrl-Z);Exit   (Ctrl-Z)"_866, 1, "Exit   (Ctrl-Z)"},
      {"a;;c;d", 1, "a"},
      {"a;;c;d", 3, "d"},
      {" ; x ", 1, " x "},
      {"", 0, ""},
  };
  for (const ChooseCase& c : cases) {
    SCOPED_TRACE(cp::Cp866ToUtf8(c.text) + " / " + std::to_string(c.language));
    TextScreen.LanguageIndex = c.language;
    EXPECT_EQ(ChooseText(c.text), c.expected);
  }
}

TEST_F(TextScreenTest, ChooseTextCutsLongAlternativesAt120) {
  const std::string longRussian(130, 'r');
  // The limit applies to the chosen alternative, not to the whole text: "English" starts beyond
  // position 120 and is still found whole.
  const std::string text = longRussian + ";English";
  TextScreen.LanguageIndex = 0;
  EXPECT_EQ(ChooseText(text), std::string(120, 'r'));
  TextScreen.LanguageIndex = 1;
  EXPECT_EQ(ChooseText(text), "English");
}

// The window device drawing into a 1024 x 768 framebuffer, the screen set up and plotting on.
class TextScreenPixels : public FreshSystem {
 protected:
  // Differs from all colours the tests expect to be drawn, so a pixel that still has it was not
  // painted.
  static constexpr std::uint32_t kMarker = 0x123456;

  void SetUp() override {
    FreshSystem::SetUp();
    Screen.Resize(1024, 768);
    InstallWindowDevice();
    ScreenInit();
    Device.DrawingOn();
  }
  void FillScreen(std::uint32_t rgb) {
    std::fill(Screen.pixels.begin(), Screen.pixels.end(), rgb);
    Screen.ForgetBlank();
  }
};

TEST_F(TextScreenPixels, ClearTextAreaTakesTheShadeOfTheScheme) {
  const std::uint32_t shades[5] = {0x000000, 0x404040, 0x404040, 0x808080, 0xFFFFFF};
  for (int scheme = 0; scheme < 5; ++scheme) {
    SCOPED_TRACE(scheme);
    SetColourScheme(scheme);
    FillScreen(kMarker);
    ClearTextArea();
    EXPECT_EQ(Screen.At(500, 700), shades[scheme]);
    EXPECT_EQ(Screen.At(1023, 767), shades[scheme]);
    EXPECT_EQ(Screen.At(1, 665), shades[scheme]);
    // Row 663 is the last one above the text area, which starts at 664.
    EXPECT_EQ(Screen.At(500, 663), kMarker);  // the picture above is left alone
  }
}

TEST_F(TextScreenPixels, FrameAndBadgeOfTheEmptyPicture) {
  FillScreen(kMarker);
  RedrawScreenFrame();
  // Frame in colour 9, one pixel short of the right edge and two short of the bottom.
  EXPECT_EQ(Screen.At(500, 0), 0x0000FFu);
  EXPECT_EQ(Screen.At(0, 300), 0x0000FFu);
  EXPECT_EQ(Screen.At(1022, 300), 0x0000FFu);
  EXPECT_EQ(Screen.At(1023, 300), 0x000000u);
  EXPECT_EQ(Screen.At(500, 661), 0x0000FFu);
  EXPECT_EQ(Screen.At(500, 662), 0x000000u);
  EXPECT_EQ(Screen.At(500, 664), kMarker);  // the text area is not part of the picture
  // The badge's white square at (2..8, 2..9) of the interior, which starts at (1, 1).
  EXPECT_EQ(Screen.At(3, 3), 0xFFFFFFu);
  // Shifted by (1, 1), the square covers columns 3 to 9 and rows 3 to 10. This is its last corner,
  // and the next two checks lie one pixel outside it.
  EXPECT_EQ(Screen.At(9, 10), 0xFFFFFFu);
  EXPECT_EQ(Screen.At(10, 10), 0x000000u);
  EXPECT_EQ(Screen.At(9, 11), 0x000000u);
}

TEST_F(TextScreenPixels, WhiteSchemeDrawsTheBadgeBlackOnWhite) {
  SetColourScheme(4);
  RedrawScreenFrame();
  EXPECT_EQ(Screen.At(500, 300), 0xFFFFFFu);
  // The same pixel is white under scheme 0, so the badge colour has to follow the scheme to stay
  // visible on white.
  EXPECT_EQ(Screen.At(3, 3), 0x000000u);
}

}  // namespace
