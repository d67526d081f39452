// The fish step: each configured group respires, is eaten by fish, eats
// detritus and bacteria (which it takes out of those pools itself; the
// phytoplankton and zooplankton steps take the fish grazing off their own
// groups, and the benthic step takes off the benthic groups what the fish
// step books against them), follows the nitrogen and phosphorus of
// everything it eats, loses part of its food to sloppy feeding and faeces
// (partly laid on the sediment as pellets), dies, excretes, and ends the
// step at its fixed nitrogen and phosphorus contents per unit carbon by
// excreting the surplus nutrient (or the carbon a short nutrient cannot
// hold). Then the classes recruit into one another and the last one spawns
// into the first.
//
// Rates into WQ3F are per day; the fish columns end with the change of the
// biomass and of the numbers over the step.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"
#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

using stages::DebugText;
using stages::First;
using stages::StageLine;

namespace {

constexpr std::size_t kGroupNameWidth = 50;

std::size_t Slot(int g) { return static_cast<std::size_t>(g - 1); }

// Group numbers index the constants: each must be one of 1 to max, once.
void CheckGroupList(std::span<const int> groups, int max, std::string_view kind) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int g = groups[i];
    if (g < 1 || g > max) {
      zlt::Stop("SETUP_FISH:  " + std::string(kind) + " group number " + std::to_string(g) + " is not one of 1 to " +
                std::to_string(max));
    }
    if (std::find(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(i), g) !=
        groups.begin() + static_cast<std::ptrdiff_t>(i)) {
      zlt::Stop("SETUP_FISH:  " + std::string(kind) + " group number " + std::to_string(g) + " is configured twice");
    }
  }
}

// One group's pass: its position, number and columns.
struct Pass {
  std::size_t k = 0;  // position in afsh
  int g = 1;
  int col = 0, colN = 0;
  std::size_t slot() const { return Slot(g); }
};

void GroupLine(const peluna::Model& m, int g) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  std::string_view name = m.fish.groupNames[Slot(g)];
  name = name.substr(0, std::min(name.size(), kGroupNameWidth));
  auto& out = *m.debug.file;
  out << "  start group " << ffmt::I(g, 2) << " : " << name;
  for (std::size_t k = name.size(); k < kGroupNameWidth; ++k) out << ' ';
  out << '\n';
}

// Steps 2 and 3: respiration with its oxygen and inorganic carbon, and the
// loss to every fish group's grazing (by the factors saved at entry).
void RespirationAndPredation(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioO;
  const float YOC = m.params.oxygen.YOC;
  auto R = First(w.R, n), B = First(w.F, n);
  FISHRESPIRATION(R, m, p.g, First(w.T, n));
  for (std::size_t k = 0; k < n; ++k) R[k] = B[k] > 2.0f * minbio ? R[k] * B[k] : 0.0f;
  for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), cols.colDO) -= YOC * R[k];
  if (m.sw.simInorganicC) {
    for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), cols.colDIC) += R[k];
  }
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) {
    // The respiration is already carbon per day of the cell's biomass: the
    // totals take it over the step, not times the biomass again.
    auto& flux = m.phyto.flux;
    flux.fishO2Cell -= R[ts] * dt * YOC;
    flux.fishDICCell += R[ts] * dt;
    if (m.config.itsf) {
      flux.fishDICMean += stages::ListMean(m, cells, [&](std::size_t k) { return R[k] * dt; });
      flux.fishO2Mean -= stages::ListMean(m, cells, [&](std::size_t k) { return R[k] * dt * YOC; });
    }
  }
  StageLine(m, "respiration/salinity and O2/CO2 increment OK");

  auto Pr = First(w.Pr, n);
  std::fill(Pr.begin(), Pr.end(), 0.0f);
  for (std::size_t j = 0; j < cols.colFish.size(); ++j) {
    const float pref = f.PfFSH(p.g - 1, m.config.afsh[j] - 1);
    const float* s = w.factors.data() + j * n;
    for (std::size_t k = 0; k < n; ++k) {
      if (B[k] > kMinPreyFish) Pr[k] += s[k] * pref * (B[k] - kMinPreyFish);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    w.FIP[k] -= Pr[k] * dt * f.IPFcon[p.slot()];
    w.FIN[k] -= Pr[k] * dt * f.INFcon[p.slot()];
  }
  StageLine(m, "predation OK");
}

