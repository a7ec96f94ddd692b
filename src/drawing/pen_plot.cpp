#include "drawing/pen_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/codepage.h"
#include "base/number_format.h"
#include "device/device_table.h"
#include "dialog/colour_choice.h"
#include "dialog/stroke_font.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "drawing/ugf_geo.h"
#include "view/view_transform.h"

PenPlotState Plot;

namespace {

// Lines of these pens are solid; the ones below are dashed.
constexpr std::int32_t kFirstSolidPen = 8;
// Ends of a polyline closer than this in both coordinates make it closed.
constexpr long double kClosedTolerance = 0.0001L;

float ToFloat(long double v) { return static_cast<float>(v); }

void Clear(PlotPolyline& p) { p.Count = 0; }

void Append(PlotPolyline& p, float u, float v) {
  ++p.Count;
  if (static_cast<std::size_t>(p.Count) >= p.U.size()) {
    p.U.resize(static_cast<std::size_t>(p.Count) * 2 + 1);
    p.V.resize(p.U.size());
  }
  p.U[p.Count] = u;
  p.V[p.Count] = v;
}

// Passes of a pen, at most kMostPasses however the table was filled; a pen outside the table
// has none.
std::int32_t PassesOf(std::int32_t pen) {
  return pen >= 0 && pen < 16 ? std::min(Plot.Thickness[static_cast<std::size_t>(pen)], kMostPasses)
                              : 0;
}

// A segment A -> B: unit direction (cos, sin), length and h = A.y cos - A.x sin, computed in
// double precision and kept as floats. A zero-length segment has no direction.
struct Segment {
  float sin = 0, cos = 0, h = 0, length = 0;
};

Segment SegmentOf(float ax, float ay, float bx, float by) {
  const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
  const double length = std::sqrt(dx * dx + dy * dy);
  Segment s;
  s.length = static_cast<float>(length);
  if (length == 0) return s;
  const double c = dx / length, sn = dy / length;
  s.cos = static_cast<float>(c);
  s.sin = static_cast<float>(sn);
  s.h = static_cast<float>(ay * c - ax * sn);
  return s;
}

Segment SegmentAt(const PlotPolyline& p, std::int32_t a, std::int32_t b) {
  return SegmentOf(p.U[a], p.V[a], p.U[b], p.V[b]);
}

// A point moved by d along the left normal (-sin, cos) of a segment.
void AppendOffsetPoint(PlotPolyline& out, float x, float y, const Segment& s, float d) {
  Append(out, ToFloat(x - static_cast<long double>(d) * s.sin),
         ToFloat(y + static_cast<long double>(d) * s.cos));
}

// The join of two parallels at distance d, after the vertex a (the start of the current
// segment): their intersection, or the vertex moved along the normal when they are parallel.
void AppendJoin(PlotPolyline& out, const Segment& prev, const Segment& cur, float ax, float ay,
                float d) {
  const long double det =
      static_cast<long double>(prev.sin) * cur.cos - static_cast<long double>(cur.sin) * prev.cos;
  const long double hp = static_cast<long double>(prev.h) + d;
  const long double hc = static_cast<long double>(cur.h) + d;
  if (det != 0) {
    Append(out, ToFloat((hc * prev.cos - hp * cur.cos) / det),
           ToFloat((prev.sin * hc - cur.sin * hp) / det));
  } else if (prev.sin != 0 || prev.cos != 0) {
    AppendOffsetPoint(out, ax, ay, prev, d);
  }
}

// The dash walk of PLOT_LINE for pens below 8. The pattern runs along the whole polyline,
// across its vertices, and starts with half a dash.
void WalkDashes(std::int32_t lengths) {
  PenPlotState& s = Plot;
  const PlotPolyline& e = s.Element;
  float next = s.DashPattern[1] / 2;
  std::int32_t q = 1;
  float acc = 0, pos = 0;
  bool started = false;
  for (std::int32_t j = 2; j <= e.Count; ++j) {
    started = false;
    const Segment seg = SegmentAt(e, j - 1, j);
    acc = ToFloat(static_cast<long double>(acc) + seg.length);
    float px = e.U[j - 1], py = e.V[j - 1];
    if (next < acc) {
      do {
        const long double step = static_cast<long double>(next) - pos;
        px = ToFloat(px + step * seg.cos);
        py = ToFloat(py + step * seg.sin);
        pos = next;
        if (s.On > 0) {
          Append(s.Piece, px, py);
        } else {
          Clear(s.Piece);
          Append(s.Piece, px, py);
          started = true;
        }
        PLOT_FLUSH();
        s.On = -s.On;
        if (++q > lengths) q = 1;
        next = ToFloat(static_cast<long double>(next) + s.DashPattern[static_cast<std::size_t>(q)]);
      } while (acc >= next);
    }
    pos = acc;
    if (s.On > 0) Append(s.Piece, e.U[j], e.V[j]);
  }
  if (s.On > 0 && started) Append(s.Piece, e.U[e.Count], e.V[e.Count]);
  PLOT_FLUSH();
}

// A dashed line of more dashes than this is drawn solid: its dashes could not be told apart
// on paper, and their moves would take the output without end (and the walk's running length
// in floats stops growing long before).
constexpr long double kMostDashes = 1000000.0L;

// Whether the element's dashes would be too many (or its length is not finite): the walk
// meets one break per pattern length along the whole polyline, two per dash.
bool TooManyDashes(std::int32_t lengths) {
  const PlotPolyline& e = Plot.Element;
  long double total = 0, period = 0;
  for (std::int32_t j = 2; j <= e.Count; ++j) total += SegmentAt(e, j - 1, j).length;
  for (std::int32_t q = 1; q <= lengths; ++q)
    period += Plot.DashPattern[static_cast<std::size_t>(q)];
  if (!(period > 0)) return true;
  const long double dashes = total / period * lengths / 2;
  return !(dashes <= kMostDashes);
}

// Reads element i of the store into Plot.Element as view-plane points.
void ProjectElement(std::int32_t i) {
  std::int32_t first = 0, last = 0;
  BUF_RANGE(i, first, last);
  PlotPolyline& e = Plot.Element;
  Clear(e);
  for (std::int32_t j = first; j <= last; ++j) {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
    BUF_GET(j, x, y, z);
    ViewCoords(x, y, z, u, v);
    Append(e, u, v);
  }
}

// A one-point element: a diamond of half-diagonal MarkerSize around it.
void PlotMarker(float u, float v, std::int32_t pen) {
  const long double m = Plot.MarkerSize;
  Plot.PenPlot(ToFloat(u - m), v, pen);
  Plot.PenPlot(u, ToFloat(v - m), 0);
  Plot.PenPlot(ToFloat(u + m), v, 0);
  Plot.PenPlot(u, ToFloat(v + m), 0);
  Plot.PenPlot(ToFloat(u - m), v, 0);
}

// One parallel of a text stroke from (ax, ay) to (bx, by), moved by (nx, ny).
void PlotStrokePass(float ax, float ay, float bx, float by, long double nx, long double ny) {
  Plot.PenPlot(ToFloat(ax + nx), ToFloat(ay + ny), Plot.TextPen);
  Plot.PenPlot(ToFloat(bx + nx), ToFloat(by + ny), 0);
}

}  // namespace

