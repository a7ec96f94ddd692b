#include "dialog/key_panel.h"

#include "dialog/text_screen.h"

KeyPanelState KeyPanel;

namespace {

// Letters of the buttons in the title row, left to right.
constexpr std::string_view kLetterButtons = "FPLAMSNTWQJ;";

struct PadCell {
  KeyCode key;
  KeyCode ext;
  std::string_view label;
};

// The navigation pad, row by row: fit, pan up, zoom in / pan left, redraw, pan right /
// zoom window, pan down, zoom out.
constexpr std::array<PadCell, 9> kPad = {{
    {'B', 0, "B"},
    {0, kExtUp, ""},
    {0, kExtPgUp, "Up"},
    {0, kExtLeft, ""},
    {'R', 0, "R"},
    {0, kExtRight, ""},
    {'Z', 0, "Z"},
    {0, kExtDown, ""},
    {0, kExtPgDn, "Dn"},
}};

void AddMenuItems(int r, int w3) {
  for (int k = 1; k <= 9; ++k) {
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    AddButton((row + 1) * (r + 1) - 1, (row + 2) * (r + 1) - 1, column * w3, (column + 1) * w3,
              static_cast<KeyCode>('0' + k), 0, "");
  }
}

// The twelve letter buttons share the third menu column's width in whole pairs of pixels.
int LetterButtonWidth(int w3) { return 2 * (w3 / 24); }

void AddLetterButtons(int r, int w3) {
  const int width = LetterButtonWidth(w3);
  int x = 2 * w3;
  for (char letter : kLetterButtons) {
    AddButton(-1, r, x, x + width, static_cast<KeyCode>(letter), 0, std::string_view(&letter, 1));
    x += width;
  }
}

void AddNavigationPad(int w3, int h) {
  const int q = h / 3;
  for (int i = 0; i < 9; ++i) {
    const int x = 3 * w3 + (i % 3) * q, y = (i / 3) * q;
    AddButton(y, y + q, x, x + q, kPad[i].key, kPad[i].ext, kPad[i].label);
  }
}

}  // namespace

void KeyPanelStart() { KeyPanel = KeyPanelState{}; }

void AddButton(int y1, int y2, int x1, int x2, KeyCode key, KeyCode ext, std::string_view label) {
  if (KeyPanel.KeyPanelCount >= kKeyPanelSize - 1) return;
  KeyPanelEntry& entry = KeyPanel.entries[++KeyPanel.KeyPanelCount];
  entry.x1 = x1;
  entry.x2 = x2;
  entry.y1 = y1 + TextScreen.TextTop;
  entry.y2 = y2 + TextScreen.TextTop;
  entry.key = key;
  entry.ext = ext;
  entry.label = std::string(label.substr(0, 2));
}

void BuildKeyPanel() {
  const int r = TextScreen.TextBaseline, w3 = TextScreen.MenuWidth;
  KeyPanel.KeyPanelCount = -1;
  AddButton(-1, r, 0, 2 * w3, kEnter, 0, "");  // the title strip
  AddMenuItems(r, w3);
  AddLetterButtons(r, w3);
  AddNavigationPad(w3, TextScreen.TextAreaH);
}

void SmallestClientSize(int& w, int& h) {
  // The text screen's start values are the layout of the smallest window.
  const TextScreenState smallest;
  int w3 = 1;
  while (LetterButtonWidth(w3) < 2 * smallest.CharW) ++w3;
  w = 3 * w3 + smallest.TextAreaH;
  h = 2 * smallest.TextAreaH;
}

void HitKeyPanel(KeyCode& key, KeyCode& ext) {
  ext = 0;
  if (key != 5 && key != ' ') return;
  int x = 0, y = 0, buttons = 0;
  Device.GetMouseClient(x, y, buttons);
  for (int i = 1; i <= KeyPanel.KeyPanelCount; ++i) {
    const KeyPanelEntry& e = KeyPanel.entries[i];
    if (e.x1 <= x && x < e.x2 && e.y1 <= y && y < e.y2) {
      key = e.key;
      ext = e.ext;
    }
  }
}
