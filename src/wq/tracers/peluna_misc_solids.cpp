// Inorganic suspended solids: resuspension of the settled particles of each
// group by the bottom shear stress, and the group's new concentration in
// every water cell. Settling is done by the migration and settling step.
//
// The erosion flux F [g m^-2 s^-1] of a sediment point follows the shared
// resuspension formula with the group's rate and half-saturation scaled by
// the settled reference mass; over one step the store loses F DT A and the
// bottom cell above gains F DT A / (DZ area) (lake grid) or F DT / DZ.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_utilities_resuspension.hpp"
#include "wq/core/peluna_utilities_work.hpp"
#include "wq/tracers/peluna_misc.hpp"
#include "wq/transport/peluna_settling.hpp"

namespace peluna_misc {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

using peluna_utilities::Unfilled;
using peluna_utilities::WorkSpan;

// +0, or positive and finite: a factor that keeps the sign of a zero it
// multiplies and makes no number of it.
bool PlainNonNegative(float x) { return std::bit_cast<std::uint32_t>(x) < 0x7f800000u; }

void WriteRow(std::ostream* out, double modelTime, const std::array<float, 10>& values) {
  if (!out) return;
  std::string row;
  ffmt::AppendE(row, modelTime, 13, 5);
  for (float v : values) ffmt::AppendE(row, v, 11, 3);
  *out << row << '\n';
}

}  // namespace

