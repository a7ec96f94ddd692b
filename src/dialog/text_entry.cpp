#include "dialog/text_entry.h"

#include <cmath>
#include <limits>

#include "base/codepage.h"
#include "base/number_format.h"
#include "dialog/stroke_font.h"
#include "dialog/text_screen.h"

TextEntryState TextEntry;

namespace {

// Draws s with the text area's character cell, baseline at y.
void DrawCell(std::string_view s, int x, int y) {
  DrawText(s, x, y, TextScreen.CharH, TextScreen.CharW);
}

// Draws s in the text background, which erases what the same call drew in TextColor.
void EraseCell(std::string_view s, int x, int y) {
  SetDrawColor(TextScreen.TextBackColor);
  DrawCell(s, x, y);
  SetDrawColor(TextScreen.TextColor);
}

// [Number entry]

// Typed characters sit on a pitch one pixel wider than the font's cell, right of the prompt.
int NumberColumnX(int column) { return column * (TextScreen.CharW + 1); }

// Reads the typed characters until completion (true) or refusal (false). `first` is the column
// before the first typed character.
bool ReadNumberKeys(std::string& typed, int first) {
  const int y = TextScreen.TextBaseline;
  for (;;) {
    const KeyCode key = Device.ReadKey();
    if (key == 0) {
      Device.ReadKeyRaw();  // the extended code is ignored with its lead byte
    } else if (key == kBackspace) {
      if (typed.empty()) continue;
      Device.SetWriteMode(0);
      EraseCell(typed.substr(typed.size() - 1), NumberColumnX(first + int(typed.size())), y);
      typed.pop_back();
    } else if (key == kEnter || key == ']' || key == ' ') {
      return true;
    } else if (key == kEsc || key == '[') {
      return false;
    } else if (typed.size() < kMaxEntryLength) {
      typed.push_back(static_cast<char>(key));
      DrawCell(typed.substr(typed.size() - 1), NumberColumnX(first + int(typed.size())), y);
    }
  }
}

// [Text entry]

// The line editor of EditText: the text, the cursor position u (1 .. length + 1, the character
// under the cursor) and the column c0 where the text begins after the prompt.
struct LineEditor {
  std::string& text;
  int c0;
  int u;

  int TextX() const { return (c0 + 1) * TextScreen.CharW; }
  int CursorX() const { return (c0 + u) * TextScreen.CharW; }
  static int CursorY() { return 2 * TextScreen.TextBaseline + 1; }

  void DrawCursor(int color) const {
    SetDrawColor(color);
    DrawCell("-", CursorX(), CursorY());
  }
  void DrawTextAndCursor(int color) const {
    SetDrawColor(color);
    DrawCell(text, TextX(), TextScreen.TextBaseline);
    DrawCursor(color);
  }
  void MoveCursor(int step) {
    DrawCursor(TextScreen.TextBackColor);
    u += step;
    DrawCursor(TextScreen.TextColor);
  }
  // Redraws text and cursor around a change of the text.
  template <typename Change>
  void Edit(Change change) {
    DrawTextAndCursor(TextScreen.TextBackColor);
    change();
    DrawTextAndCursor(TextScreen.TextColor);
  }
};

// The help lines that tell the mode, how to switch it and what the shifted digits give.
void DrawModeHelp(int mode, int color) {
  const int y = 3 * TextScreen.TextBaseline + 1, y2 = y + TextScreen.TextBaseline;
  const int right = 40 * TextScreen.CharW + 5;
  SetDrawColor(color);
  DrawCell(mode == kRussianInput ? "Русский шрифт."_866 : "Латинский шрифт."_866, 5, y);
  DrawCell("Переключение - Ctrl-A."_866, 5, y2);
  DrawCell(
      mode == kRussianInput ? "Знаки ! \" № ; % : ? * ( )"_866 : "Знаки ! @ # $ % ^ & * ( )"_866,
      right, y);
  DrawCell("Shift 1 2 3 4 5 6 7 8 9 0", right, y2);
}

// The byte to insert for the raw key c: keys arrive in code page 1251 and texts are code page
// 866, so a Cyrillic letter from the keyboard layout is converted before anything else.
char InsertedChar(KeyCode c) {
  char ch = static_cast<char>(c);
  if (c >= 0x80) ch = ToCp866(std::string_view(&ch, 1))[0];
  return TextEntry.InputMode == kRussianInput ? RussianKey(ch) : ch;
}

// Handles the second byte of an extended key: only Left and Right move the cursor.
void HandleExtendedKey(LineEditor& ed) {
  const KeyCode code = Device.ReadKeyRaw();
  if (code == kExtLeft && ed.u > 1) ed.MoveCursor(-1);
  if (code == kExtRight && ed.u <= int(ed.text.size())) ed.MoveCursor(+1);
}

void RunLineEditor(LineEditor& ed) {
  for (;;) {
    const KeyCode key = Device.ReadKeyRaw();
    if (key == 0) {
      HandleExtendedKey(ed);
    } else if (key == kBackspace) {
      if (ed.u > 1) ed.Edit([&] { ed.text.erase(std::size_t(--ed.u - 1), 1); });
    } else if (key == kEnter) {
      DrawCell(ed.text, (ed.c0 + ed.u + 3) * TextScreen.CharW, TextScreen.TextBaseline);
      Device.Delay(100);
      return;
    } else if (key == kEsc) {
      ed.text.clear();
      return;
    } else if (key == kCtrlA) {
      DrawModeHelp(TextEntry.InputMode, TextScreen.TextBackColor);
      TextEntry.InputMode = 1 - TextEntry.InputMode;
      DrawModeHelp(TextEntry.InputMode, TextScreen.TextColor);
    } else if (ed.text.size() < kMaxEntryLength) {
      const char c = InsertedChar(key);
      ed.Edit([&] { ed.text.insert(std::size_t(ed.u++ - 1), 1, c); });
    }
  }
}

}  // namespace

