#include "device/framebuffer.h"

#include <algorithm>

Framebuffer Screen;

void Framebuffer::Resize(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == width && h == height) return;
  std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < std::min(h, height); ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, std::min(w, width),
                next.begin() + static_cast<std::ptrdiff_t>(y) * w);
  width = w;
  height = h;
  pixels = std::move(next);
}

void FramebufferStart() { Screen = Framebuffer{}; }
