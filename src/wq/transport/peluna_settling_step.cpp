// The migration and settling step: every particulate or motile constituent
// of the state gets a vertical velocity per cell from its velocity routine
// and each of its columns is moved by it, what leaves the bottom going into
// the column's settled store. The floors the biology expects are kept, and
// what each move changed at the time-series location is recorded for the
// process time series.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/sediment/peluna_sediment.hpp"
#include "wq/transport/peluna_settling.hpp"
#include "wq/transport/peluna_settling_internal.hpp"

namespace peluna_settling {

using namespace peluna_settling_detail;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

struct Step {
  peluna::Model& m;
  const CellGrid& grid;
  const SettlingInputs& in;
  std::span<const int> cells;
  std::ostream* dbg;
  std::size_t ncells;

  peluna::SettlingState& st() { return m.settling; }
  peluna::StateTable& a3d() { return m.WQ3D.a3d; }

  float X(int q) { return in.tsCell >= 0 ? m.WQ3D.a3d(in.tsCell, q) : 0.0f; }
  double Sed(int q) { return in.tsColumn >= 0 ? m.WQ3D.sed(in.tsColumn, m.cols.SedColumnOf(q)) : 0.0; }
  float Mean(int q) {
    auto& v = Sized(st().work.scaled, cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) v[k] = m.WQ3D.a3d(cells[k], q);
    return VolumeMean(std::span<const float>(v).first(cells.size()), cells, grid);
  }
  void Line(int blanks, std::string_view text) {
    if (dbg) *dbg << std::string(At(blanks), ' ') << text << '\n';
  }

  // Column q moved with the velocities v, from input (the column as it is
  // when not given), one value per cell; the column itself is left as it is.
  std::span<const float> Moved(int q, std::span<const float> v, bool withStore, std::span<const float> input) {
    auto& w = st().work;
    auto& moved = Sized(w.moved, ncells);
    if (input.empty()) {
      auto& values = Sized(w.colC0, ncells);
      const peluna::StridedView column = m.WQ3D.a3d.Column(q);
      for (std::size_t x = 0; x < ncells; ++x) values[x] = column[x];
      input = std::span<const float>(values).first(ncells);
    }
    peluna::SedView store;
    if (withStore) store = m.WQ3D.sed.Column(m.cols.SedColumnOf(q));
    UpdatePositions(std::span<float>(moved).first(ncells), v, input, cells, withStore ? &store : nullptr, grid,
                    st());
    return std::span<const float>(moved).first(ncells);
  }

  // Moves column q (values scaled by `factor` per cell when given) with the
  // velocities v; the result replaces the column (or is added to it).
  void Move(int q, std::span<const float> v, bool withStore = true, std::span<const float> input = {},
            bool add = false) {
    if (input.empty() && !add && MovedInPlace(q, v, withStore, false)) return;
    const peluna::StridedView column = m.WQ3D.a3d.Column(q);
    const auto moved = Moved(q, v, withStore, input);
    if (add) {
      for (std::size_t x = 0; x < ncells; ++x) column[x] += moved[x];
    } else {
      for (std::size_t x = 0; x < ncells; ++x) column[x] = moved[x];
    }
  }

  // A column moved by itself is remapped in place, without copies; one that
  // does not move without the remap's amounts either. `again` tells that
  // another column follows with the same velocities v.
  bool MovedInPlace(int q, std::span<const float> v, bool withStore, bool again) {
    const peluna::StridedView column = m.WQ3D.a3d.Column(q);
    if (withStore && UpdatePositionsStill(column, v, cells, grid, st())) return true;
    peluna::SedView store;
    if (withStore) store = m.WQ3D.sed.Column(m.cols.SedColumnOf(q));
    return UpdatePositionsInPlace(column, v, cells, withStore ? &store : nullptr, grid, st(), again);
  }
  // Moves column q with its store, as Move does, where `again` tells that
  // another column follows with the same velocities.
  void MoveShared(int q, std::span<const float> v, bool again) {
    if (!MovedInPlace(q, v, true, again)) Move(q, v);
  }

  // Moves the columns with the velocities v together, each with its store,
  // and records what each move changed as Tracked does; false, nothing
  // moved, when they are to be moved one by one.
  bool MovedTogether(std::span<const peluna::SettlingState::Work::Rider> riders, std::span<const float> v) {
    auto& w = st().work;
    const std::size_t count = riders.size();
    if (count < 2 || count > kMaxTogether) return false;
    auto& before = Sized(w.riderValues, 3 * count);
    auto& columns = Sized(w.riderColumns, 2 * count);
    for (std::size_t r = 0; r < count; ++r) {
      const auto& e = riders[r];
      before[3 * r] = X(e.column);
      before[3 * r + 1] = grid.itsf && e.mean ? Mean(e.column) : 0.0f;
      before[3 * r + 2] = e.sed ? static_cast<float>(Sed(e.column)) : 0.0f;
      columns[r] = e.column;
      columns[count + r] = m.cols.SedColumnOf(e.column);
    }
    const std::span<const int> list(columns);
    if (!UpdatePositionsTogether(m.WQ3D.a3d, list.first(count), m.WQ3D.sed, list.subspan(count, count), v, cells,
                                 grid, st())) {
      return false;
    }
    for (std::size_t r = 0; r < count; ++r) {
      const auto& e = riders[r];
      if (e.ts) *e.ts = X(e.column) - before[3 * r];
      if (grid.itsf && e.mean) *e.mean = Mean(e.column) - before[3 * r + 1];
      if (e.sed) *e.sed = static_cast<float>(Sed(e.column) - before[3 * r + 2]);
    }
    return true;
  }

