#include "view/view_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_table.h"
#include "device/window_graphics.h"
#include "dialog/key_panel.h"
#include "dialog/menus.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "support/fresh_system.h"
#include "support/scripted_keys.h"
#include "view/cursor.h"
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
  RedrawChain.BUF_EXTENT = [](float& xmin, float& ymin, float& xmax, float& ymax) {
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

// A picture whose extent a float cannot hold (a graph scale of 4e36) leaves the view it had,
// which still shows the rest of the picture, and is redrawn.
TEST_F(FitAllTest, AnExtentThatIsNotFiniteKeepsTheView) {
  static std::array<float, 4> box;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<float, 4> boxes[] = {
      {-10.0f, -150.0f, 430.0f, inf},
      {-inf, -150.0f, 430.0f, 150.0f},
      {-10.0f, nan, 430.0f, 150.0f},
  };
  RedrawChain.BUF_EXTENT = [](float& xmin, float& ymin, float& xmax, float& ymax) {
    xmin = box[0];
    ymin = box[1];
    xmax = box[2];
    ymax = box[3];
  };
  View.XCentre = 5.0f;
  View.YCentre = 6.0f;
  for (const auto& b : boxes) {
    box = b;
    FitAll();
    EXPECT_EQ(View.XScale, 9.0f) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
    EXPECT_EQ(View.YScale, 9.0f);
    EXPECT_EQ(View.ZScale, 9.0f);
    EXPECT_EQ(View.XCentre, 5.0f);
    EXPECT_EQ(View.YCentre, 6.0f);
  }
  EXPECT_EQ(Pictures, 3);
}

TEST_F(FitAllTest, WithoutAStoreTheMissingProcedureIsNamed) {
  RedrawChain.BUF_EXTENT = RedrawState{}.BUF_EXTENT;  // the slot as the store's start found it
  FitAll();
  EXPECT_EQ(Keys, 1);  // the placeholder waited for its key
  EXPECT_EQ(Pictures, 1);
  EXPECT_FLOAT_EQ(View.XCentre, 210.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 150.0f);
  EXPECT_FLOAT_EQ(View.YScale, 0.75f);
}

// [The key reader, fed through the headless window's key script]

int Redraws = 0;
std::map<std::string, int> Calls;

std::string Repeat(std::string_view key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// A started view in an 800 x 600 window whose picture only counts its redraws.
class ViewKeysTest : public ScriptedSystem {
 protected:
  void SetUp() override {
    ScriptedSystem::SetUp();
    InstallWindowDevice();
    Keys("", 800, 600);
    InitView();
    Redraws = 0;
    Calls.clear();
    RedrawChain.PictureHook = [] { ++Redraws; };
    BuildKeyPanel();
  }

  // What ReadViewKey hands back for the next key of the script.
  static KeyCode Next() {
    KeyCode key = 0xEE;
    ReadViewKey(key);
    return key;
  }

  // Pixel of view-plane point (30, 20).
  static std::pair<int, int> Marker() {
    int sx = 0, sy = 0;
    ViewPlaneToPixel(30.0f, 20.0f, sx, sy);
    return {sx, sy};
  }
};

void ExpectSameMatrix(const Matrix3& a, const Matrix3& b, double tolerance) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tolerance) << i << "," << j;
}

// A click at the middle of the first panel entry that fits.
template <class Pred>
std::string ClickOn(Pred pred) {
  for (int i = 0; i <= KeyPanel.KeyPanelCount; ++i) {
    const KeyPanelEntry& e = KeyPanel.entries[i];
    if (pred(e))
      return "{Click " + std::to_string((e.x1 + e.x2) / 2) + " " +
             std::to_string((e.y1 + e.y2) / 2) + "}";
  }
  ADD_FAILURE() << "no such button";
  return "";
}

TEST_F(ViewKeysTest, AnUnhandledExtendedKeyRedrawsAndNeverReachesTheMenu) {
  const ViewState before = View;
  Keys("{Home}{End}{Ctrl+Home}7", 800, 600);
  EXPECT_EQ(Next(), 0);
  EXPECT_EQ(Redraws, 1);
  EXPECT_EQ(Next(), 0);
  EXPECT_EQ(Next(), 0);
  EXPECT_EQ(Redraws, 3);
  EXPECT_EQ(Next(), '7');
  EXPECT_EQ(View.ViewMatrix, before.ViewMatrix);
  EXPECT_EQ(View.XCentre, before.XCentre);
  EXPECT_EQ(View.XScale, before.XScale);

  // The menu waits on through the extended key and returns the digit after it.
  SetMenuLine(0, "Title");
  SetMenuLine(1, "One");
  Keys("{Home}1", 800, 600);
  KeyCode key = 0;
  Menu(1, key);
  EXPECT_EQ(key, '1');
  EXPECT_EQ(Redraws, 4);
}

