#include "base/codepage.h"

#include <gtest/gtest.h>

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
