/*
 * The question box is put through its keys, clicks, close event and drawing without a display.
 * SetUp opens a plain Yes/No box, and a test that needs other text or the three-button form opens
 * another over it. Events are built by hand and passed to QuestionBoxTakes, whose result tells
 * whether the box took the event. The tests then read QuestionBox.answer, which is -1 until
 * something is chosen, or the pixels of QuestionBox.canvas. SDL has to be loaded and started
 * before the first box opens, and it is shut down after the last one.
 */
#include "device/platform/sdl_question_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "device/platform/sdl_library.h"
#include "device/program_window.h"
#include "dialog/stroke_font.h"
#include "support/fresh_system.h"

namespace {

// SDL's offscreen driver gives real windows with surfaces and no display.
class QuestionBoxTest : public FreshSystem {
 protected:
  static void SetUpTestSuite() {
    // SDL picks its video driver in SDL_Init, so the variable has to be set before that call; the
    // final 1 overrides a value from the caller's environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    ASSERT_TRUE(LoadSdl(error)) << error;  // the box reaches SDL through the loaded table
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    FreshSystem::SetUp();
    ASSERT_TRUE(
        OpenQuestionBox(nullptr, std::string("                  Закончить работу?"_866), "Exit"));
  }
  void TearDown() override { CloseQuestionBox(); }

  // The window id is read at the moment of the call, so a key must be built after the box it is
  // meant for has been opened. Only the scancode is filled in; the key symbol stays zero.
  static SDL_Event Key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = QuestionBox.windowId;
    e.key.keysym.scancode = code;
    return e;
  }
  static SDL_Event Button(Uint32 type, SDL_Point at) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = QuestionBox.windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
  }
  static SDL_Point CentreOf(int button) {
    const SDL_Rect r = QuestionButtonRect(button);
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // The colours inside a rectangle of the canvas.
  static std::set<std::uint32_t> ColoursIn(const SDL_Rect& r) {
    std::set<std::uint32_t> out;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) out.insert(QuestionBox.canvas.At(x, y));
    return out;
  }
};

TEST_F(QuestionBoxTest, KeysAnswerWithTheFocusedButtonOrTheirOwn) {
  struct Case {
    std::vector<SDL_Scancode> keys;
    int answer;
  };
  const Case cases[] = {
      {{SDL_SCANCODE_RETURN}, 1},
      {{SDL_SCANCODE_KP_ENTER}, 1},
      {{SDL_SCANCODE_SPACE}, 1},
      {{SDL_SCANCODE_ESCAPE}, 0},
      {{SDL_SCANCODE_N}, 0},
      {{SDL_SCANCODE_Y}, 1},
      {{SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN}, 0},
      {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}, 0},
      {{SDL_SCANCODE_TAB, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 1},
      {{SDL_SCANCODE_TAB, SDL_SCANCODE_Y}, 1},
      {{SDL_SCANCODE_A, SDL_SCANCODE_F4}, -1},
  };
  for (const Case& c : cases) {
    // Opening again must reset both answer and focus: the case before the last leaves 1, while the
    // last expects -1. Keys that answer nothing, such as A, still have to be taken.
    ASSERT_TRUE(OpenQuestionBox(nullptr, "?", "Exit"));
    for (SDL_Scancode k : c.keys) EXPECT_TRUE(QuestionBoxTakes(Key(k)));
    EXPECT_EQ(QuestionBox.answer, c.answer) << "first key " << c.keys[0];
  }
}

// All three clicks go to one box, so the last one also shows that a press released elsewhere
// leaves nothing behind that spoils the next click.
TEST_F(QuestionBoxTest, AClickAnswersOnlyWhenReleasedOverThePressedButton) {
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONDOWN, CentreOf(1)));
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONUP, CentreOf(0)));
  EXPECT_EQ(QuestionBox.answer, -1) << "pressed on Yes, released on No";
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONDOWN, CentreOf(0)));
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONUP, {1, 1}));
  EXPECT_EQ(QuestionBox.answer, -1) << "pressed on No, released beside it";
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONDOWN, CentreOf(0)));
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONUP, CentreOf(0)));
  EXPECT_EQ(QuestionBox.answer, 0);
}

