// The propellant of the set: its chamber gas from NASA CEA (Debian's rocketcea, run by python3
// in a child process), or air.
//
// Choosing a propellant asks CEA, at the set's chamber pressure, for the combustion temperature,
// the chamber's molecular weight and its heat ratio with the composition frozen at the chamber,
// and puts ChamberTemperature, HeatRatio and GasConstant = 8314.46 / molecular weight into the
// set. While a propellant is chosen, a new chamber pressure asks CEA again (field_changes). A
// name CEA does not know, a missing python3 or rocketcea, a CEA that fails or overruns its time
// limit is a refusal with its bilingual reason, and the set stays as it was.
#pragma once

#include <string>
#include <string_view>

#include "app/nozzle_params.h"
#include "app/param_check.h"

// The universal gas constant over the molecular weight gives the gas constant, J/(kg K).
inline constexpr long double kUniversalGasConstant = 8314.46L;

// The longest propellant name taken.
inline constexpr std::size_t kMostPropellantName = 24;

// An oxidiser, a fuel and the mixture ratio (oxidiser over fuel mass).
struct PropellantChoice {
  std::string Oxidiser = "LOX";
  std::string Fuel = "RP-1";
  float MixtureRatio = 2.6f;
};

struct PropellantState {
  PropellantChoice Entered;  // what the menu shows and edits, asked for by "Рассчитать по CEA"
  PropellantChoice InEffect;  // where the set's gas came from, while Chosen
  bool Chosen = false;        // the set's gas is CEA's for InEffect; false: the user's own or air
  int TimeLimitMs = 20000;    // how long one CEA run may take, real time
  std::string Script;         // the CEA script's path (src/app/cea_gas.py as built or installed)
  std::string Python;         // the python3 that last had rocketcea, tried first next time
};

extern PropellantState Propellant;

// Module start: no propellant chosen, LOX/RP-1 at 2.6 entered, the built-in script path.
void PropellantStart();

// A plain propellant name: 1 to 24 Latin letters, digits, "_" and "-", as CEA's names are,
// beginning with a letter or a digit.
bool IsPlainName(std::string_view name);

// "OX/FUEL" into the names of choice; false unless both are plain names.
bool ParsePropellantNames(std::string_view text, PropellantChoice& choice);

// "OX/FUEL" of a choice.
std::string PropellantName(const PropellantChoice& choice);

// The chamber gas CEA gives for a choice at a chamber pressure (Pa), rounded to the fields.
struct CeaGas {
  float ChamberTemperature = 0;
  float HeatRatio = 0;
  float GasConstant = 0;
};

// Asks CEA. On a refusal the verdict holds the bilingual reason and gas is untouched.
ParamCheck AskCea(const PropellantChoice& choice, long double chamberPressure, CeaGas& gas);

// Puts CEA's gas for the choice at the set's chamber pressure into the program's set (with
// the chamber state), or refuses and leaves set and choice as they were.
ParamCheck ChoosePropellant(const PropellantChoice& choice);

// Puts air's heat ratio and gas constant back (the chamber temperature stays the user's), and
// no propellant is chosen. Refused, with the set unchanged, when the set with air cannot be
// evaluated.
ParamCheck ChooseAir();

// The gas of candidate follows its chamber pressure when a propellant is chosen: CEA is asked
// again and its gas put into candidate. Does nothing without a chosen propellant.
ParamCheck FollowChamberPressure(NozzleParams& candidate);

// --propellant NAMES --mixture-ratio RATIO: "air" chooses air (ratio unused), "OX/FUEL" asks CEA.
// False with the bilingual reason, the set unchanged, when refused.
bool ApplyPropellantOption(const std::string& names, const std::string& ratio, std::string& reason);

// Whether CEA can be asked at all in this build (the web page cannot).
bool CeaAvailable();

// Whether the program's set is plain air: air's heat ratio and gas constant, no propellant.
bool IsAirSet();
