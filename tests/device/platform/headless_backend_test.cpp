/*
 * Drives the program's window without a display. A script supplies keys, mouse actions and window
 * events, and the tests check the key codes, mouse state, screen size, clock and snapshots that
 * result. An event is delivered only when the program waits for a key, so each NextKey call moves
 * the script on. Window, Screen, Headless and Device are shared globals. The end of the program
 * reaches the tests as a ProgramEnded exception with the exit code.
 */
#include "device/platform/headless_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/backend_options.h"
#include "device/framebuffer.h"
#include "device/platform/png_file.h"
#include "device/program_window.h"
#include "device/window_graphics.h"
#include "support/scripted_keys.h"

namespace {

using Codes = std::vector<KeyCode>;

class HeadlessTest : public ScriptedSystem {};

TEST_F(HeadlessTest, EveryScriptedKeyGivesTheWindowsCodes) {
  struct Case {
    const char* script;
    Codes codes;
  };
  // Cursor and paging keys arrive as two codes, 0 and then the key's own. Clicks arrive as keys
  // too: left as 32, right as 13 and middle as 'B', while a movement gives none. The wheel gives
  // the codes of the paging keys, {WheelUp} those of {PgDn} and {WheelDown} those of {PgUp}.
  // Combinations without a code are passed over silently.
  const Case cases[] = {
      {"ab Ф", {'a', 'b', ' ', 0xD4}},
      {"{Enter}{Esc}{Tab}{Backspace}{Space}", {13, 27, 9, 8, 32}},
      {"{Left}{Right}{Up}{Down}", {0, 75, 0, 77, 0, 72, 0, 80}},
      {"{PgUp}{PgDn}{Home}{End}", {0, 73, 0, 81, 0, 71, 0, 79}},
      {"{Ctrl+Left}{Ctrl+Right}{Ctrl+Up}{Ctrl+Down}", {0, 115, 0, 116, 0, 141, 0, 145}},
      {"{Shift+Left}{Shift+Right}{Shift+Up}{Shift+Down}", {0, 155, 0, 157, 0, 152, 0, 160}},
      {"{Ctrl+Home}{Ctrl+End}", {0, 119, 0, 117}},
      {"{Ctrl+A}{Ctrl+Z}", {1, 26}},
      {"{Ctrl+Shift+Left}{F1}{Insert}{Delete}{Alt+F}{Alt+Left}", {}},
      {"{{}}", {'{', '}'}},
      {"{Click 1 2}{RightClick 3 4}{MiddleClick 5 6}{Move 7 8}", {32, 13, 'B'}},
      {"{WheelUp}{WheelDown}", {0, 81, 0, 73}},
  };
  for (const Case& c : cases) {
    Keys(c.script);
    int code = -1;
    EXPECT_EQ(ReadKeysToEnd(&code), c.codes) << c.script;
    EXPECT_EQ(code, 0) << "the end of a script is a confirmed close";
  }
}

TEST_F(HeadlessTest, OneEventOnlyWhenTheProgramWaits) {
  Keys("ab{Move 9 9}c");
  EXPECT_FALSE(PumpMessages());  // a drawing that polls is never cut short
  EXPECT_EQ(NextKey(), 'a');
  // An empty queue shows that 'b' is still in the script and was not fetched ahead.
  EXPECT_EQ(Window.queue.count, 0);
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(NextKey(), 'b');
  // The movement comes after 'b' in the script, so it has not happened yet.
  EXPECT_EQ(Window.mouse.x, 0);
  EXPECT_EQ(NextKey(), 'c');  // the move was delivered while waiting, and gave no key
  EXPECT_EQ(Window.mouse.x, 9);
  EXPECT_EQ(Window.mouse.buttons, 0);
}

// A minute of delays would make this test wait a minute on a real clock.
TEST_F(HeadlessTest, DelaysRunOnAVirtualClockInTheirOrder) {
  Keys("a");
  InstallWindowDevice();
  const long start = TimeOfDayMs();
  Device.Delay(60000);
  const long afterMinute = TimeOfDayMs();
  EXPECT_GT(afterMinute, start + 60000) << "a delay ends once its time has passed";
  EXPECT_LE(afterMinute, start + 60010) << "and not later than the clock's next step";
  Device.Delay(100);
  EXPECT_GT(TimeOfDayMs(), afterMinute + 100);
  EXPECT_EQ(NextKey(), 'a') << "delays leave the script where it was";

  // A delay across midnight ends once the new day's clock has passed it.
  Headless.clockMs = 24L * 60 * 60 * 1000 - 30;
  // The clock stands 30 ms before midnight, at 86399970. The checks want it past 100 on the new
  // day, so those 30 ms do not count towards the delay and the whole wait exceeds 130 ms.
  Device.Delay(100);
  EXPECT_GT(TimeOfDayMs(), 100);
  EXPECT_LE(TimeOfDayMs(), 110);
}

TEST_F(HeadlessTest, MouseEventsSetTheMouseState) {
  Keys("{Click 10 20}{RightClick 30 40}");
  EXPECT_EQ(NextKey(), 32);
  EXPECT_EQ(Window.mouse.x, 10);
  EXPECT_EQ(Window.mouse.y, 20);
  // The button bits stay set after the click has been read: 1 for the left button and 2 for the
  // right. The next mouse event replaces them.
  EXPECT_EQ(Window.mouse.buttons, 1);
  EXPECT_EQ(NextKey(), 13);
  EXPECT_EQ(Window.mouse.x, 30);
  EXPECT_EQ(Window.mouse.buttons, 2);
  int x = 0, y = 0;
  Window.backend.MouseScreen(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  Window.backend.WarpMouse(5, 6);  // a warp moves the mouse like a movement
  EXPECT_EQ(Window.mouse.x, 5);
  EXPECT_EQ(Window.mouse.buttons, 0);
}

// The hook is a lambda without captures, so its counter has to live outside the test.
int repaints = 0;

TEST_F(HeadlessTest, ResizeRepaintsAtTheNewSize) {
  repaints = 0;
  Window.RepaintHook = [] { ++repaints; };
  Keys("{Resize 300 200}x", 640, 480);
  EXPECT_EQ(Screen.width, 640);
  // Opening the window may already have painted, so only the difference is checked.
  const int before = repaints;
  // The resize stands before x in the script and is carried out while the program waits for that
  // key.
  EXPECT_EQ(NextKey(), 'x');
  EXPECT_EQ(Screen.width, 300);
  EXPECT_EQ(Screen.height, 200);
  EXPECT_EQ(repaints, before + 1);
  int w = 0, h = 0;
  Window.backend.ClientSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
}

TEST_F(HeadlessTest, CloseAnsweredNoChangesNothingYesEnds) {
  Keys("a{Close}{No}b{Close}{Yes}c");
  EXPECT_EQ(NextKey(), 'a');
  Enqueue('q');  // typed ahead: a refused close keeps it
  EXPECT_EQ(NextKey(), 'q');
  EXPECT_EQ(NextKey(), 'b');
  // The exception is caught by hand because its code matters: a script with keys left over must
  // not end with the 0 of a finished one.
  try {
    NextKey();
    ADD_FAILURE() << "the confirmed close must end the program before 'c'";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.code, kScriptKeysLeft) << "'c' was never used";
  }
}

int saves = 0;

// With the work unsaved {Save} runs the save (here refused, so the program goes on), {No} goes
// back and {Yes} ends; with nothing unsaved {Save} ends at once.
TEST_F(HeadlessTest, TheThreeAnswersOfAnUnsavedCloseAndSaveOnAPlainOne) {
  saves = 0;
  Window.WorkUnsaved = [] { return true; };
  // Returning false means the save did not happen, so the close is called off and 'a' still
  // arrives.
  Window.SaveWork = [] {
    ++saves;
    return false;
  };
  Keys("{Close}{Save}a{Close}{No}b{Close}{Yes}c");
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(NextKey(), 'b');
  EXPECT_THROW(NextKey(), ProgramEnded);
  // Neither {No} nor {Yes} ran the save, so the count is still 1.
  EXPECT_EQ(saves, 1);
  Window.WorkUnsaved = [] { return false; };
  Keys("{Close}{Save}x");
  EXPECT_THROW(NextKey(), ProgramEnded);
  EXPECT_EQ(saves, 1);
}

std::string TempPng(const char* name) { return testing::TempDir() + name; }

TEST_F(HeadlessTest, SnapshotsShowTheScreenWhenTheProgramWaits) {
  const std::string mid = TempPng("headless_mid.png"), last = TempPng("headless_last.png");
  // Pictures from an earlier run are removed, or ReadPng could succeed on an old file.
  std::remove(mid.c_str());
  std::remove(last.c_str());
  Keys("{Snap " + mid + "}a", 40, 30);
  // This picture is written when the script ends, so it shows the second colour, while the one
  // from {Snap} shows the first.
  Headless.config.screenshot = last;
  Screen.At(3, 4) = 0xFF0000;  // drawn before the program waits
  EXPECT_EQ(NextKey(), 'a');
  Screen.At(3, 4) = 0x00FF00;  // drawn after
  int code = -1;
  ReadKeysToEnd(&code);
  EXPECT_EQ(code, 0);

  Framebuffer fb;
  ASSERT_TRUE(ReadPng(mid, fb));
  EXPECT_EQ(fb.width, 40);
  EXPECT_EQ(fb.height, 30);
  EXPECT_EQ(fb.At(3, 4), 0xFF0000u);
  ASSERT_TRUE(ReadPng(last, fb));
  EXPECT_EQ(fb.At(3, 4), 0x00FF00u);
}

// Runs the options as a command line would give them; returns SelectBackend's status.
int Select(std::vector<std::string> args, std::string& error) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args. Since args is a parameter by value, they stay valid
  // until the function returns.
  for (std::string& a : args) argv.push_back(a.data());
  BackendOptions options;
  // The parser returns how many arguments it used, 2 for "--size 320x200" and 1 for
  // "--keys=x{Foo}", or a negative number for a malformed option.
  for (int i = 0; i < static_cast<int>(argv.size());) {
    const int used =
        ParseBackendOption(static_cast<int>(argv.size()), argv.data(), i, options, error);
    if (used < 0) return -1;
    EXPECT_GT(used, 0) << argv[i];
    // Stepping by at least 1 keeps an unrecognized argument from looping forever.
    i += used > 0 ? used : 1;
  }
  return SelectBackend(options, error);
}

