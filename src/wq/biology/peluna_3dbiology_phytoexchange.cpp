// What a phytoplankton group exchanges with the water and its grazers in one
// step: organic carbon from the part of its respiration loss that is not
// respired, the losses to zooplankton, fish, bivalves and clams, its new
// biomass, and the nitrogen, phosphorus and silica it takes up and releases
// at its fixed ratios to the biomass.
//
// Loops over the listed cells whose bodies are a few loads, products and
// stores are unrolled by four: there the count and the test of the loop cost
// about as much as the body. The loops take the columns of the step record
// as strided views once per call and the factors of a pass as locals: to
// the compiler a store into one float array may be a store into any other
// float, after which each would be loaded again.
#include <algorithm>
#include <ostream>

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

using stages::First;
using stages::Pick;
using stages::ListMean;

namespace {

constexpr int kFirstDiatom = 6;  // groups 6 and 7 take up silica

// In one pass over n cells (each cell's terms touch that cell alone; the
// arrays do not overlap): the loss l to grazers grows by bivalves and clams,
// both filtering at a specific rate per day; becomes a specific rate of the
// biomass b, divided by 1 where there is no biomass and that quotient set
// aside (no branch around the division); and gives the new biomass out.
ZLT_WIDE_VECTORS
void LossRateAndNewBiomass(float* __restrict out, float* __restrict l, const float* __restrict b,
                           const float* __restrict g, const float* __restrict r, const float* __restrict bivalve,
                           const float* __restrict clam, std::size_t n, float Y, float f, float dt) {
  for (std::size_t k = 0; k < n; ++k) {
    float x = bivalve[k] * b[k] * Y / f + l[k];
    x = clam[k] * b[k] * Y / f + x;
    const bool some = b[k] != 0.0f;
    x = Pick(some, (x / Y) * f / Pick(some, b[k], 1.0f), 0.0f);
    l[k] = x;
    out[k] = ((g[k] - r[k]) - x) * (dt * b[k]) + b[k];
  }
}

}  // namespace

ZLT_WIDE_VECTORS
void stages::OrganicCarbon(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const float f = m.phyto.phytoUnitFactor;
  const float fres = m.params.phyto.fres[s];
  const float fdom = m.params.phyto.fdom[s];
  const float Ycc = m.params.biocon.Ycc[s];
  const float dt = m.run.DTday;
  auto released = First(w.fLight, n), resp = First(w.respRate, n), B = First(w.B, n);
  auto& F = m.WQ3F.a3d;
  const int doc = cols.colDOC[peluna::kLabile];
  const int poc = cols.colPOC[peluna::kLabile];
  for (std::size_t k = 0; k < n; ++k) released[k] = (1.0f - fres) * resp[k] * Ycc * B[k] / f;
  // One pass: every term touches the row of its own cell only.
  const peluna::StridedView toDOC = F.Column(doc), toPOC = F.Column(poc);
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) {
    const float x = released[k];
    toDOC[k] += fdom * x;
    toPOC[k] += (1.0f - fdom) * x;
  }
  StageLine(m, "Phyto POC/DOC contribution OK");
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) {
    m.phyto.flux.phyPOCCell += released[ts] * (1.0f - fdom) * dt;
    m.phyto.flux.phyDOCCell += released[ts] * fdom * dt;
    if (m.config.itsf) {
      m.phyto.flux.phyPOCMean += ListMean(m, cells, [&](std::size_t k) { return (1.0f - fdom) * dt * released[k]; });
      m.phyto.flux.phyDOCMean += ListMean(m, cells, [&](std::size_t k) { return fdom * dt * released[k]; });
    }
  }
}

