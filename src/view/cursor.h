// The cursor: picks a point of the working plane with the mouse or with key moves in fixed
// steps, its coordinates shown live at the right end of the text area. The view commands stay
// available while the cursor is up.
//
// The cursor's drawing is a slot: whoever calls GetCursorPoint installs the shape it needs
// (the zoom window draws lines across the pane, then a rubber rectangle) and puts the old one
// back afterwards. A shape is drawn with exclusive-or, so drawing it again at the same point
// removes it.
#pragma once

#include <array>
#include <string>

#include "device/device_table.h"

// Draws the cursor at working-frame coordinates with exclusive-or.
using CursorShapeFn = void (*)(float xr, float yr, float zr);

// The default shape: a small cross, 8 pixels each way.
void CrossCursorShape(float xr, float yr, float zr);

struct CursorState {
  // World position of the cursor, kept between inputs.
  std::array<float, 3> CursorPos = {0.0f, 0.0f, 0.0f};
  // The step asked for by "Шаг курсора", and the steps of the key moves along Xr, Yr, Zr; all
  // four are set together.
  float CursorStep = 0.0f;
  float CursorStepX = 0.0f;
  float CursorStepY = 0.0f;
  float CursorStepZ = 0.0f;
  CursorShapeFn CursorShape = CrossCursorShape;

  // The shape on the screen: drawn with which procedure, where, and after which pane clear (a
  // later clear has taken it off the screen already).
  bool shown = false;
  CursorShapeFn shownShape = CrossCursorShape;
  std::array<float, 3> shownAt = {0.0f, 0.0f, 0.0f};
  unsigned shownAfterClear = 0;
  // Width of the widest coordinate box drawn since the input started.
  int coordinateBoxW = 0;
};

// The one cursor.
extern CursorState Cursor;

// Module start: the cursor at the origin, no steps yet, the cross as its shape.
void CursorStart();

// Runs the cursor until a key that is neither a move nor a view command ends the input. x, y, z
// receive the world coordinates of the picked point (the new CursorPos), key the ending key:
// the blank for the left mouse button, Enter for the right one. The incoming values are not
// used.
void GetCursorPoint(float& x, float& y, float& z, KeyCode& key);

// The four cursor steps become step when it is above 0; otherwise nothing changes.
void SetCursorStep(float step);

// The cursor to world point (x, y, z), where the next input starts.
void PlaceCursor(float x, float y, float z);

// The cursor dropped onto the working plane as it now lies (after the frame has moved).
void DropCursorOnWorkPlane();

// Writes "Xr … X …", "Yr … Y …", "Zr … Z …" at the right end of the text area, in a box wide
// enough for the longest line, and goes back to the pane's interior. Every value is shown whole,
// with a blank after its label.
void ShowCoordinates(float xr, float yr, float zr);

// The three lines of the coordinate box for a point of the working frame: each frame coordinate
// and its world coordinate, right-aligned in nine characters with four decimals (beyond a
// billion the shortest text that reads back as the same float), a blank after every label.
std::array<std::string, 3> CoordinateLines(float xr, float yr, float zr);

// The shape slot drawn at (xr, yr, zr) unless it is already on the screen there.
void ShowCursorShape(float xr, float yr, float zr);
// The shape taken off the screen if it is on it.
void HideCursorShape();
