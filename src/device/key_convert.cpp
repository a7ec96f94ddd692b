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

}  // namespace

KeyCode LatinOnSameKey(KeyCode b866) {
  // Only the Russian capitals have twins, so every other byte falls through unchanged.
  const unsigned char capital = cp::CapitalLetter(b866);
  for (const KeyTwin& t : kKeyTwins)
    if (static_cast<unsigned char>(t.cyrillic) == capital) return static_cast<KeyCode>(t.latin);
  return b866;
}

KeyCode CommandKey(KeyCode raw) {
  return raw >= 0xC0 ? LatinOnSameKey(Cp1251LetterTo866(raw)) : raw;
}
