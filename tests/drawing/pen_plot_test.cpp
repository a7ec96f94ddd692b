#include "drawing/pen_plot.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "device/device_table.h"
#include "drawing/drawing_store.h"
#include "support/device_keys.h"
#include "support/fresh_system.h"
#include "view/view_transform.h"

namespace {

struct Move {
  float x, y;
  int pen;
  bool operator==(const Move&) const = default;
};

std::vector<Move> Moves;

void RecordMove(float x, float y, std::int32_t pen) { Moves.push_back({x, y, pen}); }

void PrintTo(const Move& m, std::ostream* os) {
  *os << "(" << m.x << ", " << m.y << ", " << m.pen << ")";
}

PlotPolyline Line(std::initializer_list<std::pair<float, float>> points) {
  PlotPolyline p;
  p.U.assign(1, 0.0f);
  p.V.assign(1, 0.0f);
  for (auto [u, v] : points) {
    p.U.push_back(u);
    p.V.push_back(v);
  }
  p.Count = static_cast<std::int32_t>(points.size());
  return p;
}

// The moves of one polyline: up to the first point with pen, draws to the others.
std::vector<Move> Poly(int pen, std::initializer_list<std::pair<float, float>> points) {
  std::vector<Move> moves;
  for (auto [u, v] : points) moves.push_back({u, v, moves.empty() ? pen : 0});
  return moves;
}

std::vector<Move> Join(std::initializer_list<std::vector<Move>> parts) {
  std::vector<Move> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class PenPlotTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    Moves.clear();
    Plot.PenPlot = RecordMove;
  }
  void PlotElement(std::initializer_list<std::pair<float, float>> points, int pen) {
    Plot.Element = Line(points);
    PLOT_LINE(pen);
  }
};

TEST_F(PenPlotTest, StartValuesFollowTheContract) {
  EXPECT_EQ(PenPlotState{}.PenPlot, FilePenMove);
  EXPECT_EQ(Plot.PlotPen, 15);
  EXPECT_EQ(Plot.PassOffset, 0.25f);
  EXPECT_EQ(Plot.MarkerSize, 0.0f);
  for (int t : Plot.Thickness) EXPECT_EQ(t, 0);
  EXPECT_EQ(Plot.DashPattern, (std::array<float, 3>{2.0f, 4.0f, 2.0f}));
  EXPECT_EQ(Store.BUF_PLOT, BUF_PLOT);
}

// A ten-unit line with a dashed pen: half a dash, a gap, a dash, a gap, and the break at the
// end vertex starts a dash there, whose end vertex is appended twice.
TEST_F(PenPlotTest, DashedLineOfTenUnits) {
  PlotElement({{0, 0}, {10, 0}}, 3);
  EXPECT_EQ(Moves, Join({Poly(3, {{0, 0}, {2, 0}}), Poly(3, {{4, 0}, {8, 0}}),
                         Poly(3, {{10, 0}, {10, 0}, {10, 0}})}));
}

// A dashed line of more than a million dashes (6 units a dash with the start pattern) is
// drawn solid; up to that it keeps its dashes.
TEST_F(PenPlotTest, ALineOfTooManyDashesIsDrawnSolid) {
  PlotElement({{0, 0}, {5999988, 0}}, 3);
  EXPECT_GT(Moves.size(), 1999990u);
  for (float far : {6000012.0f, 1e30f}) {
    Moves.clear();
    PlotElement({{0, 0}, {far, 0}}, 3);
    EXPECT_EQ(Moves, Poly(3, {{0, 0}, {far, 0}})) << far;
  }
  // A length beyond the range of a float counts as too many.
  Moves.clear();
  PlotElement({{-3e38f, 0}, {3e38f, 0}, {0, 1}}, 3);
  EXPECT_EQ(Moves, Poly(3, {{-3e38f, 0}, {3e38f, 0}, {0, 1}}));
}

