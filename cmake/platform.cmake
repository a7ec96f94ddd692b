# The platform files: one file per platform library under src/device/platform, named here for
# each build because the desktop program and the web page take different ones. Only these
# files include SDL, libpng, CUPS, cairo or Emscripten (tools/check_includes.sh).
set(platform_dir ${CMAKE_SOURCE_DIR}/src/device/platform)
# Desktop: the SDL window and its question box, the headless backend, CUPS printing, cairo's
# PDF sheets, libpng's PNG files and POSIX child processes. SDL, cairo and CUPS are opened when
# first needed (their *_library files), so the program links only their headers.
set(NOZZLE_DESKTOP_PLATFORM
  ${platform_dir}/shared_library.cpp
  ${platform_dir}/sdl_library.cpp
  ${platform_dir}/cairo_library.cpp
  ${platform_dir}/cups_library.cpp
  ${platform_dir}/sdl_backend.cpp
  ${platform_dir}/sdl_question_box.cpp
  ${platform_dir}/x11_errors.cpp
  ${platform_dir}/headless_backend.cpp
  ${platform_dir}/printer_cups.cpp
  ${platform_dir}/printer_pdf.cpp
  ${platform_dir}/png_file.cpp
  ${platform_dir}/child_process_posix.cpp)
# The web page: the browser backend, the headless backend (key scripts), the page's printer
# and the device's own PNG encoder; a page starts no child processes.
set(NOZZLE_WEB_PLATFORM
  ${platform_dir}/web_backend.cpp
  ${platform_dir}/headless_backend.cpp
  ${platform_dir}/printer_web.cpp
  ${platform_dir}/png_web.cpp
  ${platform_dir}/child_process_web.cpp)
