// The zooplankton step of the water-column biology, the grazing rates it
// shares with the phytoplankton step, and the functions of the zooplankton
// groups.
//
// Cells are 0-based cell numbers (rows of WQ3D.a3d); position k of the
// step's cell list is row k of WQ3F.a3d. Group numbers g run 1 to 5; i is the
// group's position in azoo. Biomass is carbon, mg C/L.
//
// Between the grazing and the zooplankton step a group's column of WQ3F
// carries its grazing rate per unit of preference-weighted food; the step
// ends by writing there the change of the group's biomass over the step, as
// every biomass column of WQ3F holds changes.
#pragma once

#include <optional>
#include <string>
#include <span>

#include "wq/biology/bio_step.hpp"
#include "wq/chemistry/peluna_nutrients_theta.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_3dbiology {

using Cells = std::span<const int>;

// Sizes the work arrays of the zooplankton step to the cells, once per run.
void SETUP_ZOOPLANKTON(peluna::Model& m);

// Respiration rate [1/day] of group g at the temperatures T [degC]:
// krz vZ^(T-20).
void ZOOPRESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T);
// The same rate at one temperature, krz vZ^(T - 20), before its rounding to float.
double ZooRespirationRate(double krz, const peluna_utilities::ThetaPower& vZ, float T);

// Salinity factor [-] of group g at the salinities S [psu]: 1 within the
// tolerated range; a parabola through Bez at 0 and at twice the limit
// outside it (groups 3 and 4 at both limits, group 5 below Smxz only).
void ZOOPSALINITY(std::span<float> out, const peluna::Model& m, int g, std::span<const float> S);
// The same factor at one salinity.
float ZooSalinityFactor(const peluna_params::ZoopParams& z, int g, float S);

// Without a group: leaves in every group's column of WQ3F the group's
// grazing rate per unit of preference-weighted food, and notes the food
// saturation on print steps. With the group's position j (0-based): turns
// that column back into the group's total grazing rate [mg C/L/day].
// Does nothing unless zooplankton, phytoplankton and nutrients are simulated.
void ZOOPGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j = {});

// Every configured zooplankton group over one step.
void ZOOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

}  // namespace peluna_3dbiology

// ---- Derived biological outputs ------------------------------------------------
// Per-cell values computed when the driver asks for them. Every result is 0
// in a cell without water (DZ not above 0); out has one value per cell.
namespace peluna_3dbiology {

// Raises the accumulator flags for the requested symbols (exact match,
// trailing blanks not counting) and sizes their accumulators to ngrids,
// cleared. A symbol can need an accumulator of another (PPB: GPP, NPP).
void setup3DbiolDerivedVars(peluna::Model& m, std::span<const std::string> codes, std::size_t ngrids);

// The accumulated value since the last output, after which the accumulator
// is emptied (PHYCEX and PHYCUP: 0 everywhere, nothing adds to them).
enum class BioAccumulator { GPP, NPP, GZP, NZP, CMR, ZOONEX, ZOOPEX, ZOOCEX, PHYNEX, PHYPEX, PHYCEX, PHYNUP, PHYPUP,
                            PHYCUP };
void RETURNACCUMULATED(std::span<float> out, peluna::Model& m, BioAccumulator which);
// Matured larvae since the start of the run (not emptied).
void RETURNMATUREDLARVAE(std::span<float> out, const peluna::Model& m);
// Total chlorophyll-a and total algal carbon of the configured groups.
void RETURNTOTALCHLOROPHYLLA(std::span<float> out, const peluna::Model& m);
void RETURNTOTALALGALCARBON(std::span<float> out, const peluna::Model& m);
// Net primary production per algal carbon, net zooplankton production per
// zooplankton biomass, gross zooplankton per gross primary production; 0
// where the divisor is not positive. None empties an accumulator.
void RETURNPHYTOPRODBIORATIO(std::span<float> out, const peluna::Model& m);
void RETURNZOOPPRODBIORATIO(std::span<float> out, const peluna::Model& m);
void RETURNGZPPERGPP(std::span<float> out, const peluna::Model& m);

}  // namespace peluna_3dbiology
