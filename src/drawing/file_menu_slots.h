// The file menu's entry slot.
//
// The main menu reaches the file menu (saving, loading, export, the exit question) only through
// FILE_MENU, so the application runs before the file menu exists: until it is installed, the
// slot holds a placeholder that names it and hands the key back.
#pragma once

#include "device/device_table.h"

// Shows that FILE_MENU is not yet there, waits for a key and leaves key as it was, so the
// caller carries on (a key of "~" would end the program).
void FileMenuPlaceholder(KeyCode& key);

struct FileMenuSlotsState {
  // Runs the file menu; key carries the selecting key in ("1", or Ctrl-Z for the exit
  // question) and the final key out. "~" on return ends the program.
  void (*FILE_MENU)(KeyCode& key) = FileMenuPlaceholder;
};

// The one set of the file menu's slots.
extern FileMenuSlotsState FileMenuSlots;

// Module start: every slot to its placeholder.
void FileMenuSlotsStart();