// The thickness dialog takes at most 100 passes: 10000 typed for pen 15 gives 100, with a
// notice that waits for a key; a table filled beyond it otherwise plots 100 passes.
TEST_F(PenPlotTest, ThePassesAreBounded) {
  ReadKeysFromList();
  TypeKeys(" 10000\r\r\r\r");
  PLOT_SETUP();
  EXPECT_TRUE(ScriptedKeys.empty());
  EXPECT_EQ(Plot.Thickness[15], kMostPasses);
  EXPECT_EQ(kMostPasses, 100);
  Plot.Thickness[12] = 5000;
  PlotElement({{0, 0}, {10, 0}}, 12);
  EXPECT_EQ(Moves.size(), 2u * (1 + 2 * 100));
}

TEST_F(PenPlotTest, SolidPenIsOneMoveAndOneDraw) {
  PlotElement({{0, 0}, {10, 0}}, 12);
  EXPECT_EQ(Moves, Poly(12, {{0, 0}, {10, 0}}));
}

// The pattern runs on across a vertex; a break exactly on the last vertex belongs to the last
// segment.
TEST_F(PenPlotTest, DashesRunAcrossVertices) {
  PlotElement({{0, 0}, {3, 0}, {3, 7}}, 5);
  EXPECT_EQ(Moves, Join({Poly(5, {{0, 0}, {2, 0}}), Poly(5, {{3, 1}, {3, 5}}),
                         Poly(5, {{3, 7}, {3, 7}, {3, 7}})}));
}

TEST_F(PenPlotTest, DashSpanningAVertexKeepsTheVertex) {
  PlotElement({{0, 0}, {1, 0}, {1, 5}}, 7);
  // Half a dash of 2 runs 1 along x and 1 up, keeping the corner; after a gap of 2 a dash
  // begins in the last segment and runs past its end, so the end vertex comes twice.
  EXPECT_EQ(Moves, Join({Poly(7, {{0, 0}, {1, 0}, {1, 1}}), Poly(7, {{1, 3}, {1, 5}, {1, 5}})}));
}

