// The dynamic internal nitrogen and phosphorus stores of a phytoplankton
// group: uptake from the water, limited by the store's room below its
// maximum ratio and by what the water can give within the step; excretion
// and mortality into the labile organic pools; the part that leaves with
// grazed biomass; resuspension of settled store; nitrogen fixation; and the
// bounds of the ratio, where a store short of its minimum first takes back
// its dissolved excretion and then gives up the biomass it cannot carry as
// dissolved organic carbon, and a store above its maximum excretes the
// surplus. The stores of the geochemical components algae take up run the
// same steps with an uptake that scales with growth. The internal carbon
// store follows its light-limited uptake between the ratio bounds of the new
// biomass.
#include <cmath>
#include <initializer_list>
#include <ostream>

#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_3dbiology {

using stages::First;
using stages::DebugText;

constexpr int kFirstDiatom = 6;  // groups 6 and 7 hold silica

namespace {

// The debug lines of a store's steps.
struct StoreLines {
  std::string_view excreted, updated, resuspended;
};
constexpr StoreLines kNitrogenLines{"    DON/PON excretion/mortality OK", "      IN updated OK",
                                    "      IN resuspension updated OK"};
constexpr StoreLines kPhosphorusLines{"    DOP/POP excretion/mortality OK", "      IP updated OK",
                                      "      IP resuspension updated OK"};
// The component store writes its excretion line after its excretion series.
constexpr StoreLines kComponentLines{{}, "      IX updated OK", "      IX resuspension updated OK"};

// One internal store: which columns it exchanges with and its constants.
struct NutrientStore {
  int store = 0;               // the store's column
  int dissolvedOrganic = 0;    // labile DON or DOP; the component's DOX
  int particulateOrganic = 0;  // labile PON or POP; the component's POX
  float Umax = 0, Xmin = 0, Xmax = 0;
  bool nitrogen = false;       // fixes nitrogen when the group does
  StoreLines lines;
};

using peluna_utilities::detail::FiniteOrZero;

// One store's pass: the steps that the nitrogen and phosphorus stores share
// around the uptake that each forms in its own way.
class StorePass {
 public:
  StorePass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
            const NutrientStore& st)
      : n(cells.size()), f(m.phyto.phytoUnitFactor), dt(m.run.DTday), m_(m), in_(in), cells_(cells), grp_(grp),
        st_(st) {
    auto& w = m.phyto.work;
    fT = First(w.fT, n);
    B = First(w.B, n);
    R = First(w.store, n);
    U = First(w.a, n);
    ED = First(w.b, n);
    EP = First(w.c, n);
    X = First(w.d, n);
    for (auto v : {R, U, ED, EP, X}) std::fill(v.begin(), v.end(), 0.0f);
  }

  // The store at the start of the step in listed cell i.
  float Held(std::size_t i) const { return m_.WQ3D.a3d(cells_[i], st_.store); }

  // Uptake capacity per day: the maximum rate scaled by the room left below
  // the maximum ratio. A cell without biomass has no ratio and a store whose
  // bounds coincide no room: neither takes anything up.
  float Capacity(std::size_t i) const {
    if (!(B[i] > 0.0f) || st_.Xmax == st_.Xmin) return 0.0f;
    float r = st_.Umax * fT[i] * B[i] / f;
    const float q = st_.Xmax - Held(i) * f / B[i];
    r = r * q / (st_.Xmax - st_.Xmin);
    return r;
  }

  // After the uptake U: excretion and mortality, then the rest.
  void Advance(std::int64_t step) {
    Excrete();
    Update(step);
  }
  // Excretion and mortality into ED and EP.
  void Excrete();
  // What the biomass converted in listed cell i (x, in biomass units over
  // the unit factor) held at the group's fixed contents.
  void ReleaseFixedContents(std::size_t i, float x);
  // The store update, resuspension, fixation, the bounds and the excretion
  // into the water.
  void Update(std::int64_t step);

  // The derived outputs of uptake and excretion, then Store.
  void Finish(std::vector<float> peluna::BioAccumulators::*uptake,
              std::vector<float> peluna::BioAccumulators::*excretion, std::string_view okLine) {
    auto& acc = m_.phyto.acc;
    for (std::size_t i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(cells_[i]);
      if (acc.uptake) (acc.*uptake)[j] += U[i] * dt;
      if (acc.excretion) (acc.*excretion)[j] += ED[i] * dt;
    }
    Store(okLine);
  }
  // The closing debug line and the store's change into the step record.
  void Store(std::string_view okLine) {
    DebugText(m_, okLine);
    for (std::size_t i = 0; i < n; ++i) m_.WQ3F.a3d(static_cast<int>(i), st_.store) = R[i] - Held(i);
  }