  // The change of column q across `move`, at the time-series cell, of the
  // mean (with the integrated series) and of the store at the time-series
  // point.
  template <class F>
  void Tracked(int q, float* ts, float* mean, float* sed, F&& move) {
    const float x0 = X(q);
    const float m0 = grid.itsf && mean ? Mean(q) : 0.0f;
    const double s0 = sed ? Sed(q) : 0.0;
    move();
    if (ts) *ts = X(q) - x0;
    if (grid.itsf && mean) *mean = Mean(q) - m0;
    if (sed) *sed = static_cast<float>(Sed(q) - s0);
  }

  // Sets the values at or below the threshold to `value`; what that adds or
  // takes away goes into the floor ledger of column q. `dryZero` tells that
  // every row without volume holds a zero (as the remap of the lake grid
  // with its boundary layer leaves the column).
  void ClearBelow(int q, float threshold, float value, bool dryZero = false) {
    // A row of the lake grid without volume: a floor set there adds a finite
    // change times no volume, 0, to the ledger, which is left as it is. The
    // rows without volume, and the runs they make, are found once per
    // settling step (the geometry does not change within it); most rows of
    // the grid lie below the lake's layers and have none.
    const auto& d = m.grid.DWQ;
    auto& w = st().work;
    if (!w.noVolumeKnown) {
      const std::size_t rows = m.run.DriverID == 2 ? std::min({d.DZ.size(), d.AREA.size(), ncells}) : 0;
      unsigned char* marks = Sized(w.noVolume, ncells).data();
      // The product of two floats, exact in double, is 0 where one of them
      // is 0 and the other finite: tested on the floats, several at a time.
      const float* DZ = d.DZ.data();
      const float* AREA = d.AREA.data();
      constexpr float kLargest = std::numeric_limits<float>::max();
      for (std::size_t x = 0; x < rows; ++x) {
        const float dz = DZ[x], area = AREA[x];
        marks[x] = static_cast<unsigned char>(((dz == 0.0f) & (std::fabs(area) <= kLargest)) |
                                              ((area == 0.0f) & (std::fabs(dz) <= kLargest)));
      }
      std::fill(marks + rows, marks + ncells, static_cast<unsigned char>(0));
      auto& ends = w.volumeRunEnds;
      ends.clear();
      for (std::size_t x = 0; x < ncells;) {
        x = MarkRunEnd(std::span<const unsigned char>(marks, ncells), x);
        ends.push_back(x);
      }
      w.noVolumeKnown = true;
    }
    const unsigned char* noVolume = w.noVolume.data();
    peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, d, m.run.DriverID, q);
    const peluna::StridedView column = m.WQ3D.a3d.Column(q);
    // A floor of at least 0 under a finite threshold changes a value by
    // something that is not finite only where it lies at or below the
    // threshold and the floor less it overflows, which it does for the
    // lowest such value if for any.
    const bool plainFloor = value >= 0.0f && std::isfinite(value) && std::isfinite(threshold);
    std::size_t x = 0;
    for (const std::size_t end : w.volumeRunEnds) {
      if (noVolume[x] != 0 && plainFloor && dryZero) {
        // Zeros, each floored where 0 lies at or below the threshold, by
        // `value` less 0, a finite change that is not counted.
        if (0.0f <= threshold) FillRows(column, x, end, value);
        x = end;
      } else if (noVolume[x] != 0 && plainFloor) {
        // Without volume only a change that is not finite is counted: such
        // a change times no volume makes the ledger not a number, as one or
        // several of them do, so that it is counted once, for the lowest
        // value, without a test per row. A value not floored is written
        // back as it is.
        float lowest = std::numeric_limits<float>::infinity();
        auto lower = [](float l, float v) { return v < l ? v : l; };
        // Four rows a turn: the rows of a column lie apart, a value read
        // before the others are written stays as read.
        for (; x + 4 <= end; x += 4) {
          float& a0 = column[x];
          float& a1 = column[x + 1];
          float& a2 = column[x + 2];
          float& a3 = column[x + 3];
          const float v0 = a0, v1 = a1, v2 = a2, v3 = a3;
          lowest = lower(lower(lower(lower(lowest, v0), v1), v2), v3);
          if (v0 <= threshold) a0 = value;
          if (v1 <= threshold) a1 = value;
          if (v2 <= threshold) a2 = value;
          if (v3 <= threshold) a3 = value;
        }
        for (; x < end; ++x) {
          float& a = column[x];
          const float v = a;
          lowest = lower(lowest, v);
          if (v <= threshold) a = value;
        }
        if (lowest <= threshold && !std::isfinite(value - lowest)) {
          ledger.Count(static_cast<int>(end - 1), value - lowest);
        }
      } else if (noVolume[x] != 0) {
        // Without volume only a change that is not finite is counted.
#pragma GCC unroll 4
        for (; x < end; ++x) {
          float& a = column[x];
          if (a > threshold) continue;
          const float added = value - a;
          if (!std::isfinite(added)) ledger.Count(static_cast<int>(x), added);
          a = value;
        }
      } else {
        for (; x < end; ++x) {
          float& a = column[x];
          if (a > threshold) continue;
          ledger.Count(static_cast<int>(x), value - a);
          a = value;
        }
      }
    }
    ledger.Close();
  }
  // Whether the remap of a column moved in this step leaves a zero in every
  // row of the water-quality geometry without volume: on the lake grid with
  // its boundary layer the remap clears every cell that holds no water (a
  // row without volume is one) over the whole grid, which is this geometry.
  bool RemapClearsRowsWithoutVolume() const {
    const auto& d = m.grid.DWQ;
    return grid.DriverID == kTOVRAL && grid.bbl && grid.DZ.data() == d.DZ.data() &&
           grid.area.data() == d.AREA.data() && grid.DZ.size() == ncells;
  }