TEST_F(ViewKeysTest, ZoomInStopsAtTheLimitAndZoomOutHasNone) {
  struct Case {
    float scale;
    const char* key;
    float expected;
  };
  const std::vector<Case> cases = {
      {3.0f, "{PgUp}", 2.0f},          {3.0f, "{PgDn}", 4.5f},
      {3.0f, "{WheelDown}", 2.0f},  // the wheel turned towards the user
      {3.0f, "{WheelUp}", 4.5f},       {0.000015f, "{PgUp}", 0.00001f},
      {0.00001f, "{PgUp}", 0.00001f},  {0.000009f, "{PgUp}", 0.000009f},
      {0.00001f, "{PgDn}", 0.000015f}, {1.0e6f, "{PgDn}", 1.5e6f},
      {3.0e38f, "{PgDn}", 3.0e38f},  // out of the floats' range: the scale stays
  };
  for (const Case& c : cases) {
    View.XScale = View.YScale = c.scale;
    View.ZScale = 2 * c.scale;
    Redraws = 0;
    Keys(c.key, 800, 600);
    EXPECT_EQ(Next(), 0);
    EXPECT_FLOAT_EQ(View.XScale, c.expected) << c.scale << " " << c.key;
    EXPECT_FLOAT_EQ(View.YScale, c.expected);
    EXPECT_FLOAT_EQ(View.ZScale, 2 * c.expected);
    EXPECT_EQ(Redraws, 1);  // redrawn whether the scale changed or not
  }
}

// A pan that would take the centre out of the floats' range leaves it where it was, in both
// arrow modes.
TEST_F(ViewKeysTest, APanPastTheFloatsRangeKeepsTheCentre) {
  View.XScale = View.YScale = View.ZScale = 1.0e38f;
  View.XCentre = 3.0e38f;
  View.YCentre = -3.0e38f;
  Keys("{Left}{Down}{Ctrl+Left}{Ctrl+Down}", 800, 600);
  for (int arrowMode : {0, 1}) {
    View.ArrowMode = arrowMode;
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(Next(), 0);
  }
  EXPECT_EQ(View.XCentre, 3.0e38f);
  EXPECT_EQ(View.YCentre, -3.0e38f);
}

TEST_F(ViewKeysTest, CtrlKStepsTheLanguageAndNeverReturnsToTheFirst) {
  Keys(Repeat("{Ctrl+K}", 5), 800, 600);
  EXPECT_EQ(TextScreen.LanguageIndex, 0);
  const std::vector<int> expected = {1, 2, 3, 1, 2};
  const std::vector<std::string> shown = {"en", "third", "fourth", "en", "third"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Next(), '0');
    EXPECT_EQ(TextScreen.LanguageIndex, expected[i]);
    EXPECT_EQ(ChooseText("ru;en;third;fourth"), shown[i]);
    EXPECT_EQ(Redraws, static_cast<int>(i) + 1);
  }
}

// A language chosen from outside (the web page's switch) shows in the menu lines at once, the
// value lines padded again for their new texts, and the picture is drawn again.
TEST_F(ViewKeysTest, ChooseLanguageSetsTheMenuLinesAgainAndRedraws) {
  Keys("", 800, 600);
  SetMenuLine(1, "Файл;File"_866);
  SetMenuValue(2, "Масштаб;Scale"_866, 2.5f, 6, 3);
  const std::string russianValue = MenuTable.MenuValueText[2];
  ChooseLanguage(1);
  EXPECT_EQ(MenuTable.MenuText[1], "File");
  EXPECT_EQ(MenuTable.MenuText[2], "Scale");
  EXPECT_EQ(MenuTable.HasValue[2], 1);
  EXPECT_EQ(MenuTable.MenuValueText[2].size(), russianValue.size() + 2);  // "Масштаб" is longer
  EXPECT_EQ(Redraws, 1);
  ChooseLanguage(7);  // no such language: the last one, which falls back to Russian here
  EXPECT_EQ(TextScreen.LanguageIndex, 3);
  EXPECT_EQ(MenuTable.MenuText[1], "Файл"_866);
  ChooseLanguage(0);
  EXPECT_EQ(MenuTable.MenuValueText[2], russianValue);
}

