// The web backend: the program window as a canvas in a browser page (WebAssembly). It is the
// only file that includes Emscripten's headers; it moves the framebuffer to the canvas, turns
// browser events into the window's events, and keeps the program's files in the browser's
// storage.
#pragma once

#include <string>

// Makes the page's canvas the window's backend. Always succeeds in a browser; error is for the
// same call shape as the other backends.
bool InstallWebBackend(std::string& error);
