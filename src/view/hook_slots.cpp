#include "view/hook_slots.h"

#include <string>

#include "base/codepage.h"
#include "device/device_table.h"
#include "dialog/messages.h"

HookSlotsState HookSlots;

void HookSlotsStart() { HookSlots = HookSlotsState{}; }

void NotDefined(std::string_view name) {
  std::string text("Не определена процедура "_866);
  text += name;
  ShowMessage(0, text);
  Device.ReadKey();
}

void PrintPlaceholder() {
  ShowMessage(0, " 1. Выведите изображение в файл *.ugf"_866);
  ShowMessage(1, " 2. Для вывода на принтер файла *.ugf используйте специальную программу"_866);
  Device.ReadKey();
}

void OtherVersion() {
  ShowMessage(0, "Реализовано в другой версии программы"_866);
  Device.Delay(500);
}

void NoOperation() {}

void PicturePlaceholder() { NotDefined("WID_RIS"); }

void ExtentPlaceholder(float&, float&, float&, float&) { NotDefined("WID_GRAN"); }

void DeleteLastPlaceholder() { NotDefined("WID_DELLAST"); }
