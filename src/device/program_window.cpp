#include "device/program_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/codepage.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"

WindowState Window;

namespace {

// How long one wait for a platform event may block before the key loop looks again.
constexpr int kWaitMs = 500;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Present() {
  Window.backend.Present();
  Window.presentPending = false;
  Window.lastPresentMs = NowMs();
  if (Window.keyLog) {
    std::fprintf(Window.keyLog, "present %lld\n",
                 static_cast<long long>(NowUs() - Window.keyArrivedUs));
    std::fflush(Window.keyLog);
  }
}

void EnqueueExtended(KeyCode code) {
  Enqueue(0);
  Enqueue(code);
}

struct ExtendedRow {
  WindowKey key;
  bool ctrl;
  bool shift;
  KeyCode code;
};

// Searched from the top; Ctrl and Shift must match a row exactly.
constexpr std::array<ExtendedRow, 18> kExtendedTable = {{
    {WindowKey::kLeft, false, false, 75},
    {WindowKey::kRight, false, false, 77},
    {WindowKey::kUp, false, false, 72},
    {WindowKey::kDown, false, false, 80},
    {WindowKey::kLeft, true, false, 115},
    {WindowKey::kRight, true, false, 116},
    {WindowKey::kUp, true, false, 141},
    {WindowKey::kDown, true, false, 145},
    {WindowKey::kLeft, false, true, 155},
    {WindowKey::kRight, false, true, 157},
    {WindowKey::kUp, false, true, 152},
    {WindowKey::kDown, false, true, 160},
    {WindowKey::kPageUp, false, false, 73},
    {WindowKey::kPageDown, false, false, 81},
    {WindowKey::kHome, false, false, 71},
    {WindowKey::kEnd, false, false, 79},
    {WindowKey::kHome, true, false, 119},
    {WindowKey::kEnd, true, false, 117},
}};

// The byte a key gives through character translation (control keys and Ctrl+letter), or -1.
int ControlByte(WindowKey key, char letter, bool ctrl) {
  switch (key) {
    case WindowKey::kEnter:
      return 13;
    case WindowKey::kEscape:
      return 27;
    case WindowKey::kBackspace:
      return 8;
    case WindowKey::kTab:
      return 9;
    case WindowKey::kLetter:
      if (ctrl && letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
      return -1;
    default:
      return -1;
  }
}

}  // namespace

void NoKeySource(int) {
  std::fputs("nozzle: a key is awaited, but no window and no key script can deliver one\n", stderr);
  EndProgram(3);
}

void RegisterWindowClass() {
  if (Window.keyLog) std::fclose(Window.keyLog);
  Window = WindowState{};
}

void OpenWindow() {
  if (Window.created) return;
  Window.created = Window.backend.Open(Window.caption);
  int w = 1, h = 1;
  Window.backend.ClientSize(w, h);
  PaintRequest(w, h);
}

void CloseWindow() {
  if (Window.created) Window.backend.Destroy();
  Window.created = false;
  EndProgram(0);
}

void EndProgram(int code) {
  Window.backend.Finish();
  Window.AtExit();
  if (Window.keyLog) std::fflush(Window.keyLog);
  Window.ExitProcess(code);
  std::abort();  // an exit slot that returns leaves no sound way on
}

void Enqueue(KeyCode c) {
  KeyQueue& q = Window.queue;
  if (q.count == kKeyQueueSize) {
    std::copy(q.keys.begin() + 1, q.keys.end(), q.keys.begin());
    --q.count;
  }
  q.keys[q.count++] = c;
  if (Window.keyLog) {
    Window.keyArrivedUs = NowUs();
    std::fprintf(Window.keyLog, "%d\n", c);
    std::fflush(Window.keyLog);
  }
}

bool PumpMessages() {
  Window.backend.Poll();
  // Counted from the last present or the key that started the work, whichever is later: a
  // drawing shorter than the interval is shown once, finished, when the program next waits.
  if (NowMs() - std::max(Window.lastPresentMs, Window.keyTakenMs) >= kPollPresentMs) Present();
  return Window.queue.count > 0;
}

KeyCode NextKey() {
  Window.presentPending = true;
  Window.backend.Poll();
  while (Window.queue.count == 0) {
    if (Window.presentPending) Present();
    Window.backend.Wait(kWaitMs);
  }
  KeyQueue& q = Window.queue;
  const KeyCode c = q.keys[0];
  std::copy(q.keys.begin() + 1, q.keys.begin() + q.count, q.keys.begin());
  --q.count;
  Window.keyTakenMs = NowMs();
  return c;
}

bool StartKeyLog(const std::string& path) {
  if (Window.keyLog) std::fclose(Window.keyLog);
  Window.keyLog = std::fopen(path.c_str(), "w");
  return Window.keyLog != nullptr;
}

KeyCode ExtendedCode(WindowKey key, bool ctrl, bool shift) {
  for (const ExtendedRow& row : kExtendedTable)
    if (row.key == key && row.ctrl == ctrl && row.shift == shift) return row.code;
  return 0;
}

void KeyDown(WindowKey key, char letter, KeyModifiers mods) {
  if (mods.alt) return;
  if (const int b = ControlByte(key, letter, mods.ctrl); b >= 0) {
    Enqueue(static_cast<KeyCode>(b));
    return;
  }
  if (key == WindowKey::kSpace) {
    Enqueue(' ');
    return;
  }
  if (const KeyCode code = ExtendedCode(key, mods.ctrl, mods.shift); code != 0)
    EnqueueExtended(code);
}

int TypedByte(char32_t u) {
  if (u < 0x20 || u == 0x7F) return -1;
  return cp::FromUnicode(cp::kCp1251High, u);
}

void TypeCharacter(char32_t u) {
  if (const int b = TypedByte(u); b >= 0) Enqueue(static_cast<KeyCode>(b));
}

void MouseMove(int x, int y) {
  Window.mouse = {std::clamp(x, 0, 0xFFFF), std::clamp(y, 0, 0xFFFF), 0};
}

void MouseButtonDown(MouseButton button, int x, int y, bool onlyButtonHeld) {
  switch (button) {
    case MouseButton::kLeft:
      Window.mouse = {std::clamp(x, 0, 0xFFFF), std::clamp(y, 0, 0xFFFF), 1};
      Enqueue(' ');
      break;
    case MouseButton::kRight:
      Window.mouse = {std::clamp(x, 0, 0xFFFF), std::clamp(y, 0, 0xFFFF), 2};
      Enqueue(13);
      break;
    case MouseButton::kMiddle:
      if (onlyButtonHeld) Enqueue('B');
      break;
  }
}

void MouseWheel(int steps) {
  if (steps > 0) EnqueueExtended(81);
  if (steps < 0) EnqueueExtended(73);
}

void CloseRequest() {
  // Eighteen blanks centre the question in the platform's message box.
  if (Window.backend.AskYesNo(std::string("                  Закончить работу?"_866), "Exit"))
    CloseWindow();
}

void PaintRequest(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w != Screen.width || h != Screen.height) {
    if (Window.keyLog) {
      std::fprintf(Window.keyLog, "size %d %d\n", w, h);
      std::fflush(Window.keyLog);
    }
    Screen.Resize(w, h);
    // The new size has a new layout: the platform erases the client area before the repaint,
    // so no piece of the old screen is left where the new one draws nothing.
    FillPixels(Screen.pixels.data(), Screen.pixels.size(),
               kBackgroundShades[std::clamp(WindowDevice.backgroundMode, 0, 4)]);
    Window.RepaintHook();
  }
  Window.presentPending = true;
}