void stages::Toxins(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& ph = m.params.phyto;
  const float fres = ph.fres[s];
  auto resp = First(w.respRate, n), growth = First(w.growthRate, n);
  auto ratio = First(w.a, n), produced = First(w.b, n), R = First(w.store, n);
  const int column = m.cols.colTX[static_cast<std::size_t>(grp.TX - 1)];
  const auto& a3d = m.WQ3D.a3d;
  const float dt = m.run.DTday;
  StageLine(m, "Begin algal toxin/metabolite production ...");
  // The production ratio rises from IXmin without growth to IXmax at the
  // maximum growth rate (a group that cannot grow stays at IXmin).
  const float Pmax = ph.Pmax[s];
  for (std::size_t k = 0; k < n; ++k) {
    ratio[k] = Pmax != 0.0f ? growth[k] / Pmax * (ph.IXmax[s] - ph.IXmin[s]) + ph.IXmin[s] : ph.IXmin[s];
    produced[k] = ratio[k] * ((1.0f - fres) * resp[k]);
    const float X = a3d(cells[k], column);
    const float d = produced[k] - ph.mX[s] * in.temperature[static_cast<std::size_t>(cells[k])] * X;
    // A breakdown faster than the step (mX x T x dtDays above 1) would take
    // more than the store and the step's production hold: it empties them.
    R[k] = std::max(X + d * dt, 0.0f);
  }
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const auto t = static_cast<std::size_t>(grp.TX - 1);
  if (in.isPrintStep && ts < n && t < in.toxinWC.size() && in.toxinWC[t] != nullptr) {
    auto& rows = m.phyto.rows;
    rows.line.clear();
    const float X = a3d(cells[ts], column);
    const float T = in.temperature[static_cast<std::size_t>(cells[ts])];
    ffmt::FormatWriter row(rows.toxin, rows.line);
    row << in.modelTime << R[ts] << ratio[ts] << produced[ts] * dt << -ph.mX[s] * T * X * dt;
    row.End();
    *in.toxinWC[t] << rows.line;
  }
  StageLine(m, "Algal toxin/metabolite update OK");
  for (std::size_t k = 0; k < n; ++k) m.WQ3F.a3d(static_cast<int>(k), column) = R[k] - a3d(cells[k], column);
}

ZLT_WIDE_VECTORS
void stages::PredationAndBiomass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                 const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  auto& F = m.WQ3F.a3d;
  const float f = m.phyto.phytoUnitFactor;
  const float Y = m.params.biocon.Ycc[s];
  const float dt = m.run.DTday;
  const float minPrey = m.zoo.minPrey[peluna::kPreyPhyto];
  auto loss = First(w.fLight, n), B = First(w.B, n), Bnew = First(w.Bnew, n);
  auto gain = First(w.gainRate, n), resp = First(w.respRate, n);
  auto bivalve = First(w.bivalveFilt, n), clam = First(w.clamFilt, n);
  auto& series = m.phyto.series;
  const auto ts = static_cast<std::size_t>(in.tsPos);

  // Stage 18: carbon grazed per day, then as a specific rate of the biomass.
  std::fill(loss.begin(), loss.end(), 0.0f);
  for (std::size_t z = 0; z < cols.colZoop.size(); ++z) {
    const int h = m.config.azoo[z];
    const float pref = m.params.zoop.PzPHY(grp.g - 1, h - 1);
    // The grazers' rates by list position, made contiguous: the sweep then
    // takes several cells at a time.
    const auto rate = First(w.e, n);
    CopyColumnRows(rate, F, cols.colZoop[z]);
    for (std::size_t k = 0; k < n; ++k) {
      const float x = Y * (B[k] - minPrey) * rate[k] * pref / f + loss[k];
      loss[k] = Pick(B[k] > minPrey, x, loss[k]);
    }
  }
  if (ts < n) series.zooLoss = loss[ts];
  if (m.config.itsf) series.zooLossMean = ListMean(m, cells, [&](std::size_t k) { return loss[k]; });
  for (std::size_t p = 0; p < cols.colFish.size(); ++p) {
    const int h = m.config.afsh[p];
    const float pref = m.params.fish.PfPHY(grp.g - 1, h - 1);
    for (std::size_t k = 0; k < n; ++k) {
      if (B[k] > minPrey) loss[k] = Y * (B[k] - minPrey) * F(static_cast<int>(k), cols.colFish[p]) * pref / f + loss[k];
    }
  }
  if (ts < n) series.clamLoss = clam[ts] * B[ts] * Y / f;
  if (m.config.itsf) series.clamLossMean = ListMean(m, cells, [&](std::size_t k) { return clam[k] * B[k] * Y / f; });
  StageLine(m, "predation by zooplankton, fish, clams and bivalves OK");
  // Filtering, the loss as a specific rate and, stage 19, the new biomass.
  LossRateAndNewBiomass(Bnew.data(), loss.data(), B.data(), gain.data(), resp.data(), bivalve.data(), clam.data(), n,
                        Y, f, dt);

  // The new biomass never lies below the group's minimum. What the minimum
  // adds goes into the floor ledger of the group's column, cell by cell in
  // the order of the list.
  const float minB = m.phyto.phytoMinBiomass[s];
  const int colB = cols.colPhyto[static_cast<std::size_t>(grp.i)];
  peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, colB);
  const auto floorCell = [&](std::size_t k) {
    if (Bnew[k] < minB) {
      ledger.Count(cells[k], minB - Bnew[k]);
      Bnew[k] = minB;
    }
  };
  std::size_t k = 0;
