// Panes: the picture area shows the drawing in one pane, in two side by side (split 5 : 3) or
// in four, each with a view of its own kept in its pane slot. Selecting a pane restores its
// view from the slot, so every command that changes the view stores it into the current pane's
// slot before it redraws.
//
// Panes: 1 the whole area; 2, 3 left and right of the two-pane layout; 4 .. 7 upper left,
// upper right, lower left and lower right of the four-pane layout. The layout follows from
// the current pane and changes only by "!", "@" and "$".
#pragma once

// A pane's rectangle in window pixels.
struct PaneRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle of pane n (1..7) in a picture area of w x h pixels (w = ScreenW, h = TextTop).
PaneRect PaneRectangle(int n, int w, int h);

// Module start: the layout and pane commands in their slots.
void PanesStart();

// Makes pane n current: erases the view badge of the pane being left, takes the rectangle of n
// (an n outside 1..7 keeps the rectangle), the pixel origin and the pan steps, the inner
// viewport, and for panes 2..7 the view stored in the pane's slot.
void SelectPane(int n);

// The current view into the current pane's slot.
void StorePaneView();

// "!": the one-pane layout, with the view of the pane that was current.
void OnePaneLayout();
// "@": the two-pane layout; pane 2 becomes current.
void TwoPaneLayout();
// "$": the four-pane layout with standard views 1, 2, 3 in panes 4, 5, 6 and pane 7's own
// view; pane 4 becomes current.
void FourPaneLayout();
// Tab: the next pane of the layout (2 -> 3 -> 2, 4 -> 5 -> 6 -> 7 -> 4); nothing with one pane.
void NextPane();
// Ctrl-R: redraws every pane of the layout, then the current pane again.
void RedrawAllPanes();
// Ctrl-B: fits the whole picture into every pane of the layout, then the current pane again.
void FitAllPanes();
