// The view commands that every menu obeys: the key reader of the menus, the command table,
// fit-all, the language and colour-scheme steps, and the slots of the commands whose work lives
// with the grid, the panes, the zoom window and the saved views.
//
// A menu waits through ReadViewKey, so the user can pan, rotate, zoom, fit and recolour the
// picture while any menu is open; only the keys that are not view commands reach the menu.
#pragma once

#include <array>

#include "device/device_table.h"
#include "view/hook_slots.h"
#include "view/redraw.h"

// Sine and cosine of the fine rotation step chosen by "<".
inline constexpr double kRotStep5Sin = 0.08715574352615352;
inline constexpr double kRotStep5Cos = 0.996194698023636;

// Zooming in stops once XScale has come down to this many drawing units per pixel.
inline constexpr double kMinXScale = 0.00001;

// Fits the whole picture into the current pane: measures it in the current view, fits the box
// with SetWindow and redraws.
void FitAll();
// FitAll without the redraw, for a run that only writes the picture out.
void FitView();

// Multiplies the view's three scales by factor (below 1 enlarges the picture); scales that would
// not be finite, or 0, are not taken.
void ScaleView(long double factor);
// Moves the picture by one pan step in the direction (dx, dy), in screen terms (dy > 0 is up);
// the centre moves the other way. A centre that would not be finite is not taken.
void Pan(int dx, int dy);

// The zoom window's slot until the zoom window exists: names the missing procedure and leaves
// the rectangle and the key as the caller set them.
void ZoomWindowPlaceholder(float& x1, float& y1, float& x2, float& y2, KeyCode& key);

// Slots of the commands that other parts of the view layer carry out (the grid, the panes, the
// zoom window and the saved views fill them at their start). The pane defaults are what the
// one-pane layout does.
struct ViewCommandsState {
  void (*GridStepCommand)() = [] { NotDefined("GridStepCommand"); };  // "X": the grid step
  void (*OnePaneLayout)() = [] { NotDefined("OnePaneLayout"); };      // "!"
  void (*TwoPaneLayout)() = [] { NotDefined("TwoPaneLayout"); };      // "@"
  void (*FourPaneLayout)() = [] { NotDefined("FourPaneLayout"); };    // "$"
  // Tab: the next pane of the layout; the one-pane layout has no other pane.
  void (*NextPane)() = NoOperation;
  // Ctrl-B: fit all in every pane; with one pane that is the current pane alone.
  void (*FitAllPanes)() = FitAll;
  // Ctrl-R: redraw every pane; with one pane that is the current pane alone.
  void (*RedrawAllPanes)() = Redraw;
  // "Z": asks for two corners; returns the view-plane rectangle (x1 <= x2, y1 <= y2) and the
  // key that ended the input. The rectangle is applied unless that key cancels.
  void (*ZoomWindow)(float& x1, float& y1, float& x2, float& y2,
                     KeyCode& key) = ZoomWindowPlaceholder;
  void (*SaveView)() = [] { NotDefined("SaveView"); };  // Ctrl-V: store the view in a slot
  void (*CallView)() = [] { NotDefined("CallView"); };  // "V": load a view; then cleared, redrawn
  void (*SetDepth)() = [] { NotDefined("SetDepth"); };  // "G": depth of the working plane
  // Stores the current view into the current pane's slot before a redraw reloads the pane from
  // it. Pane 1's slot is never read, so the one-pane layout needs nothing here.
  void (*StorePaneView)() = NoOperation;
};

// The one set of command slots.
extern ViewCommandsState ViewCommands;

// Module start: every slot to its default, and the view's key reader into the menus' key slot.
void ViewCommandsStart();

// Waits for one key of a menu: turns a click on the key panel into its key, carries out the
// view commands itself and hands the other keys back. A command key comes back as "0" (Ctrl-Z
// as itself, after its hook); an extended key is carried out, redrawn and comes back as 0.
void ReadViewKey(KeyCode& key);

// Carries out one key of the command table; any other key does nothing.
void ViewCommand(KeyCode key);

// A key that a menu's key reader carries out (every command key but Ctrl-E, which only the
// cursor runs).
bool IsCommandKey(KeyCode key);

// A key that the cursor carries out as a view command; the other command keys ("E", "G", ";",
// Ctrl-Z and the step keys) are the cursor's own or end its input.
bool IsCursorCommandKey(KeyCode key);

// LanguageIndex one step on: 0, 1, 2, 3, then 1 again; a waiting menu is shown in it at once.
void NextLanguage();

// The language chosen as Ctrl-K chooses it, for a caller that knows which it wants (0 Russian,
// 1 English): a waiting menu and the picture are drawn again in it.
void ChooseLanguage(std::int32_t index);

// Colour scheme one step on, 0 .. 4 and back to 0, with its colours and background.
void NextColourScheme();