// Step 4: the particulate organic pools and bacteria, which the fish take
// out of those pools, with the nutrients of the pools eaten.
void DetritalGrazing(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const float aF = f.aF[p.slot()];
  auto D = First(w.s, n);
  std::fill(D.begin(), D.end(), 0.0f);
  const float minPOC = m.zoo.minPrey[peluna::kPreyPOC];
  for (std::size_t pool = 0; pool < cols.colPOC.size(); ++pool) {
    const float pref = f.PfPOC(static_cast<int>(pool), p.g - 1);
    for (std::size_t k = 0; k < n; ++k) {
      const int r = static_cast<int>(k);
      const float eaten = std::max(0.0f, (a3d(cells[k], cols.colPOC[pool]) - minPOC) * F(r, p.col) * pref);
      F(r, cols.colPOC[pool]) -= eaten;
      D[k] += eaten;
    }
  }
  if (m.sw.simBacteria) {
    const float minBac = m.zoo.minPrey[peluna::kPreyBac];
    for (std::size_t k = 0; k < n; ++k) {
      const int r = static_cast<int>(k);
      F(r, cols.colBAC) -= std::max(0.0f, (a3d(cells[k], cols.colBAC) - minBac) * F(r, p.col) * f.PfBAC[p.slot()]);
    }
  }
  // Each pool gives nutrients in proportion to its share of the particulate
  // nutrient, scaled by the carbon eaten from both pools.
  const bool refractory = m.sw.simRefractory && cols.colPOC.size() > peluna::kRefractory;
  auto nutrient = [&](const std::vector<int>& colNut, std::vector<float>& held, std::vector<float>& assimilated) {
    for (std::size_t k = 0; k < n; ++k) {
      const int c = cells[k];
      float nut = a3d(c, colNut[peluna::kLabile]);
      float C = a3d(c, cols.colPOC[peluna::kLabile]);
      if (refractory) {
        nut += a3d(c, colNut[peluna::kRefractory]);
        C += a3d(c, cols.colPOC[peluna::kRefractory]);
      }
      if (!(C > 0.0f)) continue;
      const float gained = aF * dt * D[k] * nut / C;
      held[k] += gained;
      assimilated[k] += gained;
      const int r = static_cast<int>(k);
      F(r, colNut[peluna::kLabile]) -= D[k] * a3d(c, colNut[peluna::kLabile]) / C;
      if (refractory) F(r, colNut[peluna::kRefractory]) -= D[k] * a3d(c, colNut[peluna::kRefractory]) / C;
    }
  };
  nutrient(cols.colPOP, w.FIP, w.AP);
  nutrient(cols.colPON, w.FIN, w.AN);
  StageLine(m, "detrital grazing OK");
}

