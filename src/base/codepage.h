// Code pages of the program's texts.
//
// Every text inside the program is a byte string in code page 866. Source files hold their
// literals in UTF-8; the `_866` literal converts them while compiling, and a character that
// code page 866 cannot hold stops the build instead of turning into a silent "?". Code page
// 1251 (key characters, DXF texts) and UTF-8 (file names, terminal output) appear only at the
// platform boundary and go through the functions below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp {

// Unicode code points of the bytes 0x80..0xFF; 0 where the code page has no character.
// Eight code points a row, as code page tables are printed.
// clang-format off
inline constexpr std::array<char16_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// The byte of code point u in a code page given by its high half; -1 when it has none.
constexpr int FromUnicode(const std::array<char16_t, 128>& high, char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (std::size_t i = 0; i < high.size(); ++i)
    if (high[i] != 0 && high[i] == u) return static_cast<int>(0x80 + i);
  return -1;
}

// The code point of byte b in a code page given by its high half; 0 when it has none.
constexpr char32_t ToUnicode(const std::array<char16_t, 128>& high, unsigned char b) {
  return b < 0x80 ? char32_t{b} : char32_t{high[b - 0x80]};
}

// Decodes one UTF-8 sequence starting at s[i]; advances i past it. Malformed input (a stray
// continuation byte, a sequence cut short, an overlong form such as C0 AF for "/", a surrogate
// or a code point beyond U+10FFFF) yields U+FFFD with valid false.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i, bool& valid) {
  valid = false;
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return valid = true, b0;
  const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t u = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // The shortest form is the only one: a longer one could hide a "/" or a control character.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (u < kLeast[extra] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return 0xFFFD;
  valid = true;
  return u;
}

constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  bool valid = false;
  return DecodeUtf8(s, i, valid);
}

// Appends code point u to out as UTF-8.
void AppendUtf8(std::string& out, char32_t u);

// Whole-string conversions at the platform boundary. Characters the target cannot hold become
// "?" (files and terminals must still get a byte), except where the caller says otherwise.
std::string Cp866ToUtf8(std::string_view s);
std::string Utf8ToCp866(std::string_view s);
std::string Cp866ToCp1251(std::string_view s);
std::string Cp1251ToCp866(std::string_view s);
std::string Cp1251ToUtf8(std::string_view s);

// The code page 866 byte of a code page 1251 Russian letter А..я (0xC0..0xFF); every other
// byte, Ё and ё included, stays as it is.
constexpr unsigned char Cp1251LetterTo866(unsigned char b) {
  if (b >= 0xF0) return static_cast<unsigned char>(b - 0x10);
  if (b >= 0xC0) return static_cast<unsigned char>(b - 0x40);
  return b;
}

// The capital of a Latin letter or a code page 866 Russian letter (ё gives Ё); every other
// byte stays as it is. Names and keys compare alike in either case through it.
constexpr unsigned char CapitalLetter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
  if (c == 0xF1) return 0xF0;
  return c;
}

// A UTF-8 string literal held while compiling.
template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// The code page 866 bytes of a UTF-8 literal, computed while compiling.
template <Utf8Literal L>
struct Cp866Bytes {
  static constexpr std::array<char, sizeof(L.text)> Convert() {
    std::array<char, sizeof(L.text)> out{};
    std::string_view in(L.text, sizeof(L.text) - 1);
    std::size_t i = 0, n = 0;
    while (i < in.size()) {
      const int b = FromUnicode(kCp866High, DecodeUtf8(in, i));
      if (b < 0) throw "character outside code page 866 in a text literal";
      out[n++] = static_cast<char>(b);
    }
    return out;
  }
  static constexpr std::array<char, sizeof(L.text)> bytes = Convert();
  static constexpr std::size_t Length() {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != '\0') ++n;
    return n;
  }
  static constexpr std::string_view view{bytes.data(), Length()};
};

}  // namespace cp

// Russian letters from code page 866 to code page 1251 and back; every other byte, box
// drawing and the Ukrainian letters included, passes unchanged.
std::string ToCp1251(std::string_view text);
std::string ToCp866(std::string_view text);

// "Давление"_866 is the code page 866 byte string of the literal, made while compiling.
// Literals never hold a NUL byte, so the length is where the converted bytes end.
template <cp::Utf8Literal L>
consteval const std::string_view& operator""_866() {
  return cp::Cp866Bytes<L>::view;
}
