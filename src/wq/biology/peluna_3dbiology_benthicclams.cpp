// Filter feeders of the bottom: the filtration of phytoplankton and organic
// carbon from the bottom water by the bivalves (invertebrate group 1) and the
// clam groups during the phytoplankton step, and the clam step of the
// benthic step, which turns the filtered food into growth.
//
// Food in a bottom cell, mg C/L: the phytoplankton in carbon plus the labile
// (and refractory) particulate organic carbon. Filter feeders gain exactly
// the carbon the water loses: the salinity response that limits their growth
// limits their filtration, and together they never take more than the cell
// holds. The bivalves' intake, an amount per sediment point, is left in the
// bivalve food buffer; the clams' intake is kept per unit sediment area in
// their column of the step record (WQ3F%sed), which the framework's copy of
// the step record does not cover, until CLAMS takes it.
//
// Bivalves and clams hold carbon only: the nitrogen and phosphorus of the
// algae they eat are excreted as ammonium and phosphate into the cell they
// were filtered from, and the silica of the diatoms settles onto the bed
// below with the frustules of everything the grazers take (the
// phytoplankton's silica stage counts the filtration among its grazing
// losses), so the water, the settled store and the animals keep every
// element.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"

namespace peluna_2dbiology {

using namespace detail;

namespace {

constexpr int kBivalveSlot = 6;  // invertebrate group 1

// The sediment point under cell q when q is its bottom cell, else -1.
int BottomPointOf(const peluna::BioStepInputs& in, int q) {
  const int p = in.bot2sed[static_cast<std::size_t>(q)];
  if (p < 0) return -1;
  return in.sed2bot[static_cast<std::size_t>(p)] == q ? p : -1;
}

// Water over a unit area of the clams' bed under point p, m: the volume of
// the bottom cell per unit sediment area. It is the cell thickness where the
// cell lies over its own bed; under the lake model a layer spreads over more
// than the ring of bed below it, and what the clams take per unit of bed is
// spread over the whole layer.
double WaterOverBed(const peluna::Model& m, const peluna::BioStepInputs& in, int p) {
  return Quotient(static_cast<double>(DZOf(in, Cell(in, p))) * ContactArea(m, in, p), Area(in, p));
}

// Water the bottom cell above point p holds, m^3: its thickness times the
// area through which it meets the benthos (the layer under the lake model).
double CellVolume(const peluna::Model& m, const peluna::BioStepInputs& in, int p) {
  return static_cast<double>(DZOf(in, Cell(in, p))) * ContactArea(m, in, p);
}

// Food of the filter feeders in cell q, in carbon.
double Food(const peluna::Model& m, int q) {
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  double F = 0.0;
  for (std::size_t j = 0; j < cols.colPhyto.size(); ++j) {
    const int g = m.config.aphy[j];
    F += static_cast<double>(a3d(q, cols.colPhyto[j])) * m.params.biocon.Ycc[static_cast<std::size_t>(g - 1)] /
         m.phyto.phytoUnitFactor;
  }
  if (!cols.colPOC.empty()) F += a3d(q, cols.colPOC[peluna::kLabile]);
  if (m.sw.simRefractory && cols.colPOC.size() > peluna::kRefractory) F += a3d(q, cols.colPOC[peluna::kRefractory]);
  return F;
}

// What the algae of cell q (row r of the step record) lose to a filtration
// pressure `pressure` (per day) besides their carbon and silica: their
// nitrogen and phosphorus, at each group's store ratio or fixed content,
// reach the cell's ammonium and phosphate as rates per day.
void ExcreteAlgalNutrients(peluna::Model& m, int r, int q, double pressure) {
  if (!(pressure > 0.0)) return;
  const auto& cols = m.cols;
  const auto& ph = m.params.phyto;
  const auto& a3d = m.WQ3D.a3d;
  const double f = m.phyto.phytoUnitFactor;
  double N = 0.0, P = 0.0;
  for (std::size_t j = 0; j < cols.colPhyto.size(); ++j) {
    const int g = m.config.aphy[j];
    const auto s = static_cast<std::size_t>(g - 1);
    const double B = a3d(q, cols.colPhyto[j]);
    const int storeN = m.phyto.IN.of(g), storeP = m.phyto.IP.of(g);
    N += storeN != 0 ? a3d(q, cols.colIN[static_cast<std::size_t>(storeN - 1)]) : B * ph.INcon[s] / f;
    P += storeP != 0 ? a3d(q, cols.colIP[static_cast<std::size_t>(storeP - 1)]) : B * ph.IPcon[s] / f;
  }
  if (cols.colNH4 > 0) m.WQ3F.a3d(r, cols.colNH4) += static_cast<float>(pressure * N);
  if (cols.colPO4 > 0) m.WQ3F.a3d(r, cols.colPO4) += static_cast<float>(pressure * P);
}

}  // namespace

void BIVALVEGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> result,
                    std::span<const int> cells) {
  const std::size_t n = cells.size();
  auto& b = m.benthic;
  auto& w = b.work;
  for (std::size_t i = 0; i < n; ++i) result[i] = 0.0f;
  // Without benthic groups the work arrays are never set up.
  const bool sized = w.bivalveTaken.size() >= n;
  if (sized) std::fill_n(w.bivalveTaken.begin(), n, 0.0f);
  const auto& c = m.config;
  int k1 = -1;
  for (std::size_t j = 0; j < c.ainv.size() && k1 < 0; ++j) {
    if (c.ainv[j] == 1) k1 = static_cast<int>(j);
  }
  if (k1 < 0) return;
  if (!sized) {
    zlt::Stop("BIVALVEGRAZING:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.bivalveTaken.size()));
  }
  const auto& bp = m.params.benthic;
  const auto& bio = m.params.biocon;
  const double vB = bp.vB[Ix(kBivalveSlot)], IZ = bp.IZ[Ix(kBivalveSlot)], KIZ = bp.KIZ[Ix(kBivalveSlot)];
  const std::size_t qs = static_cast<std::size_t>(peluna_params::kSalSlotInvert);  // bivalves: group 1
  const float dt = m.run.DTday;
  const int colINV = m.cols.colInvert[static_cast<std::size_t>(k1)];
  const bool refractory = m.sw.simRefractory && m.cols.colPOC.size() > peluna::kRefractory;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (ts < n) {
    // Nothing taken where the time-series cell is no bottom cell.
    if (!m.cols.colPOC.empty()) b.bivalvePOCLTs = 0.0f;
    if (refractory) b.bivalvePOCRTs = 0.0f;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int q = cells[i];
    const int p = BottomPointOf(in, q);
    if (p < 0) continue;
    const int r = static_cast<int>(i);
    const double F = Food(m, q);
    const double V = CellVolume(m, in, p);
    // Filtration capacity of the bivalves on the point, g C/day: the stored
    // biomass is an amount per point. Their salinity response scales what
    // they filter, as it scales what they make of it.
    const double fSal = std::max(0.0f, SALINITYPARABOLA(bio.Sop[qs], bio.Bep[qs], 1.0f, SalOf(in, q)));
    double G = std::pow(vB, TempOf(in, q) - 20.0) * IZ * fSal * Sed(m, p, colINV);
    // The specific rate on every food pool, per day, never more than the
    // cell holds over the step.
    double pressure = Quotient(G, (KIZ + F) * V);
    if (pressure * dt > 1.0) pressure = 1.0 / dt;
    const double intake = dt * pressure * F * V;  // g C over the step
    m.WQ3D.buf(p, peluna::kBufBivGraze) += static_cast<float>(intake);
    w.bivalveTaken[i] = static_cast<float>(dt * pressure * F);
    if (!m.cols.colPOC.empty()) {
      const int POCL = m.cols.colPOC[peluna::kLabile];
      m.WQ3F.a3d(r, POCL) -= static_cast<float>(pressure * m.WQ3D.a3d(q, POCL));
    }
    if (refractory) {
      const int POCR = m.cols.colPOC[peluna::kRefractory];
      m.WQ3F.a3d(r, POCR) -= static_cast<float>(pressure * m.WQ3D.a3d(q, POCR));
    }
    ExcreteAlgalNutrients(m, r, q, pressure);
    result[i] = static_cast<float>(pressure);
    if (i == ts) {
      b.invFoodLimitSum += static_cast<float>(dt * Quotient(F, KIZ + F));
      // What the bivalves take of each pool over the step.
      if (!m.cols.colPOC.empty()) {
        b.bivalvePOCLTs = static_cast<float>(-dt * pressure * m.WQ3D.a3d(q, m.cols.colPOC[peluna::kLabile]));
      }
      if (refractory) {
        b.bivalvePOCRTs = static_cast<float>(-dt * pressure * m.WQ3D.a3d(q, m.cols.colPOC[peluna::kRefractory]));
      }
    }
  }
}

void CLAMGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> result,
                 std::span<const int> cells) {
  const std::size_t n = cells.size();
  for (std::size_t i = 0; i < n; ++i) result[i] = 0.0f;
  const auto& c = m.config;
  if (c.aclm.empty()) return;
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& bp = m.params.benthic;
  const float dt = m.run.DTday;
  const bool refractory = m.sw.simRefractory && m.cols.colPOC.size() > peluna::kRefractory;
  const bool organic = !m.cols.colPOC.empty();
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (w.X.size() < n || w.h.size() < n) {
    zlt::Stop("CLAMGRAZING:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(std::min(w.X.size(), w.h.size())));
  }
  auto Rg = std::span(w.X).first(n);
  // Food the clam groups before took from each cell, per unit area of bed.
  auto taken = std::span(w.h).first(n);
  std::fill(taken.begin(), taken.end(), 0.0f);
  // The bivalves filtered the same cells first (w.bivalveTaken, per unit
  // volume over the step): the clams share what they left.
  for (std::size_t g = 0; g < c.aclm.size(); ++g) {
    const int s = ClamSlot(c.aclm[g]);
    const double IZ = bp.IZ[Ix(s)], KIZ = bp.KIZ[Ix(s)];
    const int colCL = m.cols.colClam[g];
    if (ts < n) b.clamTempTs = CLAMTEMP(TempOf(in, cells[ts]));
    for (std::size_t i = 0; i < n; ++i) {
      Rg[i] = 0.0f;
      const int q = cells[i];
      const int p = BottomPointOf(in, q);
      if (p < 0) continue;
      const double F = Food(m, q);
      const double H = WaterOverBed(m, in, p);
      // Clams filter only what they can grow on: the salinity response
      // that scales their production scales their intake, so in water too
      // fresh or too salt for them the food stays in the water.
      const double fS = CLAMSALINITY(m, SalOf(in, q));
      const double G = Quotient(IZ * CLAMTEMP(TempOf(in, q)) * fS * Sed(m, p, colCL), Area(in, p));
      double& I = m.WQ3F.sed(p, m.cols.SedColumnOf(colCL));
      I += dt * G * Quotient(F, KIZ + F);
      // The clams never take more than the food the cell still holds.
      const double left =
          std::max((F - static_cast<double>(w.bivalveTaken[i])) * H - static_cast<double>(taken[i]), 0.0);
      if (left < I) I = static_cast<float>(left);
      taken[i] += I;
      // Every food pool loses the same share of what it holds: the intake
      // over the food of the cell, as a rate per day.
      const double rate = Quotient(I, F * H * dt);
      const auto r = static_cast<int>(i);
      if (organic) {
        const int POCL = m.cols.colPOC[peluna::kLabile];
        m.WQ3F.a3d(r, POCL) -= static_cast<float>(m.WQ3D.a3d(q, POCL) * rate);
      }
      if (refractory) {
        const int POCR = m.cols.colPOC[peluna::kRefractory];
        m.WQ3F.a3d(r, POCR) -= static_cast<float>(m.WQ3D.a3d(q, POCR) * rate);
      }
      ExcreteAlgalNutrients(m, r, q, rate);
      Rg[i] = static_cast<float>(rate);
    }
    double total = 0.0;
    if (organic) {
      for (int r = 0; r < m.WQ3F.a3d.rows(); ++r) total += m.WQ3F.a3d(r, m.cols.colPOC[peluna::kLabile]);
    }
    b.clamStepPOCTotal[g] = static_cast<float>(dt * total);
    double diag = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (BottomPointOf(in, cells[i]) >= 0) diag += (Food(m, cells[i]) - b.clamStepPOCTotal[g]) * Rg[i] * dt;
    }
    b.clamFilterDiag[g] = static_cast<float>(diag);
    for (std::size_t i = 0; i < n; ++i) result[i] += Rg[i];
  }
}

