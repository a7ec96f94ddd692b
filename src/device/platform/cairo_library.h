// cairo, which draws the sheets' PDF pages, opened when first needed
// (device/platform/shared_library.h).
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

#include "device/platform/shared_library.h"

struct CairoLibrary {
  SharedLibrary library{"libcairo.so.2"};
  decltype(&::cairo_clip) cairo_clip = nullptr;
  decltype(&::cairo_create) cairo_create = nullptr;
  decltype(&::cairo_destroy) cairo_destroy = nullptr;
  decltype(&::cairo_line_to) cairo_line_to = nullptr;
  decltype(&::cairo_move_to) cairo_move_to = nullptr;
  decltype(&::cairo_pdf_surface_create_for_stream) cairo_pdf_surface_create_for_stream = nullptr;
  decltype(&::cairo_pdf_surface_set_size) cairo_pdf_surface_set_size = nullptr;
  decltype(&::cairo_rectangle) cairo_rectangle = nullptr;
  decltype(&::cairo_restore) cairo_restore = nullptr;
  decltype(&::cairo_save) cairo_save = nullptr;
  decltype(&::cairo_set_line_cap) cairo_set_line_cap = nullptr;
  decltype(&::cairo_set_line_join) cairo_set_line_join = nullptr;
  decltype(&::cairo_set_line_width) cairo_set_line_width = nullptr;
  decltype(&::cairo_set_source_rgb) cairo_set_source_rgb = nullptr;
  decltype(&::cairo_show_page) cairo_show_page = nullptr;
  decltype(&::cairo_stroke) cairo_stroke = nullptr;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy = nullptr;
  decltype(&::cairo_surface_finish) cairo_surface_finish = nullptr;
  decltype(&::cairo_surface_status) cairo_surface_status = nullptr;
  decltype(&::cairo_translate) cairo_translate = nullptr;
};

// The library's functions; valid once LoadCairo has answered true.
extern CairoLibrary CairoLib;

// Opens the library and finds every function above, once; false with the reason.
bool LoadCairo(std::string& error);
