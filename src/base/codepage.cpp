#include "base/codepage.h"

namespace cp {

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

namespace {

std::string BetweenPages(std::string_view s, const std::array<char16_t, 128>& from,
                         const std::array<char16_t, 128>& to) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const int b = FromUnicode(to, ToUnicode(from, static_cast<unsigned char>(c)));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string PageToUtf8(std::string_view s, const std::array<char16_t, 128>& from) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) {
    const char32_t u = ToUnicode(from, static_cast<unsigned char>(c));
    AppendUtf8(out, u == 0 && c != '\0' ? U'?' : u);
  }
  return out;
}

}  // namespace

std::string Cp866ToUtf8(std::string_view s) { return PageToUtf8(s, kCp866High); }
std::string Cp1251ToUtf8(std::string_view s) { return PageToUtf8(s, kCp1251High); }
std::string Cp866ToCp1251(std::string_view s) { return BetweenPages(s, kCp866High, kCp1251High); }
std::string Cp1251ToCp866(std::string_view s) { return BetweenPages(s, kCp1251High, kCp866High); }

std::string Utf8ToCp866(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const int b = FromUnicode(kCp866High, DecodeUtf8(s, i));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace cp