TEST_F(ViewKeysTest, SemicolonCyclesTheFiveColourSchemes) {
  struct Row {
    int background, text, textBack, frame, light, shade;
  };
  const std::vector<Row> rows = {
      {1, 15, 0, 9, 9, 9},   {2, 15, 8, 8, 0, 15}, {3, 15, 7, 8, 0, 15},
      {4, 15, 15, 15, 7, 8}, {0, 15, 0, 9, 9, 9},
  };
  const TextScreenState start = TextScreen;
  Keys(Repeat(";", 5), 800, 600);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(Next(), '0');
    EXPECT_EQ(TextScreen.ColorScheme, r.background);
    EXPECT_EQ(WindowDevice.backgroundMode, r.background);
    EXPECT_EQ(TextScreen.TextColor, r.text);
    EXPECT_EQ(TextScreen.TextBackColor, r.textBack);
    EXPECT_EQ(TextScreen.FrameColor, r.frame);
    EXPECT_EQ(TextScreen.BevelLightColor, r.light);
    EXPECT_EQ(TextScreen.BevelShadeColor, r.shade);
    EXPECT_EQ(Redraws, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(TextScreen.ColorScheme, start.ColorScheme);
  EXPECT_EQ(TextScreen.TextColor, start.TextColor);
  EXPECT_EQ(TextScreen.TextBackColor, start.TextBackColor);
  EXPECT_EQ(TextScreen.FrameColor, start.FrameColor);
  EXPECT_EQ(TextScreen.BevelLightColor, start.BevelLightColor);
  EXPECT_EQ(TextScreen.BevelShadeColor, start.BevelShadeColor);

  // A scheme number out of range starts the cycle again.
  TextScreen.ColorScheme = 7;
  NextColourScheme();
  EXPECT_EQ(TextScreen.ColorScheme, 0);
}

TEST_F(ViewKeysTest, PanKeysMoveThePictureByTheStepInPixelsInBothModes) {
  struct Case {
    int mode;
    const char* key;
    int dx, dy;  // in pan steps, pixel y downwards
  };
  const std::vector<Case> cases = {
      {0, "{Up}", 0, -1},        {0, "{Down}", 0, 1},       {0, "{Left}", -1, 0},
      {0, "{Right}", 1, 0},      {1, "{Ctrl+Up}", 0, -1},   {1, "{Ctrl+Down}", 0, 1},
      {1, "{Ctrl+Left}", -1, 0}, {1, "{Ctrl+Right}", 1, 0},
  };
  ASSERT_GT(View.PanStepX, 0);
  EXPECT_EQ(View.PanStepX, TextScreen.PictureW / 4);
  EXPECT_EQ(View.PanStepY, TextScreen.PictureH / 4);
  for (const Case& c : cases) {
    View.ArrowMode = c.mode;
    View.XScale = 2.0f;  // the step is in pixels whatever the scale
    View.YScale = 0.5f;
    const Matrix3 matrix = View.ViewMatrix;
    const auto [x0, y0] = Marker();
    Keys(c.key, 800, 600);
    EXPECT_EQ(Next(), 0);
    const auto [x1, y1] = Marker();
    EXPECT_EQ(x1 - x0, c.dx * View.PanStepX) << c.key << " mode " << c.mode;
    EXPECT_EQ(y1 - y0, c.dy * View.PanStepY) << c.key << " mode " << c.mode;
    EXPECT_EQ(View.ViewMatrix, matrix);
  }
}

TEST_F(ViewKeysTest, RotationKeysTurnAboutTheirScreenAxesInBothModes) {
  struct Case {
    int mode;
    const char* key;
    int axis, sign;
  };
  const std::vector<Case> cases = {
      {1, "{Up}", 1, -1},        {1, "{Down}", 1, 1},         {1, "{Left}", 2, 1},
      {1, "{Right}", 2, -1},     {0, "{Ctrl+Up}", 1, -1},     {0, "{Ctrl+Down}", 1, 1},
      {0, "{Ctrl+Left}", 2, 1},  {0, "{Ctrl+Right}", 2, -1},  {0, "{Shift+Up}", 3, 1},
      {1, "{Shift+Left}", 3, 1}, {0, "{Shift+Right}", 3, -1}, {1, "{Shift+Down}", 3, -1},
  };
  for (const Case& c : cases) {
    View.ArrowMode = c.mode;
    const ViewState before = View;
    RotateView(c.axis, c.sign * View.RotStepSin, View.RotStepCos);
    const Matrix3 expected = View.ViewMatrix;
    View = before;
    Keys(c.key, 800, 600);
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(View.ViewMatrix, expected) << c.key << " mode " << c.mode;
    EXPECT_NE(View.ViewMatrix, before.ViewMatrix);
    EXPECT_EQ(View.XCentre, before.XCentre);
    EXPECT_EQ(View.YCentre, before.YCentre);
  }
}

TEST_F(ViewKeysTest, StepKeysChangeTheModeAndStepWithoutARedraw) {
  // The picture selects its pane, as the real one does, which restores the quarter step.
  RedrawChain.PictureHook = [] {
    ++Redraws;
    ClearPane();
  };
  const int quarterX = TextScreen.PictureW / 4, eighthX = TextScreen.PictureW / 8;
  Keys(">{Left}{Left}>.<,", 800, 600);
  EXPECT_EQ(Next(), '0');
  EXPECT_EQ(Redraws, 0);
  EXPECT_EQ(View.ArrowMode, 0);
  EXPECT_EQ(View.PanStepY, TextScreen.PictureH / 8);
  auto [x0, y0] = Marker();
  EXPECT_EQ(Next(), 0);
  auto [x1, y1] = Marker();
  EXPECT_EQ(x0 - x1, eighthX);
  EXPECT_EQ(Next(), 0);
  auto [x2, y2] = Marker();
  EXPECT_EQ(x1 - x2, quarterX);
  EXPECT_EQ(Redraws, 2);

  EXPECT_EQ(Next(), '0');  // ">"
  View.ArrowMode = 1;
  EXPECT_EQ(Next(), '0');  // "."
  EXPECT_EQ(View.ArrowMode, 0);
  EXPECT_EQ(View.PanStepX, quarterX);
  EXPECT_EQ(View.PanStepY, TextScreen.PictureH / 4);

  EXPECT_EQ(Next(), '0');  // "<"
  EXPECT_EQ(View.ArrowMode, 1);
  EXPECT_NEAR(View.RotStepSin, std::sin(5 * M_PI / 180), 1e-9);
  EXPECT_NEAR(View.RotStepCos, std::cos(5 * M_PI / 180), 1e-9);
  View.ArrowMode = 0;
  EXPECT_EQ(Next(), '0');  // ","
  EXPECT_EQ(View.ArrowMode, 1);
  EXPECT_NEAR(View.RotStepSin, std::sin(15 * M_PI / 180), 1e-8);
  EXPECT_NEAR(View.RotStepCos, std::cos(15 * M_PI / 180), 1e-8);
  EXPECT_EQ(Redraws, 2);
}

TEST_F(ViewKeysTest, SeventyTwoFiveDegreeStepsComeFullCircle) {
  RotateView(2, kRotStep15Sin, kRotStep15Cos);
  RotateView(3, kRotStep15Sin, kRotStep15Cos);
  const Matrix3 start = View.ViewMatrix;
  Keys("<" + Repeat("{Up}", 72), 800, 600);
  EXPECT_EQ(Next(), '0');
  const auto press = [](int n) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(Next(), 0);
  };
  // The step constants are a few 1e-10 off five degrees, so the circle closes to about 1e-7.
  // A quarter turn about the screen's x axis tips the depth axis up; a 15 degree step would
  // have turned three quarters instead.
  press(18);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(View.ViewMatrix[0][j], start[0][j], 1e-7);
    EXPECT_NEAR(View.ViewMatrix[1][j], start[2][j], 1e-7);
    EXPECT_NEAR(View.ViewMatrix[2][j], -start[1][j], 1e-7);
  }
  press(18);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(View.ViewMatrix[1][j], -start[1][j], 1e-7);
    EXPECT_NEAR(View.ViewMatrix[2][j], -start[2][j], 1e-7);
  }
  press(36);
  ExpectSameMatrix(View.ViewMatrix, start, 1e-7);
  EXPECT_EQ(Redraws, 72);
}

