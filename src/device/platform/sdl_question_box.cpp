#include "device/platform/sdl_question_box.h"

#include <algorithm>
#include <cstring>

#include "base/codepage.h"
#include "device/program_window.h"

QuestionBoxState QuestionBox;

namespace {

// Sizes in pixels: the letters' cell, the buttons and the margins.
constexpr int kCellW = 10;
constexpr int kCellH = 14;
constexpr int kButtonW = 90;
constexpr int kButtonH = 30;
constexpr int kButtonGap = 20;
constexpr int kMargin = 28;
constexpr int kMinWidth = 300;
constexpr int kTextBaseline = kMargin + kCellH;
constexpr int kButtonTop = kTextBaseline + 26;
constexpr int kHeight = kButtonTop + kButtonH + 16;

constexpr std::uint32_t kFace = 0xF0F0F0;
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonHeld = 0xCCE4F7;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kFocusEdge = 0x0078D7;

std::string WithoutPadding(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

int TextWidth(std::size_t length) { return static_cast<int>(length) * kCellW; }

void FillRect(const SDL_Rect& r, std::uint32_t rgb) {
  Framebuffer& c = QuestionBox.canvas;
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, c.height); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, c.width); ++x) c.At(x, y) = rgb;
}

void FrameRect(SDL_Rect r, std::uint32_t rgb, int thickness) {
  for (int i = 0; i < thickness; ++i, ++r.x, ++r.y, r.w -= 2, r.h -= 2) {
    FillRect({r.x, r.y, r.w, 1}, rgb);
    FillRect({r.x, r.y + r.h - 1, r.w, 1}, rgb);
    FillRect({r.x, r.y, 1, r.h}, rgb);
    FillRect({r.x + r.w - 1, r.y, 1, r.h}, rgb);
  }
}

void DrawButton(int button, const char* label) {
  const SDL_Rect r = QuestionButtonRect(button);
  FillRect(r, QuestionBox.held == button ? kButtonHeld : kButtonFace);
  const bool focused = QuestionBox.focus == button;
  FrameRect(r, focused ? kFocusEdge : kButtonEdge, focused ? 2 : 1);
  const std::size_t n = std::strlen(label);
  Window.PaintLabel(QuestionBox.canvas, label, r.x + (r.w - TextWidth(n)) / 2,
                    r.y + (r.h + kCellH) / 2, kCellH, kCellW, kInk);
}

void Paint() {
  Framebuffer& c = QuestionBox.canvas;
  FillPixels(c.pixels.data(), c.pixels.size(), kFace);
  const std::string& text = QuestionBox.text;
  Window.PaintLabel(c, text, (c.width - TextWidth(text.size())) / 2, kTextBaseline, kCellH, kCellW,
                    kInk);
  DrawButton(1, "Yes");
  DrawButton(0, "No");
  ShowPixels(QuestionBox.window, c);
}

int ButtonAt(int x, int y) {
  const SDL_Point p{x, y};
  for (int button : {1, 0}) {
    const SDL_Rect r = QuestionButtonRect(button);
    if (SDL_PointInRect(&p, &r)) return button;
  }
  return -1;
}

void OnKey(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_N:
      QuestionBox.answer = 0;
      return;
    case SDL_SCANCODE_Y:
      QuestionBox.answer = 1;
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE:
      QuestionBox.answer = QuestionBox.focus;
      return;
    case SDL_SCANCODE_TAB:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
      QuestionBox.focus = 1 - QuestionBox.focus;
      Paint();
      return;
    default:
      return;
  }
}

void OnButton(const SDL_MouseButtonEvent& b) {
  if (b.button != SDL_BUTTON_LEFT) return;
  const int under = ButtonAt(b.x, b.y);
  if (b.type == SDL_MOUSEBUTTONDOWN) {
    QuestionBox.held = under;
    if (under >= 0) QuestionBox.focus = under;
  } else {
    if (under >= 0 && under == QuestionBox.held) QuestionBox.answer = under;
    QuestionBox.held = -1;
  }
  Paint();
}

void OnWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      QuestionBox.answer = 0;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ShowPixels(QuestionBox.window, QuestionBox.canvas);
      break;
    default:
      break;
  }
}

// The window an event is addressed to; 0 for events of no window.
Uint32 WindowOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

}  // namespace

SDL_Rect QuestionButtonRect(int button) {
  const int centre = QuestionBox.canvas.width / 2;
  const int x = button == 1 ? centre - kButtonGap / 2 - kButtonW : centre + kButtonGap / 2;
  return {x, kButtonTop, kButtonW, kButtonH};
}

bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption) {
  CloseQuestionBox();
  QuestionBox.text = WithoutPadding(text);
  const int w = std::max(kMinWidth, TextWidth(QuestionBox.text.size()) + 2 * kMargin);
  int px = 0, py = 0, pw = w, ph = kHeight;
  if (parent) {
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
  }
  const std::string title = cp::Cp866ToUtf8(caption);
  QuestionBox.window = SDL_CreateWindow(title.c_str(), px + (pw - w) / 2, py + (ph - kHeight) / 2,
                                        w, kHeight, SDL_WINDOW_HIDDEN);
  if (!QuestionBox.window) return false;
  QuestionBox.windowId = SDL_GetWindowID(QuestionBox.window);
  QuestionBox.canvas.Resize(w, kHeight);
  if (parent) SDL_SetWindowModalFor(QuestionBox.window, parent);
  SDL_ShowWindow(QuestionBox.window);
  SDL_RaiseWindow(QuestionBox.window);
  Paint();
  return true;
}

bool QuestionBoxTakes(const SDL_Event& e) {
  if (!QuestionBox.window || WindowOf(e) != QuestionBox.windowId) return false;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      OnWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
      OnKey(e.key.keysym);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      OnButton(e.button);
      break;
    default:
      break;
  }
  return true;
}

void CloseQuestionBox() {
  if (QuestionBox.window) SDL_DestroyWindow(QuestionBox.window);
  QuestionBox = QuestionBoxState{};
}

void ShowPixels(SDL_Window* window, const Framebuffer& pixels) {
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || SDL_LockSurface(surface) != 0) return;
  const int w = std::min(surface->w, pixels.width);
  const int h = std::min(surface->h, pixels.height);
  if (surface->format->format != SDL_PIXELFORMAT_RGB888) {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels.pixels.data(), pixels.width * 4,
                      surface->format->format, surface->pixels, surface->pitch);
  } else {
    auto* dst = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < h; ++y)
      std::memcpy(dst + static_cast<std::size_t>(y) * surface->pitch,
                  &pixels.pixels[static_cast<std::size_t>(y) * pixels.width],
                  static_cast<std::size_t>(w) * 4);
  }
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}