TEST_F(QuestionBoxTest, ClosingTheBoxAnswersNoAndOtherWindowsEventsAreLeft) {
  SDL_Event other = Key(SDL_SCANCODE_RETURN);
  // An id one higher belongs to some window other than the box. Neither this Return nor the quit
  // event may be taken or change the answer.
  other.key.windowID = QuestionBox.windowId + 1;
  EXPECT_FALSE(QuestionBoxTakes(other));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(QuestionBoxTakes(quit));
  EXPECT_EQ(QuestionBox.answer, -1);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = QuestionBox.windowId;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_TRUE(QuestionBoxTakes(close));
  EXPECT_EQ(QuestionBox.answer, 0);
}

TEST_F(QuestionBoxTest, TheQuestionIsLetteredCentredWithoutItsPaddingAndFocusIsShown) {
  const Framebuffer& c = QuestionBox.canvas;
  // Ink lies only in the text's own cells, centred: the 18 blanks of padding do not shift it.
  int left = c.width, right = -1;
  // Only rows above the buttons are scanned, because the button labels are black too. Without ink,
  // right stays -1 and the assertion below stops the test.
  for (int y = 0; y < QuestionButtonRect(1).y; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.At(x, y) == 0x000000) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, 0) << "no text drawn";
  // Centred ink has left + right close to the width. Were the 18 blanks counted, the ink would sit
  // 9 cells of 10 pixels too far right and the sum would be off by about 180.
  EXPECT_NEAR(left + right, c.width, 12);
  EXPECT_NEAR(right - left, 17 * 10, 12);
  // The focus edge goes from Yes to No with Tab.
  const auto edge = [](int button) {
    // The top pixel row of the button is enough to tell whether the focus colour is there.
    const SDL_Rect r = QuestionButtonRect(button);
    return ColoursIn({r.x, r.y, r.w, 1}).count(0x0078D7) > 0;
  };
  EXPECT_TRUE(edge(1));
  EXPECT_FALSE(edge(0));
  QuestionBoxTakes(Key(SDL_SCANCODE_TAB));
  EXPECT_FALSE(edge(1));
  EXPECT_TRUE(edge(0));
  for (int button : {0, 1})
    EXPECT_TRUE(ColoursIn(QuestionButtonRect(button)).count(0x000000)) << "unlabelled " << button;
}

