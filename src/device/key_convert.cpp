#include "device/key_convert.h"

#include <array>

#include "base/codepage.h"

namespace {

struct KeyTwin {
  char cyrillic;  // code page 866 capital
  char latin;
};

// The Russian keyboard layout over the Latin one.
constexpr std::array<KeyTwin, 28> kKeyTwins = {{
    {"Ф"_866[0], 'A'}, {"И"_866[0], 'B'}, {"С"_866[0], 'C'}, {"В"_866[0], 'D'}, {"У"_866[0], 'E'},
    {"А"_866[0], 'F'}, {"П"_866[0], 'G'}, {"Р"_866[0], 'H'}, {"Ш"_866[0], 'I'}, {"О"_866[0], 'J'},
    {"Л"_866[0], 'K'}, {"Д"_866[0], 'L'}, {"Ь"_866[0], 'M'}, {"Т"_866[0], 'N'}, {"Щ"_866[0], 'O'},
    {"З"_866[0], 'P'}, {"Й"_866[0], 'Q'}, {"К"_866[0], 'R'}, {"Ы"_866[0], 'S'}, {"Е"_866[0], 'T'},
    {"Г"_866[0], 'U'}, {"М"_866[0], 'V'}, {"Ц"_866[0], 'W'}, {"Ч"_866[0], 'X'}, {"Н"_866[0], 'Y'},
    {"Я"_866[0], 'Z'}, {"Х"_866[0], '['}, {"Ъ"_866[0], ']'},
}};

// Code page 866 capitals are 0x80..0x9F; small letters 0xA0..0xAF and 0xE0..0xEF.
int CapitalOf866(KeyCode b) {
  if (b >= 0x80 && b <= 0x9F) return b;
  if (b >= 0xA0 && b <= 0xAF) return b - 0x20;
  if (b >= 0xE0 && b <= 0xEF) return b - 0x50;
  return -1;
}

}  // namespace

KeyCode Cp1251LetterTo866(KeyCode b) {
  if (b >= 0xF0) return static_cast<KeyCode>(b - 0x10);
  if (b >= 0xC0) return static_cast<KeyCode>(b - 0x40);
  return b;
}

KeyCode LatinOnSameKey(KeyCode b866) {
  const int capital = CapitalOf866(b866);
  if (capital < 0) return b866;
  for (const KeyTwin& t : kKeyTwins)
    if (static_cast<unsigned char>(t.cyrillic) == capital) return static_cast<KeyCode>(t.latin);
  return b866;
}

KeyCode CommandKey(KeyCode raw) {
  return raw >= 0xC0 ? LatinOnSameKey(Cp1251LetterTo866(raw)) : raw;
}