// Steps 5 to 7: the nitrogen and phosphorus of the phytoplankton,
// zooplankton and fish eaten, whose carbon their own steps take away.
void PreyNutrients(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  const auto& ph = m.params.phyto;
  const auto& a3d = m.WQ3D.a3d;
  const auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const float aF = f.aF[p.slot()];
  auto add = [&](std::size_t k, float LP, float LN) {
    w.FIP[k] += aF * std::max(0.0f, LP);
    w.AP[k] += aF * std::max(0.0f, LP);
    w.FIN[k] += aF * std::max(0.0f, LN);
    w.AN[k] += aF * std::max(0.0f, LN);
  };
  const float minPhy = m.zoo.minPrey[peluna::kPreyPhyto];
  const float unit = m.phyto.phytoUnitFactor;
  for (std::size_t q = 0; q < cols.colPhyto.size(); ++q) {
    const int pg = m.config.aphy[q];
    const float pref = f.PfPHY(pg - 1, p.g - 1);
    const int iP = m.phyto.IP.of(pg), iN = m.phyto.IN.of(pg);
    // Fixed content per biomass without a store, the cell's store ratio with one.
    auto content = [&](int store, const std::vector<int>& storeCols, float fixed, int c, float a, float excess) {
      if (store == 0) return dt * excess * pref * fixed / unit;
      return a != 0.0f ? pref * excess * (a3d(c, storeCols[static_cast<std::size_t>(store - 1)]) / a) * dt : 0.0f;
    };
    for (std::size_t k = 0; k < n; ++k) {
      const int c = cells[k];
      const float a = a3d(c, cols.colPhyto[q]);
      if (!(a > minPhy)) continue;
      const float excess = (a - minPhy) * F(static_cast<int>(k), p.col);
      add(k, content(iP, cols.colIP, ph.IPcon[Slot(pg)], c, a, excess),
          content(iN, cols.colIN, ph.INcon[Slot(pg)], c, a, excess));
    }
  }
  StageLine(m, "phytoplankton grazing OK");
  const auto& z = m.params.zoop;
  const float minZ = m.zoo.minPrey[peluna::kPreyZoop];
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    const int zg = m.config.azoo[q];
    const float pref = f.PfZOO(zg - 1, p.g - 1);
    for (std::size_t k = 0; k < n; ++k) {
      const float x = (a3d(cells[k], cols.colZoop[q]) - minZ) * F(static_cast<int>(k), p.col) * pref * dt;
      add(k, x * z.IPZcon[Slot(zg)], x * z.INZcon[Slot(zg)]);
    }
  }
  StageLine(m, "zooplankton grazing OK");
  for (std::size_t j = 0; j < cols.colFish.size(); ++j) {
    const int h = m.config.afsh[j];
    const float pref = f.PfFSH(h - 1, p.g - 1);
    for (std::size_t k = 0; k < n; ++k) {
      const float x = (a3d(cells[k], cols.colFish[j]) - kMinPreyFish) * F(static_cast<int>(k), p.col) * pref * dt;
      add(k, x * f.IPFcon[Slot(h)], x * f.INFcon[Slot(h)]);
    }
  }
  StageLine(m, "fish consumption OK");
}

// Step 8: the benthic groups under the bottom cells. The group gains the
// nutrients of the macroalgae it eats at their store ratios (invertebrates
// and seagrass bring none into the account); then the benthic groups are
// charged with what it eats of them.
//
// Units of the exchange: the fish eat f x pref x (areal density above the
// threshold) per day as a concentration of the bottom cell, mg C/L/day, so
// the benthos loses that rate times the cell's volume (DZ times the area
// through which the cell meets the bed). BENTHOSCONSUMEDBYFISH books the
// density excess x sediment area x FEED x pref as an amount per point per
// day and takes the macroalgal nutrients in proportion, so the coefficient
// handed over is FEED = f x volume / sediment area [1/day x m3/m2].
void BenthicGrazing(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  if (m.cols.na2d <= 0) return;
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const float aF = m.params.fish.aF[p.slot()];
  for (std::size_t q = 0; q < cols.colMacro.size(); ++q) {
    const float pref = m.params.fish.PfMAC(m.config.amac[q] - 1, p.g - 1);
    for (std::size_t k = 0; k < n; ++k) {
      const int s = FeedingPointOf(in, cells[k]);
      if (s < 0) continue;
      const float M = m.WQ3D.sed(s, cols.SedColumnOf(cols.colMacro[q]));
      if (!(M > 0.0f)) continue;
      const float x = (M / in.sedArea[static_cast<std::size_t>(s)] - kMinPreyFish) * F(static_cast<int>(k), p.col) *
                      pref * dt;
      const float LP = std::max(0.0f, static_cast<float>(m.WQ3D.sed(s, cols.SedColumnOf(cols.colIPMac[q])) / M * x));
      const float LN = std::max(0.0f, static_cast<float>(m.WQ3D.sed(s, cols.SedColumnOf(cols.colINMac[q])) / M * x));
      w.FIP[k] += aF * LP;
      w.AP[k] += aF * LP;
      w.FIN[k] += aF * LN;
      w.AN[k] += aF * LN;
    }
  }
  std::size_t nb = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const int c = cells[k];
    const int s = FeedingPointOf(in, c);
    if (s < 0) continue;
    const auto cell = static_cast<std::size_t>(c);
    const float volumePerArea =
        in.DZ[cell] * peluna_2dbiology::detail::ContactArea(m, in, s) / in.sedArea[static_cast<std::size_t>(s)];
    w.feed[cell] = F(static_cast<int>(k), p.col) * volumePerArea;
    w.bottomCells[nb++] = c;
  }
  peluna_2dbiology::BENTHOSCONSUMEDBYFISH(m, in, std::span<const int>(w.bottomCells).first(nb), w.feed,
                                          static_cast<int>(p.k));
  StageLine(m, "benthic grazing OK");
}

