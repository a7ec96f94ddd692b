/*
 * Keys, text, mouse actions, close requests and paint requests are fed to the program window, and
 * the tests check the codes it queues and the hooks it calls. Input handlers put codes in
 * Window.queue, which the tests empty with Drain or read with NextKey. An extended key takes two
 * entries, a 0 and then its code. Questions, presenting and waiting go through Window.backend,
 * where a test installs only the functions it needs. The end of the program arrives as a
 * ProgramEnded exception, so a test can catch it and look at the exit code.
 */
#include "device/program_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "support/fresh_system.h"
#include "support/scripted_keys.h"

namespace {

class ProgramWindowTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    // Throwing keeps the test process alive and stops the code that asked to exit from running on.
    // It is installed after the base SetUp so that nothing done there can replace it.
    Window.ExitProcess = [](int code) { throw ProgramEnded{code}; };
  }
  // Takes every queued key without running any backend.
  static std::vector<KeyCode> Drain() {
    // The oldest key is at index 0, so the first count entries are the queue in order. NextKey
    // would not do here, since on an empty queue it waits, and without a key source that ends the
    // program.
    std::vector<KeyCode> out(Window.queue.keys.begin(),
                             Window.queue.keys.begin() + Window.queue.count);
    Window.queue = KeyQueue{};
    return out;
  }
};

using Codes = std::vector<KeyCode>;