  // On print steps, the store's row to `file` (none: no row): the store at
  // the time-series cell, its new value and its ratio to the biomass, the
  // exchanges of the step there, the room below the maximum ratio, the
  // dissolved saturation `saturation`, the temperature factor of the series
  // and the group's settling values `settling`.
  void WriteRow(std::ostream* file, const ffmt::Format& layout, float saturation,
                std::initializer_list<float> settling) {
    const auto ts = static_cast<std::size_t>(in_.tsPos);
    if (file == nullptr || !in_.isPrintStep || ts >= n) return;
    auto& w = m_.phyto.work;
    const float held = Held(ts);
    // Without biomass at the cell the store has no ratio and no room.
    const bool ratio = B[ts] != 0.0f;
    const float room = ratio && st_.Xmax != st_.Xmin ? (st_.Xmax - f * held / B[ts]) / (st_.Xmax - st_.Xmin) : 0.0f;
    auto& rows = m_.phyto.rows;
    rows.line.clear();
    ffmt::FormatWriter row(layout, rows.line);
    row << in_.modelTime << held << R[ts] << (ratio ? held / (B[ts] / f) : 0.0f) << dt * U[ts]
        << dt * w.respRate[ts] * held << dt * w.fLight[ts] * held << ED[ts] << EP[ts] << X[ts] << room << saturation
        << m_.phyto.series.fT;
    for (float v : settling) row << v;
    row.End();
    *file << rows.line;
  }

  const std::size_t n;
  const float f, dt;
  std::span<float> fT, B, R, U, ED, EP, X;

 private:
  peluna::Model& m_;
  const peluna::BioStepInputs& in_;
  Cells cells_;
  const PhytoGroup& grp_;
  NutrientStore st_;
};

void StorePass::Excrete() {
  auto resp = First(m_.phyto.work.respRate, n);
  const float fdom = m_.params.phyto.fdom[grp_.slot()];
  for (std::size_t i = 0; i < n; ++i) {
    ED[i] = resp[i] * Held(i) * fdom;
    EP[i] = resp[i] * Held(i) * (1.0f - fdom);
  }
  if (!st_.lines.excreted.empty()) DebugText(m_, st_.lines.excreted);
}

void StorePass::ReleaseFixedContents(std::size_t i, float x) {
  auto& m = m_;
  const auto& cols = m.cols;
  const auto& ph = m.params.phyto;
  const std::size_t s = grp_.slot();
  const int r = static_cast<int>(i);
  // The nutrient that no store of the group holds dies into the labile
  // dissolved organic pool, with the carbon.
  if (grp_.IP == 0) m.WQ3F.a3d(r, cols.colDOP[peluna::kLabile]) += ph.IPcon[s] * x / dt;
  if (grp_.IN == 0) m.WQ3F.a3d(r, cols.colDON[peluna::kLabile]) += ph.INcon[s] * x / dt;
  // A diatom's silica settles to the sediment point below the cell, as its
  // respiration's does: an amount over the step.
  if (grp_.g >= kFirstDiatom && m.sw.simSilica && cols.colSiO2 > 0) {
    const auto c = static_cast<std::size_t>(cells_[i]);
    const float amount = ph.Sicon[s] * x * in_.DZ[c] *
                         (m.run.DriverID == peluna::kDriverTOVRAL ? in_.layerArea[c] : in_.dx[c] * in_.dy[c]);
    m.WQ3F.sed(in_.bot2sed[c], cols.SedColumnOf(cols.colSiO2)) += amount;
  }
}