#ifdef PELUNA_PHYTO_WIDE_GATHER
  // Mostly no cell falls below the minimum: a block of eight of which none
  // does is passed over at once.
  if (zlt::HasWideVectors()) {
    for (; k + 8 <= n; k += 8) {
      if (NoneBelowEight(&Bnew[k], minB)) continue;
      for (std::size_t j = k; j < k + 8; ++j) floorCell(j);
    }
  }
#endif
  for (; k < n; ++k) floorCell(k);
  ledger.Close();
  StageLine(m, "biomass change OK");
}

namespace {

// What the nutrient stages of a group's pass share: the rates per day of the
// pass, the biomass at the start of the step, the step and the print test.
struct NutrientPass {
  std::size_t n, s, ts;
  bool print;
  float f, dt, fdom;
  std::span<float> growth, resp, B;
  NutrientPass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp)
      : n(cells.size()),
        s(grp.slot()),
        ts(static_cast<std::size_t>(in.tsPos)),
        print(in.isPrintStep && ts < n),
        f(m.phyto.phytoUnitFactor),
        dt(m.run.DTday),
        fdom(m.params.phyto.fdom[s]),
        growth(First(m.phyto.work.growthRate, n)),
        resp(First(m.phyto.work.respRate, n)),
        B(First(m.phyto.work.B, n)) {}
};

// Uptake U = -ratio growth B / f at a fixed ratio, per day.
ZLT_WIDE_VECTORS
void FixedUptake(const NutrientPass& x, float ratio, std::span<float> U) {
  const float f = x.f;
  const auto growth = x.growth, B = x.B;
  for (std::size_t k = 0; k < x.n; ++k) U[k] = -ratio * growth[k] * B[k] / f;
}

// Release by respiration E = resp ratio B / f, per day.
ZLT_WIDE_VECTORS
void FixedRelease(const NutrientPass& x, float ratio, std::span<float> E) {
  const float f = x.f;
  const auto resp = x.resp, B = x.B;
  for (std::size_t k = 0; k < x.n; ++k) E[k] = resp[k] * ratio * B[k] / f;
}

// The columns of the step record that one nutrient's uptake U and release E
// of a pass go into: the uptake into the inorganic forms, by the shares
// share and 1 - share where there are two (nitrogen: ammonium and nitrate);
// the release into the labile dissolved (share fdom) and particulate
// organic forms.
struct NutrientColumns {
  int inorganic = 0, secondInorganic = 0;  // 0: one inorganic form, all of U
  int dissolved = 0, particulate = 0;
};

// Both exchanges in one pass down the rows of the step record: every term
// touches the row of its own cell only, and each column takes one term.
template <bool kTwoForms>
[[gnu::always_inline]] inline void AddExchanges(peluna::Model& m, const NutrientPass& x, const NutrientColumns& c,
                                                std::span<const float> U, std::span<const float> share,
                                                std::span<const float> E) {
  auto& F = m.WQ3F.a3d;
  const peluna::StridedView toInorganic = F.Column(c.inorganic);
  const peluna::StridedView toSecond = kTwoForms ? F.Column(c.secondInorganic) : toInorganic;
  const peluna::StridedView toDissolved = F.Column(c.dissolved), toParticulate = F.Column(c.particulate);
  const float fdom = x.fdom;
#pragma GCC unroll 4
  for (std::size_t k = 0; k < x.n; ++k) {
    const float u = U[k], e = E[k];
    if constexpr (kTwoForms) {
      const float p = share[k];
      toInorganic[k] += u * p;
      toSecond[k] += (1.0f - p) * u;
    } else {
      toInorganic[k] += u;
    }
    toDissolved[k] += e * fdom;
    toParticulate[k] += e * (1.0f - fdom);
  }
}

}  // namespace

