// The File menu: saving and loading the program's own file through FILE_WRITE and FILE_READ,
// the Printer/Export and Import submenus, "Another file" and the exit question. The main menu
// reaches it through FileMenuSlots.FILE_MENU and ends the program when the key comes back "~".
//
// No failure of a file ends the program or loses work: a file that cannot be created, read or
// written is named on text line 0 with the system's reason, a key is awaited, and everything
// stays as it was; an existing file is replaced only by a complete new one (see TextFile and,
// for the exports, StreamFile).
#pragma once

#include <string>

#include "device/device_table.h"

// Runs the File menu. key carries the selecting key in and the final key out; Ctrl-Z or "~"
// coming in goes straight to the exit question. "~" on return ends the program.
void FILE_MENU(KeyCode& key);

// Item 1, "Вывод в файл", on its own: asks for the name (the current one offered, an existing
// file replaced only when the user says so) and the header, then saves. True when the file was
// written; an empty name or a failed save gives false.
bool FILE_OUTPUT();

// The Printer/Export submenu: the print procedure (HookSlots.PrintHook) and the UGF, GEO and
// DXF writers (FileMenuSlots.UGF_WRITE, GEO_WRITE, DXF_WRITE). key returns the key that ended
// the submenu.
void FILE_EXPORT(KeyCode& key);

// The Import submenu: a file of each format chosen in the file dialog and handed to its import
// slot. key returns the key that ended the submenu.
void FILE_IMPORT(KeyCode& key);

// Writes the program's own file name + FileExt with FILE_WRITE and the comment. False, after
// a notice, when nothing was written; an existing file is then untouched.
bool FILE_SAVE(const std::string& name, const std::string& comment);

// Shows the name of the file name + FileExt, reads it with FILE_READ (comment receives its
// header) and redraws. False, after a notice, when the file cannot be read or is refused; the
// program's data and comment are then as they were.
bool FILE_LOAD(const std::string& name, std::string& comment);