  // Sets rows begin to end of a column to `value`: eight a turn from one
  // place and the distance between the column's rows.
  static void FillRows(const peluna::StridedView& column, std::size_t begin, std::size_t end, float value) {
    if (column.size() < 2) {
      for (std::size_t x = begin; x < end; ++x) column[x] = value;
      return;
    }
    float* const first = &column[0];
    const std::ptrdiff_t stride = &column[1] - first;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(begin) * stride;
    std::size_t left = end - begin;
    for (; left >= 8; left -= 8, at += 8 * stride) {
      float* const p = first + at;
      p[0] = value;
      p[stride] = value;
      p[2 * stride] = value;
      p[3 * stride] = value;
      p[4 * stride] = value;
      p[5 * stride] = value;
      p[6 * stride] = value;
      p[7 * stride] = value;
    }
    for (; left > 0; --left, at += stride) first[at] = value;
  }

  void FloorNegative(int q) {
    for (std::size_t x = 0; x < ncells; ++x) {
      float& a = m.WQ3D.a3d(static_cast<int>(x), q);
      if (a < 0.0f) a = 0.0f;
    }
  }

  std::span<float> Velocity() { return std::span<float>(Sized(st().work.velocity, cells.size())).first(cells.size()); }

  // The line that starts a group, made only when the debug file takes it.
  void GroupLine(std::string_view what, int g, std::span<const std::string> names) {
    if (dbg) Line(2, GroupText(what, g, names));
  }
  std::string GroupText(std::string_view what, int g, std::span<const std::string> names) {
    std::string line(what);
    ffmt::AppendI(line, g, 2);
    line += " : ";
    const std::string name = At(g - 1) < names.size() ? names[At(g - 1)] : std::string();
    line += ffmt::LeftIn(name, 50);
    return line;
  }

  void Phytoplankton();
  void Consumers();
  void Pathogens();
  void OrganicMatter();
  void Solids();
  void Minerals();
};

