// The benthic layout: set-up of the work state, selection of the Cladophora
// group, the clamp of the macroalgal internal stores, the benthic step that
// runs the groups in their fixed order, and the response functions the groups
// share.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "common/console.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"
#include "wq/core/peluna_utilities_math.hpp"

namespace peluna_2dbiology {

namespace detail {

double Quotient(double a, double b) {
  if (b == 0.0) return 0.0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0.0;
}

double LossShare(double available, double losses) {
  if (!(losses > available)) return 1.0;
  if (!(available > 0.0)) return 0.0;
  return available / losses;
}

double CarbonLimitedNet(peluna::Model& m, const peluna::BioStepInputs& in, int p, double B, double net) {
  const int DIC = m.cols.colDIC;
  if (!m.sw.simInorganicC || DIC <= 0) return net;
  auto& taken = m.benthic.work.carbonTaken[static_cast<std::size_t>(p)];
  const double dt = m.run.DTday;
  const int cell = Cell(in, p);
  const double held = std::max(0.0f, m.WQ3D.a3d(cell, DIC)) * static_cast<double>(DZOf(in, cell)) * ContactArea(m, in, p);
  const double room = std::max(0.0, held - taken);
  if (net * B * dt > room) net = B > 0.0 ? room / (B * dt) : 0.0;
  taken = static_cast<float>(taken + net * B * dt);
  return net;
}

void RaiseToFloor(peluna::Model& m, int col, double& amount, double floor) {
  if (!(amount < floor)) return;
  auto& ledger = m.WQ3D.floorAdded;
  if (col >= 1 && static_cast<std::size_t>(col) <= ledger.size()) {
    ledger[static_cast<std::size_t>(col - 1)] += floor - amount;
  }
  amount = floor;
}

float ContactArea(const peluna::Model& m, const peluna::BioStepInputs& in, int p) {
  const int cell = Cell(in, p);
  if (m.run.DriverID == peluna::kDriverTOVRAL && !in.layerArea.empty()) {
    return in.layerArea[static_cast<std::size_t>(cell)];
  }
  return Area(in, p);
}

void Debug(const peluna::Model& m, int indent, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  auto& out = *m.debug.file;
  for (int i = 0; i < indent; ++i) out << ' ';
  out << text << '\n';
}

void GroupLine(const peluna::Model& m, std::string_view lead, int g, int slot) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  const auto& names = m.benthic.groupNames;
  std::string_view name;
  if (slot >= 1 && slot <= static_cast<int>(names.size())) name = names[Ix(slot)];
  *m.debug.file << lead << ffmt::I(g, 2) << " : " << ffmt::LeftIn(name, 50) << '\n';
}

void AnimalTemperature(const peluna::Model& m, const peluna::BioStepInputs& in, Points P, int slot,
                       std::span<float> fT) {
  const double vB = m.params.benthic.vB[Ix(slot)];
  for (std::size_t i = 0; i < P.size(); ++i) {
    const float T = TempOf(in, Cell(in, P[i]));
    fT[i] = T - 20.0f > -61.0f ? static_cast<float>(std::pow(vB, T - 20.0)) : 0.0f;
  }
  Debug(m, 4, "temperature limitation OK");
}

}  // namespace detail

using namespace detail;

void SETUP2DBIOLOGY(peluna::Model& m) {
  auto& b = m.benthic;
  // Sized for the sediment points of the benthic step and the cells of the
  // filtration in the phytoplankton step.
  b.work.Resize(static_cast<std::size_t>(std::max({m.grid.sgrids, m.grid.ngrids, m.WQ3D.sed.rows(), m.WQ3D.a3d.rows()})));
}

namespace {

// The clamp over the elements `at` yields (each a (store, biomass) pair of
// references), as ENFORCEINTNUTLIMITS describes it.
template <class Elements>
void ClampRatios(const peluna::Model& m, float minRatio, float maxRatio, std::string_view name, Elements elements) {
  bool below = false;
  bool above = false;
  // The ratios of the store as it stands; both bounds test these.
  elements([&](auto& store, double B) {
    if (B == 0.0) return;
    const double ratio = store / B;
    below = below || ratio < minRatio;
    above = above || ratio > maxRatio;
  });
  auto warn = [&](std::string_view side, float bound, std::string_view reset) {
    if (m.debug.file == nullptr) return;
    *m.debug.file << "WARNING : Internal nutrient for group " << ffmt::RightIn(name, 2) << '\n'
                  << side << ffmt::F(bound, 5, 2) << " (mg " << ffmt::RightIn(name, 2) << "/mg Chla)\n"
                  << reset << '\n';
  };
  if (below) warn(" is below the minimum ratio of ", minRatio, " Resetting relevant locations to the minimum.");
  if (above) warn(" is above the maximum ratio of ", maxRatio, " Resetting relevant locations to the maximum.");
  elements([&](auto& store, double B) {
    if (B == 0.0) {
      store = 0.0;
      return;
    }
    const double ratio = store / B;
    if (ratio < minRatio) store = static_cast<double>(minRatio) * B;
    if (ratio > maxRatio) store = static_cast<double>(maxRatio) * B;
  });
}

}  // namespace

