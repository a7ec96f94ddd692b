#include "device/program_window.h"

#include <algorithm>
#include <cstdlib>

WindowState Window;

namespace {
[[noreturn]] void ExitProcess(int code) { std::exit(code); }
}  // namespace

void RegisterWindowClass() {
  Window = WindowState{};
  Window.backend.Exit = ExitProcess;
}

void OpenWindow() {
  if (Window.created) return;
  Window.created = Window.backend.Open(Window.caption);
}

void CloseWindow() {
  if (Window.created) Window.backend.Destroy();
  Window.created = false;
  Window.backend.Exit(0);
}

void Enqueue(KeyCode c) {
  KeyQueue& q = Window.queue;
  if (q.count == kKeyQueueSize) {
    std::copy(q.keys.begin() + 1, q.keys.end(), q.keys.begin());
    --q.count;
  }
  q.keys[q.count++] = c;
}

bool PumpMessages() {
  Window.backend.ProcessEvents(0);
  return Window.queue.count > 0;
}

KeyCode NextKey() {
  Window.backend.Present();
  while (!PumpMessages()) Window.backend.ProcessEvents(100);
  KeyQueue& q = Window.queue;
  const KeyCode c = q.keys[0];
  std::copy(q.keys.begin() + 1, q.keys.begin() + q.count, q.keys.begin());
  --q.count;
  return c;
}