void FilePenMove(float x, float y, std::int32_t pen) {
  UGF_RECORD(x, y, pen);
  int sx = 0, sy = 0;
  ViewPlaneToPixel(x, y, sx, sy);
  if (pen > 0) {
    Device.MoveTo(sx, sy);
  } else {
    Device.LineTo(sx, sy);
  }
}

void PenPlotStart() {
  Plot = PenPlotState{};
  Store.BUF_PLOT = BUF_PLOT;
}

void BUF_PLOT(std::int32_t pen) {
  Plot.PlotPen = pen;
  for (std::int32_t i = 1; i <= Store.ElementCount; ++i) {
    ProjectElement(i);
    const PlotPolyline& e = Plot.Element;
    if (e.Count >= 2) {
      PLOT_LINE(Plot.PlotPen);
    } else if (e.Count == 1) {
      PlotMarker(e.U[1], e.V[1], Plot.PlotPen);
    }
  }
  for (std::int32_t t = 1; t <= Store.TextCount; ++t) PLOT_TEXT(t, Plot.PlotPen);
}

void PLOT_LINE(std::int32_t pen) {
  PenPlotState& s = Plot;
  SetDrawColor(pen);
  s.LinePen = pen;
  // The pattern table holds at most two lengths.
  std::int32_t lengths = RoundToInt32(s.DashPattern[0]);
  if (lengths < 1) lengths = 1;
  if (lengths > static_cast<std::int32_t>(s.DashPattern.size()) - 1)
    lengths = static_cast<std::int32_t>(s.DashPattern.size()) - 1;
  Clear(s.Piece);
  Append(s.Piece, s.Element.U[1], s.Element.V[1]);
  s.On = 1;
  if (pen >= kFirstSolidPen || TooManyDashes(lengths)) {
    for (std::int32_t j = 2; j <= s.Element.Count; ++j)
      Append(s.Piece, s.Element.U[j], s.Element.V[j]);
    PLOT_FLUSH();
    return;
  }
  WalkDashes(lengths);
}

