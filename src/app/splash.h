// The splash screen shown at start: a banner in block letters, the system's name, the title,
// the version and the place and year of the release.
#pragma once

#include <string_view>

// Draws the splash in the picture area and waits up to 90 ms, less when a key arrives (the key
// stays queued for whoever reads next).
void ShowSplash(std::string_view title, float version, int year);
// The application's splash; also the repaint procedure while the splash is shown.
void ShowTitle();
