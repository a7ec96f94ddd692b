// The nozzle parameter set: inputs, display settings, derived geometry and results, with the
// contour of the diverging part and the rules that keep the derived values consistent.
//
// Every function works on the program's one set `Nozzle` unless it is handed another one; the
// validity check and the option code use that to try a change on a copy before it takes effect.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The units the menu and the picture show: pressures in MPa, temperatures in degrees Celsius
// as kelvin minus exactly 273 (the program's offset, not 273.15).
inline constexpr long double kPascalsPerMegapascal = 1000000.0L;
inline constexpr long double kKelvinAtZeroCelsius = 273.0L;

// Lengths in mm, pressures in Pa, temperatures in K, angles in degrees. All zero until
// SetDefaultParams runs.
struct NozzleParams {
  // Inputs.
  float ThroatDiameter = 0;      // diameter of the throat
  float HalfAngle = 0;           // half-angle of the diverging cone
  float FilletRadius = 0;        // arc downstream of the throat
  float NozzleLength = 0;        // throat to exit section
  float ExitDiameter = 0;        // diameter of the exit section
  float ChamberDiameter = 0;     // diameter of the cylindrical chamber
  float Radius1 = 0;             // concave arc leaving the chamber wall
  float Radius2 = 0;             // convex arc ending at the throat
  float ChamberPressure = 0;     // stagnation pressure in the chamber
  float ChamberTemperature = 0;  // stagnation temperature in the chamber
  float AmbientPressure = 0;     // pressure outside the nozzle
  float GasConstant = 0;         // specific gas constant, J/(kg K); only the defaults set it
  float HeatRatio = 0;           // ratio of specific heats; only the defaults set it

  // Display settings.
  float PressureScale = 0;     // mm per Pa
  float TemperatureScale = 0;  // mm per K
  float VelocityScale = 0;     // mm per m/s
  int32_t GraphPoints = 0;     // points of each graph
  float Accuracy = 0;          // kept with the set and saved; no calculation reads it
  int32_t ShowResults = 0;     // 1: graphs and results table, 0: contour only
  float PressureBase = 0;      // y of the pressure graph's zero line
  float TemperatureBase = 0;   // y of the temperature graph's 0 degC line
  float VelocityBase = 0;      // y of the velocity graph's zero line
  float TableRowPitch = 0;     // distance between rows of the results table
  float TableTextHeight = 0;   // text height in the results table
  float TableCharWidth = 0;    // character advance in the results table

  // Derived geometry.
  float SinHalfAngle = 0;   // sin of HalfAngle
  float CosHalfAngle = 0;   // cos of HalfAngle
  float TangentX = 0;       // where the fillet arc meets the cone
  float TangentRadius = 0;  // contour radius at TangentX
  float ChamberEndX = 0;    // (negative) where the chamber wall ends; set with the picture

  // Results of the last calculation.
  float ChamberDensity = 0;       // kg/m3
  float CriticalVelocity = 0;     // m/s, in the throat
  float CriticalDensity = 0;      // kg/m3, in the throat
  float CriticalPressure = 0;     // Pa, in the throat
  float CriticalTemperature = 0;  // K, in the throat
  float MassFlow = 0;             // kg/s
  float ExitPressure = 0;         // Pa
  float ExitVelocity = 0;         // m/s
  float ExitTemperature = 0;      // K
  int32_t OverExpanded = 0;       // 1 when the ambient pressure is reached inside the nozzle
  float AmbientX = 0;             // where it is reached, valid when OverExpanded = 1
};

// The program's one parameter set.
inline NozzleParams Nozzle;

// Degrees per radian as the program uses it (these digits exactly, in extended precision).
inline constexpr long double kDegreesPerRadian = 57.295779L;

// Resets the parameter set to all zero.
void NozzleParamsStart();

// Sets every input, display and derived field to its default, then the chamber state.
void SetDefaultParams(NozzleParams& n = Nozzle);

// Contour diameter of the diverging part at axial position x. Where the fillet arc does not
// reach x the arc's far end is taken, so the result is always a number.
float DiameterAt(float x, const NozzleParams& n = Nozzle);

// Axial position in the diverging part where the contour diameter is D; 0 at or below the
// throat diameter.
float PositionOfDiameter(float D, const NozzleParams& n = Nozzle);

// TangentX and TangentRadius from the throat, the fillet radius and the half-angle.
void UpdateTangent(NozzleParams& n = Nozzle);

// SinHalfAngle and CosHalfAngle from HalfAngle as it stands (no lower bound).
void UpdateHalfAngleTrig(NozzleParams& n = Nozzle);

// Raises HalfAngle to 0.1 when below, then its sine and cosine, the tangent point and the
// exit diameter.
void UpdateHalfAngle(NozzleParams& n = Nozzle);

// ExitDiameter from NozzleLength.
void UpdateExitFromLength(NozzleParams& n = Nozzle);

// NozzleLength from ExitDiameter.
void UpdateLengthFromExit(NozzleParams& n = Nozzle);

// Where the Radius1 and Radius2 arcs of the converging part meet.
struct ConvergingPart {
  bool defined = false;  // false when the radii cannot bridge chamber and throat
  long double beta = 0;  // angle at which the two arcs meet, radians in [0, pi/2]
};

// Computes ChamberEndX and the meeting angle. When the arcs cannot meet (q < 0) ChamberEndX
// is left as it was and the result says so.
ConvergingPart UpdateChamberEnd(NozzleParams& n = Nozzle);

// q = S^2 - h^2 of the converging part: negative when the radii cannot bridge chamber and throat.
long double ConvergingGap(const NozzleParams& n = Nozzle);

// One field of the set, by its name: exactly one of the two member pointers is set.
struct ParamField {
  const char* name;
  float NozzleParams::*real;
  int32_t NozzleParams::*integer;
};

// Every field of the set in declaration order: inputs, display, derived, results.
std::span<const ParamField> ParamFields();

// The field called name, or nullptr.
const ParamField* FindParamField(std::string_view name);

// Every real field finite: nothing the calculation produced overflowed.
bool AllFieldsFinite(const NozzleParams& n);