void ENFORCEINTNUTLIMITS(const peluna::Model& m, float minRatio, float maxRatio, peluna::SedView store,
                         peluna::SedView biomass, std::string_view name) {
  ClampRatios(m, minRatio, maxRatio, name, [&](auto&& f) {
    for (std::size_t i = 0; i < store.size(); ++i) f(store[i], biomass[i]);
  });
}

void ENFORCEINTNUTLIMITS(peluna::Model& m, float minRatio, float maxRatio, int storeCol, int biomassCol,
                         Points points, std::string_view name) {
  ClampRatios(m, minRatio, maxRatio, name, [&](auto&& f) {
    for (const int p : points) f(Sed(m, p, storeCol), Sed(m, p, biomassCol));
  });
}

void CONFIGURE2DBIOLOGY(peluna::Model& m) {
  auto& b = m.benthic;
  const auto& c = m.config;
  const int nmac = static_cast<int>(c.amac.size());
  if (nmac < 1) return;
  b.isClad.fill(0);
  if (c.amac.back() == 4) {
    b.isClad[3] = 1;
    m.config.ms = 1;
    if (!b.cladAllocated) {
      const auto sg = static_cast<std::size_t>(m.WQ3D.sed.rows());
      const float dt = m.run.DTday;
      b.cladWork2D.assign(static_cast<std::size_t>(nmac) * sg, 0.0f);
      b.cladWorkA.assign(sg, 0.0f);
      b.cladTimerA = dt;
      b.cladWorkB.assign(sg, 0.0f);
      b.cladTimerB = dt;
      b.cladWorkC.assign(sg, 0.0f);
      b.cladTimerC = dt;
      b.cladAllocated = true;
    }
  }
  const auto& nut = m.params.nutrient;
  for (int j = 0; j < nmac; ++j) {
    const auto s = Ix(MacroBioSlot(At(c.amac, j)));
    auto M = SedColumn(m, At(m.cols.colMacro, j));
    ENFORCEINTNUTLIMITS(m, nut.INmin[s], nut.INmax[s], SedColumn(m, At(m.cols.colINMac, j)), M, "N");
    ENFORCEINTNUTLIMITS(m, nut.IPmin[s], nut.IPmax[s], SedColumn(m, At(m.cols.colIPMac, j)), M, "P");
  }
}

void DO2DBIOLOGY(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
                 Points sedPoints, std::int64_t /*step*/) {
  const auto& c = m.config;
  if (in.isPrintStep && c.pmode) zlt::Out() << "  2D variables\n";
  // The benthic oxygen exchange of the step is the sum of what the
  // macroalgae, the polychaetes, the grazers and the clams book; the
  // macroalgae clear it before they book theirs, else it starts here.
  if (c.amac.empty()) {
    for (int p = 0; p < m.WQ3D.buf.rows(); ++p) m.WQ3D.buf(p, peluna::kBufMacO2) = 0.0f;
  }
  for (const int p : sedPoints) m.benthic.work.carbonTaken[static_cast<std::size_t>(p)] = 0.0f;
  if (!c.amac.empty()) MACROALGAE(m, in, out, sedPoints);
  if (!c.asea.empty()) SEAGRASS(m, in, out, sedPoints);
  if (!c.ainv.empty()) INVERTEBRATE(m, in, out, sedPoints);
  if (!c.aclm.empty()) CLAMS(m, in, out, sedPoints);
  // One step's fish consumption has been taken by every group.
  for (int col : m.cols.benthicBufCol) {
    for (int p = 0; p < m.WQ3D.buf.rows(); ++p) m.WQ3D.buf(p, col) = 0.0f;
  }
}