void CLAMS(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out, Points P) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& c = m.config;
  const auto& bp = m.params.benthic;
  const std::size_t n = P.size();
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioO;
  const float YOC = m.params.oxygen.YOC;
  Debug(m, 0, "Start Clam/Mussel calculation");
  if (c.ainv.empty()) {
    for (int p = 0; p < m.WQ3D.buf.rows(); ++p) {
      m.WQ3D.buf(p, peluna::kBufBivLossDO) = 0.0f;
      m.WQ3D.buf(p, peluna::kBufBivLoss) = 0.0f;
    }
  }
  // The clams' oxygen uptake joins the benthic oxygen exchange of the step
  // (macroalgae, invertebrates), which the benthic step cleared before the
  // first group wrote it.
  const int ts = out.tsSedPos;
  const bool haveTs = ts >= 0 && static_cast<std::size_t>(ts) < n;
  const auto k = static_cast<std::size_t>(haveTs ? ts : 0);
  auto fT = std::span(w.a).first(n), fO2 = std::span(w.b).first(n), fS = std::span(w.c).first(n);
  auto R = std::span(w.d).first(n), Mo = std::span(w.e).first(n), Pr = std::span(w.f).first(n);
  auto E = std::span(w.g).first(n);

  for (std::size_t g = 0; g < c.aclm.size(); ++g) {
    const int cl = c.aclm[g];
    const int s = ClamSlot(cl);
    const int colB = m.cols.colClam[g];
    const int colN = m.cols.colNClam[g];
    GroupLine(m, "  start clam group ", cl, s);
    AnimalTemperature(m, in, P, s, fT);
    for (std::size_t i = 0; i < n; ++i) fO2[i] = CLAMOXYGEN(m, s, m.WQ3D.a3d(Cell(in, P[i]), m.cols.colDO));
    Debug(m, 4, "dissolved oxygen limitation OK");
    for (std::size_t i = 0; i < n; ++i) R[i] = bp.kb[Ix(s)] * fT[i] * fO2[i] * Sed(m, P[i], colB);
    Debug(m, 4, "respiration / salinity limitation OK");
    for (std::size_t i = 0; i < n; ++i) Mo[i] = bp.km[Ix(s)] * fT[i] * fO2[i] * Sed(m, P[i], colB);
    Debug(m, 4, "mortality OK");
    // The filtration already took the salinity response into the intake;
    // fS is kept for the series row.
    for (std::size_t i = 0; i < n; ++i) {
      fS[i] = CLAMSALINITY(m, SalOf(in, Cell(in, P[i])));
      Pr[i] = m.WQ3F.sed(P[i], m.cols.SedColumnOf(colB)) * Area(in, P[i]);
    }
    Debug(m, 4, "production OK");
    for (std::size_t i = 0; i < n; ++i) E[i] = bp.ke[Ix(s)] * Pr[i];
    Debug(m, 4, "fecal pellet egestion OK");
    for (std::size_t i = 0; i < n; ++i) {
      double& B = Sed(m, P[i], colB);
      // Respiration and mortality take at most what the clams hold.
      const double share = LossShare(B + Pr[i] - E[i], dt * (static_cast<double>(R[i]) + Mo[i]));
      R[i] = static_cast<float>(share * R[i]);
      Mo[i] = static_cast<float>(share * Mo[i]);
      B = B + Pr[i] - E[i] - dt * (R[i] + Mo[i]);
      RaiseToFloor(m, colB, B, minbio);
    }
    Debug(m, 4, "biomass update OK");
    // The pellets and the dead clams join the bivalves' loss in the carbon
    // step's buffer, which holds rates per day; the respired carbon leaves
    // through the oxygen exchange, as inorganic carbon where that is simulated.
    for (std::size_t i = 0; i < n; ++i) {
      m.WQ3D.buf(P[i], peluna::kBufBivLoss) += static_cast<float>(Quotient(E[i], dt) + Mo[i]);
      m.WQ3D.buf(P[i], peluna::kBufMacO2) -= static_cast<float>(R[i] * static_cast<double>(YOC));
    }
    if (!b.clamNoticeGiven) {
      zlt::Out() << ' ' << "Clam O2 via macroalgal O2 slot" << '\n';
      b.clamNoticeGiven = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      double& N = Sed(m, P[i], colN);
      N = CLAMNUMBERS(N, Sed(m, P[i], colB), dt * Mo[i]);
    }

    std::ostream* file = out.clam[g];
    if (in.isPrintStep && haveTs && file != nullptr) {
      const int tp = P[k];
      const double A = Area(in, tp);
      const int cell = Cell(in, tp);
      double phy = 0.0;
      for (int col : m.cols.colPhyto) phy += m.WQ3D.a3d(cell, col);
      double poc = m.cols.colPOC.empty() ? 0.0 : m.WQ3D.a3d(cell, m.cols.colPOC[peluna::kLabile]);
      if (m.sw.simRefractory && m.cols.colPOC.size() > peluna::kRefractory) {
        poc += m.WQ3D.a3d(cell, m.cols.colPOC[peluna::kRefractory]);
      }
      double sumP = 0.0, sumE = 0.0, sumM = 0.0, sumR = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        sumP += Pr[i];
        sumE += E[i];
        sumM += Mo[i];
        sumR += R[i];
      }
      auto perArea = [&](double v) { return static_cast<float>(Quotient(v, A)); };
      b.rows.line.clear();
      ffmt::FormatWriter row(b.rows.clam, b.rows.line);
      row << in.modelTime << perArea(Sed(m, tp, colB)) << perArea(Sed(m, tp, colN)) << static_cast<float>(A)
          << perArea(Pr[k]) << perArea(dt * R[k]) << fO2[k] << fT[k] << fS[k] << perArea(dt * Mo[k])
          << perArea(E[k]) << 0.0f << b.clamTempTs << static_cast<float>(phy) << static_cast<float>(poc)
          << static_cast<float>(sumP) << static_cast<float>(sumE) << static_cast<float>(dt * sumM)
          << static_cast<float>(dt * sumR) << b.clamStepPOCTotal[g] << b.clamFilterDiag[g];
      row.End();
      *file << b.rows.line;
    }
  }
}

}  // namespace peluna_2dbiology
