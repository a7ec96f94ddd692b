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

namespace {

using ByteMap = std::array<unsigned char, 256>;

constexpr bool IsCp866Letter(int b) { return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1); }
constexpr bool IsCp1251Letter(int b) { return b >= 0xC0 || b == 0xA8 || b == 0xB8; }

template <bool (*IsLetter)(int)>
constexpr ByteMap LetterMap(const std::array<char16_t, 128>& from,
                            const std::array<char16_t, 128>& to) {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) {
    map[b] = static_cast<unsigned char>(b);
    if (IsLetter(b))
      map[b] = static_cast<unsigned char>(
          cp::FromUnicode(to, cp::ToUnicode(from, static_cast<unsigned char>(b))));
  }
  return map;
}

constexpr ByteMap kTo1251 = LetterMap<IsCp866Letter>(cp::kCp866High, cp::kCp1251High);
constexpr ByteMap kTo866 = LetterMap<IsCp1251Letter>(cp::kCp1251High, cp::kCp866High);

static_assert(kTo1251[0x80] == 0xC0 && kTo1251[0xAF] == 0xEF && kTo1251[0xE0] == 0xF0 &&
              kTo1251[0xEF] == 0xFF && kTo1251[0xF0] == 0xA8 && kTo1251[0xF1] == 0xB8);
static_assert(kTo866[0xC0] == 0x80 && kTo866[0xEF] == 0xAF && kTo866[0xF0] == 0xE0 &&
              kTo866[0xFF] == 0xEF && kTo866[0xA8] == 0xF0 && kTo866[0xB8] == 0xF1);

std::string MapBytes(std::string_view text, const ByteMap& map) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

std::string ToCp1251(std::string_view text) { return MapBytes(text, kTo1251); }
std::string ToCp866(std::string_view text) { return MapBytes(text, kTo866); }
