// Grazing of the zooplankton groups. A group's grazing rate saturates with
// its unweighted available food F (every prey with a positive preference,
// counted whole, twice above a preference of 1 ...), and is shared among the
// prey by the preference-weighted food F2: between the grazing and the
// zooplankton step the group's column of WQ3F holds G / F2, so that
// (G / F2) x preference x available prey is what the group takes from that
// prey, and the parts add up to G. Phytoplankton count as carbon (biomass x
// Ycc / phytoUnitFactor); only the part of a prey above its threshold is
// available.
#include <algorithm>
#include <cmath>

#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

namespace {

// Sums over the prey of group zg at row k, in the fixed prey order
// (phytoplankton, zooplankton, bacteria, organic pools), weight(preference)
// x available amount; phytoplankton amounts are turned into carbon after
// the weighting.
template <class Weight>
float Food(const peluna::Model& m, int zg, int cell, Weight weight) {
  const auto& a3d = m.WQ3D.a3d;
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto& minPrey = m.zoo.minPrey;
  const int zs = zg - 1;
  float F = 0.0f;
  for (std::size_t p = 0; p < cols.colPhyto.size(); ++p) {
    const int pg = m.config.aphy[p];
    const float a = a3d(cell, cols.colPhyto[p]) - minPrey[peluna::kPreyPhyto];
    if (a > 0.0f) {
      F += weight(z.PzPHY(pg - 1, zs)) * a * m.params.biocon.Ycc[static_cast<std::size_t>(pg - 1)] /
           m.phyto.phytoUnitFactor;
    }
  }
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    const float a = a3d(cell, cols.colZoop[q]) - minPrey[peluna::kPreyZoop];
    if (a > 0.0f) F += weight(z.PzZOO(m.config.azoo[q] - 1, zs)) * a;
  }
  if (m.sw.simBacteria) {
    const float a = a3d(cell, cols.colBAC) - minPrey[peluna::kPreyBac];
    if (a > 0.0f) F += weight(z.PzBAC[static_cast<std::size_t>(zs)]) * a;
  }
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    const float a = a3d(cell, cols.colPOC[pool]) - minPrey[peluna::kPreyPOC];
    if (a > 0.0f) F += weight(z.PzPOC(static_cast<int>(pool), zs)) * a;
  }
  return F;
}

// Counts a prey N times in the unweighted food, N the smallest integer not
// below its preference.
float Unweighted(float pref) { return std::ceil(pref); }
float Weighted(float pref) { return pref; }

// Food saturation F / (Kj + F); 0 where a half-saturation of 0 meets no food.
float Saturation(float food, float Kj) { return Kj + food != 0.0f ? food / (Kj + food) : 0.0f; }

}  // namespace

void ZOOPGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j) {
  const auto& cols = m.cols;
  const int nzoo = static_cast<int>(cols.colZoop.size());
  if (nzoo == 0 || !m.sw.simPhyto || !m.sw.simNutrients) return;
  auto& F = m.WQ3F.a3d;
  const std::size_t n = cells.size();

  if (j) {
    const int zg = m.config.azoo[static_cast<std::size_t>(*j)];
    const int cZ = cols.colZoop[static_cast<std::size_t>(*j)];
    for (std::size_t k = 0; k < n; ++k) {
      F(static_cast<int>(k), cZ) *= Food(m, zg, cells[k], Weighted);
    }
    return;
  }

  // Pass A: the unweighted food of every group.
  for (int i = 0; i < nzoo; ++i) {
    const int zg = m.config.azoo[static_cast<std::size_t>(i)];
    const int cZ = cols.colZoop[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), cZ) = Food(m, zg, cells[k], Unweighted);
  }
  // Pass B: the food saturation on print steps, then the total grazing rate.
  auto& w = m.zoo.work;
  auto T = std::span<float>(w.T).first(n), fT = std::span<float>(w.a).first(n);
  for (std::size_t k = 0; k < n; ++k) T[k] = in.temperature[static_cast<std::size_t>(cells[k])];
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const auto& z = m.params.zoop;
  for (int i = 0; i < nzoo; ++i) {
    const int zg = m.config.azoo[static_cast<std::size_t>(i)];
    const auto s = static_cast<std::size_t>(zg - 1);
    const int cZ = cols.colZoop[static_cast<std::size_t>(i)];
    if (in.isPrintStep && ts < n) {
      const float food = F(static_cast<int>(ts), cZ);
      const float saturation = Saturation(food, z.Kj[s]);
      if (zg == m.config.zs) m.zoo.series.tsFoodSat = saturation;
      m.zoo.series.foodSatTS[s] = saturation;
    }
    peluna_utilities::FTN(fT, m.params.temperature, peluna_params::kTempSlotZoo + zg - 1, T);
    for (std::size_t k = 0; k < n; ++k) {
      const int r = static_cast<int>(k);
      const float Z = m.WQ3D.a3d(cells[k], cZ);
      const float food = F(r, cZ);
      F(r, cZ) = z.ki[s] * Z * fT[k] * Saturation(food, z.Kj[s]);
    }
  }
  // Pass C: the grazing rate per unit of weighted food.
  for (int i = 0; i < nzoo; ++i) {
    const int zg = m.config.azoo[static_cast<std::size_t>(i)];
    const int cZ = cols.colZoop[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < n; ++k) {
      const int r = static_cast<int>(k);
      const float F2 = Food(m, zg, cells[k], Weighted);
      F(r, cZ) = F2 != 0.0f ? F(r, cZ) / F2 : 0.0f;
    }
  }
}

}  // namespace peluna_3dbiology