void PLOT_FLUSH() {
  PenPlotState& s = Plot;
  if (s.On <= 0) return;
  PLOT_POLY(s.LinePen, s.Piece);
  long double off = 0;
  const std::int32_t passes = PassesOf(s.LinePen);
  for (std::int32_t p = 1; p <= passes; ++p) {
    off = ToFloat(off + s.PassOffset);
    OFFSET_LINE(s.Piece, ToFloat(off), s.Offset);
    PLOT_POLY(s.LinePen, s.Offset);
    OFFSET_LINE(s.Piece, ToFloat(-off), s.Offset);
    PLOT_POLY(s.LinePen, s.Offset);
  }
}

void PLOT_POLY(std::int32_t pen, const PlotPolyline& line) {
  if (line.Count < 1) return;
  Plot.PenPlot(line.U[1], line.V[1], pen);
  for (std::int32_t j = 2; j <= line.Count; ++j) Plot.PenPlot(line.U[j], line.V[j], 0);
}

void OFFSET_LINE(const PlotPolyline& line, float d, PlotPolyline& out) {
  Clear(out);
  const std::int32_t m = line.Count;
  if (m < 2) return;
  const bool closed =
      std::fabs(static_cast<long double>(line.U[1]) - line.U[m]) < kClosedTolerance &&
      std::fabs(static_cast<long double>(line.V[1]) - line.V[m]) < kClosedTolerance;
  Segment prev;
  std::int32_t from = 0;
  if (closed) {
    std::int32_t k = m - 1;
    while (k > 1 && line.U[k] == line.U[1] && line.V[k] == line.V[1]) --k;
    prev = SegmentAt(line, k, 1);
    from = 2;
  } else {
    prev = SegmentAt(line, 1, 2);
    AppendOffsetPoint(out, line.U[1], line.V[1], prev, d);
    from = 3;
  }
  for (std::int32_t b = from; b <= m; ++b) {
    const Segment cur = SegmentAt(line, b - 1, b);
    AppendJoin(out, prev, cur, line.U[b - 1], line.V[b - 1], d);
    prev = cur;
  }
  if (closed) {
    if (out.Count >= 1) Append(out, out.U[1], out.V[1]);
  } else {
    AppendOffsetPoint(out, line.U[m], line.V[m], prev, d);
  }
}

void PLOT_TEXT(std::int32_t t, std::int32_t pen) {
  Plot.TextPen = pen;
  const StrokeSinkProc screenSink = Font.StrokeSink;
  Font.StrokeSink = PlotStrokeSink;
  std::string text;
  StorePoint p1{}, p2{}, p3{};
  std::int32_t font = 0;
  BUF_GETTEXT(t, text, p1, p2, p3, font);
  TextPoint q1, q2, q3;
  ViewCoords(p1[0], p1[1], p1[2], q1.x, q1.y);
  ViewCoords(p2[0], p2[1], p2[2], q2.x, q2.y);
  ViewCoords(p3[0], p3[1], p3[2], q3.x, q3.y);
  if (!text.empty()) DrawText3D(text, q1, q2, q3, font);
  Font.StrokeSink = screenSink;
}

void PlotStrokeSink(float x, float y, float, int penUp) {
  PenPlotState& s = Plot;
  s.PenPlot(x, y, penUp != 0 ? s.TextPen : 0);
  const std::int32_t passes = PassesOf(s.TextPen);
  if (penUp == 0 && passes > 0) {
    const float lx = s.LastStrokeX, ly = s.LastStrokeY;
    s.PenPlot(lx, ly, s.TextPen);
    s.PenPlot(x, y, 0);
    const Segment seg = SegmentOf(lx, ly, x, y);
    if (seg.length > 0) {
      long double off = 0;
      for (std::int32_t p = 1; p <= passes; ++p) {
        off = ToFloat(off + s.PassOffset);
        PlotStrokePass(lx, ly, x, y, -off * seg.sin, off * seg.cos);
        PlotStrokePass(lx, ly, x, y, off * seg.sin, -off * seg.cos);
      }
    }
  }
  s.LastStrokeX = x;
  s.LastStrokeY = y;
}

void PLOT_SETUP() {
  std::int32_t colour = 15;
  ChooseColour(
      ChooseText("Толщина;Thickness"_866), 1, colour, Plot.Thickness.data(),
      {kMostPasses, "Толщина не больше 100 проходов;The thickness is at most 100 passes"_866});
  std::int32_t result = 0;
  InputReal("Смещение на один проход для толстых линий;Offset per pass of thick lines"_866,
            Plot.PassOffset, result);
  FinishPlotSetup();
}

void FinishPlotSetup() {
  Plot.MarkerSize = 1.0f;
  Plot.PlotPen = 15;
}
