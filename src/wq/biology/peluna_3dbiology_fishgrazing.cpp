// Grazing of the fish groups. A group's consumption saturates with its
// available food A (every prey with a positive preference counted whole,
// twice above a preference of 1 ...) and is shared among the prey by the
// preference-weighted food W: between the phytoplankton step and the fish
// step the group's column of WQ3F holds G / W, so that (G / W) x preference
// x available prey is what the group takes from that prey, and the parts add
// up to G. Fish eat phytoplankton (as carbon: biomass x Ycc /
// phytoUnitFactor), zooplankton, fish of every group, bacteria, the
// particulate organic pools and, from a bottom cell, the benthic groups of
// its sediment point by their areal density. Only the part of a prey above
// its threshold is available.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

namespace {

using consumers::Saturation;

std::size_t Slot(int g) { return static_cast<std::size_t>(g - 1); }

// Number of prey columns of the carbon-flux table: phytoplankton,
// zooplankton, labile and refractory POC, bacteria, fish, invertebrates,
// macroalgae, seagrass.
std::size_t PreyCount(const peluna::Columns& c) {
  return c.colPhyto.size() + c.colZoop.size() + 3 + c.colFish.size() + c.colInvert.size() + c.colMacro.size() +
         c.colSeagrass.size();
}

// Calls visit(prey, preference, excess) for every prey of fish group g that
// is available in cell: prey is its column of the carbon-flux table, excess
// the amount above the threshold in carbon. Benthic prey count only in the
// bottom cell of a sediment point, by their density per m2 of sediment.
template <class Visit>
void ForEachPrey(const peluna::Model& m, const peluna::BioStepInputs& in, int g, int cell, Visit visit) {
  const auto& a3d = m.WQ3D.a3d;
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  const auto& minPrey = m.zoo.minPrey;
  const int gf = g - 1;
  const std::size_t nphy = cols.colPhyto.size(), nzoo = cols.colZoop.size(), nfsh = cols.colFish.size();
  for (std::size_t p = 0; p < nphy; ++p) {
    const int pg = m.config.aphy[p];
    const float e = a3d(cell, cols.colPhyto[p]) - minPrey[peluna::kPreyPhyto];
    if (e > 0.0f) visit(p, f.PfPHY(pg - 1, gf), e * m.params.biocon.Ycc[Slot(pg)] / m.phyto.phytoUnitFactor);
  }
  for (std::size_t q = 0; q < nzoo; ++q) {
    const float e = a3d(cell, cols.colZoop[q]) - minPrey[peluna::kPreyZoop];
    if (e > 0.0f) visit(nphy + q, f.PfZOO(m.config.azoo[q] - 1, gf), e);
  }
  const std::size_t pools = nphy + nzoo;
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    const float e = a3d(cell, cols.colPOC[pool]) - minPrey[peluna::kPreyPOC];
    if (e > 0.0f) visit(pools + pool, f.PfPOC(static_cast<int>(pool), gf), e);
  }
  if (m.sw.simBacteria) {
    const float e = a3d(cell, cols.colBAC) - minPrey[peluna::kPreyBac];
    if (e > 0.0f) visit(pools + 2, f.PfBAC[Slot(g)], e);
  }
  const std::size_t fish = pools + 3;
  for (std::size_t j = 0; j < nfsh; ++j) {
    const float e = a3d(cell, cols.colFish[j]) - kMinPreyFish;
    if (e > 0.0f) visit(fish + j, f.PfFSH(m.config.afsh[j] - 1, gf), e);
  }
  if (cols.colInvert.empty() && cols.colMacro.empty() && cols.colSeagrass.empty()) return;
  const int s = FeedingPointOf(in, cell);
  if (s < 0) return;
  const float area = in.sedArea[static_cast<std::size_t>(s)];
  auto benthic = [&](std::size_t prey, int column, float pref) {
    const float e = m.WQ3D.sed(s, cols.SedColumnOf(column)) / area - kMinPreyFish;
    if (e > 0.0f) visit(prey, pref, e);
  };
  const std::size_t inv = fish + nfsh, mac = inv + cols.colInvert.size(), sea = mac + cols.colMacro.size();
  for (std::size_t j = 0; j < cols.colInvert.size(); ++j) {
    benthic(inv + j, cols.colInvert[j], f.PfINV(m.config.ainv[j] - 1, gf));
  }
  for (std::size_t j = 0; j < cols.colMacro.size(); ++j) {
    benthic(mac + j, cols.colMacro[j], f.PfMAC(m.config.amac[j] - 1, gf));
  }
  for (std::size_t j = 0; j < cols.colSeagrass.size(); ++j) benthic(sea + j, cols.colSeagrass[j], f.PfSEA[Slot(g)]);
}

// The preference-weighted food of group g in cell.
float WeightedFood(const peluna::Model& m, const peluna::BioStepInputs& in, int g, int cell) {
  float W = 0.0f;
  ForEachPrey(m, in, g, cell, [&](std::size_t, float p, float e) { W += p * e; });
  return W;
}

