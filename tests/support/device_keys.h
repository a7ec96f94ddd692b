// Test support without a window: keys handed to Device.ReadKey and ReadKeyRaw straight from a
// list, and the pen moves of the device recorded with their colours.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_table.h"

// Keys still to be read, oldest first.
extern std::deque<KeyCode> ScriptedKeys;
// Runs before every key read (a test may look at the screen state the reader waits on).
extern void (*BeforeScriptedKey)();

// Empties the list and makes it both key readers. A read from an empty list fails the test and
// answers Esc, so that a reader that wants too many keys ends instead of waiting for ever.
void ReadKeysFromList();
// Appends the bytes of s to the list.
void TypeKeys(std::string_view s);
// Appends an extended key: 0, then its code.
void TypeExtendedKey(KeyCode code);

// One pen move on the device, with the colour it was drawn in.
struct PenMove {
  int color;
  bool line;  // LineTo; otherwise MoveTo
  int x, y;
  bool operator==(const PenMove&) const = default;
};

extern std::vector<PenMove> PenMoves;
extern int PenColor;

// Empties PenMoves and routes SetColor, MoveTo and LineTo of the device into it.
void RecordPenMoves();
// Empties PenMoves and routes MoveTo and LineTo of the device into it, each with the colour the
// device reports; SetColor stays the device's own (a window device keeps its colours).
void RecordPenMovesInDeviceColours();

// The device calls of drawing, keys and delays in their order, one line of text each:
// "MoveTo 3 4", "LineTo 5 6", "SetViewPort 0 0 1024 663", "SetColor 9", "ReadKey", "Delay 500".
extern std::vector<std::string> DeviceCalls;
// Appends one line to DeviceCalls (a test's own slots log beside the device's).
void LogCall(const std::string& call);
// "x y" as DeviceCalls writes a point.
std::string Xy(int x, int y);
// Empties DeviceCalls and routes into it the pen (MoveTo, LineTo, PutPixel), the viewport, the
// colour, write mode, line width and background, the mouse cursor, ReadKey (which answers a
// blank) and Delay.
void RecordDeviceCalls();
