// The zoom window: the user frames a rectangle of the picture with the cursor, first corner
// with a pair of lines across the pane, second with a rubber rectangle from the first, and the
// rectangle is fitted into the current pane.
#pragma once

#include <array>

#include "device/device_table.h"

struct ZoomWindowState {
  // The first corner as its cursor shape last drew it, in frame coordinates: the rubber
  // rectangle is drawn from its pixel in the current view, so a repaint or a view change in
  // between still draws and erases the same rectangle.
  std::array<float, 3> corner = {0.0f, 0.0f, 0.0f};
};

extern ZoomWindowState ZoomWindowCorner;

// Module start: no corner, and the zoom window in the "Z" command's slot.
void ZoomWindowStart();

// Asks for two corners; returns the rectangle in view-plane coordinates with x1 <= x2 and
// y1 <= y2, and the key that ended the input. Enter, Esc, "[" or "]" at either corner cancel
// (the caller leaves the view as it was); the cursor shape is the caller's again afterwards.
void ZoomWindow(float& x1, float& y1, float& x2, float& y2, KeyCode& key);

// The first corner's shape: dotted lines across the whole pane through the point.
void ZoomCornerShape(float xr, float yr, float zr);
// The second corner's shape: the dotted rectangle between the first corner and the point.
void ZoomRectShape(float xr, float yr, float zr);
