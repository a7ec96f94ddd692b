#include "dialog/key_panel.h"

#include <gtest/gtest.h>

#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "dialog/text_screen.h"
#include "support/fresh_system.h"

namespace {

int gMouseX = 0, gMouseY = 0;

class KeyPanelTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    // The layout of a 1024 x 768 client area.
    TextScreen.CharH = 13;
    TextScreen.CharW = 12;
    TextScreen.TextBaseline = 25;
    TextScreen.TextAreaH = 104;
    TextScreen.MenuWidth = 306;
    TextScreen.TextTop = 664;
    Device.GetMouseClient = [](int& x, int& y, int& buttons) {
      x = gMouseX;
      y = gMouseY;
      buttons = 1;
    };
    BuildKeyPanel();
  }
  // The key and extended code a left click at (x, y) produces.
  static std::pair<int, int> Click(int x, int y, KeyCode key = ' ') {
    gMouseX = x;
    gMouseY = y;
    KeyCode ext = 99;
    HitKeyPanel(key, ext);
    return {key, ext};
  }
};

}  // namespace

TEST_F(KeyPanelTest, LayoutFollowsTheTextArea) {
  ASSERT_EQ(KeyPanel.KeyPanelCount, 30);  // title, 9 items, 12 letters, 9 pad cells
  const struct {
    int entry, x1, x2, y1, y2, key, ext;
    const char* label;
  } cases[] = {
      {0, 0, 612, 663, 689, 13, 0, ""},       {1, 0, 306, 689, 715, '1', 0, ""},
      {3, 0, 306, 741, 767, '3', 0, ""},      {5, 306, 612, 715, 741, '5', 0, ""},
      {9, 612, 918, 741, 767, '9', 0, ""},    {10, 612, 636, 663, 689, 'F', 0, "F"},
      {21, 876, 900, 663, 689, ';', 0, ";"},  {22, 918, 952, 664, 698, 'B', 0, "B"},
      {24, 986, 1020, 664, 698, 0, 73, "Up"}, {26, 952, 986, 698, 732, 'R', 0, "R"},
      {30, 986, 1020, 732, 766, 0, 81, "Dn"},
  };
  for (const auto& c : cases) {
    const KeyPanelEntry& e = KeyPanel.entries[c.entry];
    EXPECT_EQ(e.x1, c.x1) << c.entry;
    EXPECT_EQ(e.x2, c.x2) << c.entry;
    EXPECT_EQ(e.y1, c.y1) << c.entry;
    EXPECT_EQ(e.y2, c.y2) << c.entry;
    EXPECT_EQ(e.key, c.key) << c.entry;
    EXPECT_EQ(e.ext, c.ext) << c.entry;
    EXPECT_EQ(e.label, c.label) << c.entry;
  }
}

TEST_F(KeyPanelTest, AClickActsAsTheButtonsKey) {
  EXPECT_EQ(Click(400, 720), std::make_pair(int('5'), 0));
  EXPECT_EQ(Click(306, 715), std::make_pair(int('5'), 0));  // left and top edges belong to it
  EXPECT_EQ(Click(612, 700), std::make_pair(int('7'), 0));  // the right edge does not
  EXPECT_EQ(Click(1000, 740), std::make_pair(0, 81));       // "Dn": zoom out
  EXPECT_EQ(Click(960, 680), std::make_pair(0, 72));        // pan up
  EXPECT_EQ(Click(640, 670), std::make_pair(int('P'), 0));
  EXPECT_EQ(Click(400, 670), std::make_pair(int(' '), 0));  // the title row stays a blank
  EXPECT_EQ(Click(400, 300), std::make_pair(int(' '), 0));  // the picture
  EXPECT_EQ(Click(400, 720, 5), std::make_pair(int('5'), 0));
  EXPECT_EQ(Click(400, 720, 'x'), std::make_pair(int('x'), 0));  // only clicks are looked at
}

TEST_F(KeyPanelTest, AFullPanelIgnoresFurtherButtons) {
  for (int k = 0; k < 10; ++k) AddButton(0, 10, 0, 10, 'k', 0, "kk");
  EXPECT_EQ(KeyPanel.KeyPanelCount, kKeyPanelSize - 1);
  AddButton(0, 10, 0, 10, 'k', 0, "a long label");
  EXPECT_EQ(KeyPanel.KeyPanelCount, kKeyPanelSize - 1);
  EXPECT_EQ(KeyPanel.entries[kKeyPanelSize - 1].label, "kk");
}

namespace {

// The panel laid out by the real text screen at a client size of w x h.
void LayOutAt(int w, int h) {
  Screen.Resize(w, h);
  PlacePictureArea();
  BuildKeyPanel();
}

// Whether every button of the title row and the pad holds a two-character label, none reaches
// the next, and the picture keeps as many rows as the text area.
bool PanelFits() {
  const TextScreenState& t = TextScreen;
  const int label = 2 * t.CharW;
  for (int i = 10; i <= 21; ++i) {
    const KeyPanelEntry& e = KeyPanel.entries[i];
    if (e.x2 - e.x1 < label || e.x2 > KeyPanel.entries[22].x1) return false;
  }
  for (int i = 22; i <= 30; ++i)
    if (KeyPanel.entries[i].x2 - KeyPanel.entries[i].x1 < label) return false;
  return KeyPanel.entries[30].x2 <= t.ScreenW && t.PictureH >= t.TextAreaH;
}

}  // namespace

TEST_F(KeyPanelTest, TheSmallestClientSizeIsTheLeastAtWhichThePanelFits) {
  InstallWindowDevice();
  int w = 0, h = 0;
  SmallestClientSize(w, h);
  LayOutAt(w, h);
  const TextScreenState smallest;
  EXPECT_EQ(TextScreen.CharW, smallest.CharW);
  EXPECT_EQ(TextScreen.TextAreaH, smallest.TextAreaH);
  EXPECT_TRUE(PanelFits()) << w << " x " << h;
  LayOutAt(w - 1, h);
  EXPECT_FALSE(PanelFits()) << "one pixel narrower";
  LayOutAt(w, h - 1);
  EXPECT_FALSE(PanelFits()) << "one pixel lower";
  // A window so small that the title row ran into the pad.
  LayOutAt(120, 90);
  EXPECT_FALSE(PanelFits());
}
