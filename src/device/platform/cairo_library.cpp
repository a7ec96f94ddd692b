/*
 * Fills one shared table of cairo function pointers at run time. Callers run LoadCairo first and
 * then draw through CairoLib, which holds both the opened library and the addresses found in it.
 * Until a lookup succeeds its pointer keeps the null it was declared with, so a call before
 * loading would go through a null pointer.
 */
#include "device/platform/cairo_library.h"

CairoLibrary CairoLib;

bool LoadCairo(std::string& error) {
  CairoLibrary& l = CairoLib;
  // The && chain stops at the first step that answers false, so error keeps that step's reason and
  // the later lookups do not run. One missing function therefore fails the whole load, even if
  // others were found.
  return OpenLibrary(l.library, error) &&
         FindFunction(l.library, "cairo_clip", l.cairo_clip, error) &&
         FindFunction(l.library, "cairo_create", l.cairo_create, error) &&
         FindFunction(l.library, "cairo_destroy", l.cairo_destroy, error) &&
         FindFunction(l.library, "cairo_line_to", l.cairo_line_to, error) &&
         FindFunction(l.library, "cairo_move_to", l.cairo_move_to, error) &&
         FindFunction(l.library, "cairo_pdf_surface_create_for_stream",
                      l.cairo_pdf_surface_create_for_stream, error) &&
         FindFunction(l.library, "cairo_pdf_surface_set_size", l.cairo_pdf_surface_set_size,
                      error) &&
         FindFunction(l.library, "cairo_rectangle", l.cairo_rectangle, error) &&
         FindFunction(l.library, "cairo_restore", l.cairo_restore, error) &&
         FindFunction(l.library, "cairo_save", l.cairo_save, error) &&
         FindFunction(l.library, "cairo_set_line_cap", l.cairo_set_line_cap, error) &&
         FindFunction(l.library, "cairo_set_line_join", l.cairo_set_line_join, error) &&
         FindFunction(l.library, "cairo_set_line_width", l.cairo_set_line_width, error) &&
         FindFunction(l.library, "cairo_set_source_rgb", l.cairo_set_source_rgb, error) &&
         FindFunction(l.library, "cairo_show_page", l.cairo_show_page, error) &&
         FindFunction(l.library, "cairo_stroke", l.cairo_stroke, error) &&
         FindFunction(l.library, "cairo_surface_destroy", l.cairo_surface_destroy, error) &&
         FindFunction(l.library, "cairo_surface_finish", l.cairo_surface_finish, error) &&
         FindFunction(l.library, "cairo_surface_status", l.cairo_surface_status, error) &&
         FindFunction(l.library, "cairo_translate", l.cairo_translate, error) && true;
}
