/*
 * Feeds scripted input to the program and turns its process exit into a C++ exception.
 * UseKeyScript installs the events and the throwing exit hook; reading keys then uses up the
 * script until ProgramEnded unwinds to whoever catches it, as ReadKeysToEnd does.
 */
#include "support/scripted_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "device/framebuffer.h"
#include "device/key_script.h"
#include "device/platform/headless_backend.h"
#include "device/program_window.h"
#include "device/window_graphics.h"
#include "dialog/text_screen.h"
#include "view/redraw.h"

void UseKeyScript(std::string_view script, int w, int h) {
  HeadlessConfig config;
  config.width = w;
  config.height = h;
  KeyScriptError error;
  if (!ParseKeyScript(script, config.events, error))
    ADD_FAILURE() << "key script " << DescribeScriptError(error, true);
  InstallHeadlessBackend(std::move(config));
  Window.ExitProcess = [](int code) { throw ProgramEnded{code}; };
  // A window that is already open is not opened a second time; it gets a paint request with the
  // new size.
  if (Window.created)
    PaintRequest(w, h);
  else
    OpenWindow();
}

std::vector<KeyCode> ReadKeysToEnd(int* exitCode) {
  std::vector<KeyCode> keys;
  try {
    // Only the exception ends this loop; keys is declared outside the try block, so what was read
    // survives.
    for (;;) keys.push_back(NextKey());
  } catch (const ProgramEnded& end) {
    if (exitCode) *exitCode = end.code;
  }
  return keys;
}

void UseRepaintingWindow() {
  InstallWindowDevice();
  Device.Delay = [](int) {};
  RedrawChain.PictureHook = ClearPane;
  Window.RepaintHook = [] {
    Redraw();
    RepaintTextArea();
  };
}

std::vector<std::uint32_t> ScreenAfter(std::string_view script, int w, int h,
                                       const std::function<void()>& show) {
  UseKeyScript(script, w, h);
  Redraw();
  show();
  return Screen.pixels;
}

void ScriptedSystem::SetUp() {
  FreshSystem::SetUp();
  UseKeyScript("");
}
