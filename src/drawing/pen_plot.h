// Pen-plot output: the drawing store turned into the moves of a pen plotter.
//
// Every move is (x, y, pen): pen > 0 lifts the pen, moves to (x, y) and takes that pen; pen <= 0
// draws to (x, y) with the pen in hand. Line types and weights are made here by geometry, so the
// receiver needs nothing but moves: lines of pens 0..7 are broken into dashes, a pen with a
// non-zero Thickness gets parallel passes on both sides, a single point becomes a small diamond
// and texts become the strokes of the stroke font. Coordinates are view-plane coordinates of the
// current view (ViewCoords), in drawing units.
//
// Every move goes through the PenPlot slot. Its default, FilePenMove, appends a UGF record and
// shows the move on the screen; printing points the slot at the printer while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The default PenPlot: appends the UGF record (x, y, pen), then moves (pen > 0) or draws to the
// pixel of the view-plane point (x, y) on the device.
void FilePenMove(float x, float y, std::int32_t pen);

// Points of a polyline in the view plane, used from index 1 (index 0 is never read), so that
// the numbering follows the store's.
struct PlotPolyline {
  std::vector<float> U{0.0f}, V{0.0f};
  std::int32_t Count = 0;
};

// The most extra pass pairs a pen takes: 100 passes of one printer dot on each side make a
// line over 8 mm wide at 600 dpi, and every pass is the whole line again.
inline constexpr std::int32_t kMostPasses = 100;

struct PenPlotState {
  // pen > 0: up, move, take the pen; pen <= 0: draw with the current pen.
  void (*PenPlot)(float x, float y, std::int32_t pen) = FilePenMove;
  // Pen of the current panel: the device's colour when the panel is shown.
  std::int32_t PlotPen = 15;
  // Extra pass pairs per pen 0..15 for lines and text strokes, at most kMostPasses.
  std::array<std::int32_t, 16> Thickness{};
  // Distance between successive passes, drawing units.
  float PassOffset = 0.25f;
  // Half-diagonal of the diamond of a one-point element; 1 once the settings were asked.
  float MarkerSize = 0;
  // Entry 0: how many lengths follow (rounded when used); then lengths drawn and skipped in
  // turn, starting with a drawn one.
  std::array<float, 3> DashPattern{2.0f, 4.0f, 2.0f};
  // Pen of the text being plotted.
  std::int32_t TextPen = 15;
  // Last point the stroke sink received; kept from call to call.
  float LastStrokeX = 0.0f, LastStrokeY = 0.0f;

  // Work polylines: the projected element, the current piece and its parallel.
  PlotPolyline Element, Piece, Offset;
  // Of the running PLOT_LINE: the pen and whether the walk is drawing (> 0) or in a gap.
  std::int32_t LinePen = 15;
  std::int32_t On = 1;
};

// The one pen-plot output.
extern PenPlotState Plot;

// Module start: the settings to their start values, the PenPlot slot to FilePenMove. Runs after
// the drawing store's start, into whose BUF_PLOT slot it puts BUF_PLOT.
void PenPlotStart();

// The whole store as pen moves, with pen the device's colour when the panel was shown.
void BUF_PLOT(std::int32_t pen);
// Plots Plot.Element (at least two points) with its dashes and passes.
void PLOT_LINE(std::int32_t pen);
// Emits Plot.Piece and its passes while the walk is drawing.
void PLOT_FLUSH();
// The pen moves of a polyline: up to the first point with pen, then draws.
void PLOT_POLY(std::int32_t pen, const PlotPolyline& line);
// The parallel of a polyline at signed distance d (d > 0 to the left of the direction of
// travel), with sharp joins. A polyline whose ends meet (within 0.0001) gives a closed parallel.
void OFFSET_LINE(const PlotPolyline& line, float d, PlotPolyline& out);
// Plots text t of the store in the stroke font.
void PLOT_TEXT(std::int32_t t, std::int32_t pen);
// The stroke sink while a text is plotted: each stroke as pen moves, thick pens with passes.
void PlotStrokeSink(float x, float y, float z, int penUp);

// The settings dialog: the thickness of each pen, then the offset per pass; afterwards
// MarkerSize = 1 and PlotPen = 15.
void PLOT_SETUP();
// What PLOT_SETUP leaves besides the two answers: MarkerSize = 1, PlotPen = 15.
void FinishPlotSetup();
