// Key scripts: what a person would type, click and do to the window, written as text for
// headless runs, tests and demos.
//
// Plain characters (UTF-8) are typed as a keyboard delivers them; line breaks are ignored so
// that a script file can be laid out in lines. Braced names stand for keys and events:
//   keys     {Enter} {Esc} {Tab} {Backspace} {Space} {Left} {Right} {Up} {Down} {PgUp} {PgDn}
//            {Home} {End} {Insert} {Delete} {F1}..{F12}, and with modifiers Ctrl+, Shift+,
//            Alt+ in any order: {Ctrl+Left} {Shift+Up} {Ctrl+A}..{Ctrl+Z} {Alt+F} {Ctrl+Shift+Left}
//   mouse    {Click X Y} {RightClick X Y} {MiddleClick X Y} {Move X Y} {WheelUp} {WheelDown}
//   window   {Resize W H}, {Close} followed by its answer {Yes} (end), {No} (back to the
//            program) or {Save} (save the parameter set, then end), {Snap FILE.png}
//   braces   {{ and }} are literal braces
// Names are matched without regard to case. A key produces exactly the codes the real window
// gives for it, so {F1} and {Ctrl+Shift+Left} are valid and produce nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/program_window.h"

enum class ScriptEventKind {
  kType,   // a character: byte
  kKey,    // a key-down: key, letter, mods
  kClick,  // mouse buttons at x, y
  kRightClick,
  kMiddleClick,
  kMove,       // mouse movement to x, y
  kWheelUp,    // rotation away from the user
  kWheelDown,  // rotation towards the user
  kResize,     // new client size x by y
  kClose,      // a close request and its answer
  kSnap,       // the screen written to file
};

struct ScriptEvent {
  ScriptEventKind kind = ScriptEventKind::kType;
  KeyCode byte = 0;
  WindowKey key = WindowKey::kOther;
  char letter = 0;
  KeyModifiers mods;
  int x = 0;
  int y = 0;
  // The close request's answer: the button a person would press. {Yes} and {No} answer the
  // plain question as its buttons do; while the set is not saved {Yes} ends without saving,
  // {No} goes back and {Save} saves first. With nothing to save {Save} ends.
  CloseAnswer answer = CloseAnswer::kBack;
  std::string file;  // UTF-8 file name
  int position = 0;  // 1-based character position in the script where the event starts
};

struct KeyScriptError {
  int position = 0;  // 1-based character position of the offending item
  int line = 1;
  int column = 1;
  std::string message;
};

// Parses a whole script; on an error nothing is returned in events and error says where.
bool ParseKeyScript(std::string_view script, std::vector<ScriptEvent>& events,
                    KeyScriptError& error);
// "position 7 (line 1, column 7): unknown name {Foo}" (line and column when the script has
// several lines).
std::string DescribeScriptError(const KeyScriptError& error, bool multiline);
