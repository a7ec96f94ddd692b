#include "view/view_commands.h"

#include <string_view>

#include "dialog/key_panel.h"
#include "dialog/menus.h"
#include "dialog/text_screen.h"
#include "view/cursor.h"
#include "view/redraw.h"
#include "view/view_transform.h"

ViewCommandsState ViewCommands;

void FitAll() {
  // The extent placeholder leaves these as they are; the view then shows a sheet of 420 x 300
  // drawing units, the box the store gives for an empty picture.
  float xmin = 0.0f, ymin = 0.0f, xmax = 420.0f, ymax = 300.0f;
  RedrawChain.BUF_EXTENT(xmin, ymin, xmax, ymax);
  SetWindow(xmin, ymin, xmax, ymax);
  ViewCommands.StorePaneView();
  Redraw();
}

void ViewCommandsStart() {
  ViewCommands = ViewCommandsState{};
  // Every menu waits through the view's key reader, so that the view commands work in any menu.
  MenuTable.ReadMenuKey = ReadViewKey;
}

void ZoomWindowPlaceholder(float&, float&, float&, float&, KeyCode&) { NotDefined("ZoomWindow"); }

void NextLanguage() {
  TextScreen.LanguageIndex = TextScreen.LanguageIndex + 1;
  if (TextScreen.LanguageIndex > 3) TextScreen.LanguageIndex = 1;
}

void NextColourScheme() {
  const int m = TextScreen.ColorScheme;
  SetColorScheme(m >= 0 && m < 4 ? m + 1 : 0);
}

namespace {

// The keys that ReadViewKey carries out through ViewCommand. Ctrl-E is not among them: only
// the cursor passes it on as a command.
constexpr std::string_view kCommandKeys =
    "\x02\x04\x09\x0B\x0E\x11\x12\x16\x1A!$,.;<>@BEGRVZbegrvz";

bool IsCommandKey(KeyCode key) {
  return kCommandKeys.find(static_cast<char>(key)) != kCommandKeys.npos;
}

// The working frame becomes the screen plane through the world origin. The projection reads
// the view matrix itself, so nothing needs refreshing first.
void FrameOnScreenPlane() {
  View.FrameAxes = View.ViewMatrix;
  View.FrameOrigin = {0.0f, 0.0f, 0.0f};
  View.FrameDepth = 0.0f;
  DropCursorOnWorkPlane();
  Redraw();
}

// "Z": the zoom window's rectangle fills the pane unless its input was cancelled.
void ZoomCommand() {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  KeyCode key = kEsc;  // a zoom window that never ran counts as cancelled
  ViewCommands.ZoomWindow(x1, y1, x2, y2, key);
  if (key == kEnter || key == kEsc || key == '[' || key == ']') return;
  SetWindow(x1, y1, x2, y2);
  ViewCommands.StorePaneView();
  Redraw();
}

void SetRotationStep(double s, double c) {
  View.RotStepSin = s;
  View.RotStepCos = c;
  View.ArrowMode = 1;
}

void SetPanStep(int divisor) {
  View.ArrowMode = 0;
  SetPanSteps(divisor);
}

// The four arrow directions of a pan or rotation group: Up, Down, Left, Right.
enum class Arrow { kNone, kUp, kDown, kLeft, kRight };

void PanArrow(Arrow a) {
  switch (a) {
    case Arrow::kUp:
      Pan(0, 1);
      break;
    case Arrow::kDown:
      Pan(0, -1);
      break;
    case Arrow::kLeft:
      Pan(-1, 0);
      break;
    case Arrow::kRight:
      Pan(1, 0);
      break;
    case Arrow::kNone:
      break;
  }
}

void RotateArrow(Arrow a) {
  const double s = View.RotStepSin, c = View.RotStepCos;
  switch (a) {
    case Arrow::kUp:
      RotateView(1, -s, c);
      break;
    case Arrow::kDown:
      RotateView(1, s, c);
      break;
    case Arrow::kLeft:
      RotateView(2, s, c);
      break;
    case Arrow::kRight:
      RotateView(2, -s, c);
      break;
    case Arrow::kNone:
      break;
  }
}

Arrow PlainArrow(KeyCode ext) {
  switch (ext) {
    case kExtUp:
      return Arrow::kUp;
    case kExtDown:
      return Arrow::kDown;
    case kExtLeft:
      return Arrow::kLeft;
    case kExtRight:
      return Arrow::kRight;
    default:
      return Arrow::kNone;
  }
}

Arrow CtrlArrow(KeyCode ext) {
  switch (ext) {
    case kExtCtrlUp:
      return Arrow::kUp;
    case kExtCtrlDown:
      return Arrow::kDown;
    case kExtCtrlLeft:
      return Arrow::kLeft;
    case kExtCtrlRight:
      return Arrow::kRight;
    default:
      return Arrow::kNone;
  }
}

// Zoom, pan and rotation of one extended key; every other code changes nothing.
void ApplyExtendedKey(KeyCode ext) {
  if (ext == kExtPgUp && View.XScale > kMinXScale) ScaleView(1.0L / 1.5L);
  if (ext == kExtPgDn) ScaleView(1.5L);
  if (View.ArrowMode == 0) {
    PanArrow(PlainArrow(ext));
    RotateArrow(CtrlArrow(ext));
  } else {
    RotateArrow(PlainArrow(ext));
    PanArrow(CtrlArrow(ext));
  }
  if (ext == kExtShiftUp || ext == kExtShiftLeft) RotateView(3, View.RotStepSin, View.RotStepCos);
  if (ext == kExtShiftRight || ext == kExtShiftDown)
    RotateView(3, -View.RotStepSin, View.RotStepCos);
}

}  // namespace