class BackendOptionsTest : public FreshSystem {};

TEST_F(BackendOptionsTest, OptionsChooseTheBackendAndRefuseBadScripts) {
  std::string error;
  // Status 2 comes from SelectBackend, when the options are well formed but cannot be used
  // together or the script is bad. Malformed options give -1 before it is called.
  EXPECT_EQ(Select({"--headless", "--size", "320x200", "--keys=x{Foo}"}, error), 2);
  EXPECT_NE(error.find("position 2"), std::string::npos) << error;
  EXPECT_NE(error.find("{Foo}"), std::string::npos) << error;

  EXPECT_EQ(Select({"--keys", "x"}, error), 2);  // a script needs --headless
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_EQ(Select({"--headless", "--keys-file", "/nonexistent/keys"}, error), 2);
  EXPECT_EQ(Select({"--headless", "--size", "320by200"}, error), -1);
  EXPECT_EQ(Select({"--headless", "--screenshot"}, error), -1);

  ASSERT_EQ(Select({"--headless", "--size", "320x200", "--keys", "z"}, error), 0) << error;
  // Set before any key is read, because the end of the script ends the program and would otherwise
  // take the test process with it.
  Window.ExitProcess = [](int code) { throw ProgramEnded{code}; };
  OpenWindow();
  EXPECT_EQ(Screen.width, 320);
  EXPECT_EQ(Screen.height, 200);
  EXPECT_EQ(ReadKeysToEnd(), Codes{'z'});
}