void SUSPENDEDSOLIDS(std::span<float> N, peluna::Model& m, std::span<const int> cells, std::span<const int> points,
                     const CellData& cell, std::span<const float> sedRefMass, int tsCell, int vsb, bool printStep,
                     std::span<const float> tsStepChange, std::span<const float> tsMeanStepChange,
                     const SolidsSeriesFiles& files) {
  std::ostream* dbg = m.debug.file;
  if (dbg) *dbg << "Start suspended solids calculation\n";
  const std::size_t n = cells.size();
  const std::size_t np = points.size();
  const int nsol = static_cast<int>(m.cols.colSSOL.size());
  const float DT = m.run.DT;
  const int stressSlot = peluna::Columns::FirstStepBufSlot(m.config.nfsh) + 3;
  auto& w = m.tracers.work;
  // Every group fills R before it reads it.
  auto R = Unfilled(w.R, cell.DZ.size());
  auto C = Unfilled(w.C, np);
  auto tau = Unfilled(w.tau, np);
  auto area = Unfilled(w.area, np);
  auto F = Unfilled(w.flux, np);
  auto bottom = Unfilled(w.bottom, np);
  auto stillStore = Unfilled(w.stillStore, np);
  auto incCells = Unfilled(w.scratch, n);
  std::array<float, 2> inc{}, incMean{};
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;

  // A table's column, taken once where it is used: the stores below would
  // otherwise read the table's shape again for every value.
  auto columnOf = [](auto& table, int column, std::size_t used) {
    return used > 0 ? table.Column(column) : decltype(table.Column(column))();
  };

  // Water in the bottom cell b: per m3 under the lake, per m elsewhere.
  auto volumeOf = [&](std::size_t b) {
    return lake ? static_cast<double>(cell.DZ[b]) * cell.area[b] : static_cast<double>(cell.DZ[b]);
  };

  // Per point its bottom cell, and its store's change on a step that lifts
  // nothing (below), the same for every group. The largest stress, and
  // whether every stress is a number and every bed area is +0 or positive
  // and finite, tell a group below whether it lifts anything: nothing below
  // writes the stress slot.
  bool stressesNumbers = true, areasPlain = true;
  float largestStress = -std::numeric_limits<float>::infinity();
  const peluna::StridedView stress = columnOf(m.WQ3F.buf, stressSlot, np);
  for (std::size_t i = 0; i < np; ++i) {
    const int p = points[i];
    bottom[i] = cell.SED2BOT[At(p)];
    stillStore[i] = volumeOf(At(bottom[i])) > 0.0 ? -0.0f : 0.0f;
    const float t = stress[At(p)];
    largestStress = std::max(largestStress, t);
    stressesNumbers &= t == t;
    areasPlain &= PlainNonNegative(cell.sedArea[At(p)]);
  }
  // The stress and bed area of each point, taken once for the groups that
  // lift. Bottom cells that rise strictly along the list belong to one
  // point each.
  bool gathered = false, ownBottoms = true;
  auto gather = [&] {
    if (gathered) return;
    gathered = true;
    for (std::size_t i = 0; i < np; ++i) {
      const int p = points[i];
      tau[i] = stress[At(p)];
      area[i] = cell.sedArea[At(p)];
      ownBottoms &= i == 0 || bottom[i] > bottom[i - 1];
    }
  };
  // What resuspension adds to the bottom cell b of point i, per m3 of its
  // water under the lake (per m elsewhere), from amountPerArea (g/m2) of the
  // point; whether the cell holds water to take it.
  auto gainOf = [&](std::size_t b, std::size_t i, double amountPerArea) {
    const double volume = volumeOf(b);
    const double amount = lake ? amountPerArea * area[i] : amountPerArea;
    return std::pair{volume > 0.0, volume > 0.0 ? static_cast<float>(amount / volume) : 0.0f};
  };

  for (int s = 0; s < nsol; ++s) {
    if (dbg) *dbg << "  Start suspended solids group" << ffmt::I(s + 1, 2) << '\n';
    const int col = m.cols.colSSOL[At(s)];
    const int sedCol = m.cols.SedColumnOf(col);
    const peluna::SedView settled = columnOf(m.WQ3D.sed, sedCol, np), lifted = columnOf(m.WQ3F.sed, sedCol, np);
    const peluna::StridedView water = columnOf(m.WQ3D.a3d, col, n), record = columnOf(m.WQ3F.a3d, col, n);
    // Most steps no point's stress reaches the group's critical stress and
    // nothing is lifted: the flux is +0 everywhere. The store's change of a
    // point, -F DT A, is then -0 (DT and A are neither negative nor
    // infinite), or 0 under a bottom cell without water; every gain is +0.
    // A stress that is no number, or reaches the critical one, or a report
    // to write, takes the full computation.
    const float critical = m.params.ss.tcs[At(s)];
    if (!dbg && stressesNumbers && areasPlain && PlainNonNegative(DT) && largestStress < critical) {
      for (std::size_t i = 0; i < np; ++i) lifted[At(points[i])] = stillStore[i];
      // Without a gain a cell keeps the sum of its water and its record. The
      // full computation adds the gain +0 to that sum, which turns only a -0
      // into +0 (a sum is never a signalling NaN), and both are raised to
      // the floor alike.
      for (std::size_t k = 0; k < n; ++k) {
        float next = water[At(cells[k])] + record[k];
        if (next < 1.0e-10f) next = 1.0e-10f;
        N[k * At(nsol) + At(s)] = next;
      }
      if (s < 2) {
        inc[At(s)] = 0.0f;
        if (m.config.itsf) {
          std::fill(incCells.begin(), incCells.end(), 0.0f);
          incMean[At(s)] = peluna_settling::VolumeMean(incCells, cells, m.run.DriverID, cell.DZ, cell.area);
        }
      }
      continue;
    }
    std::fill(R.begin(), R.end(), 0.0f);
    gather();
    for (std::size_t i = 0; i < np; ++i) C[i] = settled[At(points[i])];
    const float M0 = sedRefMass.empty() ? 0.0f : sedRefMass[At(col - 1)];
    peluna_utilities::RESUSPENSION(F, C, tau, area, M0 * m.resuspension.alpSS[At(s)], critical,
                                   M0 * m.resuspension.KTSS[At(s)], DT, m.debug);
    // The store gives up exactly what the water gains: F DT A of the point.
    // A bottom cell without water cannot take the particles: they stay in
    // the store.
    if (ownBottoms) {
      // Each bottom cell takes its own point's flux: one pass.
      for (std::size_t i = 0; i < np; ++i) {
        const auto b = At(bottom[i]);
        double& store = lifted[At(points[i])];
        store = -static_cast<double>(F[i]) * DT * area[i];
        const auto [wet, gain] = gainOf(b, i, static_cast<double>(DT) * F[i]);
        if (!wet) store = 0.0;
        R[b] = gain;
      }
    } else {
      // Points that share a bottom cell: each takes the flux of the last of
      // them, and the gain of a point before it.
      for (std::size_t i = 0; i < np; ++i) R[At(bottom[i])] = F[i];
      for (std::size_t i = 0; i < np; ++i) {
        lifted[At(points[i])] = -static_cast<double>(R[At(bottom[i])]) * DT * area[i];
      }
      for (std::size_t i = 0; i < np; ++i) {
        const auto b = At(bottom[i]);
        const auto [wet, gain] = gainOf(b, i, static_cast<double>(DT) * R[b]);
        if (!wet) lifted[At(points[i])] = 0.0;
        R[b] = gain;
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      const int ck = cells[k];
      const float gain = R[At(ck)];
      incCells[k] = gain;
      float next = water[At(ck)] + record[k] + gain;
      if (next < 1.0e-10f) next = 1.0e-10f;
      N[k * At(nsol) + At(s)] = next;
    }
    if (s < 2) {
      inc[At(s)] = n > 0 && vsb >= 0 && At(vsb) < n ? incCells[At(vsb)] : 0.0f;
      if (m.config.itsf) incMean[At(s)] = peluna_settling::VolumeMean(incCells, cells, m.run.DriverID, cell.DZ, cell.area);
    }
    if (dbg) *dbg << "    Suspended solids group update OK\n";
  }

  if (printStep && nsol >= 2) {
    const int c1 = m.cols.colSSOL[0], c2 = m.cols.colSSOL[1];
    auto change = [](std::span<const float> v, int col) { return v.empty() ? 0.0f : v[At(col - 1)]; };
    WriteRow(files.wc, m.tracers.modelTime,
             {m.WQ3D.a3d(tsCell, c1), m.WQ3D.a3d(tsCell, c2), inc[0], inc[1], 0.0f, 0.0f, change(tsStepChange, c1),
              change(tsStepChange, c2), 0.0f, 0.0f});
    if (m.config.itsf) {
      auto mean = [&](int col) {
        auto v = WorkSpan(m.tracers.work.before, n);
        for (std::size_t k = 0; k < n; ++k) v[k] = m.WQ3D.a3d(cells[k], col);
        return peluna_settling::VolumeMean(v, cells, m.run.DriverID, cell.DZ, cell.area);
      };
      WriteRow(files.its, m.tracers.modelTime,
               {mean(c1), mean(c2), incMean[0], incMean[1], 0.0f, 0.0f, change(tsMeanStepChange, c1),
                change(tsMeanStepChange, c2), 0.0f, 0.0f});
    }
  }
  if (dbg) *dbg << "Suspended solids OK\n\n";
}

}  // namespace peluna_misc