void ScaleView(long double factor) {
  View.XScale = static_cast<float>(View.XScale * factor);
  View.YScale = static_cast<float>(View.YScale * factor);
  View.ZScale = static_cast<float>(View.ZScale * factor);
}

void Pan(int dx, int dy) {
  View.XCentre =
      static_cast<float>(View.XCentre - static_cast<long double>(dx) * View.PanStepX * View.XScale);
  View.YCentre =
      static_cast<float>(View.YCentre - static_cast<long double>(dy) * View.PanStepY * View.YScale);
}

void ViewCommand(KeyCode key) {
  switch (key) {
    case kCtrlB:
      ViewCommands.FitAllPanes();
      break;
    case kCtrlD:
      HookSlots.DeleteLastHook();
      break;
    case kCtrlE:
    case 'E':
    case 'e':
      FrameOnScreenPlane();
      break;
    case kTab:
      ViewCommands.NextPane();
      break;
    case kCtrlK:
      NextLanguage();
      Redraw();
      break;
    case kCtrlN:
    case kCtrlQ:
      RedrawChain.DecorationsHook();
      Redraw();
      break;
    case kCtrlR:
      ViewCommands.RedrawAllPanes();
      break;
    case kCtrlV:
      ViewCommands.SaveView();
      break;
    case kCtrlZ:
      HookSlots.CtrlZHook();
      break;
    case '!':
      ViewCommands.OnePaneLayout();
      break;
    case '@':
      ViewCommands.TwoPaneLayout();
      break;
    case '$':
      ViewCommands.FourPaneLayout();
      break;
    case ',':
      SetRotationStep(kRotStep15Sin, kRotStep15Cos);
      break;
    case '<':
      SetRotationStep(kRotStep5Sin, kRotStep5Cos);
      break;
    case '.':
      SetPanStep(4);
      break;
    case '>':
      SetPanStep(8);
      break;
    case ';':
      NextColourScheme();
      Redraw();
      break;
    case 'B':
    case 'b':
      FitAll();
      break;
    case 'G':
    case 'g':
      ViewCommands.SetDepth();
      break;
    case 'R':
    case 'r':
      Redraw();
      break;
    case 'V':
    case 'v':
      ViewCommands.CallView();
      ClearPane();
      Redraw();
      break;
    case 'Z':
    case 'z':
      ZoomCommand();
      break;
    default:
      break;
  }
}

void ReadViewKey(KeyCode& key) {
  Device.ShowMouse();
  key = Device.ReadKey();
  KeyCode ext = 0;
  HitKeyPanel(key, ext);
  Device.HideMouse();
  if (key != 0) {
    const MenuRepaintHeld held;
    if (IsCommandKey(key)) {
      ViewCommand(key);
      if (key != kCtrlZ) key = '0';
    } else if (key == 'X' || key == 'x') {
      ViewCommands.GridStepCommand();
      key = '0';
    }
    return;
  }
  if (ext == 0) ext = Device.ReadKeyRaw();
  ApplyExtendedKey(ext);
  ViewCommands.StorePaneView();
  Redraw();
}
