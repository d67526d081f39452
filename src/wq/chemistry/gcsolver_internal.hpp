// Small helpers shared by the solver's files.
#pragma once

#include <algorithm>
#include <cmath>

#include "wq/chemistry/gcsystem.hpp"
#include "wq/core/peluna_utilities_math.hpp"

namespace peluna_gcsolver {

// The solver's literal constants are single-precision values widened to
// double.
constexpr double Widened(float v) { return static_cast<double>(v); }

inline constexpr double kLn10 = 2.302585092994046;
// The ionic strength never falls below this, mol kg-1.
inline constexpr double kIonicStrengthFloor = Widened(1.0e-8f);

// 10^x, exactly 0 below 10^-40. As exp(x ln 10), which differs from
// pow(10, x) by a few units in the last place (far inside the solver's
// convergence test) at a fraction of the cost: the species amounts take one
// per species and Newton step.
inline double Antilog10(double x) { return x < -40.0 ? 0.0 : std::exp(x * kLn10); }

// UPDATEGAMMAS for the delgammas alone: the activity coefficients are those
// UPDATEGAMMAS left at the same ionic strength and temperature.
void UpdateDelgammas(GeochemSystem& gc, double I);

// Component of list position p of the current equation set.
inline GeochemComponent& Member(GeochemSystem& gc, int p) {
  return gc.allComponents[static_cast<std::size_t>(gc.equationList[static_cast<std::size_t>(p)])];
}
inline const GeochemComponent& Member(const GeochemSystem& gc, int p) {
  return gc.allComponents[static_cast<std::size_t>(gc.equationList[static_cast<std::size_t>(p)])];
}

// log10 activity of the master species of component `position`.
inline double MasterLogAct(const GeochemSystem& gc, int position) {
  const GeochemComponent& c = gc.allComponents[static_cast<std::size_t>(position)];
  return gc.allSpecies[static_cast<std::size_t>(c.masterSpecies)].logAct;
}
inline double& MasterLogAct(GeochemSystem& gc, int position) {
  const GeochemComponent& c = gc.allComponents[static_cast<std::size_t>(position)];
  return gc.allSpecies[static_cast<std::size_t>(c.masterSpecies)].logAct;
}

// 10^(log10 activity of water), computed again only when that log activity
// has changed.
inline double WaterActivity(GeochemSystem& gc) {
  const double la = MasterLogAct(gc, gc.waterActivityComp);
  if (!(la == gc.waterLogActivity)) {
    gc.waterActivity = Antilog10(la);
    gc.waterLogActivity = la;
  }
  return gc.waterActivity;
}

// The ionic strength the solver iterates on, mol kg-1.
inline double IonicStrength(const GeochemSystem& gc) {
  return gc.allComponents[static_cast<std::size_t>(gc.ionicStrengthComp)].Total;
}

// The ionic strength of a sum of z^2 x moles over the species, mol kg-1.
inline double IonicStrengthOfSum(const GeochemSystem& gc, double sumZZM) {
  return std::max(0.5 * sumZZM / gc.waterMass, kIonicStrengthFloor);
}

// Components whose master-species activity enters the species amounts.
inline bool CarriesActivity(const GeochemComponent& c) {
  return c.CompType == kMassBalance || c.CompType == kChargeBalance || c.CompType == kWaterActivity ||
         c.CompType == kHydrogenMass;
}

inline Tableau TableauOf(GeochemSystem& gc) { return Tableau{gc.inequalityArray.data(), gc.tableauRows}; }

}  // namespace peluna_gcsolver
