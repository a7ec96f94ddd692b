// Bringing the system up. main and every test call StartModules, so each run starts from the
// same fresh state in the same documented order.
#pragma once

// Starts every module in dependency order: the worker pool, the window module, the device
// (palette, caption), the glyph store and the text screen, the view layer and its hook slots,
// the drawing store, the file menu, and the application's own state.
void StartModules();
