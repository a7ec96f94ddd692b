// The SDL backend: the program window on a real display. It is the only file that includes
// SDL; it moves the framebuffer to the screen and turns SDL events into the window's events.
#pragma once

#include <string>

// Starts SDL's video and makes it the window's backend; false with SDL's reason in error when
// no display can be opened.
bool InstallSdlBackend(std::string& error);