void Step::Phytoplankton() {
  const auto& c = m.cols;
  const auto& p = m.params;
  const float divisor = m.phyto.phytoUnitFactor;
  const bool orgChm = m.sw.simOrgChm && p.orgComp.noch > 0;
  const int noch = p.orgComp.noch;
  if (m.sw.simOrgChm) {
    for (auto* v : {&st().algXSett, &st().POXSett}) v->assign(At(std::max(noch, 0)), 0.0f);
    if (grid.itsf) {
      for (auto* v : {&st().algXSetti, &st().POXSetti}) v->assign(At(std::max(noch, 0)), 0.0f);
    }
  }
  auto& B = Sized(st().work.phyB, cells.size());
  std::vector<float>& zeros = Sized(st().work.phyZero, ncells);
  std::fill(zeros.begin(), zeros.begin() + static_cast<std::ptrdiff_t>(ncells), 0.0f);
  // Copies of the columns a velocity reads, one value per cell.
  auto copy = [&](std::vector<float>& dst, int q) -> std::span<const float> {
    if (q <= 0) return std::span<const float>(zeros).first(ncells);
    float* to = Sized(dst, ncells).data();
    const peluna::StridedView column = m.WQ3D.a3d.Column(q);
#pragma GCC unroll 4
    for (std::size_t x = 0; x < ncells; ++x) to[x] = column[x];
    return std::span<const float>(dst).first(ncells);
  };
  // The dissolved nitrogen does not move in this step: copied once for
  // every group.
  const std::span<const float> NH4 = copy(st().work.phyNH4, c.colNH4);
  const std::span<const float> NO3 = copy(st().work.phyNO3, c.colNO3);
  for (int i = 0; i < static_cast<int>(c.colPhyto.size()); ++i) {
    const int g = m.config.aphy[At(i)];
    const std::size_t gs = At(g - 1);
    const int col = c.colPhyto[At(i)];
    const float minBio = m.phyto.phytoMinBiomass[gs];
    float x0 = X(col);
    float m0 = grid.itsf ? Mean(col) : 0.0f;
    GroupLine("start algal group ", g, in.phytoNames);
    for (std::size_t k = 0; k < cells.size(); ++k) B[k] = m.WQ3D.a3d(cells[k], col);

    PhytoColumns pc;
    const int in_ = m.phyto.IN.of(g), ic = m.phyto.IC.of(g), dn = m.phyto.DN.of(g), ip = m.phyto.IP.of(g);
    auto& work = st().work;
    if (dn > 0) pc.DN = m.WQ3D.a3d.Column(c.colDN[At(dn - 1)]);
    if (ic > 0) {
      pc.hasCarbon = true;
      pc.IC = copy(work.phyIC, c.colIC[At(ic - 1)]);
      pc.CN = copy(work.phyCN, c.colCN[At(ic - 1)]);
      pc.CX = copy(work.phyCX, c.colCX[At(ic - 1)]);
    }
    pc.IN = copy(work.phyIN, in_ > 0 ? c.colIN[At(in_ - 1)] : 0);
    pc.NH4 = NH4;
    pc.NO3 = NO3;
    PhytoSwitches sw;
    sw.stokeSed = m.hw.stoke_sed;
    sw.motilSed = m.hw.motil_sed;
    sw.printStep = in.printStep;
    sw.chlaDivisor = divisor;
    auto v = Velocity();
    PHYTOSETTLINGVEL(v, g - 1, std::span<const float>(B).first(cells.size()), pc, cells, p, sw, grid, st());
    Line(4, "settling velocity OK");

    // The floors of the group's columns come before any of them moves (each
    // touches its own column and ledger alone), so that the columns can move
    // together with one walk of the slabs.
    const float floorBase = minBio / divisor;
    ClearBelow(col, minBio, 0.0f);
    if (ip > 0) ClearBelow(c.colIP[At(ip - 1)], p.nutrient.IPmin[gs] * floorBase, 0.0f);
    if (in_ > 0) ClearBelow(c.colIN[At(in_ - 1)], p.nutrient.INmin[gs] * floorBase, 0.0f);
    if (orgChm) {
      for (int j = 0; j < noch; ++j) {
        ClearBelow(c.colIACHM.at(j, i), p.orgComp.OrgCompIXmin(j, static_cast<int>(gs)) * floorBase, 0.0f);
      }
    }
    if (ic > 0) {
      const int qIC = c.colIC[At(ic - 1)], qCN = c.colCN[At(ic - 1)], qCX = c.colCX[At(ic - 1)];
      const float floorIC = p.biocon.ICmin[gs] * floorBase;
      for (std::size_t x = 0; x < ncells; ++x) {
        const int row = static_cast<int>(x);
        if (m.WQ3D.a3d(row, qIC) <= floorIC) {
          m.WQ3D.a3d(row, qIC) = 0.0f;
          m.WQ3D.a3d(row, qCN) = 0.0f;
          m.WQ3D.a3d(row, qCX) = 0.0f;
        }
      }
    }
    // The columns that move with the group's velocities, in the order they
    // are moved one by one where they cannot move together.
    auto& riders = work.riders;
    riders.clear();
    auto& chmTS = Sized(work.chmTS, 2 * At(std::max(noch, 0)));
    riders.push_back({col, nullptr, nullptr, nullptr});
    if (ip > 0) riders.push_back({c.colIP[At(ip - 1)], nullptr, nullptr, nullptr});
    if (in_ > 0) riders.push_back({c.colIN[At(in_ - 1)], nullptr, nullptr, nullptr});
    if (orgChm) {
      for (int j = 0; j < noch; ++j) {
        chmTS[2 * At(j)] = chmTS[2 * At(j) + 1] = 0.0f;
        riders.push_back({c.colIACHM.at(j, i), &chmTS[2 * At(j)], &chmTS[2 * At(j) + 1], nullptr});
      }
    }
    if (dn > 0) riders.push_back({c.colDN[At(dn - 1)], nullptr, nullptr, nullptr});
    if (ic > 0) {
      riders.push_back({c.colIC[At(ic - 1)], &st().icSettTS[gs], nullptr, nullptr});
      riders.push_back({c.colCN[At(ic - 1)], nullptr, nullptr, nullptr});
      riders.push_back({c.colCX[At(ic - 1)], nullptr, nullptr, nullptr});
    }
    if (!MovedTogether(riders, v)) {
      for (std::size_t r = 0; r < riders.size(); ++r) {
        const auto& e = riders[r];
        Tracked(e.column, e.ts, e.mean, e.sed, [&] { MoveShared(e.column, v, r + 1 < riders.size()); });
      }
    }
    // The group's columns have moved: on the lake grid with its boundary
    // layer the rows without volume of its biomass hold zeros.
    ClearBelow(col, minBio, minBio, RemapClearsRowsWithoutVolume());
    float x1 = X(col);
    const float m1 = grid.itsf ? Mean(col) : 0.0f;
    if (x1 <= 0.0f) {
      x1 = minBio;
      x0 = std::max(x0, minBio);
      m0 = std::max(m0, minBio);
    }
    st().phySettRate[gs] = (x1 - x0) / (x1 * m.run.DTday);
    if (grid.itsf) st().phySettMean[gs] = m1 - m0;
    Line(4, "migration OK");
    if (ip > 0) Line(4, "IP migration OK");
    if (in_ > 0) Line(4, "IN migration OK");
    if (orgChm) {
      for (int j = 0; j < noch; ++j) {
        st().algXSett[At(j)] += chmTS[2 * At(j)];
        if (grid.itsf) st().algXSetti[At(j)] += chmTS[2 * At(j) + 1];
        Line(4, "IX migration OK");
      }
    }
    if (dn > 0) Line(4, "Variable density migration OK");
    if (ic > 0) Line(4, "IC migration OK");
  }
  Line(0, "Phytoplankton migration OK");
  Line(0, "");
}

