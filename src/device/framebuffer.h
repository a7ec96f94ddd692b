// The software framebuffer that the window device draws into: 32-bit xRGB pixels of the
// client area, row by row from the top. Backends only present it or write it to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Framebuffer {
  int width = 1;   // client width in pixels, at least 1
  int height = 1;  // client height in pixels, at least 1
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(1, 0);  // 0x00RRGGBB

  // New size (at least 1 x 1); the old picture is kept where it overlaps, the rest is black.
  void Resize(int w, int h);
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Sets count pixels from p on to colour with the C library's vectorised wide-character fill
// (a plain store loop runs at a fraction of the memory bandwidth).
void FillPixels(std::uint32_t* p, std::size_t count, std::uint32_t colour);

// The one framebuffer of the program window.
extern Framebuffer Screen;

void FramebufferStart();
