#include "drawing/file_menu_slots.h"

#include "view/hook_slots.h"

FileMenuSlotsState FileMenuSlots;

void FileMenuPlaceholder(KeyCode&) { NotDefined("FILE_MENU"); }

void FileMenuSlotsStart() { FileMenuSlots = FileMenuSlotsState{}; }