void TextEntryStart() { TextEntry = TextEntryState{}; }

char RussianKey(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 32 && b <= 126 ? RussianKeys[b - 32] : c;
}

float ParseReal(std::string_view text) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  auto isDigit = [&](std::size_t k) { return at(k) >= '0' && at(k) <= '9'; };
  while (at(i) == ' ' || at(i) == ',') ++i;
  long double sign = 1;
  if (at(i) == '-') {
    sign = -1;
    ++i;
  } else if (at(i) == '+') {
    ++i;
  }
  float v = 0;  // kept as a 4-byte real after every step, as it will be stored
  for (; isDigit(i); ++i) v = static_cast<float>(v * 10.0L + (at(i) - '0'));
  if (at(i) == '.' || at(i) == ',') {
    long double f = 1;
    for (++i; isDigit(i); ++i) {
      f /= 10;
      v = static_cast<float>(v + (at(i) - '0') * f);
    }
  }
  return static_cast<float>(sign * v);
}

void InputReal(std::string_view prompt, float& x, std::int32_t& result) {
  const std::string p = ChooseText(prompt);
  const int y = TextScreen.TextBaseline;
  ClearTextArea();
  DrawCell(p + " " + FormatReal(x, 12, 6) + " = ", 5, y);
  const int first = int(p.size()) + 19;
  std::string typed;
  if (!ReadNumberKeys(typed, first)) {
    result = kEntryRefused;
  } else {
    const int n = int(typed.size());
    DrawCell(typed, NumberColumnX(first + n + 3), y);
    Device.Delay(100);
    if (typed.empty()) {
      result = kEntryEmpty;
    } else {
      result = kEntrySet;
      x = ParseReal(typed);
      DrawCell(FormatReal(x, 10, 3), NumberColumnX(first + n + 8), y);
      Device.Delay(300);
    }
  }
  SetInnerViewPort();
  Device.MouseFree();
}

void InputInteger(std::string_view prompt, std::int32_t& i, std::int32_t& result) {
  float x = static_cast<float>(i);
  InputReal(prompt, x, result);
  i = RoundToInt32(x);
}

void EditText(std::string_view prompt, std::string& text) {
  const std::string p = ChooseText(prompt);
  SetTextEscapeMode(1);
  const int remembered = Device.GetColor();
  ClearTextArea();
  DrawCell(p + "    :", 5, TextScreen.TextBaseline);
  LineEditor ed{text, int(p.size()) + 5, int(text.size()) + 1};
  ed.DrawTextAndCursor(TextScreen.TextColor);
  DrawModeHelp(TextEntry.InputMode, TextScreen.TextColor);
  RunLineEditor(ed);
  SetDrawColor(remembered);
  SetTextEscapeMode(0);
  SetInnerViewPort();
}
