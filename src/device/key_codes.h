// The key codes the program reads: one byte per key, a code page 1251 character or control
// byte, or 0 followed by an extended code for the arrows, the page keys, Home and End. The
// window produces them and every layer above reads them under these names.
#pragma once

#include <cstdint>

// One byte of keyboard input: a code page 1251 character, or 0 followed by an extended code.
using KeyCode = std::uint8_t;

// The byte before an extended code.
inline constexpr KeyCode kExtendedPrefix = 0;

// Control bytes.
inline constexpr KeyCode kCtrlA = 1, kCtrlB = 2, kCtrlD = 4, kCtrlE = 5, kBackspace = 8, kTab = 9,
                         kCtrlK = 11, kEnter = 13, kCtrlN = 14, kCtrlQ = 17, kCtrlR = 18,
                         kCtrlV = 22, kCtrlZ = 26, kEsc = 27;

// The control byte of Ctrl+letter, letter 'A'..'Z'.
constexpr KeyCode CtrlLetter(char letter) { return static_cast<KeyCode>(letter - 'A' + 1); }

// Extended codes (the byte after a 0).
inline constexpr KeyCode kExtHome = 71, kExtUp = 72, kExtPgUp = 73, kExtLeft = 75, kExtRight = 77,
                         kExtEnd = 79, kExtDown = 80, kExtPgDn = 81, kExtCtrlLeft = 115,
                         kExtCtrlRight = 116, kExtCtrlEnd = 117, kExtCtrlHome = 119,
                         kExtCtrlUp = 141, kExtCtrlDown = 145, kExtShiftUp = 152,
                         kExtShiftLeft = 155, kExtShiftRight = 157, kExtShiftDown = 160;
