#include "device/platform/sdl_question_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "dialog/stroke_font.h"
#include "support/fresh_system.h"

namespace {

// SDL's offscreen driver gives real windows with surfaces and no display.
class QuestionBoxTest : public FreshSystem {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    FreshSystem::SetUp();
    ASSERT_TRUE(
        OpenQuestionBox(nullptr, std::string("                  Закончить работу?"_866), "Exit"));
  }
  void TearDown() override { CloseQuestionBox(); }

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
    ASSERT_TRUE(OpenQuestionBox(nullptr, "?", "Exit"));
    for (SDL_Scancode k : c.keys) EXPECT_TRUE(QuestionBoxTakes(Key(k)));
    EXPECT_EQ(QuestionBox.answer, c.answer) << "first key " << c.keys[0];
  }
}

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
  for (int y = 0; y < QuestionButtonRect(1).y; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.At(x, y) == 0x000000) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, 0) << "no text drawn";
  EXPECT_NEAR(left + right, c.width, 12);
  EXPECT_NEAR(right - left, 17 * 10, 12);
  // The focus edge goes from Yes to No with Tab.
  const auto edge = [](int button) {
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

TEST_F(QuestionBoxTest, LetteringTheBoxLeavesTheScreensTextSinkAlone) {
  static int calls = 0;
  Font.StrokeSink = [](float, float, float, int) { ++calls; };
  Font.TextEscapeMode = 1;
  ASSERT_TRUE(OpenQuestionBox(nullptr, "\\Exit|", "Exit"));
  EXPECT_EQ(calls, 0);
  Font.StrokeSink(0, 0, 0, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Font.TextEscapeMode, 1);
}

}  // namespace