TEST_F(ViewKeysTest, AClickOnAPanelButtonActsAsItsKey) {
  const auto label = [](std::string_view l) {
    return [l](const KeyPanelEntry& e) { return e.label == l; };
  };
  const auto ext = [](KeyCode x) { return [x](const KeyPanelEntry& e) { return e.ext == x; }; };
  const auto key = [](KeyCode k) { return [k](const KeyPanelEntry& e) { return e.key == k; }; };

  View.XScale = View.YScale = View.ZScale = 2.0f;
  Keys(ClickOn(label("Dn")), 800, 600);
  EXPECT_EQ(Next(), 0);
  EXPECT_FLOAT_EQ(View.XScale, 3.0f);
  EXPECT_EQ(Redraws, 1);

  Keys(ClickOn(label("Up")), 800, 600);
  EXPECT_EQ(Next(), 0);
  EXPECT_FLOAT_EQ(View.XScale, 2.0f);

  View.ArrowMode = 0;
  const auto [x0, y0] = Marker();
  Keys(ClickOn(ext(kExtLeft)), 800, 600);
  EXPECT_EQ(Next(), 0);
  EXPECT_EQ(x0 - Marker().first, View.PanStepX);

  Keys(ClickOn(label(";")), 800, 600);
  EXPECT_EQ(Next(), '0');
  EXPECT_EQ(TextScreen.ColorScheme, 1);

  Keys(ClickOn(key('3')) + ClickOn(label("F")) + ClickOn(key(kEnter)) + "{Click 5 5}", 800, 600);
  EXPECT_EQ(Next(), '3');
  EXPECT_EQ(Next(), 'F');
  EXPECT_EQ(Next(), ' ');  // the title row is drawn as a button but never hit
  EXPECT_EQ(Next(), ' ');  // a click in the picture
  EXPECT_EQ(Redraws, 4);
}

