#include "support/device_keys.h"

#include <gtest/gtest.h>

std::deque<KeyCode> ScriptedKeys;
void (*BeforeScriptedKey)() = [] {};
std::vector<PenMove> PenMoves;
int PenColor = 0;

namespace {

KeyCode NextListedKey() {
  BeforeScriptedKey();
  if (ScriptedKeys.empty()) {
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

void RecordPenMovesInDeviceColours() {
  PenMoves.clear();
  Device.MoveTo = [](int x, int y) { PenMoves.push_back({Device.GetColor(), false, x, y}); };
  Device.LineTo = [](int x, int y) { PenMoves.push_back({Device.GetColor(), true, x, y}); };
}

void RecordPenMoves() {
  PenMoves.clear();
  PenColor = 0;
  Device.SetColor = [](int c) { PenColor = c; };
  Device.MoveTo = [](int x, int y) { PenMoves.push_back({PenColor, false, x, y}); };
  Device.LineTo = [](int x, int y) { PenMoves.push_back({PenColor, true, x, y}); };
}
