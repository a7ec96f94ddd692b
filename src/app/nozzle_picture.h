// The nozzle picture: contour, pressure, temperature and velocity graphs and the results table,
// rebuilt from the parameter set on every call. Each panel is filled into the drawing store and
// handed to its output slot, which draws, measures or exports it; the picture never looks at the
// output mode, so every output sees the geometry of the screen.
#pragma once

// The picture procedure installed as PictureHook.
void DrawNozzlePicture();
// The contour: axis, both walls (three arcs and the cone each) and the chamber box.
void DrawContour(float dx, float dy);
// The three graphs along the nozzle axis, with the over-expansion line and messages.
void DrawGraphs(float dx, float dy);
// The title and the nine rows of results.
void DrawResultsTable(float dx, float dy);