// Steps 9 to 14: the consumption, its nutrient ratios, sloppy feeding,
// faeces (partly pellets on the sediment), mortality, the new numbers and
// the excretion of dissolved organic carbon.
void ConsumptionAndLosses(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const auto s = p.slot();
  const float aF = f.aF[s];
  FISHGRAZING(m, in, cells, static_cast<int>(p.k));
  auto A = First(w.A, n), rP = First(w.rP, n), rN = First(w.rN, n);
  for (std::size_t k = 0; k < n; ++k) {
    A[k] = aF * F(static_cast<int>(k), p.col);
    const bool eats = A[k] > 0.0f;
    rP[k] = eats ? w.AP[k] / (A[k] * dt) : 0.0f;
    rN[k] = eats ? w.AN[k] / (A[k] * dt) : 0.0f;
  }
  StageLine(m, "production/grazing OK");

  const int poc = cols.colPOC[peluna::kLabile], pop = cols.colPOP[peluna::kLabile];
  const int pon = cols.colPON[peluna::kLabile];
  for (std::size_t k = 0; k < n; ++k) {
    const float U = aF > 0.0f ? (1.0f - aF) * A[k] / aF : 0.0f;
    const int r = static_cast<int>(k);
    F(r, poc) += U;
    F(r, pop) += U * rP[k];
    F(r, pon) += U * rN[k];
  }
  StageLine(m, "messy feeding OK");

  auto E = First(w.E, n);
  const float fp = f.PfAUX[s];  // share of the faeces laid on the sediment as pellets
  auto& buf = m.WQ3F.buf;
  const int nfsh = static_cast<int>(cols.colFish.size());
  for (std::size_t k = 0; k < n; ++k) {
    E[k] = f.kfF[s] * A[k];
    const int r = static_cast<int>(k);
    w.FIP[k] -= E[k] * dt * rP[k];
    w.FIN[k] -= E[k] * dt * rN[k];
    // Pellets: carbon, nitrogen and phosphorus laid over the step, per unit
    // bed area of the sediment point; a point without bed takes nothing and
    // the pellets stay in the water.
    const auto c = static_cast<std::size_t>(cells[k]);
    const int q = in.bot2sed[c];
    const float perArea = consumers::PelletDepth(m, in, c, static_cast<std::size_t>(q));
    const float laidShare = perArea > 0.0f ? fp : 0.0f;
    F(r, poc) += (1.0f - laidShare) * E[k];
    F(r, pop) += (1.0f - laidShare) * E[k] * rP[k];
    F(r, pon) += (1.0f - laidShare) * E[k] * rN[k];
    if (laidShare > 0.0f) {
      const float laid = laidShare * E[k] * dt * perArea;
      buf(q, nfsh + 1) += laid;
      buf(q, nfsh + 2) += laid * rN[k];
      buf(q, nfsh + 3) += laid * rP[k];
    }
  }
  StageLine(m, "fish poopy-doop OK");

  auto Mo = First(w.Mo, n), B = First(w.F, n), fS = First(w.s, n), fO = First(w.a, n);
  FISHSALINITY(fS, m, p.g, First(w.S, n));
  for (std::size_t k = 0; k < n; ++k) fO[k] = m.WQ3D.a3d(cells[k], cols.colDO);
  FISHOXYGEN(fO, m, p.g, fO);
  for (std::size_t k = 0; k < n; ++k) {
    Mo[k] = B[k] > 2.0f * m.hw.minbioO
                ? (1.0f + fO[k]) * f.kmF[s] * std::pow(f.vF[s], w.T[k] - 20.0f) * B[k] * fS[k]
                : 0.0f;
    const int r = static_cast<int>(k);
    F(r, poc) += Mo[k];
    F(r, pop) += Mo[k] * f.IPFcon[s];
    F(r, pon) += Mo[k] * f.INFcon[s];
    w.FIP[k] -= Mo[k] * dt * f.IPFcon[s];
    w.FIN[k] -= Mo[k] * dt * f.INFcon[s];
  }
  StageLine(m, "fish mortality & POM contribution OK");

  // The numbers fall with the biomass lost to mortality and predation.
  auto lost = First(w.s, n);
  for (std::size_t k = 0; k < n; ++k) lost[k] = (Mo[k] + w.Pr[k]) * dt;
  auto Nnew = First(w.a, n);
  FISHNUMBERS(Nnew, First(w.Nf, n), B, lost);
  for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), p.colN) = Nnew[k];

  auto X = First(w.X, n);
  for (std::size_t k = 0; k < n; ++k) {
    X[k] = f.keF[s] * A[k];
    F(static_cast<int>(k), cols.colDOC[peluna::kLabile]) += X[k];
  }
  StageLine(m, "fish excretion & DOC contribution OK");
}