void Step::Consumers() {
  const auto& c = m.cols;
  if (m.sw.simZoo) {
    for (int i = 0; i < static_cast<int>(c.colZoop.size()); ++i) {
      const int g = m.config.azoo[At(i)];
      const int q = c.colZoop[At(i)];
      GroupLine("start zoop group ", g, in.zooNames);
      auto v = Velocity();
      ZOOPSETTLINGVEL(v);
      Line(4, "settling velocity OK");
      for (int x : cells) {
        if (m.WQ3D.a3d(x, q) <= 1.0e-9f) m.WQ3D.a3d(x, q) = 0.0f;
      }
      Move(q, v);
      for (int x : cells) {
        if (m.WQ3D.a3d(x, q) <= 1.0e-9f) m.WQ3D.a3d(x, q) = 1.0e-9f;
      }
      Line(4, "migration OK");
    }
  }
  if (m.sw.simJellyfish) {
    for (int i = 0; i < static_cast<int>(c.colJelly.size()); ++i) {
      const int g = m.config.ajel[At(i)];
      const int q = c.colJelly[At(i)];
      const float x0 = X(q);
      GroupLine("start jellyfish group ", g, in.jellyNames);
      auto v = Velocity();
      JELLYSETTLINGVEL(v, g - 1, cells, m.params, grid, st());
      Line(4, "settling velocity OK");
      // Jellyfish have no settled store: what reaches the bed is reported lost.
      Move(q, v, false);
      float x1 = X(q);
      if (x1 <= 0.0f) x1 = m.hw.minbioO;
      st().jelySettRate[At(g - 1)] = (x1 - x0) / (x1 * m.run.DTday);
      Line(4, "migration OK");
    }
  }
  if (m.sw.simEggs) {
    Line(0, "Start fish egg/larvae settling and migration");
    for (int e = 0; e < static_cast<int>(c.colLarvae.size()); ++e) {
      std::string line = "start group ";
      ffmt::AppendI(line, e + 1, 2);
      Line(2, line);
      auto v = Velocity();
      LARVAESETTLINGVEL(v, cells, m.params.fish, in.tsColumn, grid);
      for (int q : {c.colLarvae[At(e)], c.colYolk[At(e)]}) {
        Move(q, v);
        FloorNegative(q);
      }
    }
    Line(0, "Fish egg/larvae settling and migration OK");
  }
  if (m.sw.simSloughed) {
    Line(0, "Start sloughed vegetation settling");
    auto v = Velocity();
    std::fill(v.begin(), v.end(), -1.0e-5f);
    for (int q : {c.colSLOUGH, c.colIPSLH, c.colINSLH}) {
      Move(q, v);
      FloorNegative(q);
    }
    Line(0, "Sloughed vegetation settling OK");
  }
}

