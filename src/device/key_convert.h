// Key characters as command readers see them. Keys arrive as code page 1251 bytes; commands are
// Latin letters, so a Cyrillic letter typed with the Russian layout active counts as the Latin
// letter on the same key and the commands work whichever layout the user has switched on.
#pragma once

#include "base/codepage.h"
#include "device/device_table.h"

// Code page 1251 Cyrillic letters (0xC0..0xFF) to their code page 866 bytes; other bytes stay.
using cp::Cp1251LetterTo866;

// The Latin capital on the key of a code page 866 Cyrillic letter of either case; letters
// without a Latin twin (Б, Ю, Ж, Э, Ё) and every other byte stay as they are.
KeyCode LatinOnSameKey(KeyCode b866);

// The raw key byte converted for command reading (ReadKey). Only bytes that are Cyrillic
// letters in code page 1251 are converted: the other bytes of the upper half (Ё, ё, No. and the
// extended codes after a 0, such as Ctrl+Up 141) would otherwise be taken for code page 866
// letters and turn into unrelated commands.
KeyCode CommandKey(KeyCode raw);
