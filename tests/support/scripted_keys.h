// Test support: feeding keys, mouse events and close requests to a fresh system through the
// headless backend, and seeing the end of a program run without the test process exiting.
#pragma once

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

// A fresh system whose window is headless with an empty script until a test calls Keys.
class ScriptedSystem : public FreshSystem {
 protected:
  void SetUp() override;
  // Replaces the key script (and opens the window when it is not open yet).
  void Keys(std::string_view script, int w = 1024, int h = 768) { UseKeyScript(script, w, h); }
};