TEST_F(PenPlotTest, ThickClosedSquareHasTwoClosedParallels) {
  Plot.Thickness[15] = 1;
  PlotElement({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 15);
  EXPECT_EQ(
      Moves,
      Join({Poly(15, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
            Poly(15,
                 {{0.25f, 0.25f}, {9.75f, 0.25f}, {9.75f, 9.75f}, {0.25f, 9.75f}, {0.25f, 0.25f}}),
            Poly(15, {{-0.25f, -0.25f},
                      {10.25f, -0.25f},
                      {10.25f, 10.25f},
                      {-0.25f, 10.25f},
                      {-0.25f, -0.25f}})}));
}

TEST_F(PenPlotTest, ThicknessTwoGivesPassesAtOneAndTwoOffsets) {
  Plot.Thickness[9] = 2;
  Plot.PassOffset = 0.5f;
  PlotElement({{0, 0}, {4, 0}}, 9);
  EXPECT_EQ(Moves, Join({Poly(9, {{0, 0}, {4, 0}}), Poly(9, {{0, 0.5f}, {4, 0.5f}}),
                         Poly(9, {{0, -0.5f}, {4, -0.5f}}), Poly(9, {{0, 1}, {4, 1}}),
                         Poly(9, {{0, -1}, {4, -1}})}));
}

TEST_F(PenPlotTest, OffsetOfCollinearVerticesMovesTheMiddleAlongTheNormal) {
  PlotPolyline out;
  OFFSET_LINE(Line({{0, 0}, {5, 0}, {10, 0}}), 1.0f, out);
  ASSERT_EQ(out.Count, 3);
  EXPECT_EQ(out.U[2], 5.0f);
  EXPECT_EQ(out.V[2], 1.0f);
  EXPECT_EQ(out.U[3], 10.0f);
  EXPECT_EQ(out.V[3], 1.0f);
}

TEST_F(PenPlotTest, OffsetJoinsAreSharpIntersections) {
  PlotPolyline out;
  // An open right angle, offset to the left (inside the turn).
  OFFSET_LINE(Line({{0, 0}, {10, 0}, {10, 10}}), 1.0f, out);
  ASSERT_EQ(out.Count, 3);
  EXPECT_EQ((std::vector<float>{out.U[1], out.V[1], out.U[2], out.V[2], out.U[3], out.V[3]}),
            (std::vector<float>{0, 1, 9, 1, 9, 10}));
}

TEST_F(PenPlotTest, OnePointElementIsADiamond) {
  Plot.MarkerSize = 1.0f;
  BUF_NEW();
  BUF_BEGIN();
  BUF_ADD(5, 6, 0);
  BUF_END();
  BUF_PLOT(11);
  EXPECT_EQ(Moves, (std::vector<Move>{{4, 6, 11}, {5, 5, 0}, {6, 6, 0}, {5, 7, 0}, {4, 6, 0}}));
  EXPECT_EQ(Plot.PlotPen, 11);
}

TEST_F(PenPlotTest, ElementsAreProjectedIntoTheViewPlane) {
  // Seen from the side (a quarter turn about the screen's up axis), x goes into the depth.
  RotateView(2, 1.0, 0.0);
  BUF_NEW();
  BUF_BEGIN();
  BUF_ADD(3, 4, 5);
  BUF_ADD(3, 4, 9);
  BUF_END();
  BUF_PLOT(12);
  float u1, v1, u2, v2;
  ViewCoords(3, 4, 5, u1, v1);
  ViewCoords(3, 4, 9, u2, v2);
  EXPECT_EQ(Moves, (std::vector<Move>{{u1, v1, 12}, {u2, v2, 0}}));
  EXPECT_NE(u1, u2);
}

TEST_F(PenPlotTest, ElementWithoutPointsPlotsNothing) {
  BUF_NEW();
  BUF_BEGIN();
  BUF_BEGIN();
  BUF_ADD(1, 1, 0);
  BUF_ADD(2, 1, 0);
  BUF_END();
  BUF_PLOT(12);
  EXPECT_EQ(Moves, Poly(12, {{1, 1}, {2, 1}}));
}

// The text after an empty one starts with a pen-up move: the stroke point remembered from an
// earlier text does not show.
TEST_F(PenPlotTest, EmptyTextPlotsNothing) {
  BUF_NEW();
  BUF_TEXT("", 0, 0, 0, 0, 1, 70, 70, 0);
  BUF_TEXT("A", 0, 100, 0, 0, 1, 70, 70, 0);
  BUF_END();
  PLOT_TEXT(1, 15);
  EXPECT_TRUE(Moves.empty());
  PLOT_TEXT(2, 15);
  ASSERT_FALSE(Moves.empty());
  EXPECT_EQ(Moves.front().pen, 15);
  // "A" of the built-in glyphs: up to (10, 0) of its cell, a stroke to the apex.
  EXPECT_EQ(Moves.front(), (Move{10, 65, 15}));
  EXPECT_EQ(Moves[1], (Move{40, 135, 0}));
}

TEST_F(PenPlotTest, ThickTextStrokeIsDrawnTwiceBeforeItsPasses) {
  Plot.Thickness[15] = 1;
  Plot.TextPen = 15;
  PlotStrokeSink(0, 0, 0, 1);
  PlotStrokeSink(10, 0, 0, 0);
  EXPECT_EQ(Moves, (std::vector<Move>{{0, 0, 15},
                                      {10, 0, 0},
                                      {0, 0, 15},
                                      {10, 0, 0},
                                      {0, 0.25f, 15},
                                      {10, 0.25f, 0},
                                      {0, -0.25f, 15},
                                      {10, -0.25f, 0}}));
  // The pen stays at the end of the last parallel; the next stroke starts from (10, 0).
  Moves.clear();
  PlotStrokeSink(10, 5, 0, 0);
  ASSERT_GE(Moves.size(), 3u);
  EXPECT_EQ(Moves[1], (Move{10, 0, 15}));
}

TEST_F(PenPlotTest, FilePenMoveDrawsThePixelOfTheViewPlanePoint) {
  std::vector<std::string> calls;
  static std::vector<std::string>* sink = &calls;
  Device.MoveTo = [](int x, int y) {
    sink->push_back("move " + std::to_string(x) + " " + std::to_string(y));
  };
  Device.LineTo = [](int x, int y) {
    sink->push_back("line " + std::to_string(x) + " " + std::to_string(y));
  };
  View.OriginX = 100;
  View.OriginY = 50;
  FilePenMove(10, 5, 3);
  FilePenMove(20, 5, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 110 45", "line 120 45"}));
}

}  // namespace
