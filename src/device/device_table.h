// The device table: every drawing, keyboard, mouse and directory operation of the program goes
// through these slots, so nothing above the device layer knows which platform draws.
//
// Each slot starts with a harmless default (procedures do nothing, GetColor/GetMaxX/GetMaxY
// return 0, KeyPressed and MousePresent return false, ReadKey returns a blank). The window
// device fills them all in one step (InstallWindowDevice). Callers never test a slot.
#pragma once

#include <cstdint>
#include <string>

#include "device/key_codes.h"

// One point of a polygon given to FillPoly, relative to the viewport's top-left corner.
struct DevicePoint {
  int x = 0;
  int y = 0;
};

// One directory entry as the file dialog sees it.
struct DirEntry {
  std::string name;       // full name as on disk (code page 866)
  std::string diskName;   // the name's bytes on disk (UTF-8), which open the entry
  std::string base;       // name part without the extension
  std::string ext;        // extension with its dot; "." when the name has none
  int attr = 0;           // kDirAttr for directories
  std::int64_t time = 0;  // modification time, seconds since the epoch
};

inline constexpr int kDirAttr = 0x10;

struct DeviceTable {
  void (*Delay)(int ms) = [](int) {};
  KeyCode (*ReadKey)() = [] { return KeyCode{' '}; };
  KeyCode (*ReadKeyRaw)() = [] { return KeyCode{' '}; };
  bool (*KeyPressed)() = [] { return false; };
  // Blocks until the next platform event (a key, a mouse move or button, a repaint) has been
  // handled, so that a loop watching the mouse costs no processor time while nothing happens.
  void (*WaitEvent)() = [] {};
  void (*DrawingOn)() = [] {};
  std::int16_t (*GetColor)() = [] { return std::int16_t{0}; };
  std::int16_t (*GetMaxX)() = [] { return std::int16_t{0}; };
  std::int16_t (*GetMaxY)() = [] { return std::int16_t{0}; };
  void (*ClearViewPort)() = [] {};
  void (*SetViewPort)(int x1, int y1, int x2, int y2) = [](int, int, int, int) {};
  void (*InitGraph)() = [] {};
  void (*CloseGraph)() = [] {};
  void (*SetColor)(int c) = [](int) {};
  void (*SetBackground)(int mode) = [](int) {};
  void (*SetWriteMode)(std::int16_t mode) = [](std::int16_t) {};
  void (*SetLineStyle)(int style, int pattern, int thickness) = [](int, int, int) {};
  void (*Line)(int x1, int y1, int x2, int y2) = [](int, int, int, int) {};
  void (*MoveTo)(int x, int y) = [](int, int) {};
  void (*LineTo)(int x, int y) = [](int, int) {};
  void (*PutPixel)(int x, int y, int c) = [](int, int, int) {};
  void (*ClearDepth)() = [] {};
  void (*Line3D)(int x1, int y1, int z1, int x2, int y2, int z2) = [](int, int, int, int, int,
                                                                      int) {};
  void (*MoveTo3D)(int x, int y, int z) = [](int, int, int) {};
  void (*LineTo3D)(int x, int y, int z) = [](int, int, int) {};
  void (*PutPixel3D)(int x, int y, int z, int c) = [](int, int, int, int) {};
  // Whether the 3-D calls use their depth; a device without a depth buffer says no, and the
  // projection then leaves the depth uncomputed (passed as 0).
  bool usesDepth = true;
  void (*ClientOrigin)(int w, int h, int& x, int& y) = [](int, int, int&, int&) {};
  void (*MouseFree)() = [] {};
  bool (*MousePresent)() = [] { return false; };
  void (*SetMousePos)(int x, int y) = [](int, int) {};
  void (*GetMouseScreen)(int& x, int& y, int& buttons) = [](int&, int&, int&) {};
  void (*GetMouseClient)(int& x, int& y, int& buttons) = [](int&, int&, int&) {};
  void (*ShowMouse)() = [] {};
  void (*HideMouse)() = [] {};
  void (*FillPoly)(int count, const DevicePoint* points) = [](int, const DevicePoint*) {};
  // The program reads typed text (on) or no longer does (off): a platform whose keyboard is
  // shown only on demand (a touch screen) shows it meanwhile.
  void (*TextInput)(bool on) = [](bool) {};
  bool (*FindFirstEntry)(int mode, const std::string& mask, DirEntry& entry) =
      [](int, const std::string&, DirEntry&) { return false; };
  bool (*FindNextEntry)(DirEntry& entry) = [](DirEntry&) { return false; };
};

// The one device table of the program.
extern DeviceTable Device;

// Puts every slot back to its default (module start).
void DeviceTableStart();