// Steps 15 and 16: the new biomass with its floor, then the excretion that
// keeps the group at its fixed contents.
void BiomassAndNutrients(peluna::Model& m, Cells cells, const Pass& p) {
  auto& w = m.fish.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  auto& F = m.WQ3F.a3d;
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioO;
  auto Fn = First(w.Fnew, n);
  // The biomass the step's gains and losses leave, before the floor.
  auto unfloored = [&](std::size_t k) {
    return w.F[k] + dt * (w.A[k] - w.X[k] - w.E[k] - w.R[k] - w.Mo[k] - w.Pr[k]);
  };
  for (std::size_t k = 0; k < n; ++k) {
    Fn[k] = unfloored(k);
    if (Fn[k] < minbio) Fn[k] = minbio;
  }
  StageLine(m, "biomass change OK");
  const consumers::FixedContents contents{cols.colDOC[peluna::kLabile], cols.colDON[peluna::kLabile],
                                          cols.colDOP[peluna::kLabile], f.INFcon[p.slot()], f.IPFcon[p.slot()], dt};
  // What the floor adds comes from no other pool: it goes into the floor
  // ledger of the group's column (the nitrogen and phosphorus with it at the
  // group's contents).
  peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, p.col);
  for (std::size_t k = 0; k < n; ++k) {
    const int r = static_cast<int>(k);
    if (Fn[k] > 2.0f * minbio) {
      float eN = 0.0f, eP = 0.0f;
      consumers::KeepFixedContents(F, r, contents, w.FIN[k], w.FIP[k], Fn[k], eN, eP);
      continue;
    }
    // At or near the minimum the group keeps what its nitrogen and
    // phosphorus in hand can hold and hands the rest back; the floor makes
    // up the difference.
    const float kept = consumers::HandBackNearMinimum(F(r, contents.doc), F(r, contents.don), F(r, contents.dop),
                                                      contents, w.FIN[k], w.FIP[k], unfloored(k));
    const float ends = std::max(kept, minbio);
    if (ends != kept) ledger.Count(cells[k], ends - kept);
    Fn[k] = ends;
  }
  ledger.Close();
  for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), p.col) = Fn[k];
  StageLine(m, "fish nutrient excretion: FIN and FIP maintained OK");
}