TEST_F(ViewKeysTest, CtrlZIsReturnedAfterItsHook) {
  HookSlots.CtrlZHook = [] { ++Calls["CtrlZ"]; };
  Keys("{Ctrl+Z}", 800, 600);
  EXPECT_EQ(Next(), 26);
  EXPECT_EQ(Calls["CtrlZ"], 1);
  EXPECT_EQ(Redraws, 0);
}

// Every slot the command keys reach counts its calls.
class CommandKeysTest : public ViewKeysTest {
 protected:
  void SetUp() override {
    ViewKeysTest::SetUp();
    ViewCommandsState& v = ViewCommands;
    v.GridStepCommand = [] { ++Calls["GridStep"]; };
    v.OnePaneLayout = [] { ++Calls["OnePane"]; };
    v.TwoPaneLayout = [] { ++Calls["TwoPanes"]; };
    v.FourPaneLayout = [] { ++Calls["FourPanes"]; };
    v.NextPane = [] { ++Calls["NextPane"]; };
    v.FitAllPanes = [] { ++Calls["FitAllPanes"]; };
    v.RedrawAllPanes = [] { ++Calls["RedrawAllPanes"]; };
    v.ZoomWindow = [](float&, float&, float&, float&, KeyCode& key) {
      ++Calls["Zoom"];
      key = 27;
    };
    v.SaveView = [] { ++Calls["SaveView"]; };
    v.CallView = [] { ++Calls["CallView"]; };
    v.SetDepth = [] { ++Calls["SetDepth"]; };
    HookSlots.DeleteLastHook = [] { ++Calls["DeleteLast"]; };
    RedrawChain.DecorationsHook = [] { ++Calls["Decorations"]; };
    RedrawChain.BUF_EXTENT = [](float&, float&, float&, float&) { ++Calls["Extent"]; };
  }
};

