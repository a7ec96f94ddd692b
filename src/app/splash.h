// The splash screen shown at start: a banner in block letters, the system's name, the title,
// the version and the place and year of the release.
#pragma once

#include <string_view>

// Draws the splash in the picture area.
void DrawSplash(std::string_view title, float version, int year);
// Draws the splash and waits up to 90 ms, less when a key arrives (the key stays queued for
// whoever reads next).
void ShowSplash(std::string_view title, float version, int year);
// The application's splash, shown once at start.
void ShowTitle();
// The application's splash without the wait: the repaint procedure while the splash is shown,
// so that a repaint within the wait (the window being maximised) does not start another wait.
void DrawTitle();
