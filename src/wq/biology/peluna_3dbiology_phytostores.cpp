// The dynamic internal nitrogen and phosphorus stores of a phytoplankton
// group: uptake from the water, limited by the store's room below its
// maximum ratio and by what the water can give within the step; excretion
// and mortality into the labile organic pools; the part that leaves with
// grazed biomass; resuspension of settled store; nitrogen fixation; and the
// bounds of the ratio, where a store short of its minimum first takes back
// its dissolved excretion and then gives up the biomass it cannot carry as
// dissolved organic carbon, and a store above its maximum excretes the
// surplus. The internal carbon store follows its light-limited uptake
// between the ratio bounds of the new biomass.
#include <cmath>
#include <ostream>

#include "wq/biology/peluna_3dbiology_phytostages.hpp"

namespace peluna_3dbiology {

namespace {

std::span<float> First(std::vector<float>& v, std::size_t n) { return std::span<float>(v).first(n); }

void DebugText(const peluna::Model& m, std::string_view text) {
  if (m.debug.file != nullptr && m.debug.currentStep > 0) *m.debug.file << text << '\n';
}

// One nutrient store: which columns it exchanges with and its constants.
struct NutrientStore {
  int store = 0;                 // the store's column
  int dissolvedOrganic = 0;      // labile DON or DOP
  int particulateOrganic = 0;    // labile PON or POP
  float Umax = 0, Xmin = 0, Xmax = 0;
  const char* name = "";         // "N" or "P", for the debug lines
};

// Steps 8 to 14 shared by the stores, after the uptake U: excretion, the
// store update, resuspension, fixation (nitrogen only), the bounds and the
// excretion into the water; returns nothing, leaves R, ED, EP and X.
void AdvanceStore(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                  std::int64_t step, const NutrientStore& st, std::span<const float> U, std::span<float> R,
                  std::span<float> ED, std::span<float> EP, std::span<float> X, bool nitrogen) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& ph = m.params.phyto;
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  const float fdom = ph.fdom[s];
  auto resp = First(w.respRate, n), loss = First(w.fLight, n), B = First(w.B, n), Bnew = First(w.Bnew, n);
  const std::string_view name = nitrogen ? "N" : "P";

  for (std::size_t i = 0; i < n; ++i) {
    const float X0 = a3d(cells[i], st.store);
    ED[i] = resp[i] * X0 * fdom;
    EP[i] = resp[i] * X0 * (1.0f - fdom);
  }
  DebugText(m, nitrogen ? "    DON/PON excretion/mortality OK" : "    DOP/POP excretion/mortality OK");
  for (std::size_t i = 0; i < n; ++i) {
    const float X0 = a3d(cells[i], st.store);
    R[i] = X0 + (U[i] - (resp[i] + loss[i]) * X0) * dt;
  }
  DebugText(m, nitrogen ? "      IN updated OK" : "      IP updated OK");

  // Settled store: read where settling put it, converted into the labile
  // particulate organic matter of the sediment at the end of its survival.
  SettledStore settled;
  settled.sedColumn = cols.SedColumnOf(st.store);
  settled.pocSedColumn = cols.SedColumnOf(st.particulateOrganic);
  settled.survivalSteps = m.phyto.survivalSteps[s];
  settled.alp = ph.alpPy * st.Xmax / f;
  settled.KT = ph.KTPy[s] * st.Xmax / f;
  settled.tc = ph.tcpy[s];
  auto r = First(w.e, n);
  PHYTORESUSPENSION(r, m, in, cells, step, settled);
  for (std::size_t i = 0; i < n; ++i) R[i] = R[i] + dt * r[i];
  DebugText(m, nitrogen ? "      IN resuspension updated OK" : "      IP resuspension updated OK");

  if (nitrogen) {
    const float rate = ph.NFixationRate[s];
    auto fNfix = First(w.fNfix, n);
    for (std::size_t i = 0; i < n; ++i) R[i] = R[i] + rate * fNfix[i] * B[i] * dt / f;
    const auto ts = static_cast<std::size_t>(in.tsPos);
    if (in.isPrintStep && ts < n) m.phyto.flux.phyNFixCell += rate * fNfix[ts] * B[ts] * dt / f;
    DebugText(m, "      nitrogen fixed OK");
  }

