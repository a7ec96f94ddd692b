// PNG files in the browser build, which has neither cairo nor libpng: the framebuffer as an
// 8-bit RGB image in stored (uncompressed) deflate blocks, which every PNG reader takes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "device/platform/png_file.h"
#include "device/text_file.h"

namespace {

// Checksums bytes from index from to the end, so a caller can leave out what precedes it. The
// table is built once, on the first call.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i)
    c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The length field counts the body alone, while the checksum also covers the type; start is
// therefore taken after the length is written.
void Chunk(std::string& png, const char* type, const std::string& body) {
  Put32(png, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = png.size();
  png += type;
  png += body;
  Put32(png, Crc32(png, start));
}

// The zlib stream of the raw rows in stored blocks of at most 65 535 bytes.
std::string StoredZlib(const std::string& raw) {
  std::string z = "\x78\x01";
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t at = 0;
  // The body runs at least once, so empty input still yields the final block that ends the stream.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    // Only the last block carries the final flag: 70 000 bytes give a block of 65 535 with 0, then
    // one of 4 465 with 1.
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    // The length is repeated inverted, low byte first: 4 465 is 0x1171, written 71 11 8E EE.
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // The checksum of the uncompressed bytes goes high byte first, unlike the block lengths.
  Put32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool WritePng(const Framebuffer& fb, const std::string& path, std::string& error) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(fb.height) * (1 + 3 * fb.width));
  for (int y = 0; y < fb.height; ++y) {
    // Each row starts with filter type 0, meaning unfiltered samples; this is the 1 in the
    // reserved size.
    raw.push_back(0);
    for (int x = 0; x < fb.width; ++x) {
      const std::uint32_t p = fb.At(x, y);
      raw.push_back(static_cast<char>(p >> 16));
      raw.push_back(static_cast<char>(p >> 8));
      raw.push_back(static_cast<char>(p));
    }
  }
  std::string header;
  Put32(header, static_cast<std::uint32_t>(fb.width));
  Put32(header, static_cast<std::uint32_t>(fb.height));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", "");
  return SaveFileBytes(path, png, error);
}

bool WritePng(const Framebuffer& fb, const std::string& path) {
  std::string error;
  return WritePng(fb, path, error);
}