void StorePass::Update(std::int64_t step) {
  auto& m = m_;
  auto& w = m.phyto.work;
  const std::size_t s = grp_.slot();
  const auto& ph = m.params.phyto;
  const auto& cols = m.cols;
  auto& F = m.WQ3F.a3d;
  auto resp = First(w.respRate, n), loss = First(w.fLight, n), Bnew = First(w.Bnew, n);
  const bool nitrogen = st_.nitrogen;

  for (std::size_t i = 0; i < n; ++i) R[i] = Held(i) + (U[i] - (resp[i] + loss[i]) * Held(i)) * dt;
  DebugText(m, st_.lines.updated);

  // Settled store: read where settling put it, converted into the labile
  // particulate organic matter of the sediment at the end of its survival.
  SettledStore settled;
  settled.sedColumn = cols.SedColumnOf(st_.store);
  settled.pocSedColumn = cols.SedColumnOf(st_.particulateOrganic);
  settled.survivalSteps = m.run.phytoSurvivalSteps[s];
  settled.alp = ph.alpPy * st_.Xmax / f;
  settled.KT = ph.KTPy[s] * st_.Xmax / f;
  settled.tc = ph.tcpy[s];
  auto r = First(w.e, n);
  PHYTORESUSPENSION(r, m, in_, cells_, step, settled);
  for (std::size_t i = 0; i < n; ++i) R[i] = R[i] + dt * r[i];
  DebugText(m, st_.lines.resuspended);

  if (nitrogen) {
    const float rate = ph.NFixationRate[s];
    auto fNfix = First(w.fNfix, n);
    double fixed = 0.0;  // g N from N2 over the step
    for (std::size_t i = 0; i < n; ++i) {
      const float added = rate * fNfix[i] * B[i] * dt / f;
      R[i] = R[i] + added;
      fixed += static_cast<double>(added) * peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, cells_[i]);
    }
    m.budget.Add(peluna::kTermFixation, peluna::kBudgetN, fixed);
    const auto ts = static_cast<std::size_t>(in_.tsPos);
    if (in_.isPrintStep && ts < n) m.phyto.flux.phyNFixCell += rate * fNfix[ts] * B[ts] * dt / f;
    DebugText(m, "      nitrogen fixed OK");
  }

  // Bounds of the ratio to the new biomass; without a minimum ratio there is
  // no lower bound (and nothing to convert by).
  const int doc = cols.colDOC[peluna::kLabile];
  const float Ycc = m.params.biocon.Ycc[s];
  for (std::size_t i = 0; i < n && st_.Xmin > 0.0f; ++i) {
    const float d = R[i] - st_.Xmin * Bnew[i] / f;
    if (!(d < 0.0f)) continue;
    if (std::abs(d) < dt * ED[i]) {
      R[i] = R[i] - d;
      ED[i] = ED[i] + d / dt;
    } else if (std::abs(d) > dt * ED[i]) {
      R[i] = R[i] + dt * ED[i];
      ED[i] = 0.0f;
      // The biomass the store cannot carry dies into dissolved organic
      // carbon, carbon of the converted biomass, and gives up what it held
      // at the group's fixed contents.
      X[i] = (st_.Xmin * Bnew[i] / f - R[i]) / st_.Xmin;
      F(static_cast<int>(i), doc) += X[i] * Ycc / dt;
      ReleaseFixedContents(i, X[i]);
      Bnew[i] = Bnew[i] - f * X[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float top = st_.Xmax * Bnew[i] / f;
    if (top < R[i]) {
      ED[i] = ED[i] + (R[i] - top) / dt;
      R[i] = top;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    F(static_cast<int>(i), st_.dissolvedOrganic) += ED[i];
    F(static_cast<int>(i), st_.particulateOrganic) += EP[i];
  }
}

}  // namespace

void stages::InternalNitrogen(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                              std::int64_t step) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const auto& nut = m.params.nutrient;
  const std::size_t ns = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + grp.slot();
  StorePass x(m, in, cells, grp,
              {cols.colIN[static_cast<std::size_t>(grp.IN - 1)], cols.colDON[peluna::kLabile],
               cols.colPON[peluna::kLabile], m.params.biocon.UNmax[ns], nut.INmin[ns], nut.INmax[ns], true,
               kNitrogenLines});
  const std::size_t n = x.n;
  const float dt = x.dt, KN = nut.KN[ns];
  auto pn = First(m.phyto.work.pn, n);
  auto U = x.U;
  DebugText(m, "    Start internal nitrogen");

  for (std::size_t i = 0; i < n; ++i) {
    const float N = a3d(cells[i], cols.colNH4) + a3d(cells[i], cols.colNO3);
    U[i] = FiniteOrZero(static_cast<double>(N) * x.Capacity(i) / (KN + N));
  }
  // Never more ammonium or nitrate than the cell holds within the step.
  for (std::size_t i = 0; i < n; ++i) {
    const float nh4 = F(static_cast<int>(i), cols.colNH4) * dt + a3d(cells[i], cols.colNH4);
    if (pn[i] > 0.0f && pn[i] * U[i] * dt > nh4) U[i] = nh4 / (dt * pn[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float no3 = F(static_cast<int>(i), cols.colNO3) * dt + a3d(cells[i], cols.colNO3);
    if (1.0f - pn[i] > 0.0f && (1.0f - pn[i]) * U[i] * dt > no3) U[i] = no3 / ((1.0f - pn[i]) * dt);
  }
  DebugText(m, "      internal nitrogen uptake OK");
  for (std::size_t i = 0; i < n; ++i) {
    F(static_cast<int>(i), cols.colNH4) -= pn[i] * U[i];
    F(static_cast<int>(i), cols.colNO3) -= (1.0f - pn[i]) * U[i];
  }
  DebugText(m, "      phytoplankton NH4/NO3 uptake OK");

  x.Advance(step);

  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& flux = m.phyto.flux;
  if (in.isPrintStep && ts < n) {
    flux.phyNO3Cell += (1.0f - pn[ts]) * dt * U[ts];
    flux.phyNH4Cell += dt * pn[ts] * U[ts];
    flux.phyDONCell += dt * x.ED[ts];
    flux.phyPONCell += dt * x.EP[ts];
    if (m.config.itsf) {
      flux.phyNO3Mean += stages::ListMean(m, cells, [&](std::size_t k) { return (1.0f - pn[k]) * dt * U[k]; });
      flux.phyNH4Mean += stages::ListMean(m, cells, [&](std::size_t k) { return dt * pn[k] * U[k]; });
      flux.phyDONMean += stages::ListMean(m, cells, [&](std::size_t k) { return x.ED[k] * dt; });
      flux.phyPONMean += stages::ListMean(m, cells, [&](std::size_t k) { return x.EP[k] * dt; });
    }
  }
  const auto t = static_cast<std::size_t>(grp.IN - 1);
  if (ts < n) {
    const float N = a3d(cells[ts], cols.colNH4) + a3d(cells[ts], cols.colNO3);
    const auto& st = m.settling;
    const std::size_t s = grp.slot();
    x.WriteRow(t < in.internalNitrogenWC.size() ? in.internalNitrogenWC[t] : nullptr, m.phyto.rows.nitrogenStore,
               N / (KN + N),
               {st.phytoVelTS[s], st.phytoLightLayerTS[s], st.phytoLightUrgeTS[s], st.phytoNutUrgeTS[s],
                st.phytoNutLayerTS[s]});
  }
  x.Finish(&peluna::BioAccumulators::PHYNUP, &peluna::BioAccumulators::PHYNEX, "    IN OK");
}

void stages::InternalPhosphorus(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                const PhytoGroup& grp, std::int64_t step) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const auto& nut = m.params.nutrient;
  const std::size_t ns = static_cast<std::size_t>(peluna_params::kNutSlotPhyto) + grp.slot();
  StorePass x(m, in, cells, grp,
              {cols.colIP[static_cast<std::size_t>(grp.IP - 1)], cols.colDOP[peluna::kLabile],
               cols.colPOP[peluna::kLabile], m.params.biocon.UPmax[ns], nut.IPmin[ns], nut.IPmax[ns], false,
               kPhosphorusLines});
  const std::size_t n = x.n;
  const float dt = x.dt, KP = nut.KP[ns], Po = nut.Po[ns];
  auto U = x.U;
  DebugText(m, "    Start internal phosphorus");

  for (std::size_t i = 0; i < n; ++i) {
    const float above = a3d(cells[i], cols.colPO4) - Po;
    U[i] = FiniteOrZero(static_cast<double>(above) * x.Capacity(i) / (std::max(above, 0.0f) + KP));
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

  x.Advance(step);

  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& flux = m.phyto.flux;
  if (in.isPrintStep && ts < n) {
    flux.phyPO4Cell += dt * U[ts];
    flux.phyDOPCell += dt * x.ED[ts];
    flux.phyPOPCell += dt * x.EP[ts];
    if (m.config.itsf) {
      flux.phyPO4Mean += stages::ListMean(m, cells, [&](std::size_t k) { return dt * U[k]; });
      flux.phyDOPMean += stages::ListMean(m, cells, [&](std::size_t k) { return dt * x.ED[k]; });
      flux.phyPOPMean += stages::ListMean(m, cells, [&](std::size_t k) { return dt * x.EP[k]; });
    }
  }
  const auto t = static_cast<std::size_t>(grp.IP - 1);
  if (ts < n) {
    const float P = a3d(cells[ts], cols.colPO4);
    x.WriteRow(t < in.internalPhosphorusWC.size() ? in.internalPhosphorusWC[t] : nullptr,
               m.phyto.rows.phosphorusStore, P / (KP + P), {m.settling.phytoVelTS[grp.slot()]});
  }
  x.Finish(&peluna::BioAccumulators::PHYPUP, &peluna::BioAccumulators::PHYPEX, "    IP OK");
}

void stages::InternalComponent(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const PhytoGroup& grp,
                               std::int64_t step, int c) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  const auto& oc = m.params.orgComp;
  const int k = c - 1;
  const int gs = static_cast<int>(grp.slot());
  auto& g = m.geochem;
  const int X = cols.colDICHM[static_cast<std::size_t>(g.OrgChm[static_cast<std::size_t>(k)] - 1)];
  StorePass x(m, in, cells, grp,
              {cols.colIACHM.at(k, grp.i), cols.colDOCHM[static_cast<std::size_t>(k)],
               cols.colPOCHM[static_cast<std::size_t>(k)], oc.UXmax(k, gs), oc.OrgCompIXmin(k, gs),
               oc.OrgCompIXmax(k, gs), false, kComponentLines});
  const std::size_t n = x.n;
  const float dt = x.dt, Xo = oc.Xo(k, gs), KX = oc.KX(k, gs);
  auto U = x.U;
  auto growth = First(m.phyto.work.growthRate, n);
  if (m.debug.file != nullptr && m.debug.currentStep > 0) {
    *m.debug.file << "    Start internal chemical component" << ffmt::I(c, 2) << '\n';
  }

  // Uptake above the threshold Xo, scaled by growth; never more than the
  // cell holds above the threshold within the step, and never a release.
  for (std::size_t i = 0; i < n; ++i) {
    const float above = a3d(cells[i], X) - Xo;
    U[i] = FiniteOrZero(static_cast<double>(above) * growth[i] * x.Capacity(i) / (above + KX));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float available = F(static_cast<int>(i), X) * dt + a3d(cells[i], X) - Xo;
    if (U[i] * dt > available) U[i] = available / dt;
    if (U[i] < 0.0f) U[i] = 0.0f;
  }
  DebugText(m, "      internal chemical component uptake OK");
  for (std::size_t i = 0; i < n; ++i) F(static_cast<int>(i), X) -= U[i];

  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool series = in.isPrintStep && ts < n;
  const auto kk = static_cast<std::size_t>(k);
  const bool means = m.config.itsf && kk < g.algXUptakei.size() && kk < g.algXExMorti.size();
  if (series && kk < g.algXUptake.size()) {
    g.algXUptake[kk] = dt * U[ts];
    if (means) g.algXUptakei[kk] = stages::ListMean(m, cells, [&](std::size_t i) { return dt * U[i]; });
  }
  DebugText(m, "      phytoplankton X uptake OK");

  x.Excrete();
  // What the grazers take of the store leaves it as the algae's own losses
  // do, dissolved and particulate: the grazers keep no store of the
  // component, and the store's update below takes the grazing off.
  {
    const auto grazed = First(m.phyto.work.fLight, n);  // specific grazing loss per day
    const float fdom = m.params.phyto.fdom[grp.slot()];
    for (std::size_t i = 0; i < n; ++i) {
      const float taken = grazed[i] * x.Held(i);
      x.ED[i] += taken * fdom;
      x.EP[i] += taken * (1.0f - fdom);
    }
  }
  if (series && kk < g.algXExMort.size()) {
    g.algXExMort[kk] = (x.ED[ts] + x.EP[ts]) * dt;
    if (means) g.algXExMorti[kk] = stages::ListMean(m, cells, [&](std::size_t i) { return (x.ED[i] + x.EP[i]) * dt; });
  }
  DebugText(m, "    DOX/POX excretion/mortality OK");
  x.Update(step);
  x.Store("    IX OK");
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
  // Room left below the maximum ratio; none without biomass or without a
  // range between the bounds.
  auto room = [&](std::size_t i) {
    return (B[i] > 0.0f && ICmax != ICmin) ? (ICmax - a3d(cells[i], IC) * f / B[i]) / (ICmax - ICmin) : 0.0f;
  };
  for (std::size_t i = 0; i < n; ++i) R[i] = room(i) * light[i];
  DebugText(m, "      internal carbon limitation OK");
  const auto ts = static_cast<std::size_t>(in.tsPos);
  auto& series = m.phyto.series;
  if (in.isPrintStep && ts < n) {
    series.fIC = room(ts);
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
  settled.survivalSteps = m.run.phytoSurvivalSteps[s];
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
