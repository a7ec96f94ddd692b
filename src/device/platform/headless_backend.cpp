#include "device/platform/headless_backend.h"

#include <cstdio>

#include "base/codepage.h"
#include "device/framebuffer.h"
#include "device/platform/png_file.h"

HeadlessState Headless;

namespace {

constexpr long kMsPerDay = 24L * 60 * 60 * 1000;

void WriteScreen(const std::string& file) {
  std::string error;
  if (WritePng(Screen, file, error)) return;
  std::fprintf(stderr, "nozzle: cannot write the screen to %s: %s\n", file.c_str(),
               cp::Cp866ToUtf8(error).c_str());
  NoteFailure(kOutputNotWritten);
}

// Events still in the script when the program ends were never delivered: the script and the
// program did not agree, and saying nothing would pass a broken dialogue as a good one.
void ReportUnusedEvents() {
  const std::vector<ScriptEvent>& events = Headless.config.events;
  if (Headless.next >= events.size()) return;
  const std::size_t left = events.size() - Headless.next;
  std::fprintf(stderr,
               "nozzle: the program ended with %zu event%s of the key script unused, from "
               "position %d on\n",
               left, left == 1 ? "" : "s", events[Headless.next].position);
  NoteFailure(kScriptKeysLeft);
}

void Deliver(const ScriptEvent& ev) {
  switch (ev.kind) {
    case ScriptEventKind::kType:
      Enqueue(ev.byte);
      break;
    case ScriptEventKind::kKey:
      KeyDown(ev.key, ev.letter, ev.mods);
      break;
    case ScriptEventKind::kClick:
      MouseButtonDown(MouseButton::kLeft, ev.x, ev.y, true);
      break;
    case ScriptEventKind::kRightClick:
      MouseButtonDown(MouseButton::kRight, ev.x, ev.y, true);
      break;
    case ScriptEventKind::kMiddleClick:
      // The middle button does not report its position; the mouse got there by moving.
      MouseMove(ev.x, ev.y);
      MouseButtonDown(MouseButton::kMiddle, ev.x, ev.y, true);
      break;
    case ScriptEventKind::kMove:
      MouseMove(ev.x, ev.y);
      break;
    case ScriptEventKind::kWheelUp:
      MouseWheel(1);
      break;
    case ScriptEventKind::kWheelDown:
      MouseWheel(-1);
      break;
    case ScriptEventKind::kResize:
      Headless.config.width = ev.x;
      Headless.config.height = ev.y;
      PaintRequest(ev.x, ev.y);
      break;
    case ScriptEventKind::kClose:
      Headless.answer = ev.answer;
      CloseRequest();
      break;
    case ScriptEventKind::kSnap:
      WriteScreen(ev.file);
      break;
  }
}

void Wait(int) {
  if (Headless.next >= Headless.config.events.size()) CloseWindow();
  Deliver(Headless.config.events[Headless.next++]);
}

}  // namespace

void InstallHeadlessBackend(HeadlessConfig config) {
  Headless = HeadlessState{};
  Headless.config = std::move(config);
  WindowBackend& b = Window.backend;
  b = WindowBackend{};
  b.ClientSize = [](int& w, int& h) {
    w = Headless.config.width;
    h = Headless.config.height;
  };
  b.Wait = Wait;
  b.WarpMouse = [](int x, int y) { MouseMove(x, y); };
  b.MouseScreen = [](int& x, int& y) {
    x = Window.mouse.x;
    y = Window.mouse.y;
  };
  // The plain question has no save button; with nothing to save, saving first ends as well.
  b.AskYesNo = [](const std::string&, const std::string&) {
    return Headless.answer != CloseAnswer::kBack;
  };
  b.AskSave = [](const std::string&, const std::string&) { return Headless.answer; };
  b.TimeOfDayMs = [] { return Headless.clockMs % kMsPerDay; };
  b.Sleep = [](int ms) { Headless.clockMs += ms > 0 ? ms : 0; };
  b.Finish = [] {
    ReportUnusedEvents();
    if (!Headless.config.screenshot.empty()) WriteScreen(Headless.config.screenshot);
  };
}
