#include "app/field_changes.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "app/gas_flow.h"
#include "app/nozzle_params.h"
#include "base/codepage.h"
#include "base/number_format.h"

namespace {

// What the main menu does after a field changes.
enum class Rederive { None, Gas, TangentAndExit, HalfAngle, ExitFromLength, LengthFromExit };

struct SettableField {
  const char* name;
  Rederive rule;
};

// The fields the main menu changes, with its rule for each.
constexpr std::array<SettableField, 17> kSettable = {{
    {"ChamberPressure", Rederive::Gas},
    {"ChamberTemperature", Rederive::Gas},
    {"AmbientPressure", Rederive::Gas},
    {"ThroatDiameter", Rederive::TangentAndExit},
    {"HalfAngle", Rederive::HalfAngle},
    {"FilletRadius", Rederive::TangentAndExit},
    {"NozzleLength", Rederive::ExitFromLength},
    {"ExitDiameter", Rederive::LengthFromExit},
    {"ChamberDiameter", Rederive::None},
    {"Radius1", Rederive::None},
    {"Radius2", Rederive::None},
    {"PressureScale", Rederive::None},
    {"TemperatureScale", Rederive::None},
    {"VelocityScale", Rederive::None},
    {"GraphPoints", Rederive::None},
    {"Accuracy", Rederive::None},
    {"ShowResults", Rederive::None},
}};

const SettableField* FindSettable(std::string_view name) {
  for (const SettableField& f : kSettable)
    if (name == f.name) return &f;
  return nullptr;
}

// A decimal number that a float field can hold.
bool ParseValue(const std::string& text, long double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtold(text.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// The geometry rules. The chamber state runs only once the set is known to be valid, because
// it divides by the temperature.
void ApplyGeometryRule(Rederive rule, NozzleParams& n) {
  switch (rule) {
    case Rederive::TangentAndExit:
      UpdateTangent(n);
      UpdateExitFromLength(n);
      break;
    case Rederive::HalfAngle:
      UpdateHalfAngle(n);
      break;
    case Rederive::ExitFromLength:
      UpdateExitFromLength(n);
      break;
    case Rederive::LengthFromExit:
      UpdateLengthFromExit(n);
      break;
    case Rederive::None:
    case Rederive::Gas:
      break;
  }
}

}  // namespace

std::string SettableNames(const char* lineBreak) {
  std::string names;
  for (std::size_t i = 0; i < kSettable.size(); ++i) {
    if (i > 0) names += i % 6 == 0 ? lineBreak : " ";
    names += kSettable[i].name;
  }
  return names;
}

bool ApplySetting(const FieldSetting& setting, std::string& message, bool& bilingual) {
  bilingual = true;
  const SettableField* settable = FindSettable(setting.field);
  if (!settable) {
    message = std::string("Неизвестное поле;unknown field (allowed: "_866) + SettableNames() + ")";
    return false;
  }
  long double value = 0;
  if (!ParseValue(setting.value, value)) {
    message = "Не число, которое может хранить поле;not a number that a field can hold"_866;
    return false;
  }
  if (setting.field == "ShowResults" && RoundToInt32(value) != 0 && RoundToInt32(value) != 1) {
    message = "Поле ShowResults принимает только 0 или 1;ShowResults takes 0 or 1"_866;
    return false;
  }
  const ParamCheck check = ApplyFieldValue(settable->name, value);
  if (!check.ok) {
    message = check.reason;
    bilingual = true;
    return false;
  }
  return true;
}

ParamCheck ApplyFieldValue(std::string_view name, long double value) {
  const SettableField* settable = FindSettable(name);
  if (!settable) return {false, std::string("Нет такого параметра;No such field"_866)};
  const ParamField* field = FindParamField(settable->name);
  NozzleParams candidate = Nozzle;
  if (field->real) {
    candidate.*field->real = static_cast<float>(value);
  } else {
    candidate.*field->integer = RoundToInt32(value);
  }
  ApplyGeometryRule(settable->rule, candidate);
  const ParamCheck check = CheckParams(candidate);
  if (!check.ok) return check;
  if (settable->rule == Rederive::Gas) ChamberState(candidate);
  Nozzle = candidate;
  return check;
}
