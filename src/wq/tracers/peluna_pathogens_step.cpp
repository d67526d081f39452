// One step of the pathogen groups: growth, dark mortality, sunlight
// inactivation and grazing in the water cells, the same processes but light
// in the settled store, and resuspension from the store to the bottom cells.
// Every amount is rate x viable concentration x DTdays from the state at the
// start of the step; what the viable pool loses the inactivated pool gains.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"
#include "wq/core/peluna_utilities_work.hpp"
#include "wq/tracers/peluna_pathogens.hpp"
#include "wq/transport/peluna_settling.hpp"

namespace peluna_pathogens {

namespace {

// Adds one step's changes of each configured pathogen group to WQ3F, working from the
// concentrations in WQ3D. PATHOGENS first gathers temperature, salinity, pH deviation, carbon and
// oxygen into work spans, then goes through the groups: the CALCPATH functions give rates, local
// lambdas turn them into changes, and Resuspend moves settled organisms to the bottom cells. The
// groups share one carbon allowance, which an earlier group can use up before a later one. The
// lower bounds come after all other changes of a group, because they test the sum of the old value
// and the whole change. Water entries of WQ3D are indexed by cell number, those of WQ3F by
// position in the cell list; settled entries of both use the point number.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The share of a cell's labile DOC that the growth of all groups may take
// in one step.
constexpr float kMaxDOCTaken = 0.9f;

using peluna_utilities::WorkSpan;

void ProgressLine(const peluna::Model& m, const char* text) {
  if (m.debug.file) *m.debug.file << "    " << text << '\n';
}

// Share of each suspended-solid group in the surface of the settled
// particles of every listed point: F[k * (nsol + 1) + s], the sum last.
void SettledSurfaceShares(peluna::Model& m, std::span<const int> points, std::span<float> F) {
  // A row has nsol + 1 entries, so a model without solids still has a stride of 1. Resuspend
  // computes the same stride, and the two must agree.
  const int nsol = static_cast<int>(m.cols.colSSOL.size());
  const std::size_t stride = At(nsol + 1);
  std::fill(F.begin(), F.end(), 0.0f);
  // With the solids switched off the shares stay 0, which cancels the attached part of the flux in
  // Resuspend.
  if (!m.sw.simSSOL) return;
  for (std::size_t k = 0; k < points.size(); ++k) {
    float* row = &F[k * stride];
    for (int s = 0; s < nsol; ++s) {
      const int col = m.cols.colSSOL[At(s)];
      // Spheres of density des and diameter diaSS have the surface 6 / (des diaSS) per unit mass.
      // With equal masses and densities and diameters of 1 and 3 the raw terms stand as 6 to 2,
      // which gives shares of 0.75 and 0.25: fine particles carry more of the organisms.
      row[s] = 6.0f * m.WQ3D.sed(points[k], m.cols.SedColumnOf(col)) /
               (m.params.ss.des[At(s)] * m.params.ss.diaSS[At(s)]);
      row[nsol] += row[s];
    }
    // A point without settled solids keeps a row of zeros instead of dividing by 0. The last entry
    // stays the undivided sum.
    if (row[nsol] > 0.0f) {
      for (int s = 0; s < nsol; ++s) row[s] /= row[nsol];
    }
  }
}

// Resuspension of column X (viable or inactivated) of group slot g: what
// returns to the bottom cells, kept in R (per cell) as the concentration
// gain; the settled store loses the same amount.
void Resuspend(peluna::Model& m, int g, int X, std::span<const int> cells, std::span<const int> points,
               const peluna_misc::CellData& cell, std::span<const float> F, std::span<const float> sedRefMass,
               std::span<float> R) {
  // R has two meanings in turn: first the flux out of the bed, then, from the volume loop on, the
  // concentration gain. It must come in as 0 for cells that lie above no listed point, since the
  // last loop adds R for every listed cell.
  auto& w = m.pathogens.work;
  const std::size_t np = points.size();
  const int nsol = static_cast<int>(m.cols.colSSOL.size());
  const std::size_t stride = At(nsol + 1);
  const int sedX = m.cols.SedColumnOf(X);
  const float DT = m.run.DT;
  // SUSPENDEDSOLIDS finds the bottom stress with the same slot expression; a change of the slot
  // has to be made in both places.
  const int stressSlot = peluna::Columns::FirstStepBufSlot(m.config.nfsh) + 3;
  const auto& path = m.params.path;
  auto C = WorkSpan(w.Cs, np);
  auto tau = WorkSpan(w.tau, np);
  auto A = WorkSpan(w.area, np);
  auto E = WorkSpan(w.flux, np);
  const float fa = path.PathResusAttachedFrac[At(g)];
  for (std::size_t k = 0; k < np; ++k) {
    // The group's own constants act on the free fraction alone: with an attached fraction of 0.8,
    // 20 % of the settled amount enters this call.
    C[k] = (1.0f - fa) * m.WQ3D.sed(points[k], sedX);
    tau[k] = m.WQ3F.buf(points[k], stressSlot);
    A[k] = cell.sedArea[At(points[k])];
  }
  peluna_utilities::RESUSPENSION(E, C, tau, A, path.PathResusRate[At(g)], path.PathResusCritStress[At(g)],
                                 path.PathResusHalfSat[At(g)], DT, m.debug);
  // The free flux has to reach R before the solids loop, because that loop reuses both C and E.
  // The assignment starts the sum for the bottom cell, and the attached parts are added to it.
  for (std::size_t k = 0; k < np; ++k) R[At(cell.SED2BOT[At(points[k])])] = E[k];
  for (int s = 0; s < nsol; ++s) {
    const int col = m.cols.colSSOL[At(s)];
    const int sedCol = m.cols.SedColumnOf(col);
    // Column numbers start at 1, hence col - 1. An empty span gives a reference mass of 0, and
    // with it a rate and a half-saturation of 0.
    const float wRef = sedRefMass.empty() ? 0.0f : sedRefMass[At(col - 1)];
    for (std::size_t k = 0; k < np; ++k) C[k] = m.WQ3D.sed(points[k], sedCol);
    // The arguments match those SUSPENDEDSOLIDS passes for this group, so attached organisms leave
    // the bed with the flux of the particles that carry them.
    peluna_utilities::RESUSPENSION(E, C, tau, A, wRef * m.resuspension.alpSS[At(s)], m.params.ss.tcs[At(s)],
                                   wRef * m.resuspension.KTSS[At(s)], DT, m.debug);
    for (std::size_t k = 0; k < np; ++k) {
      // C now holds the settled solids of group s, and the quotient is organisms per unit of
      // solids. With 1000000 organisms on 200 of solids, a solids flux of 0.01 and a surface share
      // of 0.75, the attached flux is 5000 x 0.01 x 0.75 = 37.5. Without solids of the group there
      // is nothing to sit on, and the test keeps the division from meeting 0.
      if (C[k] > 0.0f) {
        R[At(cell.SED2BOT[At(points[k])])] += m.WQ3D.sed(points[k], sedX) / C[k] * E[k] * F[k * stride + At(s)];
      }
    }
  }
  for (std::size_t k = 0; k < np; ++k) {
    const std::size_t B = At(cell.SED2BOT[At(points[k])]);
    // Flux times step times bed area is the amount that leaves the store. A flux of 0.001 over 100
    // s from 50 m2 gives 5; a cell 0.5 m thick with an area of 50 m2 holds 25 m3, so its
    // concentration rises by 0.2. Store and water use the same amount, which keeps the organisms
    // conserved apart from rounding.
    const double amount = static_cast<double>(R[B]) * DT * A[k];
    const double volume = m.run.DriverID == peluna::kDriverTOVRAL ? static_cast<double>(cell.DZ[B]) * cell.area[B]
                                                                   : static_cast<double>(cell.DZ[B]) * A[k];
    // A bottom cell without water takes nothing; the organisms stay settled.
    if (volume > 0.0) {
      m.WQ3F.sed(points[k], sedX) -= static_cast<float>(amount);
      R[B] = static_cast<float>(amount / volume);
    } else {
      R[B] = 0.0f;
    }
  }
  // The change record takes the list position k while R takes the cell number; swapping them would
  // credit the gain to another cell.
  for (std::size_t k = 0; k < cells.size(); ++k) m.WQ3F.a3d(static_cast<int>(k), X) += R[At(cells[k])];
}

// A null stream means the series is not wanted, and nothing is formatted.
void WriteRow(std::ostream* out, double modelTime, std::initializer_list<float> values) {
  if (!out) return;
  std::string row;
  ffmt::AppendE(row, modelTime, 13, 5);
  for (float v : values) ffmt::AppendE(row, v, 12, 4);
  *out << row << '\n';
}

}  // namespace

void PATHOGENS(peluna::Model& m, std::span<const int> cells, std::span<const int> points,
               const peluna_misc::CellData& cell, const BandLight& light, const PathogenStepInputs& in,
               const PathogenSeriesFiles& files) {
  if (m.debug.file) *m.debug.file << "Starting Pathogens update...\n";
  auto& st = m.pathogens;
  auto& w = st.work;
  const std::size_t n = cells.size();
  const std::size_t np = points.size();
  const std::size_t ncells = cell.DZ.size();
  const float DTdays = m.run.DTday;
  const auto& path = m.params.path;
  const bool itsf = m.config.itsf;
  const int DriverID = m.run.DriverID;
  auto mean = [&](std::span<const float> v) { return peluna_settling::VolumeMean(v, cells, DriverID, cell.DZ, cell.area); };

  // pH deviation |pH - 7| per cell, with geochemistry.
  auto pHdev = WorkSpan(w.pHdev, ncells);
  // A column number of 0 stands for a column that is not there. The deviation is stored by cell
  // number rather than list position because the settled points look it up through their bottom
  // cell.
  if (m.sw.simGeochem && m.cols.colPH > 0) {
    for (int c : cells) pHdev[At(c)] = std::abs(m.WQ3D.a3d(c, m.cols.colPH) - 7.0f);
  }
  const int nsol = static_cast<int>(m.cols.colSSOL.size());
  auto F = WorkSpan(w.fraction, np * At(nsol + 1));
  // The shares depend on the settled solids at the start of the step and not on the pathogen
  // group, so one computation serves all groups.
  if (m.hw.resuf) SettledSurfaceShares(m, points, F);

  auto T = WorkSpan(w.T, n);
  auto S = WorkSpan(w.S, n);
  auto ph = WorkSpan(w.ph, n);
  auto doc = WorkSpan(w.doc, n);
  auto DO = WorkSpan(w.DO, n);
  auto rate = WorkSpan(w.rate, n);
  auto amount = WorkSpan(w.amount, n);
  auto docLeft = WorkSpan(w.docLeft, n);
  const int colDOCL = m.cols.colDOC.empty() ? 0 : m.cols.colDOC[peluna::kLabile];
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t c = At(cells[k]);
    T[k] = cell.temp[c];
    S[k] = cell.salt[c];
    ph[k] = pHdev[c];
    // Without a labile DOC column the carbon is 0, growth is skipped, and the carbon factor of the
    // mortality becomes 1, leaving its salinity term undamped.
    doc[k] = colDOCL > 0 ? m.WQ3D.a3d(cells[k], colDOCL) : 0.0f;
    // Without an oxygen column the oxygen factor of CALCPATHLIGHTINVRATE is 0, and so is the
    // sunlight inactivation.
    DO[k] = m.cols.colDO > 0 ? m.WQ3D.a3d(cells[k], m.cols.colDO) : 0.0f;
    // All groups together take at most 90 % of the cell's labile DOC in a step.
    docLeft[k] = std::max(0.0f, kMaxDOCTaken * doc[k]);
  }
  auto sedRate = WorkSpan(w.sedRate, np);
  auto sedT = WorkSpan(w.sedT, np);
  auto sedS = WorkSpan(w.sedS, np);
  auto sedPH = WorkSpan(w.sedPH, np);
  auto sedC = WorkSpan(w.sedC, np);
  for (std::size_t k = 0; k < np; ++k) {
    // The bed has no temperature, salinity or pH of its own here: settled organisms feel the water
    // of the bottom cell above them.
    const std::size_t b = At(cell.SED2BOT[At(points[k])]);
    sedT[k] = cell.temp[b];
    sedS[k] = cell.salt[b];
    sedPH[k] = pHdev[b];
  }
  auto sedAmount = [&](int p, int column) { return m.WQ3D.sed(p, m.cols.SedColumnOf(column)); };
  // Turns a settled amount into an amount per bed area, the carbon measure handed to the settled
  // rates; a point without area counts as having no carbon.
  auto perArea = [&](std::size_t k, float value) {
    const float a = cell.sedArea[At(points[k])];
    return a > 0.0f ? value / a : 0.0f;
  };
  // Positions outside the list are pulled to its ends: 12 in a list of 10 cells becomes 9. With an
  // empty list the value is 0, and the n > 0 tests further down keep it from being used.
  const int ts = n > 0 ? std::clamp(in.vs, 0, static_cast<int>(n) - 1) : 0;
  const int tsb = n > 0 ? std::clamp(in.vsb, 0, static_cast<int>(n) - 1) : 0;