// The row of specific rates of the group selected for the series.
void GroupRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& files = m.fish.files;
  std::ostream* out = files.group[p.k];
  if (out == nullptr) return;
  auto& w = m.fish.work;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const float Fts = m.WQ3D.a3d(cells[ts], p.col);
  auto per = [&](const std::vector<float>& v) { return Fts == 0.0f ? 0.0f : v[ts] / Fts; };
  const float T = w.T[ts], S = w.S[ts];
  float fS = 0.0f;
  FISHSALINITY(std::span<float>(&fS, 1), m, p.g, std::span<const float>(&S, 1));
  const float fT = peluna_utilities::FTN(m.params.temperature, peluna_params::kTempSlotFish + p.g - 1, T);
  const auto change = static_cast<std::size_t>(p.col - 1);
  files.line.clear();
  ffmt::FormatWriter row(files.groupRow, files.line);
  row << in.modelTime << Fts << per(w.A) << per(w.Pr) << per(w.R) << per(w.E) << per(w.X) << per(w.Mo)
      << (change < in.tsCellChange.size() ? in.tsCellChange[change] : 0.0f) << fT
      << m.fish.series.foodLimit[p.slot()] << fS;
  row.End();
  *out << files.line;
}

}  // namespace

void SETUP_FISH(peluna::Model& m) {
  const auto& c = m.config;
  CheckGroupList(c.afsh, peluna::kNumFishGroupNumbers, "Fish");
  CheckGroupList(c.ajel, 1, "Jellyfish");
  if (m.sw.simEggs) {
    const float Nspawn = m.constants.zoopFish.fish.Nspawn;
    if (!(Nspawn <= static_cast<float>(peluna::kMaxEggGroupNumbers))) {
      std::string value = ffmt::ListReal(Nspawn);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(' ') + 1);
      zlt::Stop("SETUP_FISH:  Nspawn " + value + " gives more than 9 egg groups");
    }
  }
  const auto n = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0));
  const auto& cols = m.cols;
  const std::size_t prey = cols.colPhyto.size() + cols.colZoop.size() + 3 + cols.colFish.size() +
                           cols.colInvert.size() + cols.colMacro.size() + cols.colSeagrass.size();
  m.fish.work.Resize(n, cols.colFish.size(), prey);
  auto& j = m.fish.jelly;
  for (auto* v : {&j.fT, &j.fBOD, &j.fI, &j.fS, &j.O2, &j.U, &j.E, &j.G, &j.Loss}) v->assign(n, 0.0f);
  auto& s = m.fish.slough;
  for (auto* v : {&s.k, &s.fT, &s.O, &s.T, &s.w}) v->assign(n, 0.0f);
  const auto points = static_cast<std::size_t>(std::max(m.WQ3D.sed.rows(), 0));
  for (auto* v : {&s.C, &s.tau, &s.area, &s.flux}) v->assign(points, 0.0f);
}

void FISHRESPIRATION(std::span<float> out, const peluna::Model& m, int g, std::span<const float> T) {
  const auto& f = m.params.fish;
  for (std::size_t k = 0; k < T.size(); ++k) {
    out[k] = static_cast<float>(static_cast<double>(f.krF[Slot(g)]) *
                                std::pow(static_cast<double>(f.vF[Slot(g)]), static_cast<double>(T[k]) - 20.0));
  }
}

void FISHSALINITY(std::span<float> out, const peluna::Model& m, int g, std::span<const float> S) {
  const auto& f = m.params.fish;
  const float B = f.BeF[Slot(g)], lo = f.SmnF[Slot(g)], hi = f.SmxF[Slot(g)];
  for (std::size_t k = 0; k < S.size(); ++k) {
    float v = 1.0f;
    if (S[k] < lo) v = consumers::SalinityCurve(S[k], lo, B);
    if (S[k] > hi) v = consumers::SalinityCurve(S[k], hi, B);
    out[k] = v;
  }
}

