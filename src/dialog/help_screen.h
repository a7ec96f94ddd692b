// The key help, drawn on the picture area in Russian, or in English when LanguageIndex is 1.
#pragma once

// Draws the help screen and returns without waiting; the caller waits for a key.
void ShowHelp();
