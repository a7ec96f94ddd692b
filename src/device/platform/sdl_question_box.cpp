#include "device/platform/sdl_question_box.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/codepage.h"
#include "device/platform/sdl_library.h"
#include "device/program_window.h"

QuestionBoxState QuestionBox;

namespace {

// Sizes in pixels: the letters' cell, the buttons and the margins.
constexpr int kCellW = 10;
constexpr int kCellH = 14;
constexpr int kButtonW = 90;  // the least width of a button
constexpr int kButtonH = 30;
constexpr int kButtonGap = 20;
constexpr int kMargin = 28;
constexpr int kMinWidth = 300;
constexpr int kTextBaseline = kMargin + kCellH;  // of the first line
constexpr int kLineStep = kCellH + 8;
constexpr int kButtonsBelowText = 26;  // from the last line's baseline to the buttons' top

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

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(WithoutPadding(text.substr(from, end - from)));
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

int TextWidth(std::size_t length) { return static_cast<int>(length) * kCellW; }

int ButtonWidth(const QuestionButton& b) {
  return std::max(kButtonW, TextWidth(b.label.size()) + 2 * kCellW);
}

int ButtonRowWidth(const std::vector<QuestionButton>& buttons) {
  int w = 0;
  for (const QuestionButton& b : buttons) w += ButtonWidth(b);
  return w + kButtonGap * (static_cast<int>(buttons.size()) - 1);
}

int ButtonTop(std::size_t lineCount) {
  return kTextBaseline + kLineStep * (static_cast<int>(lineCount) - 1) + kButtonsBelowText;
}

// The box's size and its buttons' places, centred in a row under the text.
void LayOut(int& w, int& h) {
  QuestionBoxState& q = QuestionBox;
  std::size_t longest = 0;
  for (const std::string& line : q.lines) longest = std::max(longest, line.size());
  const int row = ButtonRowWidth(q.buttons);
  w = std::max({kMinWidth, TextWidth(longest) + 2 * kMargin, row + 2 * kMargin});
  const int top = ButtonTop(q.lines.size());
  h = top + kButtonH + 16;
  int x = (w - row) / 2;
  for (QuestionButton& b : q.buttons) {
    b.place = {x, top, ButtonWidth(b), kButtonH};
    x += b.place.w + kButtonGap;
  }
}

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

void DrawButton(const QuestionButton& b) {
  const SDL_Rect& r = b.place;
  FillRect(r, QuestionBox.held == b.answer ? kButtonHeld : kButtonFace);
  const bool focused = QuestionBox.focus == b.answer;
  FrameRect(r, focused ? kFocusEdge : kButtonEdge, focused ? 2 : 1);
  Window.PaintLabel(QuestionBox.canvas, b.label, r.x + (r.w - TextWidth(b.label.size())) / 2,
                    r.y + (r.h + kCellH) / 2, kCellH, kCellW, kInk);
}

void Paint() {
  Framebuffer& c = QuestionBox.canvas;
  FillPixels(c.pixels.data(), c.pixels.size(), kFace);
  int baseline = kTextBaseline;
  for (const std::string& line : QuestionBox.lines) {
    Window.PaintLabel(c, line, (c.width - TextWidth(line.size())) / 2, baseline, kCellH, kCellW,
                      kInk);
    baseline += kLineStep;
  }
  for (const QuestionButton& b : QuestionBox.buttons) DrawButton(b);
  ShowPixels(QuestionBox.window, c);
}

int ButtonAt(int x, int y) {
  const SDL_Point p{x, y};
  for (const QuestionButton& b : QuestionBox.buttons)
    if (SDL_PointInRect(&p, &b.place)) return b.answer;
  return -1;
}

// The focus moves by step buttons along the row, round from one end to the other.
void MoveFocus(int step) {
  const std::vector<QuestionButton>& buttons = QuestionBox.buttons;
  const int n = static_cast<int>(buttons.size());
  int at = 0;
  while (at < n && buttons[at].answer != QuestionBox.focus) ++at;
  QuestionBox.focus = buttons[((at + step) % n + n) % n].answer;
  Paint();
}

void OnKey(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_ESCAPE:
      QuestionBox.answer = kQuestionRefused;
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE:
      QuestionBox.answer = QuestionBox.focus;
      return;
    case SDL_SCANCODE_TAB:
      MoveFocus((k.mod & KMOD_SHIFT) ? -1 : 1);
      return;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_DOWN:
      MoveFocus(1);
      return;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_UP:
      MoveFocus(-1);
      return;
    default:
      break;
  }
  for (const QuestionButton& b : QuestionBox.buttons)
    if (b.letter == k.scancode) QuestionBox.answer = b.answer;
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
      QuestionBox.answer = kQuestionRefused;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ShowPixels(QuestionBox.window, QuestionBox.canvas);
      break;
    default:
      break;
  }
}