void Step::Pathogens() {
  const auto& c = m.cols;
  const auto& path = m.params.path;
  const int nsol = static_cast<int>(c.colSSOL.size());
  const bool ssol = m.sw.simSSOL;
  auto& w = st().work;
  // Share of each solids group in the particle surface of every cell.
  auto& area = Sized(w.area, ncells * At(nsol + 1));
  std::fill(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(ncells * At(nsol + 1)), 0.0f);
  auto areaAt = [&](std::size_t x, int s) -> float& { return area[x * At(nsol + 1) + At(s)]; };
  if (ssol) {
    for (int s = 0; s < nsol; ++s) {
      for (std::size_t x = 0; x < ncells; ++x) {
        areaAt(x, s) = 6.0f * m.WQ3D.a3d(static_cast<int>(x), c.colSSOL[At(s)]) /
                       (m.params.ss.des[At(s)] * m.params.ss.diaSS[At(s)]);
        areaAt(x, nsol) += areaAt(x, s);
      }
    }
    for (int s = 0; s < nsol; ++s) {
      for (std::size_t x = 0; x < ncells; ++x) {
        if (areaAt(x, nsol) > 0.0f) areaAt(x, s) /= areaAt(x, nsol);
      }
    }
  }
  for (int i = 0; i < c.colPath.rows; ++i) {
    const int a = m.config.apth[At(i)];
    const std::size_t as = At(a - 1);
    const int VI = c.colPath.at(i, peluna::kPathViable);
    const int DD = c.colPath.at(i, peluna::kPathInactivated);
    const float minPath = 10.0f;
    st().pathBeforeTS[At(i)] = X(VI);
    if (grid.itsf) st().pathBeforeMean[At(i)] = Mean(VI);
    Tracked(VI, &st().pathSettTS[At(i)], &st().pathSettMean[At(i)], nullptr, [&] {
      ClearBelow(VI, minPath, minPath);
      auto v = Velocity();
      SETTLINGVELUSINGMUONLY(v, cells, path.PathSettAt20C[as], m.params.phyto.pw20, grid, st());
      auto& vi0 = Sized(w.copyVI, ncells);
      auto& dd0 = Sized(w.copyDD, ncells);
      const float f = path.PathSettAttachedFrac[as];
      auto& scaled = Sized(w.scaled, ncells);
      for (std::size_t x = 0; x < ncells; ++x) {
        vi0[x] = m.WQ3D.a3d(static_cast<int>(x), VI);
        dd0[x] = m.WQ3D.a3d(static_cast<int>(x), DD);
      }
      // Free organisms settle at their own velocity; on cells without any
      // particle surface the attached ones have nothing to ride on and stay
      // free too.
      auto freePart = [&](const std::vector<float>& col0) {
        for (std::size_t x = 0; x < ncells; ++x) {
          const bool carried = ssol && areaAt(x, nsol) > 0.0f;
          scaled[x] = (carried ? 1.0f - f : 1.0f) * col0[x];
        }
        return std::span<const float>(scaled).first(ncells);
      };
      Move(VI, v, true, freePart(vi0));
      Move(DD, v, true, freePart(dd0));
      if (ssol) {
        auto vs = std::span<float>(Sized(w.light, cells.size())).first(cells.size());
        for (int s = 0; s < nsol; ++s) {
          SSOLSETTLINGVEL(vs, s, cells, m.params.ss, grid, st());
          for (const auto& [q, col0] : {std::pair<int, const std::vector<float>*>{VI, &vi0}, {DD, &dd0}}) {
            for (std::size_t x = 0; x < ncells; ++x) {
              scaled[x] = areaAt(x, nsol) > 0.0f ? f * (*col0)[x] * areaAt(x, s) : 0.0f;
            }
            Move(q, vs, true, std::span<const float>(scaled).first(ncells), true);
          }
        }
      }
      for (std::size_t x = 0; x < ncells; ++x) {
        float& val = m.WQ3D.a3d(static_cast<int>(x), VI);
        if (val < minPath) val = minPath;
      }
    });
  }
  Line(2, "Pathogen settling OK");
}