namespace {

// Whether the water of `cell` holds what the exchanges of points p and q
// (q -1: p alone) take from it over the step: nitrate, ammonium and oxygen
// (per day) where they are negative, phosphate (an amount) where it is, and
// the inorganic carbon of the net production (oxygen over YOC and the
// seagrass's carbon, per day).
bool CanGive(const peluna::Model& m, int cell, int p, int q = -1) {
  const auto& d = m.grid.DWQ;
  const auto& cols = m.cols;
  const auto c = static_cast<std::size_t>(cell);
  const double volume = static_cast<double>(d.DZ[c]) * d.AREA[c];
  const double dt = m.run.DTday;
  const auto buf = [&](int slot) {
    return static_cast<double>(m.WQ3D.buf(p, slot)) + (q >= 0 ? m.WQ3D.buf(q, slot) : 0.0f);
  };
  const auto holds = [&](int col, double taken) {
    return col <= 0 || !(taken > 0.0) || taken <= std::max(0.0f, m.WQ3D.a3d(cell, col)) * volume;
  };
  const double YOC = m.params.oxygen.YOC;
  const double carbon = (YOC > 0.0 ? std::max(0.0, buf(peluna::kBufMacO2)) / YOC : 0.0) +
                        std::max(0.0, buf(peluna::kBufSgO2));
  return holds(cols.colNO3, -dt * buf(peluna::kBufMacNO3)) && holds(cols.colNH4, -dt * buf(peluna::kBufMacNH4)) &&
         holds(cols.colPO4, -buf(peluna::kBufMacPO4)) && holds(cols.colDO, -dt * buf(peluna::kBufMacO2)) &&
         (!m.sw.simInorganicC || holds(cols.colDIC, dt * carbon));
}

}  // namespace

void HANDONBENTHICEXCHANGES(peluna::Model& m) {
  const auto& g = m.grid;
  if (m.run.DriverID != peluna::kDriverTOVRAL || m.WQ3D.buf.rows() == 0) return;
  static constexpr int kExchanges[] = {peluna::kBufMacPO4, peluna::kBufMacNO3, peluna::kBufMacNH4, peluna::kBufMacO2,
                                       peluna::kBufSgO2,   peluna::kBufBivLossDO, peluna::kBufBivLoss};
  const auto& d = g.DWQ;
  // A row holds water the exchange can reach when it has thickness and area.
  auto water = [&](int cell) {
    const auto c = static_cast<std::size_t>(cell);
    return d.DZ[c] > 0.0f && d.AREA[c] > 0.0f;
  };
  auto pointOf = [&](int cell) { return g.BOT2SED[static_cast<std::size_t>(cell)]; };
  auto handOn = [&](int from, int to) {
    for (const int col : kExchanges) {
      m.WQ3D.buf(to, col) += m.WQ3D.buf(from, col);
      m.WQ3D.buf(from, col) = 0.0f;
    }
  };
  // A list without water anywhere (a bottom boundary layer the lake has
  // taken back into its mean layers) has no row to hand its exchanges to:
  // each row hands them to the same row of the first list, the other half
  // of the row's bed slot, whose walk below carries them on to water.
  for (int i = 1; i < g.xn; ++i) {
    bool wet = false;
    for (int k = 0; k < g.zn && !wet; ++k) {
      const int cell = g.Fsm(i, 0, k);
      wet = pointOf(cell) >= 0 && water(cell);
    }
    if (wet) continue;
    for (int k = 0; k < g.zn; ++k) {
      const int from = pointOf(g.Fsm(i, 0, k)), to = pointOf(g.Fsm(0, 0, k));
      if (from >= 0 && to >= 0 && from != to) handOn(from, to);
    }
  }
  for (int i = 0; i < g.xn; ++i) {
    // Down the list: each dry row hands its exchanges to the next row with
    // water below it; what is left above the bottom goes up to the deepest.
    // A dry row of a boundary layer hands them to the other half of its bed
    // slot when that holds water: the band's water is there, where the
    // boundary layer went when it thinned (see below).
    int held = -1;  // the dry rows' point whose exchanges wait for water
    for (int k = 0; k < g.zn; ++k) {
      const int cell = g.Fsm(i, 0, k);
      const int p = pointOf(cell);
      if (p < 0) continue;
      if (i > 0 && !water(cell)) {
        const int partner = g.Fsm(0, 0, k);
        const int q = pointOf(partner);
        if (q >= 0 && q != p && water(partner)) {
          handOn(p, q);
          continue;
        }
      }
      if (held >= 0 && held != p) handOn(held, p);
      held = water(cell) ? -1 : p;
    }
    if (held < 0) continue;
    for (int k = g.zn - 1; k >= 0; --k) {
      const int cell = g.Fsm(i, 0, k);
      const int p = pointOf(cell);
      if (p < 0 || !water(cell)) continue;
      handOn(held, p);
      break;
    }
  }
  // A boundary layer the lake has thinned overnight to a remnant (a few
  // litres it has not yet handed to the interior) is still wet, but cannot
  // give what the bed under it takes: the uptake booked against the layer it
  // was would empty it, and the floors would make the rest up. Where the
  // row's water holds less than its exchanges take and the other half of
  // its bed slot, the band's interior water, holds what both halves' take,
  // they go there.
  for (int i = 1; i < g.xn; ++i) {
    for (int k = 0; k < g.zn; ++k) {
      const int cell = g.Fsm(i, 0, k), partner = g.Fsm(0, 0, k);
      const int p = pointOf(cell), q = pointOf(partner);
      if (p < 0 || q < 0 || p == q || !water(cell) || !water(partner)) continue;
      if (!CanGive(m, cell, p) && CanGive(m, partner, p, q)) handOn(p, q);
    }
  }
}