// Codes 0 to 64 are 65 keys for 64 places: the 0 is dropped, and reading gives 1 to 64.
TEST_F(ProgramWindowTest, FullQueueKeepsTheLatest64OldestFirst) {
  for (int i = 0; i < 65; ++i) Enqueue(static_cast<KeyCode>(i));
  ASSERT_EQ(Window.queue.count, 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(NextKey(), i + 1);
  EXPECT_EQ(Window.queue.count, 0);
}

TEST_F(ProgramWindowTest, ExtendedTableMatchesCtrlAndShiftExactly) {
  struct Row {
    WindowKey key;
    bool ctrl, shift;
    int code;
  };
  const Row rows[] = {
      {WindowKey::kLeft, false, false, 75},
      {WindowKey::kRight, false, false, 77},
      {WindowKey::kUp, false, false, 72},
      {WindowKey::kDown, false, false, 80},
      {WindowKey::kLeft, true, false, 115},
      {WindowKey::kRight, true, false, 116},
      {WindowKey::kUp, true, false, 141},
      {WindowKey::kDown, true, false, 145},
      {WindowKey::kLeft, false, true, 155},
      {WindowKey::kRight, false, true, 157},
      {WindowKey::kUp, false, true, 152},
      {WindowKey::kDown, false, true, 160},
      {WindowKey::kPageUp, false, false, 73},
      {WindowKey::kPageDown, false, false, 81},
      {WindowKey::kHome, false, false, 71},
      {WindowKey::kEnd, false, false, 79},
      {WindowKey::kHome, true, false, 119},
      {WindowKey::kEnd, true, false, 117},
      // No row: Ctrl with Shift, and modified keys that the table leaves out.
      {WindowKey::kLeft, true, true, 0},
      {WindowKey::kUp, true, true, 0},
      {WindowKey::kPageUp, true, false, 0},
      {WindowKey::kPageDown, false, true, 0},
      {WindowKey::kHome, false, true, 0},
      {WindowKey::kEnd, true, true, 0},
      {WindowKey::kOther, false, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(ExtendedCode(r.key, r.ctrl, r.shift), r.code);
    KeyDown(r.key, 0, {r.ctrl, r.shift, false});
    // A table result of 0 means that nothing is queued at all, not a pair of zeros.
    EXPECT_EQ(Drain(), (r.code ? Codes{0, static_cast<KeyCode>(r.code)} : Codes{}));
    KeyDown(r.key, 0, {r.ctrl, r.shift, true});  // Alt: nothing, whatever else is held
    EXPECT_EQ(Drain(), Codes{});
  }
}

TEST_F(ProgramWindowTest, ControlKeysAndCtrlLetters) {
  struct Case {
    WindowKey key;
    char letter;
    KeyModifiers mods;
    Codes codes;
  };
  // The modifiers are Ctrl, Shift, Alt in that order. Ctrl with a letter gives its place in the
  // alphabet, 'A' (65) giving 1 and 'Z' (90) giving 26, with or without Shift; Alt suppresses the
  // code even with Ctrl held.
  const Case cases[] = {
      {WindowKey::kEnter, 0, {}, {13}},
      {WindowKey::kEscape, 0, {}, {27}},
      {WindowKey::kBackspace, 0, {}, {8}},
      {WindowKey::kTab, 0, {}, {9}},
      {WindowKey::kSpace, 0, {}, {32}},
      {WindowKey::kLetter, 'A', {true, false, false}, {1}},
      {WindowKey::kLetter, 'Z', {true, true, false}, {26}},
      {WindowKey::kLetter, 'A', {}, {}},  // a plain letter comes as text, not from key-down
      {WindowKey::kLetter, 'F', {false, false, true}, {}},
      {WindowKey::kLetter, 'A', {true, false, true}, {}},
      {WindowKey::kEnter, 0, {false, false, true}, {}},
      {WindowKey::kOther, 0, {true, false, false}, {}},  // F1, Insert, Delete
  };
  for (const Case& c : cases) {
    KeyDown(c.key, c.letter, c.mods);
    EXPECT_EQ(Drain(), c.codes) << static_cast<int>(c.key) << " " << c.letter;
  }
}

TEST_F(ProgramWindowTest, TextInputGivesCodePage1251Bytes) {
  // Nine characters go in and six bytes come out: the Chinese one has no place in the code page,
  // and the control characters 1 and 127 are dropped.
  for (const char32_t u : {U'a', U'~', U'ф', U'Ф', U'ё', U'€', U'中', U'\x01', U'\x7F'})
    TypeCharacter(u);
  EXPECT_EQ(Drain(), (Codes{'a', '~', 0xF4, 0xD4, 0xB8, 0x88}));
}

TEST_F(ProgramWindowTest, MouseButtonsMovesAndWheel) {
  MouseButtonDown(MouseButton::kLeft, 10, 20, false);
  EXPECT_EQ(Drain(), Codes{32});
  EXPECT_EQ(Window.mouse.x, 10);
  EXPECT_EQ(Window.mouse.y, 20);
  EXPECT_EQ(Window.mouse.buttons, 1);

  // A move queues nothing, but it updates the position and clears the remembered buttons.
  MouseMove(11, 21);
  EXPECT_EQ(Drain(), Codes{});
  EXPECT_EQ(Window.mouse.x, 11);
  EXPECT_EQ(Window.mouse.buttons, 0);

  MouseButtonDown(MouseButton::kRight, 5, 6, false);
  EXPECT_EQ(Drain(), Codes{13});
  EXPECT_EQ(Window.mouse.buttons, 2);
  EXPECT_EQ(Window.mouse.y, 6);

  MouseButtonDown(MouseButton::kMiddle, 50, 60, false);  // another button or Ctrl/Shift held
  EXPECT_EQ(Drain(), Codes{});
  MouseButtonDown(MouseButton::kMiddle, 50, 60, true);
  EXPECT_EQ(Drain(), Codes{'B'});
  EXPECT_EQ(Window.mouse.x, 5);  // the middle button does not move the remembered position
  EXPECT_EQ(Window.mouse.buttons, 2);

  // Only the sign of the wheel step counts: 1 gives one Page Down (0, 81), -3 gives a single Page
  // Up (0, 73), and 0 gives nothing.
  MouseWheel(1);
  MouseWheel(-3);
  MouseWheel(0);
  EXPECT_EQ(Drain(), (Codes{0, 81, 0, 73}));
}

// The hooks are lambdas without captures, so what they record and what they answer passes through
// these variables. They outlive a test, so each test first sets the ones it depends on.
std::string askedText, askedCaption;
bool answerYes = false;
int finishCalls = 0, atExitCalls = 0, repaints = 0;

TEST_F(ProgramWindowTest, CloseRequestAsksAndObeys) {
  askedText.clear();
  finishCalls = atExitCalls = 0;
  Window.backend.AskYesNo = [](const std::string& text, const std::string& caption) {
    askedText = text;
    askedCaption = caption;
    return answerYes;
  };
  Window.backend.Finish = [] { ++finishCalls; };
  Window.AtExit = [] { ++atExitCalls; };
  // A key already waiting must survive a refused close, so one is queued before the question.
  Enqueue('x');
  answerYes = false;
  CloseRequest();
  EXPECT_EQ(askedText, std::string(18, ' ') + std::string("Закончить работу?"_866));
  EXPECT_EQ(askedCaption, "Exit");
  EXPECT_EQ(Drain(), Codes{'x'});
  EXPECT_EQ(finishCalls + atExitCalls, 0);

  answerYes = true;
  try {
    CloseRequest();
    ADD_FAILURE() << "a confirmed close must end the program";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(finishCalls, 1);
  EXPECT_EQ(atExitCalls, 1);
}

// The unsaved-work question: what was asked, and what each answer does.
CloseAnswer scriptedAnswer = CloseAnswer::kBack;
bool saveSucceeds = false;
int saveCalls = 0, plainAsks = 0;

TEST_F(ProgramWindowTest, UnsavedWorkIsOfferedASaveAndOnlyASavedOrRefusedOneEnds) {
  Window.WorkUnsaved = [] { return true; };
  Window.backend.AskSave = [](const std::string& text, const std::string& caption) {
    askedText = text;
    askedCaption = caption;
    return scriptedAnswer;
  };
  Window.backend.AskYesNo = [](const std::string&, const std::string&) {
    ++plainAsks;
    return false;
  };
  // A close request during the save's own prompts is asked plainly, not offered a second save.
  Window.SaveWork = [] {
    ++saveCalls;
    // The answer is still the scripted save here, so if this inner request offered a save again,
    // it would call SaveWork again without end. It has to reach AskYesNo instead, which refuses.
    CloseRequest();
    return saveSucceeds;
  };
  struct Case {
    CloseAnswer answer;
    bool saveSucceeds;
    bool ends;
    int saveCalls;
  };
  const Case cases[] = {
      {CloseAnswer::kBack, false, false, 0},
      {CloseAnswer::kEnd, false, true, 0},
      {CloseAnswer::kSaveAndEnd, true, true, 1},
      {CloseAnswer::kSaveAndEnd, false, false, 1},  // Esc at the name, or the write failed
  };
  for (const Case& c : cases) {
    scriptedAnswer = c.answer;
    saveSucceeds = c.saveSucceeds;
    saveCalls = plainAsks = 0;
    askedText.clear();
    Enqueue('x');
    bool ended = false;
    try {
      CloseRequest();
    } catch (const ProgramEnded& end) {
      ended = true;
      EXPECT_EQ(end.code, 0);
    }
    const int answer = static_cast<int>(c.answer);
    EXPECT_EQ(ended, c.ends) << answer;
    EXPECT_EQ(saveCalls, c.saveCalls) << answer;
    // Each save makes exactly one inner close request, so the plain questions must equal the
    // saves.
    EXPECT_EQ(plainAsks, c.saveCalls) << answer;
    EXPECT_EQ(askedText, std::string(18, ' ') + std::string("Закончить работу?"_866) + "\n" +
                             std::string("Параметры не сохранены"_866));
    EXPECT_EQ(askedCaption, "Exit");
    // The mark has to be down again after every outcome, whether the save worked, failed or was
    // never tried, and also when the ending was thrown.
    EXPECT_FALSE(Window.savingToClose);
    if (!c.ends) {
      EXPECT_EQ(Drain(), Codes{'x'}) << answer;
    }
    // After an ending the queue is not checked, but it is still emptied, so that the next case
    // starts with its own 'x' alone.
    Drain();
  }
}

TEST_F(ProgramWindowTest, ABackendWithOnlyYesNoAsksTheUnsavedQuestionAndNeverSaves) {
  Window.WorkUnsaved = [] { return true; };
  Window.SaveWork = [] {
    ++saveCalls;
    return true;
  };
  saveCalls = 0;
  // AskSave is not installed here, so the unsaved work can only be mentioned in the text of the
  // yes/no question. A yes then ends the program without saving.
  Window.backend.AskYesNo = [](const std::string& text, const std::string&) {
    askedText = text;
    return answerYes;
  };
  answerYes = false;
  CloseRequest();
  EXPECT_NE(askedText.find("Параметры не сохранены"_866), std::string::npos);
  answerYes = true;
  EXPECT_THROW(CloseRequest(), ProgramEnded);
  EXPECT_EQ(saveCalls, 0);
}

TEST_F(ProgramWindowTest, PaintAfterSizeChangeResizesAndRepaints) {
  // Repaints are counted to tell a change of size, which needs a new drawing, from a paint at the
  // same size, which only needs presenting again.
  repaints = 0;
  Window.RepaintHook = [] { ++repaints; };
  PaintRequest(320, 200);
  EXPECT_EQ(Screen.width, 320);
  EXPECT_EQ(Screen.height, 200);
  EXPECT_EQ(repaints, 1);
  PaintRequest(320, 200);  // an expose: the framebuffer already holds the picture
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(Window.presentPending);
  PaintRequest(0, -5);  // a minimised window still has a 1 x 1 drawing area
  EXPECT_EQ(Screen.width, 1);
  EXPECT_EQ(Screen.height, 1);
  EXPECT_EQ(repaints, 2);
}

TEST_F(ProgramWindowTest, ASizeChangeLeavesNothingOfTheOldScreen) {
  Window.RepaintHook = [] { Screen.At(0, 0) = 0x123456; };  // draws one pixel only
  Screen.Resize(40, 30);
  std::fill(Screen.pixels.begin(), Screen.pixels.end(), 0xFFFFFF);
  Screen.ForgetBlank();
  WindowDevice.backgroundMode = 2;
  PaintRequest(20, 10);
  // This pixel keeps its colour only if the erasing comes before the repaint hook; the two checks
  // below cover places the hook does not draw.
  EXPECT_EQ(Screen.At(0, 0), 0x123456u);
  EXPECT_EQ(Screen.At(19, 9), kBackgroundShades[2]);  // erased in the background shade
  EXPECT_EQ(Screen.At(1, 0), kBackgroundShades[2]);
}

std::vector<std::string> calls;

TEST_F(ProgramWindowTest, WaitingForAKeyPresentsBeforeBlocking) {
  calls.clear();
  Window.backend.Present = [] { calls.push_back("present"); };
  Window.backend.Poll = [] { calls.push_back("poll"); };
  Window.backend.Wait = [](int) {
    calls.push_back("wait");
    // Poll and present make two entries, so the third wait brings the count to five and queues the
    // key that lets NextKey return.
    if (calls.size() > 4) Enqueue('k');
  };
  EXPECT_EQ(NextKey(), 'k');
  // Presented once before the first wait; nothing changed while waiting, so not again.
  EXPECT_EQ(calls, (std::vector<std::string>{"poll", "present", "wait", "wait", "wait"}));
}

// A redraw polls for keys as it goes. One that finishes within the interval after its key
// is presented once, finished, when the program waits again; a longer one shows its progress
// once the interval has passed since the key.
TEST_F(ProgramWindowTest, ADrawingAfterAKeyIsPresentedOnceFinished) {
  calls.clear();
  Window.backend.Present = [] { calls.push_back("present"); };
  // With so old a present, an interval counted from it would already be over at the first poll.
  // The test passes only if the interval counts from the key.
  Window.lastPresentMs = 0;  // the last present long ago: an idle spell before the key
  Enqueue('a');
  // The clock starts before the key is taken, so the measured time is never shorter than the time
  // since the key, and a slow machine skips the test instead of failing it.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NextKey(), 'a');
  calls.clear();
  PumpMessages();  // the first poll of the redraw
  PumpMessages();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed >= std::chrono::milliseconds(kDrawingPresentMs))
    GTEST_SKIP() << "the machine stalled for the whole interval; nothing to tell";
  EXPECT_TRUE(calls.empty()) << "a half-drawn picture was presented";

  std::this_thread::sleep_for(std::chrono::milliseconds(kDrawingPresentMs + 4));
  PumpMessages();
  EXPECT_EQ(calls, std::vector<std::string>{"present"});  // a long redraw shows its progress
}

TEST_F(ProgramWindowTest, KeyLogRecordsEveryEnqueuedCode) {
  const std::string path = testing::TempDir() + "keys.log";
  ASSERT_TRUE(StartKeyLog(path));
  KeyDown(WindowKey::kLeft, 0, {true, false, false});
  TypeCharacter(U'ф');
  PaintRequest(40, 30);
  // The log is still open and buffered, so it has to be flushed before a second stream can read
  // it.
  std::fflush(Window.keyLog);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Codes are logged in decimal, one to a line: Ctrl+Left is 0 and 115, and the Cyrillic letter is
  // 0xF4, or 244. A change of size gets a line of its own.
  EXPECT_EQ(text.str(), "0\n115\n244\nsize 40 30\n");
}

// The queue is empty and the test installs no backend, so waiting could never finish; NextKey ends
// the program with code 3 instead of hanging.
TEST_F(ProgramWindowTest, WaitingWithoutAKeySourceEndsTheProgram) {
  try {
    NextKey();
    ADD_FAILURE() << "no key can come";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, 3);
  }
}

}  // namespace
