#include "dialog/messages.h"

#include <string>

#include "base/codepage.h"
#include "dialog/stroke_font.h"
#include "dialog/text_screen.h"

void ShowMessage(int line, std::string_view text) { ShowChosenMessage(line, ChooseText(text)); }

void ShowChosenMessage(int line, std::string_view chosen) {
  if (line == 0) ClearTextArea();
  const TextScreenState& s = TextScreen;
  Device.SetViewPort(0, s.TextTop, s.ScreenW, s.ScreenH);
  SetDrawColor(s.TextColor);
  // Line k has its baseline 2 * CharH * k + TextBaseline below the top of the text area.
  const int baseline = line * (s.TextBaseline + 1) + s.TextBaseline;
  DrawText(chosen, 1, baseline, s.CharH, s.CharW);
  SetInnerViewPort();
}

void ShowDone() {
  ShowMessage(0, "Вывод завершен"_866);
  Device.ReadKey();
}

void AskOverwrite(std::string_view name, KeyCode& answer) {
  std::string notice("Файл "_866);
  notice += name;
  notice += " уже есть."_866;
  ShowMessage(0, notice);
  ShowMessage(1, "Выводить в старый файл? (Y/N)"_866);
  answer = Device.ReadKey();
}

KeyCode AskQuestion(int line, std::string_view text) {
  ShowMessage(line, text);
  return Device.ReadKey();
}