// Makes the box's window hidden, as a dialog of parent for the window manager: its type is
// set while the window is made (X11 reads the hint only then), transient-for after.
SDL_Window* MakeDialogWindow(SDL_Window* parent, const std::string& caption, SDL_Rect r) {
  const char* before = SdlLib.SDL_GetHint(SDL_HINT_X11_WINDOW_TYPE);
  const std::string kept = before ? before : "";
  SdlLib.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  const std::string title = cp::Cp866ToUtf8(caption);
  SDL_Window* window =
      SdlLib.SDL_CreateWindow(title.c_str(), r.x, r.y, r.w, r.h, SDL_WINDOW_HIDDEN);
  SdlLib.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, kept.c_str());
  if (window && parent) SdlLib.SDL_SetWindowModalFor(window, parent);
  return window;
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

SDL_Rect QuestionButtonRect(int answer) {
  for (const QuestionButton& b : QuestionBox.buttons)
    if (b.answer == answer) return b.place;
  return {};
}

bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption) {
  return OpenQuestionBox(parent, text, caption,
                         {{"Yes", 1, SDL_SCANCODE_Y}, {"No", kQuestionRefused, SDL_SCANCODE_N}}, 1);
}

bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption,
                     std::vector<QuestionButton> buttons, int focus) {
  CloseQuestionBox();
  QuestionBox.lines = LinesOf(text);
  QuestionBox.buttons = std::move(buttons);
  QuestionBox.focus = focus;
  int w = 0, h = 0;
  LayOut(w, h);
  int px = 0, py = 0, pw = w, ph = h;
  if (parent) {
    SdlLib.SDL_GetWindowPosition(parent, &px, &py);
    SdlLib.SDL_GetWindowSize(parent, &pw, &ph);
  }
  QuestionBox.window =
      MakeDialogWindow(parent, caption, {px + (pw - w) / 2, py + (ph - h) / 2, w, h});
  if (!QuestionBox.window) return false;
  QuestionBox.windowId = SdlLib.SDL_GetWindowID(QuestionBox.window);
  QuestionBox.canvas.Resize(w, h);
  SdlLib.SDL_ShowWindow(QuestionBox.window);
  SdlLib.SDL_RaiseWindow(QuestionBox.window);
  Paint();
  return true;
}

bool OpenSaveQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption) {
  static_assert(static_cast<int>(CloseAnswer::kBack) == kQuestionRefused);
  const auto answer = [](CloseAnswer a) { return static_cast<int>(a); };
  return OpenQuestionBox(
      parent, text, caption,
      {{Window.ChooseLabel("Сохранить;Save"_866), answer(CloseAnswer::kSaveAndEnd), SDL_SCANCODE_S},
       {Window.ChooseLabel("Не сохранять;Do not save"_866), answer(CloseAnswer::kEnd),
        SDL_SCANCODE_Y},
       {Window.ChooseLabel("Отмена;Cancel"_866), answer(CloseAnswer::kBack), SDL_SCANCODE_N}},
      answer(CloseAnswer::kBack));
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
  if (QuestionBox.window) SdlLib.SDL_DestroyWindow(QuestionBox.window);
  QuestionBox = QuestionBoxState{};
}

void BringQuestionBoxForward() {
  if (QuestionBox.window) SdlLib.SDL_RaiseWindow(QuestionBox.window);
}

void ShowPixels(SDL_Window* window, const Framebuffer& pixels) {
  SDL_Surface* surface = window ? SdlLib.SDL_GetWindowSurface(window) : nullptr;
  if (!surface || SdlLib.SDL_LockSurface(surface) != 0) return;
  const int w = std::min(surface->w, pixels.width);
  const int h = std::min(surface->h, pixels.height);
  if (surface->format->format != SDL_PIXELFORMAT_RGB888) {
    SdlLib.SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels.pixels.data(), pixels.width * 4,
                             surface->format->format, surface->pixels, surface->pitch);
  } else {
    auto* dst = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < h; ++y)
      std::memcpy(dst + static_cast<std::size_t>(y) * surface->pitch,
                  &pixels.pixels[static_cast<std::size_t>(y) * pixels.width],
                  static_cast<std::size_t>(w) * 4);
  }
  SdlLib.SDL_UnlockSurface(surface);
  SdlLib.SDL_UpdateWindowSurface(window);
}
