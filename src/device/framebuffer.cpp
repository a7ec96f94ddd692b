#include "device/framebuffer.h"

#include <algorithm>
#include <cwchar>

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

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "wmemset must store whole pixels");

void FillPixels(std::uint32_t* p, std::size_t count, std::uint32_t colour) {
  // Pixel values hold 24 bits, so every one is a valid wchar_t.
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(colour), count);
}

void FramebufferStart() { Screen = Framebuffer{}; }
