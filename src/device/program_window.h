// The program window: its key queue, mouse state, caption and repaint hook, and the backend
// slots through which a platform (an SDL window or the headless key script) feeds it.
// Messages are processed only inside PumpMessages, so nothing here needs a lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/device_table.h"

inline constexpr int kKeyQueueSize = 64;

struct KeyQueue {
  std::array<KeyCode, kKeyQueueSize> keys{};  // oldest first
  std::int32_t count = 0;                     // 0..64
};

struct MouseState {
  int x = 0;        // last position in client pixels
  int y = 0;
  int buttons = 0;  // 0 after a move, 1 after a left press, 2 after a right press
};

// What a platform provides to the window. Filled at start with a backend that has no screen.
struct WindowBackend {
  // Creates the window; false when no display can be opened.
  bool (*Open)(const std::string& caption1251) = [](const std::string&) { return true; };
  // Handles every pending platform event; waits up to timeoutMs for one when none is pending.
  void (*ProcessEvents)(int timeoutMs) = [](int) {};
  // Shows the framebuffer on the screen (rate-limited by the backend where that matters).
  void (*Present)() = [] {};
  void (*Destroy)() = [] {};
  void (*WarpMouse)(int screenX, int screenY) = [](int, int) {};
  void (*MouseScreen)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*ClientOrigin)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*ShowCursor)(bool visible) = [](bool) {};
  // Ends the process with the exit code (backends flush screenshots first).
  [[noreturn]] void (*Exit)(int code) = nullptr;
};

struct WindowState {
  KeyQueue queue;
  MouseState mouse;
  std::string caption;          // code page 1251
  bool created = false;
  int cursorCounter = 0;        // the cursor is visible while >= 0
  void (*RepaintHook)() = [] {};
  WindowBackend backend;
};

extern WindowState Window;

// Module start: the window class, the mouse state and the repaint hook take their defaults.
void RegisterWindowClass();
void OpenWindow();
[[noreturn]] void CloseWindow();
// Appends one key; a full queue drops its oldest key.
void Enqueue(KeyCode c);
// Handles pending events, then tells whether a key is waiting.
bool PumpMessages();
// Waits for a key and removes the oldest one.
KeyCode NextKey();