  // Bounds of the ratio to the new biomass.
  const int doc = cols.colDOC[peluna::kLabile];
  const float Ycc = m.params.biocon.Ycc[s];
  for (std::size_t i = 0; i < n; ++i) {
    const float d = R[i] - st.Xmin * Bnew[i] / f;
    if (!(d < 0.0f)) continue;
    if (std::abs(d) < dt * ED[i]) {
      R[i] = R[i] - d;
      ED[i] = ED[i] + d / dt;
    } else if (std::abs(d) > dt * ED[i]) {
      R[i] = R[i] + dt * ED[i];
      ED[i] = 0.0f;
      // The biomass the store cannot carry dies into dissolved organic
      // carbon, carbon of the converted biomass.
      X[i] = (st.Xmin * Bnew[i] / f - R[i]) / st.Xmin;
      F(static_cast<int>(i), doc) += X[i] * Ycc / dt;
      Bnew[i] = Bnew[i] - f * X[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float top = st.Xmax * Bnew[i] / f;
    if (top < R[i]) {
      ED[i] = ED[i] + (R[i] - top) / dt;
      R[i] = top;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    F(static_cast<int>(i), st.dissolvedOrganic) += ED[i];
    F(static_cast<int>(i), st.particulateOrganic) += EP[i];
  }
  (void)name;
}

}  // namespace

void stages::InternalNitrogen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                              std::int64_t step) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  const auto& nut = m.params.nutrient;
  const std::size_t ns = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + s;
  NutrientStore st;
  st.store = cols.colIN[static_cast<std::size_t>(grp.IN - 1)];
  st.dissolvedOrganic = cols.colDON[peluna::kLabile];
  st.particulateOrganic = cols.colPON[peluna::kLabile];
  st.Umax = m.params.biocon.UNmax[ns];
  st.Xmin = nut.INmin[ns];
  st.Xmax = nut.INmax[ns];
  const float KN = nut.KN[ns];
  auto fT = First(w.fT, n), B = First(w.B, n), pn = First(w.pn, n);
  auto R = First(w.store, n), U = First(w.a, n), ED = First(w.b, n), EP = First(w.c, n), X = First(w.d, n);
  for (auto v : {R, U, ED, EP, X}) std::fill(v.begin(), v.end(), 0.0f);
  DebugText(m, "    Start internal nitrogen");

  // Uptake capacity, by the room left below the maximum ratio.
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    R[i] = st.Umax * fT[i] * B[i] / f;
    const float q = st.Xmax - a3d(j, st.store) * f / B[i];
    R[i] = R[i] * q / (st.Xmax - st.Xmin);
    const float N = a3d(j, cols.colNH4) + a3d(j, cols.colNO3);
    U[i] = N * R[i] / (KN + N);
  }
  // Never more ammonium or nitrate than the cell holds within the step.
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    const float nh4 = F(static_cast<int>(i), cols.colNH4) * dt + a3d(j, cols.colNH4);
    if (pn[i] > 0.0f && pn[i] * U[i] * dt > nh4) U[i] = nh4 / (dt * pn[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    const float no3 = F(static_cast<int>(i), cols.colNO3) * dt + a3d(j, cols.colNO3);
    if (1.0f - pn[i] > 0.0f && (1.0f - pn[i]) * U[i] * dt > no3) U[i] = no3 / ((1.0f - pn[i]) * dt);
  }
  DebugText(m, "      internal nitrogen uptake OK");
  for (std::size_t i = 0; i < n; ++i) {
    F(static_cast<int>(i), cols.colNH4) -= pn[i] * U[i];
    F(static_cast<int>(i), cols.colNO3) -= (1.0f - pn[i]) * U[i];
  }
  DebugText(m, "      phytoplankton NH4/NO3 uptake OK");

  AdvanceStore(m, in, cells, grp, step, st, U, R, ED, EP, X, true);

  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& flux = m.phyto.flux;
  if (in.isPrintStep && ts < n) {
    flux.phyNO3Cell += (1.0f - pn[ts]) * dt * U[ts];
    flux.phyNH4Cell += dt * pn[ts] * U[ts];
    flux.phyDONCell += dt * ED[ts];
    flux.phyPONCell += dt * EP[ts];
  }
  auto& acc = m.phyto.acc;
  for (std::size_t i = 0; i < n; ++i) {
    const auto j = static_cast<std::size_t>(cells[i]);
    if (acc.uptake) acc.PHYNUP[j] += U[i] * dt;
    if (acc.excretion) acc.PHYNEX[j] += ED[i] * dt;
  }
  DebugText(m, "    IN OK");
  for (std::size_t i = 0; i < n; ++i) F(static_cast<int>(i), st.store) = R[i] - a3d(cells[i], st.store);
}

void stages::InternalPhosphorus(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                const PhytoGroup& grp, std::int64_t step) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  const auto& nut = m.params.nutrient;
  const std::size_t ns = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + s;
  NutrientStore st;
  st.store = cols.colIP[static_cast<std::size_t>(grp.IP - 1)];
  st.dissolvedOrganic = cols.colDOP[peluna::kLabile];
  st.particulateOrganic = cols.colPOP[peluna::kLabile];
  st.Umax = m.params.biocon.UPmax[ns];
  st.Xmin = nut.IPmin[ns];
  st.Xmax = nut.IPmax[ns];
  const float KP = nut.KP[ns], Po = nut.Po[ns];
  auto fT = First(w.fT, n), B = First(w.B, n);
  auto R = First(w.store, n), U = First(w.a, n), ED = First(w.b, n), EP = First(w.c, n), X = First(w.d, n);
  for (auto v : {R, U, ED, EP, X}) std::fill(v.begin(), v.end(), 0.0f);
  DebugText(m, "    Start internal phosphorus");

