/*
 * Replaces entries of the global Device table with functions that serve keys from a list or log
 * what is drawn, so that a test can drive and observe code without a window. The replacements keep
 * their state in globals, which the test fills before the code runs and reads afterwards.
 * Whichever routine assigned an entry last owns it: RecordDeviceCalls after ReadKeysFromList takes
 * over ReadKey but leaves ReadKeyRaw on the list.
 */
#include "support/device_keys.h"

#include <gtest/gtest.h>

std::deque<KeyCode> ScriptedKeys;
void (*BeforeScriptedKey)() = [] {};
std::vector<PenMove> PenMoves;
int PenColor = 0;

namespace {

KeyCode NextListedKey() {
  // Runs before the test for an empty list, so the hook may itself append the key this read takes.
  BeforeScriptedKey();
  if (ScriptedKeys.empty()) {
    // ADD_FAILURE records the failure without leaving the function, so a key must still be
    // returned.
    ADD_FAILURE() << "the code read more keys than the test typed";
    return 27;
  }
  const KeyCode k = ScriptedKeys.front();
  ScriptedKeys.pop_front();
  return k;
}

}  // namespace

void ReadKeysFromList() {
  ScriptedKeys.clear();
  BeforeScriptedKey = [] {};
  Device.ReadKey = NextListedKey;
  Device.ReadKeyRaw = NextListedKey;
}

void TypeKeys(std::string_view s) {
  for (char c : s) ScriptedKeys.push_back(static_cast<KeyCode>(c));
}

void TypeExtendedKey(KeyCode code) {
  ScriptedKeys.push_back(0);
  ScriptedKeys.push_back(code);
}

std::vector<std::string> DeviceCalls;

void LogCall(const std::string& call) { DeviceCalls.push_back(call); }
std::string Xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

void RecordDeviceCalls() {
  DeviceCalls.clear();
  Device.HideMouse = [] { LogCall("HideMouse"); };
  Device.ShowMouse = [] { LogCall("ShowMouse"); };
  Device.ReadKey = [] {
    LogCall("ReadKey");
    return KeyCode{' '};
  };
  Device.Delay = [](int ms) { LogCall("Delay " + std::to_string(ms)); };
  Device.ClearViewPort = [] { LogCall("ClearViewPort"); };
  Device.SetViewPort = [](int x1, int y1, int x2, int y2) {
    LogCall("SetViewPort " + Xy(x1, y1) + " " + Xy(x2, y2));
  };
  Device.SetColor = [](int c) { LogCall("SetColor " + std::to_string(c)); };
  Device.SetWriteMode = [](std::int16_t m) { LogCall("SetWriteMode " + std::to_string(m)); };
  // Only the third argument is logged: SetLineStyle(0, 0, 3) gives "SetLineStyle 3".
  Device.SetLineStyle = [](int, int, int t) { LogCall("SetLineStyle " + std::to_string(t)); };
  Device.MoveTo = [](int x, int y) { LogCall("MoveTo " + Xy(x, y)); };
  Device.LineTo = [](int x, int y) { LogCall("LineTo " + Xy(x, y)); };
  Device.PutPixel = [](int x, int y, int c) {
    LogCall("PutPixel " + Xy(x, y) + " " + std::to_string(c));
  };
  Device.SetBackground = [](int m) { LogCall("SetBackground " + std::to_string(m)); };
}

void RecordPenMovesInDeviceColours() {
  PenMoves.clear();
  Device.MoveTo = [](int x, int y) { PenMoves.push_back({Device.GetColor(), false, x, y}); };
  Device.LineTo = [](int x, int y) { PenMoves.push_back({Device.GetColor(), true, x, y}); };
}

void RecordPenMoves() {
  PenMoves.clear();
  PenColor = 0;
  // Moves before the first SetColor carry 0; after SetColor(9), LineTo(5, 6) appends {9, true, 5,
  // 6}.
  Device.SetColor = [](int c) { PenColor = c; };
  Device.MoveTo = [](int x, int y) { PenMoves.push_back({PenColor, false, x, y}); };
  Device.LineTo = [](int x, int y) { PenMoves.push_back({PenColor, true, x, y}); };
}