TEST_F(CommandKeysTest, EveryOtherCommandKeyReachesItsCommandAndComesBackAsZero) {
  struct Case {
    const char* key;
    std::map<std::string, int> calls;
    int redraws;
  };
  const std::vector<Case> cases = {
      {"{Ctrl+B}", {{"FitAllPanes", 1}}, 0},
      {"{Ctrl+D}", {{"DeleteLast", 1}}, 0},
      {"{Tab}", {{"NextPane", 1}}, 0},
      {"{Ctrl+K}", {{"Decorations", 1}}, 1},
      {"{Ctrl+N}", {{"Decorations", 2}}, 1},
      {"{Ctrl+Q}", {{"Decorations", 2}}, 1},
      {"{Ctrl+R}", {{"RedrawAllPanes", 1}}, 0},
      {"{Ctrl+V}", {{"SaveView", 1}}, 0},
      {"!", {{"OnePane", 1}}, 0},
      {"@", {{"TwoPanes", 1}}, 0},
      {"$", {{"FourPanes", 1}}, 0},
      {",", {}, 0},
      {".", {}, 0},
      {"<", {}, 0},
      {">", {}, 0},
      {";", {{"Decorations", 1}}, 1},
      {"B", {{"Extent", 1}, {"Decorations", 1}}, 1},
      {"b", {{"Extent", 1}, {"Decorations", 1}}, 1},
      {"E", {{"Decorations", 1}}, 1},
      {"e", {{"Decorations", 1}}, 1},
      {"G", {{"SetDepth", 1}}, 0},
      {"g", {{"SetDepth", 1}}, 0},
      {"R", {{"Decorations", 1}}, 1},
      {"r", {{"Decorations", 1}}, 1},
      {"к", {{"Decorations", 1}}, 1},  // the Cyrillic letter on the R key
      {"V", {{"CallView", 1}, {"Decorations", 1}}, 1},
      {"v", {{"CallView", 1}, {"Decorations", 1}}, 1},
      {"X", {{"GridStep", 1}}, 0},
      {"x", {{"GridStep", 1}}, 0},
      {"Z", {{"Zoom", 1}}, 0},  // cancelled: no redraw
      {"z", {{"Zoom", 1}}, 0},
  };
  for (const Case& c : cases) {
    Calls.clear();
    Redraws = 0;
    Keys(c.key, 800, 600);
    EXPECT_EQ(Next(), '0') << c.key;
    EXPECT_EQ(Calls, c.calls) << c.key;
    EXPECT_EQ(Redraws, c.redraws) << c.key;
  }
}

// The keys that a menu and the cursor carry out, read off the one command table for every code.
TEST(CommandKeyTable, MenuAndCursorCarryOutTheirKeysAndNoOthers) {
  const std::string_view menu = "\x02\x04\x09\x0B\x0E\x11\x12\x16\x1A!$,.;<>@BEGRVXZbegrvxz";
  const std::string_view cursor = "\x02\x04\x05\x09\x0B\x0E\x11\x12\x16!$@BRVZbrvz";
  for (int k = 0; k < 256; ++k) {
    const char c = static_cast<char>(k);
    EXPECT_EQ(IsCommandKey(KeyCode(k)), menu.find(c) != menu.npos) << k;
    EXPECT_EQ(IsCursorCommandKey(KeyCode(k)), cursor.find(c) != cursor.npos) << k;
  }
}

TEST_F(CommandKeysTest, OtherKeysComeBackUnchangedAndDoNothing) {
  const ViewState before = View;
  Keys("19AqF~[]{Enter}{Esc}{Space}{Ctrl+A}{Ctrl+E}{Backspace}", 800, 600);
  for (KeyCode expected :
       std::vector<KeyCode>{'1', '9', 'A', 'q', 'F', '~', '[', ']', 13, 27, ' ', 1, 5, 8})
    EXPECT_EQ(Next(), expected);
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Redraws, 0);
  EXPECT_EQ(View.ViewMatrix, before.ViewMatrix);
  EXPECT_EQ(View.FrameAxes, before.FrameAxes);
}