  for (std::size_t i = 0; i < n; ++i) {
    const int j = cells[i];
    R[i] = st.Umax * fT[i] * B[i] / f;
    const float q = st.Xmax - a3d(j, st.store) * f / B[i];
    R[i] = R[i] * q / (st.Xmax - st.Xmin);
    const float above = a3d(j, cols.colPO4) - Po;
    U[i] = above * R[i] / (std::max(above, 0.0f) + KP);
  }
  // Never below the threshold within the step, and never a release.
  for (std::size_t i = 0; i < n; ++i) {
    const float available = F(static_cast<int>(i), cols.colPO4) * dt + a3d(cells[i], cols.colPO4) - Po;
    if (U[i] * dt > available) U[i] = available / dt;
    if (U[i] < 0.0f) U[i] = 0.0f;
  }
  DebugText(m, "      internal phosphorus uptake OK");
  for (std::size_t i = 0; i < n; ++i) F(static_cast<int>(i), cols.colPO4) -= U[i];
  DebugText(m, "      phytoplankton PO4 uptake OK");

  AdvanceStore(m, in, cells, grp, step, st, U, R, ED, EP, X, false);

  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& flux = m.phyto.flux;
  if (in.isPrintStep && ts < n) {
    flux.phyPO4Cell += dt * U[ts];
    flux.phyDOPCell += dt * ED[ts];
    flux.phyPOPCell += dt * EP[ts];
  }
  auto& acc = m.phyto.acc;
  for (std::size_t i = 0; i < n; ++i) {
    const auto j = static_cast<std::size_t>(cells[i]);
    if (acc.uptake) acc.PHYPUP[j] += U[i] * dt;
    if (acc.excretion) acc.PHYPEX[j] += ED[i] * dt;
  }
  DebugText(m, "    IP OK");
  for (std::size_t i = 0; i < n; ++i) F(static_cast<int>(i), st.store) = R[i] - a3d(cells[i], st.store);
}

void stages::InternalCarbon(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                            std::int64_t step) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const auto t = static_cast<std::size_t>(grp.IC - 1);
  const int IC = cols.colIC[t], CN = cols.colCN[t], CX = cols.colCX[t];
  const auto& bc = m.params.biocon;
  const std::size_t ns = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + s;
  const float ICmin = bc.ICmin[ns], ICmax = bc.ICmax[ns], UCmax = bc.UCmax[ns];
  // The store's ratio to the biomass follows the biomass unit.
  const float f = m.phyto.phytoUnitFactor;
  const float dt = m.run.DTday;
  auto fT = First(w.fT, n), B = First(w.B, n), Bnew = First(w.Bnew, n);
  auto resp = First(w.respRate, n), loss = First(w.fLight, n);
  auto light = First(w.a, n), R = First(w.store, n), r = First(w.e, n);
  DebugText(m, "    Start internal carbon");
  PHYTOLIGHT(light, m, in, grp.g, cells);
  for (std::size_t i = 0; i < n; ++i) R[i] = (ICmax - a3d(cells[i], IC) * f / B[i]) / (ICmax - ICmin) * light[i];
  DebugText(m, "      internal carbon limitation OK");
  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& series = m.phyto.series;
  if (in.isPrintStep && ts < n) {
    series.fIC = (ICmax - a3d(cells[ts], IC) * f / B[ts]) / (ICmax - ICmin);
    series.fLightIC = light[ts];
    series.carbonUptake = dt * UCmax * fT[ts] * B[ts] / f * R[ts];
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float X0 = a3d(cells[i], IC);
    R[i] = (UCmax * fT[i] * B[i] / f * R[i] - (resp[i] + loss[i]) * X0) * dt + X0;
  }
  DebugText(m, "      phytoplankton carbon uptake OK");

  // Resuspended store joins the daily bounds too; what settled carbon turns
  // into at the end of its survival is already in the converted biomass.
  SettledStore settled;
  settled.sedColumn = cols.SedColumnOf(IC);
  settled.survivalSteps = m.phyto.survivalSteps[s];
  settled.alp = m.params.phyto.alpPy * bc.Ycc[s] / f;
  settled.KT = m.params.phyto.KTPy[s] * bc.Ycc[s] / f;
  settled.tc = m.params.phyto.tcpy[s];
  settled.bookConversion = false;
  PHYTORESUSPENSION(r, m, in, cells, step, settled);
  for (std::size_t i = 0; i < n; ++i) {
    const float a = dt * r[i];
    R[i] = R[i] + a;
    F(static_cast<int>(i), CN) += a;
    F(static_cast<int>(i), CX) += a;
  }
  DebugText(m, "      internal carbon resuspension update OK");
  for (std::size_t i = 0; i < n; ++i) {
    if (R[i] < ICmin * Bnew[i] / f) R[i] = ICmin * Bnew[i] / f;
    if (ICmax * Bnew[i] / f < R[i]) R[i] = ICmax * Bnew[i] / f;
  }
  DebugText(m, "    IC update OK");
  for (std::size_t i = 0; i < n; ++i) F(static_cast<int>(i), IC) = R[i] - a3d(cells[i], IC);
}

}  // namespace peluna_3dbiology