ZLT_WIDE_VECTORS
void stages::FixedNitrogen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp) {
  const NutrientPass x(m, in, cells, grp);
  auto& w = m.phyto.work;
  const auto& cols = m.cols;
  const auto& ph = m.params.phyto;
  auto& flux = m.phyto.flux;
  auto& acc = m.phyto.acc;
  const std::size_t n = x.n, ts = x.ts;
  const float dt = x.dt;
  auto pn = First(w.pn, n), U = First(w.a, n), Fx = First(w.b, n), E = First(w.c, n);

  // Stage 20a: ammonium preference.
  peluna_utilities::PN(pn, m.params.nutrient, peluna_params::kNutSlotPhyto + grp.g - 1, First(w.NH4, n),
                       First(w.NO3, n));
  if (ts < n) flux.phyNH4PrefCell += pn[ts];
  if (m.config.itsf) flux.phyNH4PrefMean += ListMean(m, cells, [&](std::size_t k) { return pn[k]; });
  if (grp.IN != 0) return;

  // Stage 20b: nitrogen at the fixed ratio.
  const float INcon = ph.INcon[x.s];
  FixedUptake(x, INcon, U);
  if (grp.NF != 0) {
    // A fixer covers its demand by fixation as far as its capacity goes and
    // takes only the rest from the dissolved inorganic nitrogen.
    const float rate = ph.NFixationRate[x.s];
    auto fNfix = First(w.fNfix, n);
    double fixed = 0.0;  // g N from N2 over the step
    for (std::size_t k = 0; k < n; ++k) {
      const float capacity = rate * fNfix[k] * x.B[k] / x.f;
      Fx[k] = std::clamp(capacity, 0.0f, -U[k]);
      U[k] = U[k] + Fx[k];
      fixed += static_cast<double>(Fx[k]) * dt * peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, cells[k]);
    }
    m.budget.Add(peluna::kTermFixation, peluna::kBudgetN, fixed);
    if (x.print) {
      flux.phyNFixCell += dt * Fx[ts];
      if (m.config.itsf) flux.phyNFixMean += ListMean(m, cells, [&](std::size_t k) { return dt * Fx[k]; });
    }
    StageLine(m, "  nitrogen fixed OK");
  }
  FixedRelease(x, INcon, E);
  AddExchanges<true>(m, x,
                     {cols.colNH4, cols.colNO3, cols.colDON[peluna::kLabile], cols.colPON[peluna::kLabile]}, U, pn,
                     E);
  if (x.print) {
    flux.phyNH4Cell += dt * U[ts] * pn[ts];
    flux.phyNO3Cell += (1.0f - pn[ts]) * dt * U[ts];
    if (m.config.itsf) {
      flux.phyNH4Mean += ListMean(m, cells, [&](std::size_t k) { return dt * U[k] * pn[k]; });
      flux.phyNO3Mean += ListMean(m, cells, [&](std::size_t k) { return (1.0f - pn[k]) * dt * U[k]; });
    }
  }
  if (acc.uptake) {
    for (std::size_t k = 0; k < n; ++k) acc.PHYNUP[static_cast<std::size_t>(cells[k])] += U[k] * dt;
  }
  if (x.print) {
    flux.phyDONCell += dt * E[ts] * x.fdom;
    flux.phyPONCell += (1.0f - x.fdom) * dt * E[ts];
    if (m.config.itsf) {
      flux.phyDONMean += ListMean(m, cells, [&](std::size_t k) { return dt * E[k] * x.fdom; });
      flux.phyPONMean += ListMean(m, cells, [&](std::size_t k) { return (1.0f - x.fdom) * dt * E[k]; });
    }
  }
  if (acc.excretion) {
    for (std::size_t k = 0; k < n; ++k) acc.PHYNEX[static_cast<std::size_t>(cells[k])] += dt * E[k] * x.fdom;
  }
  StageLine(m, "nitrogen uptake OK");
}

