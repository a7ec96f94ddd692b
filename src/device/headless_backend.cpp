#include "device/headless_backend.h"

#include <cstdio>

#include "device/framebuffer.h"
#include "device/png_file.h"

HeadlessState Headless;

namespace {

constexpr long kMsPerDay = 24L * 60 * 60 * 1000;

void WriteScreen(const std::string& file) {
  if (!WritePng(Screen, file))
    std::fprintf(stderr, "nozzle: cannot write the screen to %s\n", file.c_str());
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
      Headless.answer = ev.yes;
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
  b.AskYesNo = [](const std::string&, const std::string&) { return Headless.answer; };
  b.TimeOfDayMs = [] { return Headless.clockMs % kMsPerDay; };
  b.Sleep = [](int ms) { Headless.clockMs += ms > 0 ? ms : 0; };
  b.Finish = [] {
    if (!Headless.config.screenshot.empty()) WriteScreen(Headless.config.screenshot);
  };
}
