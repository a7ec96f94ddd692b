// Stand-in key reader for menus until the view commands are wired in: it turns clicks on the
// key panel into their keys and swallows extended keys, but carries out no view command.
#include "device/device_table.h"
#include "view/key_panel.h"
#include "view/view_commands.h"

void ReadViewKey(KeyCode& key) {
  key = Device.ReadKey();
  KeyCode ext = 0;
  HitKeyPanel(key, ext);
  if (key == 0 && ext == 0) Device.ReadKeyRaw();
}