// The close question of unsaved work: two lines, three buttons in a row that do not overlap,
// back focused, and the keys of the key scripts' answers.
TEST_F(QuestionBoxTest, UnsavedWorkHasTwoLinesAndThreeButtonsWithBackFocused) {
  const std::string text = std::string("                  Закончить работу?"_866) + "\n" +
                           std::string("Параметры не сохранены"_866);
  ASSERT_TRUE(OpenSaveQuestionBox(nullptr, text, "Exit"));
  // One number serves both as the button's index for QuestionButtonRect and as the answer it
  // gives.
  const int save = static_cast<int>(CloseAnswer::kSaveAndEnd);
  const int end = static_cast<int>(CloseAnswer::kEnd);
  const int back = static_cast<int>(CloseAnswer::kBack);
  const Framebuffer& c = QuestionBox.canvas;
  const SDL_Rect s = QuestionButtonRect(save), e = QuestionButtonRect(end),
                 b = QuestionButtonRect(back);
  EXPECT_LT(s.x + s.w, e.x);
  EXPECT_LT(e.x + e.w, b.x);
  EXPECT_EQ(s.y, b.y);
  EXPECT_GT(s.x, 0);
  EXPECT_LT(b.x + b.w, c.width);
  EXPECT_LT(b.y + b.h, c.height);
  // Equal margins make the left edge plus the right edge equal the width. The 1 allows for
  // rounding: a 300 wide row in 401 pixels starts at 50 and ends at 350, which sums to 400.
  EXPECT_NEAR(s.x + (b.x + b.w), c.width, 1) << "the row is centred";
  // Ink on two text lines above the buttons (bands of rows), each centred without its padding.
  struct Band {
    int bottom, left, right;
  };
  std::vector<Band> bands;
  for (int y = 0; y < s.y; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.At(x, y) != 0x000000) continue;
      // A band ends at the first row without ink. With ink in rows 20 to 30 and 45 to 55, row 45
      // finds a bottom of 30, less than 44, and starts the second band.
      if (bands.empty() || bands.back().bottom < y - 1) bands.push_back({y, x, x});
      Band& band = bands.back();
      band = {y, std::min(band.left, x), std::max(band.right, x)};
    }
  }
  ASSERT_EQ(bands.size(), 2u) << "two lines of text";
  for (const Band& band : bands) EXPECT_NEAR(band.left + band.right, c.width, 12);
  // The second line has 22 characters, so 21 steps of 10 pixels lie between its first and last
  // cells.
  EXPECT_NEAR(bands[1].right - bands[1].left, 21 * 10, 12);
  for (int answer : {save, end, back})
    EXPECT_TRUE(ColoursIn(QuestionButtonRect(answer)).count(0x000000)) << "unlabelled " << answer;
  const auto focused = [](int answer) {
    const SDL_Rect r = QuestionButtonRect(answer);
    return ColoursIn({r.x, r.y, r.w, 1}).count(0x0078D7) > 0;
  };
  EXPECT_TRUE(focused(back));
  EXPECT_FALSE(focused(save));
  EXPECT_FALSE(focused(end));

  struct Case {
    std::vector<SDL_Scancode> keys;
    int answer;
  };
  // Focus starts on back, the last of save, end, back, and wraps both ways: Right twice goes to
  // save and then end, Left twice to end and then save.
  const Case cases[] = {
      {{SDL_SCANCODE_RETURN}, back},
      {{SDL_SCANCODE_ESCAPE}, back},
      {{SDL_SCANCODE_N}, back},
      {{SDL_SCANCODE_Y}, end},
      {{SDL_SCANCODE_S}, save},
      {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, save},  // round from the last to the first
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, end},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, save},
      {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}, end},
      {{SDL_SCANCODE_A, SDL_SCANCODE_F4}, -1},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(OpenSaveQuestionBox(nullptr, text, "Exit"));
    for (SDL_Scancode key : k.keys) EXPECT_TRUE(QuestionBoxTakes(Key(key)));
    EXPECT_EQ(QuestionBox.answer, k.answer) << "first key " << k.keys[0];
  }
  ASSERT_TRUE(OpenSaveQuestionBox(nullptr, text, "Exit"));
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONDOWN, CentreOf(save)));
  QuestionBoxTakes(Button(SDL_MOUSEBUTTONUP, CentreOf(save)));
  EXPECT_EQ(QuestionBox.answer, save);
}

TEST_F(QuestionBoxTest, LetteringTheBoxLeavesTheScreensTextSinkAlone) {
  static int calls = 0;
  Font.StrokeSink = [](float, float, float, int) { ++calls; };
  Font.TextEscapeMode = 1;
  // The box from SetUp was lettered before the sink was installed, so a new one is opened to draw
  // its text with the sink in place.
  ASSERT_TRUE(OpenQuestionBox(nullptr, "\\Exit|", "Exit"));
  EXPECT_EQ(calls, 0);
  // A count of zero could also mean that the sink had been replaced, so it is called directly to
  // show that it is still the test's own.
  Font.StrokeSink(0, 0, 0, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Font.TextEscapeMode, 1);
}

}  // namespace