// The diet of the selected group (fs) at the time-series cell as shares of
// its weighted food there (the full amounts, not their excess), and every
// group's specific rate on the selected phytoplankton group (gs): one row of
// FishGrazing.WC.
void WriteDiet(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& files = m.fish.files;
  if (files.grazingWC == nullptr) return;
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const int c = cells[ts];
  const int fs = m.config.fs;
  const bool fsListed = std::find(m.config.afsh.begin(), m.config.afsh.end(), fs) != m.config.afsh.end();
  const float V = fsListed ? WeightedFood(m, in, fs, c) : 0.0f;
  auto& v = m.fish.work.shares;
  std::size_t n = 0;
  const auto& a3d = m.WQ3D.a3d;
  for (std::size_t p = 0; p < cols.colPhyto.size(); ++p) {
    const int pg = m.config.aphy[p];
    v[n++] = fsListed ? a3d(c, cols.colPhyto[p]) * f.PfPHY(pg - 1, fs - 1) * m.params.biocon.Ycc[Slot(pg)] /
                            m.phyto.phytoUnitFactor
                      : 0.0f;
  }
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    v[n++] = fsListed ? a3d(c, cols.colZoop[q]) * f.PfZOO(m.config.azoo[q] - 1, fs - 1) : 0.0f;
  }
  for (std::size_t j = 0; j < cols.colFish.size(); ++j) {
    v[n++] = fsListed ? a3d(c, cols.colFish[j]) * f.PfFSH(m.config.afsh[j] - 1, fs - 1) : 0.0f;
  }
  v[n++] = fsListed && m.sw.simBacteria ? a3d(c, cols.colBAC) * f.PfBAC[Slot(fs)] : 0.0f;
  for (std::size_t k = 0; k < n; ++k) v[k] = V == 0.0f ? 0.0f : v[k] / V;
  const int gs = m.config.gs;
  const bool gsValid = gs >= 1 && gs <= peluna::kNumPhytoGroupNumbers;
  for (std::size_t j = 0; j < cols.colFish.size(); ++j) {
    v[n++] = gsValid ? m.WQ3F.a3d(static_cast<int>(ts), cols.colFish[j]) * f.PfPHY(gs - 1, m.config.afsh[j] - 1)
                     : 0.0f;
  }
  files.line.clear();
  ffmt::FormatWriter row(files.row, files.line);
  row << in.modelTime << m.fish.series.selectedFoodLimit;
  for (std::size_t k = 0; k < n; ++k) row << v[k];
  row.End();
  *files.grazingWC << files.line;
}

// The column total (x DZ) of what each group takes from each prey, one row
// of FishCarbonFlux.WC with the fish group varying fastest; the columns of
// absent pools, of bacteria when they are not simulated and of benthic prey
// away from the bottom stay 0.
void WriteCarbonFlux(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& files = m.fish.files;
  if (files.carbonFluxWC == nullptr) return;
  const auto& cols = m.cols;
  const std::size_t nfsh = cols.colFish.size();
  auto& C = m.fish.work.carbonFlux;
  std::fill(C.begin(), C.end(), 0.0f);
  for (std::size_t j = 0; j < nfsh; ++j) {
    const int g = m.config.afsh[j];
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const float factor = m.WQ3F.a3d(static_cast<int>(k), cols.colFish[j]);
      const float dz = in.DZ[static_cast<std::size_t>(cells[k])];
      ForEachPrey(m, in, g, cells[k], [&](std::size_t prey, float p, float e) {
        C[j + nfsh * prey] += factor * p * e * dz;
      });
    }
  }
  consumers::WriteRow(*files.carbonFluxWC, files.row, files.line, in.modelTime, C);
}

}  // namespace

void FISHGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::optional<int> j) {
  const auto& cols = m.cols;
  const std::size_t nfsh = cols.colFish.size();
  if (nfsh == 0) return;
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  if (w.T.size() < n || w.carbonFlux.size() < nfsh * PreyCount(cols)) {
    zlt::Stop("FISHGRAZING:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.T.size()));
  }
  auto& F = m.WQ3F.a3d;
  if (j) {
    const auto pos = static_cast<std::size_t>(*j);
    const int g = m.config.afsh[pos];
    for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), cols.colFish[pos]) *= WeightedFood(m, in, g, cells[k]);
    return;
  }

  auto T = std::span<float>(w.T).first(n), fT = std::span<float>(w.a).first(n);
  for (std::size_t k = 0; k < n; ++k) T[k] = in.temperature[static_cast<std::size_t>(cells[k])];
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  const auto& f = m.params.fish;
  for (std::size_t i = 0; i < nfsh; ++i) {
    const int g = m.config.afsh[i];
    const int col = cols.colFish[i];
    const float Kj = f.KjF[Slot(g)];
    peluna_utilities::FTN(fT, m.params.temperature, peluna_params::kTempSlotFish + g - 1, T);
    for (std::size_t k = 0; k < n; ++k) {
      float A = 0.0f, W = 0.0f;
      ForEachPrey(m, in, g, cells[k], [&](std::size_t, float p, float e) {
        A += std::ceil(p) * e;
        W += p * e;
      });
      if (print && k == ts) {
        const float limit = Saturation(A, Kj);
        m.fish.series.foodLimit[Slot(g)] = limit;
        if (g == m.config.fs) m.fish.series.selectedFoodLimit = limit;
      }
      const float G = f.kiF[Slot(g)] * m.WQ3D.a3d(cells[k], col) * fT[k] * Saturation(A, Kj);
      F(static_cast<int>(k), col) = W != 0.0f ? G / W : 0.0f;
    }
  }
  if (print) WriteDiet(m, in, cells);
  WriteCarbonFlux(m, in, cells);
}

void FISHBIRDS(std::span<float> out, const peluna::Model& m, int g, std::span<const float> x) {
  const float Ik = m.params.fish.IkF[Slot(g)];
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = x[i] + Ik != 0.0f ? 1.0f - Ik / (x[i] + Ik) : 0.0f;
}

}  // namespace peluna_3dbiology
