#include "base/codepage.h"

#include <gtest/gtest.h>

#include <utility>

TEST(Codepage, LiteralIsConvertedWhileCompiling) {
  static_assert("Ёж"_866 == std::string_view("\xF0\xA6"));
  EXPECT_EQ("Давление"_866, std::string_view("\x84\xA0\xA2\xAB\xA5\xAD\xA8\xA5"));
  EXPECT_EQ("a;b"_866, "a;b");
}

TEST(Codepage, ConversionsAtThePlatformBoundary) {
  EXPECT_EQ(cp::Cp866ToCp1251("\xF0\xA6"), "\xA8\xE6");  // Ёж
  EXPECT_EQ(cp::Cp1251ToCp866("\xA8\xE6"), "\xF0\xA6");
  EXPECT_EQ(cp::Cp866ToUtf8("\x8F\xE0\xA8"), "При");
  EXPECT_EQ(cp::Utf8ToCp866("№ 5"), "\xFC 5");
  EXPECT_EQ(cp::Cp866ToCp1251("\xB0"), "?");  // box drawing has no 1251 byte
  EXPECT_EQ(cp::Utf8ToCp866("€"), "?");
}

TEST(CodePageLetters, RussianLettersChangePageOtherBytesStay) {
  EXPECT_EQ(ToCp1251("\xF0\xA6"), "\xA8\xE6");  // Ёж
  EXPECT_EQ(ToCp866("\xA8\xE6"), "\xF0\xA6");
  EXPECT_EQ(ToCp1251("\xB0\xDF\xF2\xFF az09;"), "\xB0\xDF\xF2\xFF az09;");
  EXPECT_EQ(ToCp866("\x80\xA9\xAA\xB9\x7F"), "\x80\xA9\xAA\xB9\x7F");
  // Every Russian letter agrees with the full code page conversion and comes back unchanged.
  for (int b = 0x80; b <= 0xF1; ++b) {
    if (b >= 0xB0 && b < 0xE0) continue;
    const std::string letter(1, static_cast<char>(b));
    EXPECT_EQ(ToCp1251(letter), cp::Cp866ToCp1251(letter)) << b;
    EXPECT_EQ(ToCp866(ToCp1251(letter)), letter) << b;
  }
}

TEST(CodePageLetters, CapitalsOfLatinAndRussianLetters) {
  const std::pair<int, int> cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'0', '0'},   {0xA0, 0x80},
      {0xAF, 0x8F}, {0xE0, 0x90}, {0xEF, 0x9F}, {0xF1, 0xF0}, {0xF0, 0xF0}, {0x80, 0x80},
      {0xB0, 0xB0}, {0xDF, 0xDF}, {0xF2, 0xF2}, {0xFF, 0xFF},
  };
  for (const auto& [letter, capital] : cases)
    EXPECT_EQ(cp::CapitalLetter(static_cast<unsigned char>(letter)), capital) << letter;
}

TEST(Codepage, DecodeAcceptsOnlyShortestFormsOfScalarValues) {
  const struct {
    const char* bytes;
    char32_t code;
    bool valid;
  } cases[] = {
      {"A", U'A', true},
      {"\xD0\xA4", U'Ф', true},
      {"\xE2\x84\x96", U'№', true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', true},
      {"\xC0\xB2", 0xFFFD, false},          // "2" in two bytes
      {"\xC1\xBF", 0xFFFD, false},          // the last overlong two-byte form
      {"\xE0\x9F\xBF", 0xFFFD, false},      // U+07FF in three bytes
      {"\xF0\x8F\xBF\xBF", 0xFFFD, false},  // U+FFFF in four bytes
      {"\xED\xA0\x80", 0xFFFD, false},      // a surrogate
      {"\xED\xBF\xBF", 0xFFFD, false},
      {"\xF4\x90\x80\x80", 0xFFFD, false},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0xFFFD, false},
      {"\xBF", 0xFFFD, false},
  };
  for (const auto& c : cases) {
    std::size_t i = 0;
    bool valid = !c.valid;
    EXPECT_EQ(cp::DecodeUtf8(c.bytes, i, valid), c.code) << c.bytes;
    EXPECT_EQ(valid, c.valid) << c.bytes;
  }
  EXPECT_EQ(cp::Utf8ToCp866("a\xC0\xAF"), "a?") << "an overlong slash never becomes a slash";
}
