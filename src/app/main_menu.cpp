#include "app/main_menu.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/field_changes.h"
#include "app/nozzle_params.h"
#include "app/param_check.h"
#include "base/codepage.h"
#include "dialog/menus.h"
#include "dialog/messages.h"
#include "drawing/file_menu_slots.h"
#include "view/redraw.h"
#include "view/view_commands.h"

namespace {

// One item of a submenu that shows a field and edits it. The user sees
// stored / unit - offset and enters it the same way, so the field gets (value + offset) * unit.
struct ValueItem {
  std::string_view text;
  const char* field;  // the field of NozzleParams, by name
  int width = 6;
  int decimals = 3;
  long double unit = 1;
  long double offset = 0;
};

// A submenu: its title, its value items from line 1 on, and optionally one more item after them
// that acts at once instead of editing a value.
struct Submenu {
  std::string_view title;
  std::span<const ValueItem> items;
  std::string_view actionText = {};
  void (*action)() = nullptr;
};

constexpr std::array<ValueItem, 3> kGasItems = {{
    {"Давление в камере, МПа"_866, "ChamberPressure", 6, 3, kPascalsPerMegapascal},
    // A grave accent stands for the degree sign.
    {"Температура, `C"_866, "ChamberTemperature", 6, 3, 1, kKelvinAtZeroCelsius},
    {"Атмосферное давление, МПа"_866, "AmbientPressure", 6, 3, kPascalsPerMegapascal},
}};

constexpr std::array<ValueItem, 8> kDimensionItems = {{
    {"Диаметр критич.сечения"_866, "ThroatDiameter"},
    {"Угол полураствора"_866, "HalfAngle"},
    {"Радиус скругления"_866, "FilletRadius"},
    {"Длина сопла"_866, "NozzleLength"},
    {"Диаметр сопла"_866, "ExitDiameter"},
    {"Диаметр камеры"_866, "ChamberDiameter"},
    {"Радиус 1"_866, "Radius1"},
    {"Радиус 2"_866, "Radius2"},
}};

constexpr std::array<ValueItem, 5> kPictureItems = {{
    {"Масштаб давлений"_866, "PressureScale", 8, 6},
    {"Масштаб температур"_866, "TemperatureScale"},
    {"Масштаб скоростей"_866, "VelocityScale"},
    {"Точек в графиках"_866, "GraphPoints", 6, 0},
    {"Точность"_866, "Accuracy", 8, 6},
}};

void ToggleResults() { Nozzle.ShowResults = 1 - Nozzle.ShowResults; }

const Submenu kGasMenu{"Параметры"_866, kGasItems};
const Submenu kDimensionsMenu{"Размеры сопла"_866, kDimensionItems};
const Submenu kPictureMenu{"Параметры изображения"_866, kPictureItems,
                           "Показать/убрать результаты"_866, ToggleResults};

// The field's value in the units the user sees.
float ShownValue(const ValueItem& item) {
  const ParamField* field = FindParamField(item.field);
  const long double stored =
      field->real ? static_cast<long double>(Nozzle.*field->real) : Nozzle.*field->integer;
  return static_cast<float>(stored / item.unit - item.offset);
}

// Fills the menu table for the submenu; returns its number of items.
int SetSubmenuLines(const Submenu& menu) {
  SetMenuLine(0, menu.title);
  int line = 0;
  for (const ValueItem& item : menu.items)
    SetMenuValue(++line, item.text, ShownValue(item), item.width, item.decimals);
  if (menu.action) SetMenuLine(++line, menu.actionText);
  return line;
}

// Shows why a value was not taken and waits for a key press; an extended key is read whole so
// that its second byte does not reach the menu as a command.
void ShowRefusal(std::string_view reason) {
  ShowMessage(0, reason);
  if (Device.ReadKey() == 0) Device.ReadKey();
}

// Takes the value entered at line n of the menu table into the item's field, or refuses it.
// Integer fields take the entered value rounded to the nearest integer.
bool StoreEntered(const ValueItem& item, int n) {
  long double value = 0;
  if (FindParamField(item.field)->integer) {
    std::int32_t i = 0;
    GetMenuInt(n, i);
    value = i;
  } else {
    float x = 0;
    GetMenuValue(n, x);
    value = (x + item.offset) * item.unit;
  }
  const ParamCheck check = ApplyFieldValue(item.field, value);
  if (!check.ok) ShowRefusal(check.reason);
  return check.ok;
}

// Runs a submenu until a key that chooses none of its items; the picture follows every change.
void RunSubmenu(const Submenu& menu) {
  for (;;) {
    const int n = SetSubmenuLines(menu);
    KeyCode key = 0;
    Menu(n, key);
    const int d = key - '0';
    if (d < 1 || d > n) break;
    const std::size_t index = static_cast<std::size_t>(d - 1);
    if (index < menu.items.size()) {
      if (!StoreEntered(menu.items[index], d)) continue;
    } else {
      menu.action();
    }
    ViewCommands.RedrawAllPanes();  // every pane shows the changed nozzle
  }
  ViewCommands.RedrawAllPanes();
}

void SetTopMenuLines() {
  SetMenuLine(0, "Расчет сверхзвукового сопла"_866);
  SetMenuLine(1, "Файл/Выход"_866);
  SetMenuLine(2, "Параметры газа"_866);
  SetMenuLine(3, "Размеры сопла"_866);
  SetMenuLine(4, "Параметры изображения"_866);
}

}  // namespace

void MainMenu(KeyCode& key) {
  for (;;) {
    SetTopMenuLines();
    Menu(4, key);
    switch (key) {
      case '1':
      case kCtrlZ:
        FileMenuSlots.FILE_MENU(key);
        if (key == '~') return;
        ViewCommands.RedrawAllPanes();
        break;
      case '2':
        RunSubmenu(kGasMenu);
        break;
      case '3':
        RunSubmenu(kDimensionsMenu);
        break;
      case '4':
        RunSubmenu(kPictureMenu);
        break;
      default:
        return;
    }
  }
}
