// Pathogen groups of the water-quality model: up to three groups, each held
// as viable and inactivated organisms in the water and in the settled store.
// Viable organisms grow on organic carbon, die in the dark, are inactivated
// by sunlight and are grazed; everything they lose becomes inactivated.
// Settled organisms return to the water under the bottom shear stress, free
// ones by the group's own constants, attached ones with the suspended solids
// they sit on.
//
// Conventions as in peluna_misc.hpp: 0-based cells, points and list
// positions; WQ3F holds the changes of the step; rates are per day.
#pragma once

#include <array>
#include <iosfwd>
#include <span>

#include "wq/core/peluna_model.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_pathogens {

// ---- rate functions, one value per list entry --------------------------------

// Growth on organic carbon DOC, normalised to maxRate at 20 degC; 0 outside
// the open interval (Tmin, Tmax).
void CALCPATHGROWTHRATE(std::span<float> rate, float maxRate, float c1, float c2, float Tmin, float Tmax, float KDOC,
                        std::span<const float> T, std::span<const float> DOC);

// Dark mortality: kd20 plus the salinity, carbon and pH terms, times
// theta^(T - 20); never negative. pHdev = |pH - 7|.
void CALCPATHMORTALITYRATE(std::span<float> rate, float kd20, float cS, float cpH, float KpH, float KDOC,
                           float alpha, float beta, float delta, float theta, std::span<const float> T,
                           std::span<const float> S, std::span<const float> pHdev, std::span<const float> DOC);

// Light of the bands UVA, UVB and PAR at the top of every cell, W m^-2, and
// their extinction coefficients, m^-1 (from the light model).
struct BandLight {
  std::array<std::span<const float>, 3> light;
  std::array<std::span<const float>, 3> extinction;
};

// Sunlight inactivation summed over the bands UVA, UVB, PAR with the light
// averaged over each cell's thickness; the group's rows of the light tables
// are given per band. Never negative.
void CALCPATHLIGHTINVRATE(std::span<float> rate, const std::array<float, 3>& kL, const std::array<float, 3>& cS,
                          const std::array<float, 3>& cpH, const std::array<float, 3>& KpH,
                          const std::array<float, 3>& KDO, const std::array<float, 3>& delta,
                          std::span<const float> DO, std::span<const float> S, std::span<const float> pHdev,
                          std::span<const int> cells, const BandLight& light, std::span<const float> DZ);

// ---- the step -----------------------------------------------------------------

// Lower bound of the viable concentration of each pathogen group.
inline constexpr std::array<float, 3> kMinPath = {10.0f, 10.0f, 10.0f};

struct PathogenSeriesFiles {
  std::array<std::ostream*, 3> wc{};   // Files/<viable identifier>.WC per configured group
  std::array<std::ostream*, 3> its{};  // and .ITS with the integrated series
};

// Where the step reads what lies outside the pathogens: the time-series
// positions in the lists, the step changes of every column at the start of
// the step, the settled reference masses of the columns.
struct PathogenStepInputs {
  int vs = 0;   // position of the time-series cell in the water-cell list
  int vsb = 0;  // position of the bottom cell of the time-series column
  bool printStep = false;
  std::span<const float> tsStepChange, tsMeanStepChange;  // per column
  std::span<const float> sedRefMass;                      // per column
};

// One step of every configured group: changes of the pathogen columns (and,
// with nutrients, of labile DOC taken up by growth) in WQ3F.
void PATHOGENS(peluna::Model& m, std::span<const int> cells, std::span<const int> points,
               const peluna_misc::CellData& cell, const BandLight& light, const PathogenStepInputs& in,
               const PathogenSeriesFiles& files);
void DOPATHOGENS(peluna::Model& m, std::span<const int> cells, std::span<const int> points,
                 const peluna_misc::CellData& cell, const BandLight& light, const PathogenStepInputs& in,
                 const PathogenSeriesFiles& files);

}  // namespace peluna_pathogens
