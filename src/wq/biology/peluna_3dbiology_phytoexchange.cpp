// What a phytoplankton group exchanges with the water and its grazers in one
// step: organic carbon from the part of its respiration loss that is not
// respired, the losses to zooplankton, fish, bivalves and clams, its new
// biomass, and the nitrogen, phosphorus and silica it takes up and releases
// at its fixed ratios to the biomass.
#include <algorithm>

#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_3dbiology {

namespace {

constexpr int kFirstDiatom = 6;  // groups 6 and 7 take up silica

std::span<float> First(std::vector<float>& v, std::size_t n) { return std::span<float>(v).first(n); }

}  // namespace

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
  for (std::size_t k = 0; k < n; ++k) released[k] = (1.0f - fres) * resp[k] * Ycc * B[k] / f;
  const int doc = cols.colDOC[peluna::kLabile];
  const int poc = cols.colPOC[peluna::kLabile];
  for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), doc) += fdom * released[k];
  for (std::size_t k = 0; k < n; ++k) F(static_cast<int>(k), poc) += (1.0f - fdom) * released[k];
  StageLine(m, "Phyto POC/DOC contribution OK");
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) {
    m.phyto.flux.phyPOCCell += released[ts] * (1.0f - fdom) * dt;
    m.phyto.flux.phyDOCCell += released[ts] * fdom * dt;
  }
}

void stages::PredationAndBiomass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                 const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& F = m.WQ3F.a3d;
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
    for (std::size_t k = 0; k < n; ++k) {
      if (B[k] > minPrey) loss[k] = Y * (B[k] - minPrey) * F(static_cast<int>(k), cols.colZoop[z]) * pref / f + loss[k];
    }
  }
  if (ts < n) series.zooLoss = loss[ts];
  for (std::size_t p = 0; p < cols.colFish.size(); ++p) {
    const int h = m.config.afsh[p];
    const float pref = m.params.fish.PfPHY(grp.g - 1, h - 1);
    for (std::size_t k = 0; k < n; ++k) {
      if (B[k] > minPrey) loss[k] = Y * (B[k] - minPrey) * F(static_cast<int>(k), cols.colFish[p]) * pref / f + loss[k];
    }
  }
  // Bivalves and clams both filter at a specific rate per day.
  for (std::size_t k = 0; k < n; ++k) loss[k] = bivalve[k] * B[k] * Y / f + loss[k];
  for (std::size_t k = 0; k < n; ++k) loss[k] = clam[k] * B[k] * Y / f + loss[k];
  if (ts < n) series.clamLoss = clam[ts] * B[ts] * Y / f;
  StageLine(m, "predation by zooplankton, fish, clams and bivalves OK");
  for (std::size_t k = 0; k < n; ++k) loss[k] = B[k] != 0.0f ? (loss[k] / Y) * f / B[k] : 0.0f;

  // Stage 19: the new biomass, never below the group's minimum.
  const float minB = m.phyto.phytoMinBiomass[s];
  for (std::size_t k = 0; k < n; ++k) {
    Bnew[k] = ((gain[k] - resp[k]) - loss[k]) * (dt * B[k]) + B[k];
    if (Bnew[k] < minB) Bnew[k] = minB;
  }
  StageLine(m, "biomass change OK");
}

