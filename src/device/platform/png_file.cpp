#include "device/platform/png_file.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "device/text_file.h"

namespace {

// The fastest zlib level without row filters: a drawing is mostly long runs of one colour,
// which zlib's matches take whole, so filtering would cost time and gain little.
constexpr int kCompressionLevel = 1;

// The encoder appends its output to the string behind its io pointer.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// libpng reports an error by a long jump out of the encoder; only plain values live in the
// frame that sets the jump point.
bool Encode(std::string* out, const Framebuffer& fb, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, FlushNothing);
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

bool WritePng(const Framebuffer& fb, const std::string& path, std::string& error) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(fb.height));
  for (int y = 0; y < fb.height; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
        const_cast<std::uint32_t*>(&fb.pixels[static_cast<std::size_t>(y) * fb.width]));
  // The image is encoded whole before the file is touched, then saved as a parameter file is:
  // a full disk leaves the file that was there as it was.
  std::string png;
  if (!Encode(&png, fb, rows.data())) {
    error = "the PNG could not be encoded";
    return false;
  }
  return SaveFileBytes(path, png, error);
}

bool WritePng(const Framebuffer& fb, const std::string& path) {
  std::string error;
  return WritePng(fb, path, error);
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