ZLT_WIDE_VECTORS
void stages::FixedPhosphorus(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                             const PhytoGroup& grp) {
  const NutrientPass x(m, in, cells, grp);
  auto& w = m.phyto.work;
  const auto& cols = m.cols;
  auto& flux = m.phyto.flux;
  auto& acc = m.phyto.acc;
  const std::size_t n = x.n, ts = x.ts;
  const float dt = x.dt;
  auto U = First(w.a, n), E = First(w.c, n);
  const float IPcon = m.params.phyto.IPcon[x.s];
  FixedUptake(x, IPcon, U);
  FixedRelease(x, IPcon, E);
  AddExchanges<false>(m, x, {cols.colPO4, 0, cols.colDOP[peluna::kLabile], cols.colPOP[peluna::kLabile]}, U, {}, E);
  if (x.print) {
    flux.phyPO4Cell += dt * U[ts];
    if (m.config.itsf) flux.phyPO4Mean += ListMean(m, cells, [&](std::size_t k) { return dt * U[k]; });
  }
  if (acc.uptake) {
    for (std::size_t k = 0; k < n; ++k) acc.PHYPUP[static_cast<std::size_t>(cells[k])] += U[k] * dt;
  }
  StageLine(m, "phosphorus uptake OK");
  if (x.print) {
    flux.phyDOPCell += E[ts] * x.fdom * dt;
    flux.phyPOPCell += (1.0f - x.fdom) * E[ts] * dt;
    if (m.config.itsf) {
      flux.phyDOPMean += ListMean(m, cells, [&](std::size_t k) { return E[k] * x.fdom * dt; });
      flux.phyPOPMean += ListMean(m, cells, [&](std::size_t k) { return (1.0f - x.fdom) * E[k] * dt; });
    }
  }
  if (acc.excretion) {
    for (std::size_t k = 0; k < n; ++k) acc.PHYPEX[static_cast<std::size_t>(cells[k])] += dt * E[k] * x.fdom;
  }
  StageLine(m, "DOP/POP excretion/mortality OK");
}

ZLT_WIDE_VECTORS
void stages::Silica(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp) {
  if (grp.g < kFirstDiatom) return;
  const NutrientPass x(m, in, cells, grp);
  const auto& cols = m.cols;
  const std::size_t n = x.n;
  auto U = First(m.phyto.work.a, n);
  const float Sicon = m.params.phyto.Sicon[x.s];
  FixedUptake(x, Sicon, U);
  const peluna::StridedView toSiO2 = m.WQ3F.a3d.Column(cols.colSiO2);
#pragma GCC unroll 4
  for (std::size_t k = 0; k < n; ++k) toSiO2[k] += U[k];
  if (x.print) m.phyto.flux.phySiCell += x.dt * U[x.ts];
  // The frustules of what respiration and the grazers take from the group
  // settle to the sediment point below the cell, as an amount over the
  // step: the silica of the biomass the group loses goes nowhere else.
  const peluna::SedView settled = m.WQ3F.sed.Column(cols.SedColumnOf(cols.colSiO2));
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  const float f = x.f, dt = x.dt;
  const auto resp = x.resp, B = x.B;
  const auto grazed = First(m.phyto.work.fLight, n);  // specific loss to grazers, per day
  for (std::size_t k = 0; k < n; ++k) {
    const float ES = (resp[k] + grazed[k]) * Sicon * B[k] / f;
    const auto c = static_cast<std::size_t>(cells[k]);
    const float amount = lake ? ES * in.DZ[c] * in.layerArea[c] : ES * in.DZ[c] * in.dx[c] * in.dy[c];
    const auto p = static_cast<std::size_t>(in.bot2sed[c]);
    settled[p] = amount * dt + settled[p];
  }
}

}  // namespace peluna_3dbiology
