/*
 * Builds the view fixture on top of ScriptedSystem: window device, window size, the view's start,
 * and then the test picture.
 */
#include "support/view_window.h"

#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "view/redraw.h"
#include "view/view_transform.h"

void CrossPicture() {
  ClearPane();
  View.WorldMoveTo(-100.0f, 0.0f, 0.0f);
  View.WorldLineTo(100.0f, 0.0f, 0.0f);
  View.WorldMoveTo(0.0f, -100.0f, 0.0f);
  View.WorldLineTo(0.0f, 100.0f, 0.0f);
}

std::vector<std::uint32_t> ScreenPixels() { return Screen.pixels; }

void ViewWindow::SetUp() {
  ScriptedSystem::SetUp();
  InstallWindowDevice();
  // The base SetUp asked for the default 1024 x 768; this changes it to 800 x 456.
  Script("");
  Device.Delay = [](int) {};
  RedrawChain.InitViewHook();
  RedrawChain.PictureHook = CrossPicture;
}
