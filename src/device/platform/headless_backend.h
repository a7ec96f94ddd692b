// The headless backend: a window without a display. Its keys, mouse events, resizes and close
// requests come from a parsed key script, one event each time the program waits for a key, as
// if a person typed while watching the screen; polls during a drawing never see a scripted
// key, so no drawing is cut short. The framebuffer can be written to PNG mid-script and when
// the program ends.
#pragma once

#include <string>
#include <vector>

#include "device/key_script.h"

struct HeadlessConfig {
  int width = 1024;  // client size in pixels
  int height = 768;
  std::vector<ScriptEvent> events;  // the script, in order
  std::string screenshot;           // PNG written when the program ends; empty for none
};

struct HeadlessState {
  HeadlessConfig config;
  std::size_t next = 0;                     // index of the next event to deliver
  CloseAnswer answer = CloseAnswer::kBack;  // the scripted answer of the close being delivered
  // The virtual clock: milliseconds since the backend was installed, which stands for midnight.
  // Only pauses advance it.
  long clockMs = 0;
};

extern HeadlessState Headless;

// Makes the window headless with this script; the script's end is a confirmed close. Its clock
// is virtual: every delay keeps its order and its effect but takes no real time.
void InstallHeadlessBackend(HeadlessConfig config);
