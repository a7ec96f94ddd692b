#include "device/key_convert.h"

#include <gtest/gtest.h>

#include <string_view>

#include "base/codepage.h"

namespace {

// The code page 1251 byte of a single UTF-8 character.
KeyCode Cp1251(std::string_view utf8) {
  std::size_t i = 0;
  return static_cast<KeyCode>(cp::FromUnicode(cp::kCp1251High, cp::DecodeUtf8(utf8, i)));
}

KeyCode Cp866(std::string_view utf8) {
  std::size_t i = 0;
  return static_cast<KeyCode>(cp::FromUnicode(cp::kCp866High, cp::DecodeUtf8(utf8, i)));
}

TEST(KeyConvert, CyrillicLettersBecomeTheLatinCapitalOnTheSameKey) {
  // Capital and small letter of each key of the Russian layout with its Latin letter.
  const char* const keys[] = {"ФфA", "ИиB", "СсC", "ВвD", "УуE", "АаF", "ПпG", "РрH", "ШшI", "ОоJ",
                              "ЛлK", "ДдL", "ЬьM", "ТтN", "ЩщO", "ЗзP", "ЙйQ", "КкR", "ЫыS", "ЕеT",
                              "ГгU", "МмV", "ЦцW", "ЧчX", "НнY", "ЯяZ", "Хх[", "Ъъ]"};
  for (std::string_view k : keys) {
    const KeyCode latin = static_cast<KeyCode>(k.back());
    EXPECT_EQ(CommandKey(Cp1251(k.substr(0, 2))), latin) << k;
    EXPECT_EQ(CommandKey(Cp1251(k.substr(2, 2))), latin) << k;
  }
}

TEST(KeyConvert, LettersWithoutATwinArriveInCodePage866) {
  for (std::string_view letter : {"Б", "б", "Ю", "ю", "Ж", "ж", "Э", "э"})
    EXPECT_EQ(CommandKey(Cp1251(letter)), Cp866(letter)) << letter;
}

TEST(KeyConvert, OtherBytesStayAsTheyAre) {
  // Latin letters of both cases, controls, and upper-half bytes that are no 1251 letters:
  // Ё, ё and the extended codes of Ctrl+Up, Ctrl+Down and Shift+Down.
  const int bytes[] = {'a', 'z', 'A', 'Y', '0', ']', 8, 13, 27, 0, 0xA8, 0xB8, 0xB9, 141, 145, 160};
  for (int b : bytes) EXPECT_EQ(CommandKey(static_cast<KeyCode>(b)), b) << b;
}

TEST(KeyConvert, Cp1251LettersMapToTheirCp866Bytes) {
  for (int b = 0xC0; b <= 0xFF; ++b) {
    const char32_t u = cp::ToUnicode(cp::kCp1251High, static_cast<unsigned char>(b));
    EXPECT_EQ(Cp1251LetterTo866(static_cast<KeyCode>(b)), cp::FromUnicode(cp::kCp866High, u)) << b;
  }
  EXPECT_EQ(Cp1251LetterTo866(0xA8), 0xA8);
}

}  // namespace
