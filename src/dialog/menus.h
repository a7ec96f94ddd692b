// Numbered menus in the text area.
//
// A menu is a title line and up to nine items, chosen with the digit keys or by clicking their
// boxes. The caller fills MenuTable line by line, calls Menu and acts on the key that comes
// back. An item may carry a value: choosing it opens number entry, and the new value stays in
// the table for the caller to read with GetMenuValue or GetMenuInt. While a menu waits, the view
// commands (pan, rotate, zoom, fit, colours, language) work on the picture above it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/device_table.h"

inline constexpr int kMenuLines = 10;  // line 0 is the title, 1..9 the items
inline constexpr std::size_t kMenuTextMax = 50;
inline constexpr std::size_t kMenuValueMax = 16;  // longest value field, unless the number
                                                  // itself needs more

// The menu's key reader until the view layer puts its own in: the key as it comes, an extended
// key read in full and reported as 0 (the menu then waits again).
void ReadPlainMenuKey(KeyCode& key);

// What a line was set from, so that a change of language can choose its text again.
struct MenuLineSource {
  std::string text;  // the bilingual text as given
  float x = 0;       // the value shown, with width > 0
  int width = 0;     // 0: a line without a number
  int decimals = 0;
  std::string shown;  // a text shown where a number would be (SetMenuLineText)
};

struct MenuTableState {
  std::array<std::string, kMenuLines> MenuText;       // the line's text in the current language
  std::array<MenuLineSource, kMenuLines> MenuSource;  // the line as set, in every language
  std::array<std::string, kMenuLines> MenuValueText;  // padding and value; empty without value
  std::array<float, kMenuLines> MenuValue{};          // the line's value
  std::array<std::int32_t, kMenuLines> HasValue{};    // 1: choosing the item edits MenuValue
  std::int32_t MenuCount = 0;                         // items shown by the current Menu call
  std::int32_t Waiting = 0;  // 1 while Menu waits for its key with the menu screen shown
  // Reads the key a waiting menu acts on. The view layer's start puts its key reader here, which
  // carries out the view commands and turns clicks on the key panel into keys.
  void (*ReadMenuKey)(KeyCode& key) = ReadPlainMenuKey;
};

// The one menu table of the program. Lines keep their contents until they are set again.
extern MenuTableState MenuTable;

// Module start: an empty table.
void MenusStart();

// Line n gets the chosen alternative of a bilingual text (cut at 50) and no value.
void SetMenuLine(int n, std::string_view text);

// SetMenuLine, then with width > 0 the value x shown right-aligned at the end of the menu
// column (decimals > 0: fixed point; otherwise rounded to an integer). The value is not stored.
void SetMenuLineValue(int n, std::string_view text, float x, int width, int decimals);

// SetMenuLine, then the text value (a name, at most 16 characters) shown right-aligned at the
// end of the menu column as a number would be. The value is not stored.
void SetMenuLineText(int n, std::string_view text, std::string_view value);

// SetMenuLineValue, and the item edits the stored value x when chosen. With width <= 0 the
// item opens number entry but shows no value.
void SetMenuValue(int n, std::string_view text, float x, int width, int decimals);

// Every line chosen again from what it was set from, in the current language, and a waiting
// menu drawn again: a change of language shows at once in the menu on the screen.
void RechooseMenuTexts();

// The stored value of line n.
void GetMenuValue(int n, float& x);

// The stored value of line n rounded to the nearest integer, ties to even.
void GetMenuInt(int n, std::int32_t& i);

// How many characters of the title line (its text and value) fit between its left end and
// the key panel's letter buttons at the current layout.
int MenuTitleColumns();

// Shows the title and items 1..n (n <= 9) and waits. Returns a digit 1..n (after a completed
// number entry when the item has a value) or any other key that is not a view command.
void Menu(int n, KeyCode& key);

// Draws the whole menu screen for MenuCount items: the key panel, title and item texts and the
// navigation pad. The viewport is left on the picture's interior.
void DrawMenuScreen();

// Draws the menu screen again (and so the key panel at the current layout) when a menu waits
// for its key; nothing otherwise. A window that changed size calls it after the redraw.
void RepaintMenu();

// While one lives, a repaint leaves the waiting menu undrawn: a view command run from the menu's
// key reader writes the text area itself (its prompt, an entry, the cursor's coordinates), and a
// repaint must show that, not the menu, which is drawn again afterwards. The menu's waiting
// state comes back when it ends.
class MenuRepaintHeld {
 public:
  MenuRepaintHeld();
  ~MenuRepaintHeld();
  MenuRepaintHeld(const MenuRepaintHeld&) = delete;
  MenuRepaintHeld& operator=(const MenuRepaintHeld&) = delete;

 private:
  std::int32_t waiting_;
};

// Draws entry r of the key panel as a bevelled box with its label.
void DrawButton(int r);
