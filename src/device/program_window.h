// The program window: its key queue, mouse state, caption and repaint hook, the window
// procedure that turns platform events into key codes, and the backend slots through which a
// platform (an SDL window or the headless key script) feeds it.
//
// [State and backend slots]
// [Window lifecycle and key reading]
// [Window procedure: what a backend calls for each platform event]
//
// Events are handled only inside PumpMessages and NextKey, in the caller's thread, so nothing
// here needs a lock.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/device_table.h"

struct Framebuffer;

// [State and backend slots]

inline constexpr int kKeyQueueSize = 64;

// Exit statuses of a run that went through but failed in part: an output (a screenshot, the
// help) could not be written, as the report's tables give it; the program ended before its
// key script did.
inline constexpr int kOutputNotWritten = 1;
inline constexpr int kScriptKeysLeft = 5;

struct KeyQueue {
  std::array<KeyCode, kKeyQueueSize> keys{};  // oldest first
  std::int32_t count = 0;                     // 0..64
};

struct MouseState {
  int x = 0;  // last position in client pixels
  int y = 0;
  int buttons = 0;  // 0 after a move, 1 after a left press, 2 after a right press
};

// What the backend-less window does when the program waits for a key: no key can ever come,
// so it says so and ends the program (status 3) instead of hanging.
void NoKeySource(int timeoutMs);

// What the user answers to the close question: back to the program, end it, or save the
// parameter set first and then end (offered only while the set is not saved).
enum class CloseAnswer { kBack, kEnd, kSaveAndEnd };

// The close question with the save offered, on a backend that can only ask Yes or No: its
// AskYesNo with the same text, Yes ending without saving and No going back.
CloseAnswer AskSaveByYesNo(const std::string& text, const std::string& caption);

// The real clock: the local time of day in milliseconds (0 .. 86 399 999).
long RealTimeOfDayMs();
// A real pause of ms milliseconds.
void RealSleep(int ms);

// What a platform provides to the window. Filled at start with a backend that has no screen
// and no key source.
struct WindowBackend {
  // Creates the window; false when no display can be opened.
  bool (*Open)(const std::string& caption1251) = [](const std::string&) { return true; };
  // Size of the drawing area in pixels as the platform reports it now.
  void (*ClientSize)(int& w, int& h) = [](int& w, int& h) { w = h = 1; };
  // Handles every pending platform event without waiting.
  void (*Poll)() = [] {};
  // Waits up to timeoutMs for an event and handles it with whatever else is pending. This is
  // the only place where a headless backend hands out its next scripted event.
  void (*Wait)(int timeoutMs) = NoKeySource;
  // Shows the framebuffer on the screen.
  void (*Present)() = [] {};
  void (*Destroy)() = [] {};
  void (*WarpMouse)(int screenX, int screenY) = [](int, int) {};
  void (*MouseScreen)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*ClientOrigin)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*ShowCursor)(bool visible) = [](bool) {};
  // Typed text is awaited (on) or not any more (off): the page's field for a touch keyboard.
  void (*TextInput)(bool on) = [](bool) {};
  // A modal Yes/No question (texts in code page 866); true for Yes.
  bool (*AskYesNo)(const std::string& text, const std::string& caption) =
      [](const std::string&, const std::string&) { return false; };
  // The close question while the parameter set is not saved (text of two lines parted by
  // '\n', code page 866): save then end, end without saving, or back, with back focused.
  CloseAnswer (*AskSave)(const std::string& text, const std::string& caption) = AskSaveByYesNo;
  // Last work of the backend before the process ends (the headless screenshot).
  void (*Finish)() = [] {};
  // The clock that every delay watches (time of day in milliseconds) and the pause between its
  // looks. A window keeps real time; the headless backend's clock is virtual and a pause
  // advances it at once, so a key script runs as fast as the machine can draw.
  long (*TimeOfDayMs)() = RealTimeOfDayMs;
  void (*Sleep)(int ms) = RealSleep;
};