TEST_F(ViewKeysTest, EPutsTheWorkingFrameOnTheScreenPlane) {
  RotateView(1, kRotStep15Sin, kRotStep15Cos);
  RotateView(2, kRotStep15Sin, kRotStep15Cos);
  View.FrameDepth = 7.0f;
  View.FrameOrigin = {0.0f, 0.0f, 7.0f};
  Cursor.CursorPos = {3.0f, 4.0f, 5.0f};
  float a0 = 0, b0 = 0;
  ViewCoords(3.0f, 4.0f, 5.0f, a0, b0);
  Keys("E", 800, 600);
  EXPECT_EQ(Next(), '0');
  EXPECT_EQ(View.FrameAxes, View.ViewMatrix);
  EXPECT_EQ(View.FrameOrigin, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(View.FrameDepth, 0.0f);
  const auto& p = Cursor.CursorPos;
  float xr = 0, yr = 0, zr = 0;
  WorldToFrame(p[0], p[1], p[2], xr, yr, zr);
  EXPECT_NEAR(zr, 0.0f, 1e-5);  // on the new working plane
  float a1 = 0, b1 = 0;
  ViewCoords(p[0], p[1], p[2], a1, b1);
  EXPECT_NEAR(a1, a0, 1e-5);  // under the same point of the screen
  EXPECT_NEAR(b1, b0, 1e-5);
  EXPECT_EQ(Redraws, 1);

  // Ctrl-E is a command only for the cursor; as a command it does the same.
  RotateView(3, kRotStep15Sin, kRotStep15Cos);
  ViewCommand(5);
  EXPECT_EQ(View.FrameAxes, View.ViewMatrix);
  EXPECT_EQ(Redraws, 2);
}

TEST_F(ViewKeysTest, ZoomWindowRectangleFillsThePaneUnlessCancelled) {
  static KeyCode ending = ' ';
  ViewCommands.ZoomWindow = [](float& x1, float& y1, float& x2, float& y2, KeyCode& key) {
    x1 = -10.0f;
    y1 = -5.0f;
    x2 = 30.0f;
    y2 = 15.0f;
    key = ending;
  };
  for (KeyCode cancel : {kEnter, kEsc, KeyCode{'['}, KeyCode{']'}}) {
    ending = cancel;
    const ViewState before = View;
    ViewCommand('Z');
    EXPECT_EQ(View.XCentre, before.XCentre);
    EXPECT_EQ(View.XScale, before.XScale);
    EXPECT_EQ(Redraws, 0);
  }
  ending = 'Z';  // the second corner confirmed with an ordinary key
  ViewCommand('z');
  EXPECT_FLOAT_EQ(View.XCentre, 10.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 5.0f);
  int sx = 0, sy = 0;
  ViewPlaneToPixel(30.0f, 5.0f, sx, sy);
  EXPECT_LE(sx, TextScreen.PictureW);
  EXPECT_GT(sx, TextScreen.PictureW - 10);  // the wider side nearly fills the pane
  EXPECT_EQ(Redraws, 1);
}

TEST_F(ViewKeysTest, CallingAViewClearsThePaneAndRedraws) {
  ViewCommands.CallView = [] {
    ++Calls["CallView"];
    View.ViewMatrix = {{{0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}}};
  };
  TextScreen.PictureW = 5;  // ClearPane takes the window's size afresh
  ViewCommand('V');
  EXPECT_EQ(Calls["CallView"], 1);
  EXPECT_EQ(TextScreen.PictureW, 800);
  EXPECT_EQ(Redraws, 1);
}

TEST_F(ViewKeysTest, MissingProceduresNameThemselvesAndTheKeysGoOn) {
  // The slots as the command keys' own start leaves them, before the grid, the panes, the zoom
  // window and the saved views put their commands there.
  ViewCommandsStart();
  // Each placeholder shows its notice and waits for one key, which it discards.
  for (const char* key : {"!", "@", "$", "G", "V", "X", "Z", "{Ctrl+V}"}) {
    const ViewState before = View;
    Keys(std::string(key) + "q7", 800, 600);
    EXPECT_EQ(Next(), '0') << key;
    EXPECT_EQ(Next(), '7') << key;
    EXPECT_EQ(View.XCentre, before.XCentre);
    EXPECT_EQ(View.XScale, before.XScale);
  }
  // With one pane, Tab has nothing to do, Ctrl-R redraws and Ctrl-B fits the one pane.
  Redraws = 0;
  Keys("{Tab}{Ctrl+R}7", 800, 600);
  EXPECT_EQ(Next(), '0');
  EXPECT_EQ(Redraws, 0);
  EXPECT_EQ(Next(), '0');
  EXPECT_EQ(Redraws, 1);
  EXPECT_EQ(Next(), '7');
  RedrawChain.BUF_EXTENT = [](float& xmin, float& ymin, float& xmax, float& ymax) {
    xmin = 0.0f;
    ymin = 0.0f;
    xmax = 200.0f;
    ymax = 100.0f;
  };
  Keys("{Ctrl+B}", 800, 600);
  EXPECT_EQ(Next(), '0');
  EXPECT_FLOAT_EQ(View.XCentre, 100.0f);
  EXPECT_FLOAT_EQ(View.YCentre, 50.0f);
  EXPECT_EQ(Redraws, 2);
}

}  // namespace
