// Test support: feeding keys, mouse events and close requests to a fresh system through the
// headless backend, and seeing the end of a program run without the test process exiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "device/device_table.h"
#include "support/fresh_system.h"

// Thrown where the program would end the process (script used up, confirmed close,
// CloseGraph): code is the exit status.
struct ProgramEnded {
  int code = 0;
};

// Makes the window headless with this key script at client size w x h, makes a program end
// throw ProgramEnded, and opens the window (the framebuffer takes the size). A script error
// fails the current test.
void UseKeyScript(std::string_view script, int w = 1024, int h = 768);

// Reads raw keys (NextKey) until the program ends; returns them in order. exitCode, when
// given, receives the exit status.
std::vector<KeyCode> ReadKeysToEnd(int* exitCode = nullptr);

// Puts the window device on the scripted window; a repaint of the window redraws the empty
// picture pane and then what waits in the text area, as the program's repaint does. Delays take
// no time.
void UseRepaintingWindow();

// Opens the scripted window at w x h with the script, lays the screen out, runs `show` (which
// reads the script's keys) and returns the screen it leaves.
std::vector<std::uint32_t> ScreenAfter(std::string_view script, int w, int h,
                                       const std::function<void()>& show);

// A fresh system whose window is headless with an empty script until a test calls Keys.
class ScriptedSystem : public FreshSystem {
 protected:
  void SetUp() override;
  // Replaces the key script (and opens the window when it is not open yet).
  void Keys(std::string_view script, int w = 1024, int h = 768) { UseKeyScript(script, w, h); }
};
