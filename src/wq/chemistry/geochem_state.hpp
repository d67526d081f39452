// What the geochemistry keeps for a run: the geochemical system and its
// solver state, the biologically active components and their step
// diagnostics at the time-series cell, and the geochemical derived outputs.
#pragma once

#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/chemistry/gcsystem.hpp"

namespace peluna {

struct GeochemState {
  peluna_gcsolver::GeochemSystem gc;

  // Time-series value of each configured pure phase (and its cell-weighted
  // counterpart with weighted means), kept by the settling.
  std::vector<float> gchcv, gchcvi;

  // DICHM position (1-based) of each biologically active component.
  std::vector<int> OrgChm;

  // Per biologically active component, what the step moved between its forms
  // at the time-series cell; the "i" arrays hold the cell-weighted means and
  // are sized only with weighted means.
  std::vector<float> algXUptake, algXUptakei;  // algal uptake
  std::vector<float> algXExMort, algXExMorti;  // algal excretion and mortality
  std::vector<float> POXDecomp, POXDecompi;    // particulate organic decomposition
  std::vector<float> POXMinlzn, POXMinlzni;    // dissolved organic mineralisation
  std::vector<float> algXSett, algXSetti;      // settling of the algal form
  std::vector<float> POXSett, POXSetti;        // settling of the particulate organic form
  std::vector<float> POXResus, POXResusi;      // resuspension of it: always 0

  // Geochemical derived outputs: per output a species (1-based position in
  // allSpecies), -k for the saturation index of pure phase k, or kPCO2; the
  // last values, ngrids rows x nGCDerivedVars, row-major.
  static constexpr int kPCO2 = -999;
  int nGCDerivedVars = 0;
  std::vector<int> gcDerivedIndex;
  std::vector<std::string> gcDerivedNames;  // 10-character names, trailing blanks removed
  std::vector<double> gcDerivedValues;
  // Counts the set-ups and equilibrations that wrote the derived outputs, so
  // that a copy of them taken under one count is known to hold while it
  // stands.
  unsigned derivedGeneration = 0;
  // Position in the derived outputs of the one named "pCO2", found at
  // set-up (-1: none), so that the air-water exchange reads it at every
  // step without a look-up by name.
  int pco2Derived = -1;
  // Positions in allSpecies of the two forms of dissolved CO2 that its
  // partial pressure counts, "CO2" and "H2CO3" (kNone: not in the system);
  // found when pCO2 is set up.
  int co2Species = peluna_gcsolver::kNone;
  int h2co3Species = peluna_gcsolver::kNone;

  // One cell's dissolved (DICHM order) and pure-phase (PICHM order) variables
  // while it is equilibrated; sized at set-up.
  std::vector<double> cellD, cellP;

  // Per-step work of the redox kinetics, sized once: rates per listed cell,
  // light per listed cell, species amounts per cell; the oxygen measure of
  // the static release per cell.
  std::vector<float> workRred, workRox, workLight, workOxygen;
  std::vector<float> workSpecies[3];

  // The time-series rows: layout, line buffer, one column over the listed
  // cells.
  ffmt::Format seriesFormat{"E13.5,15E12.4"};
  std::string seriesRow;
  std::vector<float> workColumn;
};

}  // namespace peluna