void Step::OrganicMatter() {
  const auto& c = m.cols;
  Line(0, "Start detrital and inorganic particle settling");
  const int npom = static_cast<int>(c.colPOC.size());
  for (int k = 0; k < npom; ++k) {
    auto v = Velocity();
    POMSETTLINGVEL(v, k, cells, m.params.cnp, grid, st());
    const int poc = c.colPOC[At(k)];
    // The columns that settle with these particles, each with what its move
    // changes at the time-series cell, of the mean and in the store.
    const bool bac = At(k) == peluna::kLabile && m.sw.simBacteria && c.colBAC > 0;
    const bool pop = At(k) < c.colPOP.size() && c.colPOP[At(k)] > 0;
    const bool pon = At(k) < c.colPON.size() && c.colPON[At(k)] > 0;
    const bool chm = m.sw.simOrgChm && k == 0;
    if (chm) {
      const int noch = m.params.orgComp.noch;
      st().POXSett.resize(At(std::max(noch, 0)));
      st().POXSetti.resize(At(std::max(noch, 0)));
    }
    auto& riders = st().work.riders;
    riders.clear();
    riders.push_back({poc, &st().pocSettTS[At(k)], &st().pocSettMean[At(k)], nullptr});
    // Bacteria ride on the labile particles: they settle with them into
    // their own settled store, which their resuspension draws on, so that
    // their carbon, nitrogen and phosphorus stay in the lake's budget.
    if (bac) riders.push_back({c.colBAC, &st().bacSettTS, nullptr, nullptr});
    if (pop) {
      riders.push_back({c.colPOP[At(k)], &st().popSettTS[At(k)], &st().popSettMean[At(k)], &st().popSedTS[At(k)]});
    }
    if (pon) {
      riders.push_back({c.colPON[At(k)], &st().ponSettTS[At(k)], &st().ponSettMean[At(k)], &st().ponSedTS[At(k)]});
    }
    if (chm) {
      for (int j = 0; j < m.params.orgComp.noch; ++j) {
        riders.push_back({c.colPOCHM[At(j)], &st().POXSett[At(j)], &st().POXSetti[At(j)], nullptr});
      }
    }
    if (MovedTogether(riders, v)) continue;
    // One after the other: the walk of the first is laid again for the others.
    for (std::size_t r = 0; r < riders.size(); ++r) {
      const auto& e = riders[r];
      Tracked(e.column, e.ts, e.mean, e.sed, [&] { MoveShared(e.column, v, r + 1 < riders.size()); });
    }
  }
  Line(2, "POM settling OK");
}

void Step::Solids() {
  const auto& c = m.cols;
  const int nsol = static_cast<int>(c.colSSOL.size());
  // The particulate inorganic nutrients, which sit on the solids.
  std::array<int, 2> bound{};
  std::size_t nbound = 0;
  if (m.sw.simNutrients) {
    for (const int q : {c.colPIP, c.colPIN}) {
      if (q > 0) bound[nbound++] = q;
    }
  }
  if (nbound == 0) {
    for (int s = 0; s < nsol; ++s) {
      auto v = Velocity();
      SSOLSETTLINGVEL(v, s, cells, m.params.ss, grid, st());
      const int q = c.colSSOL[At(s)];
      Tracked(q, &st().ssolSettTS[At(s)], &st().ssolSettMean[At(s)], nullptr, [&] { Move(q, v); });
    }
    Line(2, "Inorganic particles settled OK");
    return;
  }

  // PIP and PIN are held on the particles: a cell's share of them goes with
  // each group of solids in proportion to the group's mass there, and what
  // reaches the bed goes into their own settled stores, from which the
  // resuspension of the solids lifts them again. Where a cell holds no
  // solids they have nothing to ride on and stay.
  std::array<float, 2> x0{}, m0{};
  for (std::size_t k = 0; k < nbound; ++k) {
    x0[k] = X(bound[k]);
    m0[k] = grid.itsf ? Mean(bound[k]) : 0.0f;
  }
  auto& w = st().work;
  // The solids of the groups not yet moved, per cell.
  auto& A = Sized(w.colA, ncells);
  std::fill(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(ncells), 0.0f);
  for (const int q : c.colSSOL) {
    const peluna::StridedView column = m.WQ3D.a3d.Column(q);
    for (std::size_t x = 0; x < ncells; ++x) A[x] += std::max(column[x], 0.0f);
  }
  for (std::size_t k = 0; k < nbound; ++k) {
    auto& left = Sized(w.boundLeft[k], ncells);
    auto& moved = Sized(w.boundMoved[k], ncells);
    const peluna::StridedView column = m.WQ3D.a3d.Column(bound[k]);
    for (std::size_t x = 0; x < ncells; ++x) {
      const bool carried = A[x] > 0.0f;
      left[x] = carried ? column[x] : 0.0f;
      moved[x] = carried ? 0.0f : column[x];
    }
  }
  auto& riders = w.riders;
  for (int s = 0; s < nsol; ++s) {
    auto v = Velocity();
    SSOLSETTLINGVEL(v, s, cells, m.params.ss, grid, st());
    const int q = c.colSSOL[At(s)];
    // Each nutrient column holds, for the move, the share of this group;
    // the last group takes what is left, so that the shares add up to the
    // whole.
    const bool last = s + 1 == nsol;
    const peluna::StridedView solids = m.WQ3D.a3d.Column(q);
    for (std::size_t k = 0; k < nbound; ++k) {
      auto& left = w.boundLeft[k];
      const peluna::StridedView column = m.WQ3D.a3d.Column(bound[k]);
      for (std::size_t x = 0; x < ncells; ++x) {
        float share = left[x];
        if (!last) share = A[x] > 0.0f ? std::min(left[x] * (std::max(solids[x], 0.0f) / A[x]), left[x]) : 0.0f;
        left[x] -= share;
        column[x] = share;
      }
    }
    for (std::size_t x = 0; x < ncells; ++x) A[x] = std::max(A[x] - std::max(solids[x], 0.0f), 0.0f);
    riders.clear();
    riders.push_back({q, &st().ssolSettTS[At(s)], &st().ssolSettMean[At(s)], nullptr});
    for (std::size_t k = 0; k < nbound; ++k) riders.push_back({bound[k], nullptr, nullptr, nullptr});
    if (!MovedTogether(riders, v)) {
      Tracked(q, &st().ssolSettTS[At(s)], &st().ssolSettMean[At(s)], nullptr, [&] { MoveShared(q, v, true); });
      for (std::size_t k = 0; k < nbound; ++k) MoveShared(bound[k], v, k + 1 < nbound);
    }
    for (std::size_t k = 0; k < nbound; ++k) {
      auto& moved = w.boundMoved[k];
      const peluna::StridedView column = m.WQ3D.a3d.Column(bound[k]);
      for (std::size_t x = 0; x < ncells; ++x) moved[x] += column[x];
    }
  }
  std::array<float*, 2> ts{&st().pipSettTS, &st().pinSettTS}, mean{&st().pipSettMean, &st().pinSettMean};
  for (std::size_t k = 0; k < nbound; ++k) {
    const auto& moved = w.boundMoved[k];
    const peluna::StridedView column = m.WQ3D.a3d.Column(bound[k]);
    for (std::size_t x = 0; x < ncells; ++x) column[x] = moved[x];
    const std::size_t which = bound[k] == c.colPIP ? 0 : 1;
    *ts[which] = X(bound[k]) - x0[k];
    if (grid.itsf) *mean[which] = Mean(bound[k]) - m0[k];
  }
  Line(2, "Inorganic particles settled OK");
}