void stages::FixedRatioNutrients(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                 const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& ph = m.params.phyto;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  auto& flux = m.phyto.flux;
  auto& acc = m.phyto.acc;
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  const float fdom = ph.fdom[s];
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  auto growth = First(w.growthRate, n), resp = First(w.respRate, n), B = First(w.B, n), fNfix = First(w.fNfix, n);
  auto pn = First(w.pn, n), U = First(w.a, n), Fx = First(w.b, n), E = First(w.c, n);
  auto row = [](std::size_t k) { return static_cast<int>(k); };
  auto cell = [&](std::size_t k) { return static_cast<std::size_t>(cells[k]); };

  // Stage 20a: ammonium preference.
  for (std::size_t k = 0; k < n; ++k) {
    U[k] = a3d(cells[k], cols.colNH4);
    Fx[k] = a3d(cells[k], cols.colNO3);
  }
  peluna_utilities::PN(pn, m.params.nutrient, peluna_params::kNutSlotPhyto + grp.g - 1, U, Fx);
  if (ts < n) flux.phyNH4PrefCell += pn[ts];

  // Stage 20b: nitrogen at the fixed ratio.
  if (grp.IN == 0) {
    const float INcon = ph.INcon[s];
    for (std::size_t k = 0; k < n; ++k) U[k] = -INcon * growth[k] * B[k] / f;
    if (grp.NF != 0) {
      // A fixer covers its demand by fixation as far as its capacity goes and
      // takes only the rest from the dissolved inorganic nitrogen.
      const float rate = ph.NFixationRate[s];
      for (std::size_t k = 0; k < n; ++k) {
        const float capacity = rate * fNfix[k] * B[k] / f;
        Fx[k] = std::clamp(capacity, 0.0f, -U[k]);
        U[k] = U[k] + Fx[k];
      }
      if (print) flux.phyNFixCell += dt * Fx[ts];
      StageLine(m, "  nitrogen fixed OK");
    }
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colNH4) += U[k] * pn[k];
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colNO3) += (1.0f - pn[k]) * U[k];
    if (print) {
      flux.phyNH4Cell += dt * U[ts] * pn[ts];
      flux.phyNO3Cell += (1.0f - pn[ts]) * dt * U[ts];
    }
    if (acc.uptake) {
      for (std::size_t k = 0; k < n; ++k) acc.PHYNUP[cell(k)] += U[k] * dt;
    }
    for (std::size_t k = 0; k < n; ++k) E[k] = resp[k] * INcon * B[k] / f;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colDON[peluna::kLabile]) += E[k] * fdom;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colPON[peluna::kLabile]) += E[k] * (1.0f - fdom);
    if (print) {
      flux.phyDONCell += dt * E[ts] * fdom;
      flux.phyPONCell += (1.0f - fdom) * dt * E[ts];
    }
    if (acc.excretion) {
      for (std::size_t k = 0; k < n; ++k) acc.PHYNEX[cell(k)] += dt * E[k] * fdom;
    }
    StageLine(m, "nitrogen uptake OK");
  }

  // Stage 21a: phosphorus at the fixed ratio.
  if (grp.IP == 0) {
    const float IPcon = ph.IPcon[s];
    for (std::size_t k = 0; k < n; ++k) U[k] = -IPcon * growth[k] * B[k] / f;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colPO4) += U[k];
    if (print) flux.phyPO4Cell += dt * U[ts];
    if (acc.uptake) {
      for (std::size_t k = 0; k < n; ++k) acc.PHYPUP[cell(k)] += U[k] * dt;
    }
    StageLine(m, "phosphorus uptake OK");
    for (std::size_t k = 0; k < n; ++k) E[k] = resp[k] * IPcon * B[k] / f;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colDOP[peluna::kLabile]) += E[k] * fdom;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colPOP[peluna::kLabile]) += E[k] * (1.0f - fdom);
    if (print) {
      flux.phyDOPCell += E[ts] * fdom * dt;
      flux.phyPOPCell += (1.0f - fdom) * E[ts] * dt;
    }
    if (acc.excretion) {
      for (std::size_t k = 0; k < n; ++k) acc.PHYPEX[cell(k)] += dt * E[k] * fdom;
    }
    StageLine(m, "DOP/POP excretion/mortality OK");
  }

  // Stage 21c: silica of the diatoms; what respiration frees settles to the
  // sediment point below the cell, as an amount over the step.
  if (grp.g >= kFirstDiatom) {
    const float Sicon = ph.Sicon[s];
    for (std::size_t k = 0; k < n; ++k) U[k] = -Sicon * growth[k] * B[k] / f;
    for (std::size_t k = 0; k < n; ++k) F(row(k), cols.colSiO2) += U[k];
    if (print) flux.phySiCell += dt * U[ts];
    const int q = cols.SedColumnOf(cols.colSiO2);
    const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
    for (std::size_t k = 0; k < n; ++k) {
      const float ES = resp[k] * Sicon * B[k] / f;
      const std::size_t c = cell(k);
      const float amount = lake ? ES * in.DZ[c] * in.layerArea[c] : ES * in.DZ[c] * in.dx[c] * in.dy[c];
      const int p = in.bot2sed[c];
      m.WQ3F.sed(p, q) = amount * dt + m.WQ3F.sed(p, q);
    }
  }
}

}  // namespace peluna_3dbiology
