// Test support for the view's interactive tools: a headless window of 800 x 456 pixels (a
// picture area of 800 x 400 above the four text lines) with the window device, the view
// started, a small picture that clears its pane like the application's does, and no real-time
// pauses.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/scripted_keys.h"

inline constexpr int kViewWindowW = 800;
inline constexpr int kViewWindowH = 456;

// The test picture: ClearPane, then a cross through the world origin, 100 units each way.
void CrossPicture();

// The framebuffer's pixels as they stand.
std::vector<std::uint32_t> ScreenPixels();

class ViewWindow : public ScriptedSystem {
 protected:
  void SetUp() override;
  // Runs the key script through the headless window at the fixture's size.
  void Script(std::string_view keys) { Keys(keys, kViewWindowW, kViewWindowH); }
};