void Step::Minerals() {
  const auto& c = m.cols;
  Line(0, "Start particulate mineral settling");
  const std::size_t count = c.colPICHM.size();
  st().gchcv.resize(count);
  st().gchcvi.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const int q = c.colPICHM[k];
    std::string line = "particulate mineral settling:";
    if (k < in.mineralNames.size()) line += in.mineralNames[k].substr(0, 10);
    Line(2, line);
    // A mineral without a phase record has no settling velocity: it stays.
    const float w20 = k < in.mineralVelocity.size() ? in.mineralVelocity[k] : 0.0f;
    Tracked(q, &st().gchcv[k], &st().gchcvi[k], nullptr, [&] {
      auto v = Velocity();
      SETTLINGVELUSINGMUONLY(v, cells, w20, m.params.phyto.pw20, grid, st());
      Move(q, v);
    });
  }
  Line(1, "particulate mineral settling OK");
}

}  // namespace

void MIGRATIONANDSETTLING(peluna::Model& m, std::span<const int> cells, const CellGrid& grid,
                          const SettlingInputs& in) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::ostream* dbg = grid.debug.file;
  if (dbg) *dbg << "Start sedimentation & migration...\n";
  auto& st = m.settling;
  auto& list = st.work.settleCells;
  list.clear();
  for (int c : cells) {
    if (!(grid.DZ[At(c)] < 0.0f)) list.push_back(c);
  }
  const std::span<const int> settle(list);
  st.tsIndex = 0;
  for (std::size_t k = 0; k < settle.size(); ++k) {
    if (settle[k] == in.tsCell) {
      st.tsIndex = static_cast<int>(k);
      break;
    }
  }
  Step step{m, grid, in, settle, dbg, grid.DZ.size()};
  st.work.keepViscosities = true;
  st.work.viscositiesKnown = false;
  st.work.volumesKnown = false;
  st.work.largestTopKnown = false;
  st.work.noVolumeKnown = false;
  if (m.sw.simPhyto) step.Phytoplankton();
  step.Consumers();
  if (m.sw.simPathogens) step.Pathogens();
  if (m.sw.simNutrients) step.OrganicMatter();
  if (m.sw.simSSOL) step.Solids();
  if (m.sw.simGeochem) step.Minerals();
  if (m.config.colf && m.cols.colCOL > 0) {
    auto v = step.Velocity();
    SETTLINGVELUSINGMUONLY(v, settle, m.constants.bacMetals.colour.TracerSetVel, m.params.phyto.pw20, grid, st);
    step.Move(m.cols.colCOL, v);
    step.Line(2, "tracer settling OK");
  }
  st.work.keepViscosities = false;
  st.work.viscositiesKnown = false;
  st.work.volumesKnown = false;
  st.work.largestTopKnown = false;
  // The sediment model takes over what has settled.
  peluna_sediment::UPDATESEDIMENTDATAARRAY(m);
  if (dbg) {
    *dbg << "Sedimentation & migration OK\n\n";
    st.settlingTime = std::chrono::duration<double>(Clock::now() - start).count();
  }
}

}  // namespace peluna_settling
