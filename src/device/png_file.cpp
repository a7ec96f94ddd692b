/*
 * Carries a framebuffer's pixels to and from a PNG file through a cairo image surface, whose
 * 32-bit pixels hold the colour in their low 24 bits.
 */
#include "device/png_file.h"

#include <cairo.h>

#include <cstring>

bool WritePng(const Framebuffer& fb, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, fb.width, fb.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo chooses the stride, counted in bytes, while fb.pixels has its
  // rows packed at fb.width pixels each.
  for (int y = 0; y < fb.height; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride,
                &fb.pixels[static_cast<std::size_t>(y) * fb.width],
                static_cast<std::size_t>(fb.width) * 4);
  // Cairo has to be told of pixels written directly into its memory before it uses the surface
  // again.
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool ReadPng(const std::string& path, Framebuffer& fb) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  // A file that cannot be read leaves fb as it was.
  if (ok) {
    cairo_surface_flush(surface);
    fb = Framebuffer{};
    fb.Resize(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + x * 4, 4);
        // The top byte is alpha or unused, so 0xFF102030 is stored as 0x102030.
        fb.At(x, y) = v & 0xFFFFFF;
      }
  }
  // Also reached after a failed load, since cairo then returns an error surface rather than null.
  cairo_surface_destroy(surface);
  return ok;
}