void FISHOXYGEN(std::span<float> out, const peluna::Model& m, int g, std::span<const float> O) {
  const float K = m.params.fish.KDOF[Slot(g)], DOm = m.params.fish.DOmF[Slot(g)];
  for (std::size_t k = 0; k < O.size(); ++k) out[k] = O[k] >= DOm && K + O[k] != 0.0f ? K / (K + O[k]) : 1.0f;
}

void FISHNUMBERS(std::span<float> out, std::span<const float> N, std::span<const float> B,
                 std::span<const float> L) {
  for (std::size_t k = 0; k < N.size(); ++k) {
    out[k] = B[k] != 0.0f ? std::max(0.0f, (1.0f - L[k] / B[k]) * N[k]) : 0.0f;
  }
}

void FISH(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& w = m.fish.work;
  const auto& cols = m.cols;
  const std::size_t n = cells.size();
  const std::size_t nfsh = cols.colFish.size();
  if (w.F.size() < n || w.factors.size() < n * nfsh) {
    zlt::Stop("FISH:  " + std::to_string(n) + " cells listed, work arrays set up for " + std::to_string(w.F.size()));
  }
  DebugText(m, "Start fish calculation");
  auto& flux = m.phyto.flux;
  flux.fishO2Cell = flux.fishDICCell = flux.fishO2Mean = flux.fishDICMean = 0.0f;
  auto& F = m.WQ3F.a3d;
  for (std::size_t j = 0; j < nfsh; ++j) {
    for (std::size_t k = 0; k < n; ++k) w.factors[j * n + k] = F(static_cast<int>(k), cols.colFish[j]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(cells[k]);
    w.T[k] = in.temperature[c];
    w.S[k] = in.salinity[c];
  }
  const auto& a3d = m.WQ3D.a3d;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  for (std::size_t k = 0; k < nfsh; ++k) {
    Pass p;
    p.k = k;
    p.g = m.config.afsh[k];
    p.col = cols.colFish[k];
    p.colN = cols.colNFish[k];
    for (auto* v : {&w.AP, &w.AN, &w.A, &w.E, &w.Mo, &w.X, &w.rP, &w.rN}) {
      std::fill(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    }
    const auto& f = m.params.fish;
    for (std::size_t i = 0; i < n; ++i) {
      w.F[i] = a3d(cells[i], p.col);
      w.Nf[i] = a3d(cells[i], p.colN);
      w.FIP[i] = f.IPFcon[p.slot()] * w.F[i];
      w.FIN[i] = f.INFcon[p.slot()] * w.F[i];
    }
    GroupLine(m, p.g);
    RespirationAndPredation(m, in, cells, p);
    DetritalGrazing(m, cells, p);
    PreyNutrients(m, cells, p);
    BenthicGrazing(m, in, cells, p);
    ConsumptionAndLosses(m, in, cells, p);
    BiomassAndNutrients(m, cells, p);
    if (print && p.g == m.config.fs) GroupRow(m, in, cells, p);
  }
  if (nfsh > 1) {
    FISHRECRUITMENT(m, cells);
    FISHSPAWNING(m, in, cells);
  }
  // The step record takes the changes of the biomass and of the numbers.
  for (std::size_t k = 0; k < nfsh; ++k) {
    for (std::size_t i = 0; i < n; ++i) {
      const int r = static_cast<int>(i);
      F(r, cols.colFish[k]) -= a3d(cells[i], cols.colFish[k]);
      F(r, cols.colNFish[k]) -= a3d(cells[i], cols.colNFish[k]);
    }
  }
  auto& files = m.fish.files;
  if (print && nfsh > 0 && files.fishWC != nullptr) {
    files.line.clear();
    ffmt::FormatWriter row(files.row, files.line);
    row << in.modelTime;
    for (int col : cols.colFish) row << a3d(cells[ts], col);
    row.End();
    *files.fishWC << files.line;
  }
  DebugText(m, "Fish OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