struct WindowState {
  KeyQueue queue;
  MouseState mouse;
  std::string caption;  // code page 1251
  bool created = false;
  int cursorCounter = 0;           // the cursor is visible while >= 0
  bool presentPending = false;     // the framebuffer may differ from what the screen shows
  std::int64_t lastPresentMs = 0;  // steady clock time of the last present
  std::int64_t keyTakenMs = 0;     // steady clock time at which NextKey last returned a key
  std::FILE* keyLog = nullptr;     // when set, every enqueued code is written to it, one a line
  std::int64_t keyArrivedUs = 0;   // with the key log: when the newest key was enqueued
  void (*RepaintHook)() = [] {};
  // Draws a text (code page 866) upright on a pixel block other than the screen's, from the
  // baseline point (x, y), each cell w pixels wide and h high, in colour rgb: the backend's own
  // windows (the close question) letter their texts with it. The stroke font fills it at start.
  void (*PaintLabel)(Framebuffer& canvas, std::string_view text, int x, int y, int h, int w,
                     std::uint32_t rgb) = [](Framebuffer&, std::string_view, int, int, int, int,
                                             std::uint32_t) {};
  // The alternative of a bilingual text ("Русский;English") for the language shown: the
  // backend's own windows (the close question and its buttons) follow the program's language
  // through it. The text screen fills it at start; until then the first alternative is taken.
  std::string (*ChooseLabel)(std::string_view text) = [](std::string_view text) {
    return std::string(text.substr(0, text.find(';')));
  };
  // Whether the work would be lost by ending now (the parameter set differs from the one last
  // loaded, saved or started with): the close question then offers to save it.
  bool (*WorkUnsaved)() = [] { return false; };
  // Saves the work as the user asks for it, before the program ends on a close request; true
  // when it was saved. A save that is refused or fails leaves the program running.
  bool (*SaveWork)() = [] { return false; };
  bool savingToClose = false;  // SaveWork runs for a close request
  // The smallest client size the window may be given, in pixels; the application sets it
  // before the window opens, from its layout. A headless window takes any size.
  int minimumWidth = 1;
  int minimumHeight = 1;
  // Shows the program's help until a key is pressed, then the screen it covered: asked for by a
  // backend (the web page's help button) while the program waits for a key. The application
  // fills it once its screens can be drawn again.
  void (*ShowHelpHook)() = [] {};
  // Chooses the language of the program's texts (0 Russian, 1 English) and shows the screen in
  // it: asked for by a backend (the web page's language button) while the program waits for a
  // key. The application fills it once its screens can be drawn again.
  void (*ChooseLanguageHook)(int index) = [](int) {};
  // Called once when the program ends by any path (the application prints its report here).
  void (*AtExit)() = [] {};
  // The status a run that ends with 0 ends with instead, once part of it failed (the first
  // failure counts).
  int failureStatus = 0;
  // Ends the process; tests replace it to see the end of a program run without exiting.
  void (*ExitProcess)(int code) = [](int code) { std::exit(code); };
  WindowBackend backend;
};

extern WindowState Window;

// [Window lifecycle and key reading]

// Module start: the window class, the mouse state and the repaint hook take their defaults.
void RegisterWindowClass();
// Creates the window once (later calls do nothing), then paints it at its first size.
void OpenWindow();
// Destroys the window if it was created and ends the program with exit code 0.
[[noreturn]] void CloseWindow();
// Ends the program: the backend's last work, the AtExit slot, then the process exit (with the
// failure status when code is 0 and part of the run failed).
[[noreturn]] void EndProgram(int code);
// Records that part of the run failed: the program will end with status unless an earlier
// failure already set one.
void NoteFailure(int status);
// Appends one key; a full queue drops its oldest key.
void Enqueue(KeyCode c);
// Handles pending events, then tells whether a key is waiting (the KeyPressed slot). While a
// drawing polls, the screen is refreshed every kDrawingPresentMs, counted from the last present
// or from the last key taken, whichever is later: a drawing shorter than that is presented only
// once, finished.
bool PumpMessages();
// Waits for a key and removes the oldest one (the ReadKeyRaw slot). The screen is brought up
// to date before the program blocks.
KeyCode NextKey();
// Brings the screen up to date, then waits until a platform event has changed something (a key,
// the mouse, the size, a part of the window to paint) and handles it with whatever else is
// pending (the WaitEvent slot). Returns at once when a key is already waiting.
void WaitForEvent();
// Writes every enqueued key code to path from now on, every new framebuffer size as
// "size W H" and every present as "present U", U the microseconds since the newest key was
// enqueued (the real-window test reads it).
bool StartKeyLog(const std::string& path);

// A present of a full-HD frame costs a window system some 15 ms: refreshing a long drawing
// every 50 ms shows it going on while a redraw of a large picture (100 000 points: about 20 ms)
// is presented once instead of three or four times.
inline constexpr int kDrawingPresentMs = 50;
// How often a long drawing in the page gives the browser its turn (one display frame).
inline constexpr int kPollPresentMs = 16;

// [Window procedure: what a backend calls for each platform event]

// The keys that produce codes on key-down; everything else comes as text or not at all.
enum class WindowKey {
  kOther,  // function keys, Insert, Delete and the rest: no code
  kLeft,
  kRight,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kEnter,
  kEscape,
  kBackspace,
  kTab,
  kSpace,
  kLetter,  // A..Z by position, for Ctrl+letter
};

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The extended code of key under exactly this Ctrl/Shift state; 0 when no row matches.
KeyCode ExtendedCode(WindowKey key, bool ctrl, bool shift);
// A key went down. letter is 'A'..'Z' for kLetter. Every Alt combination produces nothing.
void KeyDown(WindowKey key, char letter, KeyModifiers mods);
// A character arrived from the platform's text input; enqueued as its code page 1251 byte,
// dropped when the code page has no such character or it is a control character.
void TypeCharacter(char32_t u);
// The code page 1251 byte of a typed character; -1 when it produces no key.
int TypedByte(char32_t u);

enum class MouseButton { kLeft, kRight, kMiddle };

void MouseMove(int x, int y);
// onlyButtonHeld: for the middle button, no other button and no Ctrl/Shift is held.
void MouseButtonDown(MouseButton button, int x, int y, bool onlyButtonHeld);
// steps > 0: rotation away from the user; < 0: towards the user.
void MouseWheel(int steps);
// The user asked to close the window: a Yes ends the program at once. While the work is not
// saved the question says so and offers to save first; a save that does not happen leaves the
// program running.
void CloseRequest();
// The close question as it is asked: "Закончить работу?" after 18 blanks, and with the work
// not saved a second line "Параметры не сохранены".
std::string CloseQuestionText(bool unsaved);
// The window must be painted at client size w x h: after a size change the framebuffer
// follows and the repaint hook draws it anew; otherwise the picture is shown as it stands.
void PaintRequest(int w, int h);