  st.pathGroupCounter = 1;
  // i counts the configured groups and selects columns and output files; g is the group number
  // less 1 and selects parameters and the lower bound. If group 3 alone is configured, i is 0 and
  // g is 2. A group number must lie in 1 to 3 to stay inside kMinPath.
  for (int i = 0; i < static_cast<int>(m.config.apth.size()) && i < m.cols.colPath.rows; ++i) {
    const int g = m.config.apth[At(i)] - 1;  // slot of the group number
    const std::size_t gs = At(g);
    const int VI = m.cols.colPath.at(i, peluna::kPathViable);
    const int DD = m.cols.colPath.at(i, peluna::kPathInactivated);
    const int sedVI = m.cols.SedColumnOf(VI);
    const int sedDD = m.cols.SedColumnOf(DD);
    auto growth = WorkSpan(w.growth, ncells);
    auto mort = WorkSpan(w.mort, ncells);
    auto lightW = WorkSpan(w.light, ncells);
    auto pred = WorkSpan(w.pred, ncells);
    auto resus = WorkSpan(w.resus, ncells);
    if (m.debug.file) *m.debug.file << "  Start pathogen group " << ffmt::I(g + 1, 2) << " : \n";
    auto VI0 = [&](std::size_t k) { return m.WQ3D.a3d(cells[k], VI); };
    // The loss is taken from the starting concentration, not from what earlier processes left, so
    // mortality, light and grazing can run in any order. A rate of 0.5 per day on 1000 organisms
    // over 0.01 day moves 5. One value is subtracted and added, which keeps the sum of both pools.
    auto moveToInactive = [&](std::span<const float> r) {
      for (std::size_t k = 0; k < n; ++k) {
        const float lost = r[k] * VI0(k) * DTdays;
        m.WQ3F.a3d(static_cast<int>(k), VI) -= lost;
        m.WQ3F.a3d(static_cast<int>(k), DD) += lost;
      }
    };
    auto sedToInactive = [&](std::span<const float> r) {
      for (std::size_t k = 0; k < np; ++k) {
        const float lost = r[k] * DTdays * sedAmount(points[k], VI);
        m.WQ3F.sed(points[k], sedVI) -= lost;
        m.WQ3F.sed(points[k], sedDD) += lost;
      }
    };

    // Growth on organic carbon; the carbon taken up leaves labile DOC.
    if (m.sw.simNutrients && colDOCL > 0) {
      // The growth rate sees one hundredth of the dissolved and particulate organic carbon
      // together, whereas the uptake below is charged to labile DOC.
      for (std::size_t k = 0; k < n; ++k) {
        float oc = m.WQ3D.a3d(cells[k], colDOCL) + m.WQ3D.a3d(cells[k], m.cols.colPOC[peluna::kLabile]);
        if (m.sw.simRefractory) {
          oc += m.WQ3D.a3d(cells[k], m.cols.colDOC[peluna::kRefractory]) +
                m.WQ3D.a3d(cells[k], m.cols.colPOC[peluna::kRefractory]);
        }
        amount[k] = 0.01f * oc;
      }
      CALCPATHGROWTHRATE(rate, path.PathGthMaxRate[gs], path.PathGthTempc1[gs], path.PathGthTempc2[gs],
                         path.PathGthTempMin[gs], path.PathGthTempMax[gs], path.PathGthDOCLHalfSat[gs], T, amount);
      for (std::size_t k = 0; k < n; ++k) growth[At(cells[k])] = rate[k];
      if (in.printStep && n > 0) st.tsPathGrowth = rate[At(ts)];
      if (in.printStep && itsf) st.meanPathGrowth = mean(rate);
      // The carbon taken up enters labile DOC's entry of the step record as
      // a rate per day, which the carbon step integrates over the step.
      const float cellsToC = path.PathGthCellsToC[gs];
      for (std::size_t k = 0; k < n; ++k) {
        // If growth would need more carbon than the allowance left in the cell, it is cut to what
        // that carbon supports. With 0.9 left and 0.001 carbon per organism, a growth of 1000
        // becomes 900, and later groups find nothing left in that cell. A factor of 0 means growth
        // without carbon uptake, and also avoids dividing by it.
        float G = rate[k] * VI0(k) * DTdays;
        if (cellsToC > 0.0f) {
          if (G * cellsToC > docLeft[k]) G = docLeft[k] / cellsToC;
          const float taken = G * cellsToC;
          docLeft[k] -= taken;
          m.WQ3F.a3d(static_cast<int>(k), colDOCL) -= taken / DTdays;
        }
        m.WQ3F.a3d(static_cast<int>(k), VI) += G;
      }
      // In the bed the growth is driven by labile DOC per area. It adds viable organisms without
      // drawing on the carbon allowance of the water.
      for (std::size_t k = 0; k < np; ++k) sedC[k] = perArea(k, 0.01f * sedAmount(points[k], colDOCL));
      CALCPATHGROWTHRATE(sedRate, path.PathGthMaxRate[gs], path.PathGthTempc1[gs], path.PathGthTempc2[gs],
                         path.PathGthTempMin[gs], path.PathGthTempMax[gs], path.PathGthDOCLHalfSat[gs], sedT, sedC);
      for (std::size_t k = 0; k < np; ++k) {
        m.WQ3F.sed(points[k], sedVI) += sedRate[k] * DTdays * sedAmount(points[k], VI);
      }
      ProgressLine(m, "pathogen growth OK");
    }

    // Dark mortality.
    CALCPATHMORTALITYRATE(rate, path.PathMortAt20C[gs], path.PathMortSalConst[gs], path.PathMortPHConst[gs],
                          path.PathMortPHHalfSat[gs], path.PathGthDOCLHalfSat[gs], path.PathMortAlpha[gs],
                          path.PathMortBeta[gs], path.PathMortDelta[gs], path.PathMortTempMult[gs], T, S, ph, doc);
    for (std::size_t k = 0; k < n; ++k) mort[At(cells[k])] = rate[k];
    if (in.printStep && n > 0) st.tsPathMort = rate[At(ts)];
    if (in.printStep && itsf) st.meanPathMort = mean(rate);
    moveToInactive(rate);
    // The mortality takes the full carbon per area, without the factor 0.01 used for growth, just
    // as the water call takes doc unscaled. Both processes share the half-saturation
    // PathGthDOCLHalfSat.
    for (std::size_t k = 0; k < np; ++k) sedC[k] = colDOCL > 0 ? perArea(k, sedAmount(points[k], colDOCL)) : 0.0f;
    CALCPATHMORTALITYRATE(sedRate, path.PathMortAt20C[gs], path.PathMortSalConst[gs], path.PathMortPHConst[gs],
                          path.PathMortPHHalfSat[gs], path.PathGthDOCLHalfSat[gs], path.PathMortAlpha[gs],
                          path.PathMortBeta[gs], path.PathMortDelta[gs], path.PathMortTempMult[gs], sedT, sedS, sedPH,
                          sedC);
    sedToInactive(sedRate);
    ProgressLine(m, "pathogen mortality OK");

    // Sunlight inactivation, water cells only.
    std::array<float, 3> kL, cS, cpH, KpH, KDO, delta;
    for (int b = 0; b < 3; ++b) {
      kL[At(b)] = path.PathLightInvRate(g, b);
      cS[At(b)] = path.PathLightSalConst(g, b);
      cpH[At(b)] = path.PathLightPHConst(g, b);
      KpH[At(b)] = path.PathLightPHHalfSat(g, b);
      KDO[At(b)] = path.PathLightDOHalfSat(g, b);
      delta[At(b)] = path.PathLightDelta(g, b);
    }
    CALCPATHLIGHTINVRATE(rate, kL, cS, cpH, KpH, KDO, delta, DO, S, ph, cells, light, cell.DZ);
    for (std::size_t k = 0; k < n; ++k) lightW[At(cells[k])] = rate[k];
    if (in.printStep && n > 0) st.tsPathLight = rate[At(ts)];
    if (in.printStep && itsf) st.meanPathLight = mean(rate);
    moveToInactive(rate);
    ProgressLine(m, "sunlight inactivation updated OK");

    // Grazing: faster above a threshold concentration (10000 for the first
    // configured group, 100 for the others).
    const float C0 = st.pathGroupCounter == 1 ? 10000.0f : 100.0f;
    const float theta = path.PathPredTempMult[gs];
    for (std::size_t k = 0; k < n; ++k) {
      // The excess over C0 raises the rate at 20 degC linearly: in a later group, 1100 organisms
      // exceed 100 by 1000 and add 0.15 per day. The maximum keeps concentrations below C0 from
      // lowering the base rate.
      float kp = path.PathPredRateAt20C[gs] + std::max(0.0f, 0.00015f * (VI0(k) - C0));
      // At or below -41 degC the temperature factor is left out, the same limit as in
      // CALCPATHMORTALITYRATE.
      if (T[k] - 20.0f > -61.0f) kp *= std::pow(theta, T[k] - 20.0f);
      rate[k] = kp;
      pred[At(cells[k])] = kp;
    }
    if (in.printStep && n > 0) st.tsPathPred = rate[At(ts)];
    if (in.printStep && itsf) st.meanPathPred = mean(rate);
    moveToInactive(rate);
    for (std::size_t k = 0; k < np; ++k) {
      // Settled grazing has no concentration term. Below the temperature limit it takes the rate
      // of the bottom cell, so the water loop has to fill pred first.
      sedRate[k] = sedT[k] - 20.0f > -61.0f ? path.PathPredRateAt20C[gs] * std::pow(theta, sedT[k] - 20.0f)
                                            : pred[At(cell.SED2BOT[At(points[k])])];
    }
    sedToInactive(sedRate);
    ProgressLine(m, "pathogen predation updated OK");

    // Resuspension of the viable and then the inactivated organisms; the
    // work array is left with the inactivated column's gain.
    if (m.hw.resuf) {
      Resuspend(m, g, VI, cells, points, cell, F, in.sedRefMass, resus);
      std::fill(resus.begin(), resus.end(), 0.0f);
      Resuspend(m, g, DD, cells, points, cell, F, in.sedRefMass, resus);
      ProgressLine(m, "pathogen resuspension OK");
    }
    // Resuspension reaches bottom cells alone, so the series reports the bottom cell of the column
    // here and not the cell at ts used for the other rates.
    if (in.printStep && n > 0) st.tsPathResus = resus[At(cells[At(tsb)])];
    if (in.printStep && itsf) {
      // VolumeMean gets its values in list order, while resus is held by cell number; amount is
      // free again at this point and serves as the buffer.
      for (std::size_t k = 0; k < n; ++k) amount[k] = resus[At(cells[k])];
      st.meanPathResus = mean(amount);
    }

    // Lower bounds of the new values; what they add goes into the floor
    // ledger of the column (water by the cell's volume, the settled store
    // as the amount it holds).
    const float minPath = kMinPath[gs];
    {
      peluna_utilities::ColumnFloorLedger viable(m.WQ3D, m.grid.DWQ, DriverID, VI);
      peluna_utilities::ColumnFloorLedger inactive(m.WQ3D, m.grid.DWQ, DriverID, DD);
      for (std::size_t k = 0; k < n; ++k) {
        const int row = static_cast<int>(k);
        const float vi = VI0(k);
        float& dVI = m.WQ3F.a3d(row, VI);
        // With 12 viable organisms, a change of -5 and a bound of 10, the ledger is given 3 and
        // the change becomes -2, so that the new value is 10.
        if (vi + dVI < minPath) {
          viable.Count(cells[k], static_cast<double>(minPath) - (vi + dVI));
          dVI = minPath - vi;
        }
        const float dd = m.WQ3D.a3d(cells[k], DD);
        float& dDD = m.WQ3F.a3d(row, DD);
        if (dd + dDD < 0.0f) {
          inactive.Count(cells[k], -(static_cast<double>(dd) + dDD));
          dDD = -dd;
        }
      }
      viable.Close();
      inactive.Close();
    }
    double settledVI = 0.0, settledDD = 0.0;
    for (std::size_t k = 0; k < np; ++k) {
      const int p = points[k];
      // The settled store holds amounts, so the bound scales with the bed area: 10 per m2 on 50 m2
      // is 500.
      const double floor = static_cast<double>(minPath) * cell.sedArea[At(p)];
      const double vi = sedAmount(p, VI);
      double& dVI = m.WQ3F.sed(p, sedVI);
      if (vi + dVI < floor) {
        settledVI += floor - (vi + dVI);
        dVI = floor - vi;
      }
      const double dd = sedAmount(p, DD);
      double& dDD = m.WQ3F.sed(p, sedDD);
      if (dd + dDD < 0.0) {
        // The sum is negative here, so subtracting it adds a positive amount to the ledger total.
        settledDD -= dd + dDD;
        dDD = -dd;
      }
    }
    peluna_utilities::CountSettledFloor(m.WQ3D, VI, settledVI);
    peluna_utilities::CountSettledFloor(m.WQ3D, DD, settledDD);

    if (in.printStep && n > 0) {
      auto change = [](std::span<const float> v, int col) { return v.empty() ? 0.0f : v[At(col - 1)]; };
      const int row = ts;
      // The bounds are already in the changes, so old value plus change is the concentration at
      // the end of the pathogen step.
      WriteRow(files.wc[At(i)], m.tracers.modelTime,
               {m.WQ3D.a3d(cells[At(ts)], VI) + m.WQ3F.a3d(row, VI), m.WQ3D.a3d(cells[At(ts)], DD) + m.WQ3F.a3d(row, DD),
                st.tsPathGrowth, st.tsPathMort, st.tsPathLight, st.tsPathPred, st.tsPathResus,
                m.settling.pathBeforeTS[At(i)], change(in.tsStepChange, VI), change(in.tsStepChange, DD)});
      if (itsf) {
        for (std::size_t k = 0; k < n; ++k) amount[k] = VI0(k) + m.WQ3F.a3d(static_cast<int>(k), VI);
        const float meanVI = mean(amount);
        for (std::size_t k = 0; k < n; ++k) {
          amount[k] = m.WQ3D.a3d(cells[k], DD) + m.WQ3F.a3d(static_cast<int>(k), DD);
        }
        const float meanDD = mean(amount);
        WriteRow(files.its[At(i)], m.tracers.modelTime,
                 {meanVI, meanDD, st.meanPathGrowth, st.meanPathMort, st.meanPathLight, st.meanPathPred,
                  st.meanPathResus, m.settling.pathBeforeMean[At(i)], change(in.tsMeanStepChange, VI),
                  change(in.tsMeanStepChange, DD)});
      }
    }
    // The count decides which group gets the higher grazing threshold, so it must advance once per
    // configured group, after that group's grazing.
    ++st.pathGroupCounter;
  }
  if (m.debug.file) *m.debug.file << "Pathogen update OK\n\n";
}

// Passes its arguments on unchanged, so both entry points give the same result.
void DOPATHOGENS(peluna::Model& m, std::span<const int> cells, std::span<const int> points,
                 const peluna_misc::CellData& cell, const BandLight& light, const PathogenStepInputs& in,
                 const PathogenSeriesFiles& files) {
  PATHOGENS(m, cells, points, cell, light, in, files);
}

}  // namespace peluna_pathogens