// A directory, a device without end and a file beyond the limit are refused with a reason;
// a script from a pipe is read.
TEST_F(BackendOptionsTest, KeyScriptFilesAreBoundedAndMustBeFiles) {
  char dir[] = "/tmp/nozzle-keys-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string big = std::string(dir) + "/big.keys";
  {
    std::ofstream out(big, std::ios::binary);
    // Seeking past the end makes a file of 16777217 bytes, one over the limit, without writing
    // them all.
    out.seekp(kMaxKeyScriptBytes);
    out.put('a');  // one byte beyond the limit, the rest a hole
  }
  // The two size messages differ because a regular file's size is known beforehand, whereas
  // /dev/zero never ends and reading has to stop at the limit.
  const struct {
    std::string file;
    const char* reason;
  } refused[] = {
      {dir, "Is a directory"},
      {"/dev/zero", "more than 16777216 bytes"},
      {big, "has 16777217 bytes"},
      {"/nonexistent/keys", "No such file"},
  };
  for (const auto& r : refused) {
    std::string error;
    EXPECT_EQ(Select({"--headless", "--keys-file", r.file.c_str()}, error), 2) << r.file;
    EXPECT_NE(error.find(r.reason), std::string::npos) << r.file << ": " << error;
    EXPECT_NE(error.find(r.file), std::string::npos) << r.file << ": " << error;
  }
  std::filesystem::remove_all(dir);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(write(pipeEnds[1], "q\n", 2), 2);
  // With the writing end closed, the reader meets end of file after the two bytes instead of
  // waiting for more.
  close(pipeEnds[1]);
  const std::string fromPipe = "/dev/fd/" + std::to_string(pipeEnds[0]);
  std::string error;
  ASSERT_EQ(Select({"--headless", "--keys-file", fromPipe.c_str()}, error), 0) << error;
  close(pipeEnds[0]);
  Window.ExitProcess = [](int code) { throw ProgramEnded{code}; };
  OpenWindow();
  EXPECT_EQ(ReadKeysToEnd(), Codes{'q'});
}

}  // namespace
