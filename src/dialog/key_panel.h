// The on-screen key panel: the rectangles of the text area that act as keys when clicked.
//
// The panel holds the title strip, the nine menu item boxes, twelve letter buttons in the title
// row and a 3 x 3 navigation pad right of the menu columns. It is rebuilt from the current
// layout every time a menu runs, so it follows the window size; the menu screen draws it and the
// view key reader turns a left click on an entry into the entry's key. It lies in the text area
// and holds only rectangles and key codes, so it sits with the menus, below the view that reads
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/device_table.h"

inline constexpr int kKeyPanelSize = 33;

// One button. Pixels of the window; y already includes TextTop.
struct KeyPanelEntry {
  std::int32_t x1 = 0;  // left, inclusive
  std::int32_t x2 = 0;  // right, exclusive
  std::int32_t y1 = 0;  // top, inclusive
  std::int32_t y2 = 0;  // bottom, exclusive
  KeyCode key = 0;      // character produced; 0 when the button gives an extended key
  KeyCode ext = 0;      // extended code produced, 0 for none
  std::string label;    // at most two characters shown on the button
};

struct KeyPanelState {
  std::array<KeyPanelEntry, kKeyPanelSize> entries{};
  std::int32_t KeyPanelCount = -1;  // index of the last entry, -1 when empty
};

// The one key panel of the program.
extern KeyPanelState KeyPanel;

// Module start: an empty panel.
void KeyPanelStart();

// Appends a button; y1, y2 are given from the top of the text area. Ignored when full.
void AddButton(int y1, int y2, int x1, int x2, KeyCode key, KeyCode ext, std::string_view label);

// Rebuilds the panel for the current screen layout.
void BuildKeyPanel();

// The smallest client size at which the text area's four lines and the whole panel fit: at the
// character cell of the smallest window, every letter button of the title row is as wide as
// the two characters a label may hold, and the picture keeps as many rows as the text area.
void SmallestClientSize(int& w, int& h);

// Turns a left click (key " " or 5) on a panel entry into that entry's key and extended code.
// ext is 0 unless an entry supplied one. The title strip (entry 0) is never hit.
void HitKeyPanel(KeyCode& key, KeyCode& ext);
