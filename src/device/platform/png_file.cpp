#include "device/platform/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// The fastest zlib level without row filters: a drawing is mostly long runs of one colour,
// which zlib's matches take whole, so filtering would cost time and gain little.
constexpr int kCompressionLevel = 1;

// libpng reports an error by a long jump out of the encoder; only plain values live in the
// frame that sets the jump point.
bool Encode(std::FILE* file, const Framebuffer& fb, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Pixels are 0x00RRGGBB words: in memory B, G, R and an unused byte.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Framebuffer& fb, const std::string& path) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(fb.height));
  for (int y = 0; y < fb.height; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
        const_cast<std::uint32_t*>(&fb.pixels[static_cast<std::size_t>(y) * fb.width]));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool encoded = Encode(file, fb, rows.data());
  // A full disk may show only when the last buffer is written out.
  const bool closed = std::fclose(file) == 0;
  return encoded && closed;
}

bool ReadPng(const std::string& path, Framebuffer& fb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  Framebuffer read;
  read.Resize(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, read.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (std::uint32_t& p : read.pixels) p &= 0xFFFFFF;
  fb = std::move(read);
  return true;
}
