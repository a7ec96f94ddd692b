// Saved and standard views: nine slots in which the user keeps views and calls them back, nine
// built-in orientations, one slot per pane (the pane is restored from it each time it is
// selected), and the depth of the working plane.
//
// A stored view holds the two scales, the two centres and the matrix in single precision, so
// storing rounds the view matrix and loading widens it again. The depth scale and centre and
// the working frame are not part of it.
#pragma once

#include <array>
#include <cstdint>

using Matrix3f = std::array<std::array<float, 3>, 3>;

struct StoredView {
  float XScale = 1.0f;
  float YScale = 1.0f;
  float XCentre = 0.0f;
  float YCentre = 0.0f;
  Matrix3f ViewMatrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
};

// Which table LoadView and StoreView work on.
inline constexpr std::int32_t kStandardView = 0;  // StandardViews 1..9, orientation only
inline constexpr std::int32_t kSavedView = 1;     // SavedViews 1..9
inline constexpr std::int32_t kPaneView = 2;      // PaneViews 1..7

inline constexpr int kSavedViewCount = 9;
inline constexpr int kPaneCount = 7;

struct SavedViewsState {
  std::array<StoredView, kSavedViewCount + 1> SavedViews{};  // slots 1..9; 0 is unused
  std::array<StoredView, kPaneCount + 1> PaneViews{};        // slots 1..7; 0 is unused
};

// The one set of view slots.
extern SavedViewsState ViewSlots;

// The nine standard orientations (index 1..9; 0 unused): rows screen right, screen up, depth.
extern const std::array<Matrix3f, kSavedViewCount + 1> StandardViews;

// Module start: every slot with scales 1, centres 0 and the identity, and the commands "V",
// Ctrl-V and "G" in their slots.
void SavedViewsStart();

// Every saved-view and pane slot back to scales 1, centres 0 and the identity.
void ResetViewSlots();

// kStandardView: the view matrix becomes standard view n (the caller checks n), nothing else.
// kSavedView (n 1..9), kPaneView (n 1..7): scales, centres and matrix from the slot. Other n
// do nothing.
void LoadView(std::int32_t kind, std::int32_t n);

// kSavedView (n 1..9), kPaneView (n 1..7): the slot takes the current scales, centres and
// matrix. Other kinds and n do nothing.
void StoreView(std::int32_t kind, std::int32_t n);

// The row of nine numbered tripods in the text area, one for each slot of kind (standard or
// saved). The current view is the same afterwards.
void ShowViewIcons(std::int32_t kind);

// "V": calls a saved view (a digit) or, after "0", a standard one. The view goes into the
// current pane's slot; the caller clears the pane and redraws.
void CallView();

// Ctrl-V: stores the view in saved slot d and, for d 1..7, in the slot of pane d. No redraw.
void SaveView();

// "G": asks for the depth of the working plane and moves the plane, its grid and the cursor.
void SetDepth();