// ---- response functions ---------------------------------------------------------

void BENTHOSRESPIRATION(std::span<float> out, const peluna::Model& m, int slot, Values T) {
  const auto& p = m.params.benthic;
  const double kb = p.kb[Ix(slot)];
  const double vB = p.vB[Ix(slot)];
  for (std::size_t i = 0; i < T.size(); ++i) out[i] = static_cast<float>(kb * std::pow(vB, T[i] - 20.0));
}

float MACROLIGHT(float IK, float lightTop, float lightBot, float bedExt, float bedHeight) {
  if (bedHeight == 0.0f || IK == 0.0f) return 0.0f;
  const double b = peluna_utilities::EIB(-lightTop / IK);
  const double a = peluna_utilities::EIB(-lightBot / IK);
  const double r = Quotient(a - b, static_cast<double>(bedExt) * bedHeight) + 1.0;
  return static_cast<float>(std::clamp(r, 0.0, 1.0));
}

float SALINITYPARABOLA(float Sop, float Bep, float Aep, float S) {
  if (Sop == 0.0f) return Aep;
  const double x = 1.0 - static_cast<double>(S) / Sop;
  return static_cast<float>(Aep + (static_cast<double>(Bep) - Aep) * x * x);
}

float SEAGRASSLIGHT(float IK, float I) {
  if (IK == 0.0f) return 0.0f;
  return static_cast<float>(1.0 - std::exp(-static_cast<double>(I) / IK));
}

float INVERTOXYGEN(const peluna::Model& m, int slot, float DO) {
  const int g = slot - 5;
  if (g != 1 && g != 3) return 1.0f;
  return CLAMOXYGEN(m, slot, DO);
}

float CLAMOXYGEN(const peluna::Model& m, int slot, float DO) {
  const auto& p = m.params.benthic;
  const double K = p.KDOi[Ix(slot)];
  return static_cast<float>(1.0 + Quotient(p.BDOi[Ix(slot)] * K, K + DO));
}

float CLAMTEMP(float T) {
  if (T <= 5.0f) return 0.0f;
  if (T < 22.0f) {
    const float x = (T - 5.0f) / 22.0f;
    return 1.0544662f * (2.0f * x - x * x);
  }
  if (T <= 24.0f) return 1.0f;
  if (T < 38.0f) return (48.0f * T - T * T - 1824.0f + 1444.0f) / 196.0f;
  return 0.0f;
}

float CLAMSALINITY(const peluna::Model& m, float S) {
  const float lo = m.params.benthic.BSmin;
  const float hi = m.params.benthic.BSmax;
  // The tolerance range [BSmin, BSmax] holds whatever its bounds (a
  // freshwater mussel's range starts at 0). Above it the response falls to
  // 0 at salinity 45; below it it rises from 0 at 13 to 1 at BSmin, and
  // fresher water than 13 below the range gives 0.
  if (lo <= S && S <= hi) return 1.0f;
  double r = 0.0;
  if (S > hi) {
    r = Quotient(2.0 * hi * S - double(S) * S - 90.0 * hi + 2025.0, (hi - 45.0) * (hi - 45.0));
  } else if (S > 13.0f) {
    const double u = (S - 13.0) / lo;
    const double v = (lo - 13.0) / lo;
    r = Quotient(2.0 * u - u * u, 2.0 * v - v * v);
  }
  return r <= 0.0 ? 0.0f : static_cast<float>(r);
}

float CLAMNUMBERS(float N, float B, float L) {
  const double r = N * (1.0 - Quotient(L, B));
  return r < 0.0 ? 0.0f : static_cast<float>(r);
}

}  // namespace peluna_2dbiology
