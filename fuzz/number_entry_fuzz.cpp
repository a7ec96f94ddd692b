// Fuzzes the number reader of number entry with arbitrary typed text: it must never read past
// the text, never produce NaN, and keep the sign it was given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialog/text_entry.h"

namespace {

// True when the text, after the skipped blanks and commas, starts with "-".
bool StartsNegative(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
  return i < text.size() && text[i] == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const float x = ParseReal(text);
  if (std::isnan(x)) std::abort();
  if (x != 0 && std::signbit(x) != StartsNegative(text)) std::abort();
  // Reading stops at the first character that does not fit, so what follows it is never seen.
  const std::size_t stop = text.find_first_not_of(" ,+-0123456789.");
  if (stop != std::string_view::npos && ParseReal(text.substr(0, stop)) != x &&
      !std::isnan(ParseReal(text.substr(0, stop))))
    std::abort();
  return 0;
}
