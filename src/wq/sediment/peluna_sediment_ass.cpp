// Acid sulfate soils: points whose substrate is an acid-sulfate class (types
// 3 .. 6, the classes 1 .. 4 of the constants) build up acidity while the
// water table lies below their bed and hand it to the water's charge balance
// (mol of charge per litre) as it drains from them and once they are covered
// again. Acidity amounts are charge-balance units times m^3.
//
// Levels are depths in m below the water surface at set-up, so a falling
// water table raises the level. The bed of a point is the bottom face of its
// cell at set-up, with the bed area it had then. Under the lake model the
// cells are the lake's layers, which merge, split and thin whatever the
// water does, and a layer row that has run dry holds no bed (the lake hands
// what lay on it to the wet bed below): the level is how far the lake's
// surface has fallen since set-up (its depth then less its depth now), and a
// point is exposed while the surface lies below its set-up bed. Under the
// other drivers a point is exposed while its cell is dry, and the level is
// the mean, over the covered points, of how far their beds have come up
// towards the surface.
//
// What exposure produces is the soil's own store, apart from the settled
// store of the point's cell: under the lake that cell is soon another
// layer's. The soil drains (base flow, rain) into the water at the shore
// and, covered again, flushes what it holds into the water within the step.
// The shore is the lake's surface layer; the other drivers know no shore
// water for a dry point, so there an exposed soil keeps its drainage until
// the flush takes it into the point's own bottom water. What the soils hand
// to the water crosses into the water body: the sediment term of the budget.
// The settled acidity of a covered acid-sulfate bed (static sediment) seeps
// into its bottom water at the rate flux_rw_d through the bottom-water
// exchange, which takes it from the settled store.
//
// The rain that washes acidity from a bare soil is the driver's rain of the
// step as a daily rate (mm/d; the lake's, the same on every point); a driver
// that gives none gives no rain loss.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kFirstClass = 3;  // substrate types 3 .. 6 are the classes 1 .. 4
constexpr int kLastClass = 6;
constexpr float kNoBathymetry = 1.0e9f;
// A step raises a cell's charge balance by at most this much (mol L^-1), as
// the bottom-water exchange does; what is left waits for the next step.
constexpr float kMostChargeGain = 1.0f;

bool IsAcidSulfate(int substrate) { return substrate >= kFirstClass && substrate <= kLastClass; }

// Depth of the bottom face of a point's cell below the water surface now.
float BottomDepth(const peluna::Model& m, int point) {
  const auto cell = At(m.grid.SED2BOT[At(point)]);
  return m.grid.DWQ.LZ[cell] + m.grid.DWQ.DZ[cell];
}

// The lake's depth: the deepest bottom face among the wet cells.
float LakeDepth(const peluna::Model& m, std::span<const int> cells) {
  const auto& d = m.grid.DWQ;
  float depth = 0.0f;
  for (const int c : cells) depth = std::max(depth, d.LZ[At(c)] + d.DZ[At(c)]);
  return depth;
}

// Mean level of the water over the covered points; 0 when none is covered.
float MeanBedRise(const peluna::Model& m, std::span<const int> sedPoints) {
  const auto& a = m.sediment.ass;
  double sum = 0.0;
  for (const int p : sedPoints) sum += static_cast<double>(a.assBathy[At(p)]) - BottomDepth(m, p);
  return sedPoints.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(sedPoints.size()));
}

bool UnderTheLake(const peluna::Model& m) { return m.run.DriverID == peluna::kDriverTOVRAL; }

float WaterLevel(const peluna::Model& m, std::span<const int> sedPoints, std::span<const int> cells) {
  return UnderTheLake(m) ? m.sediment.ass.depthAtSetUp - LakeDepth(m, cells) : MeanBedRise(m, sedPoints);
}

// Which points the water covers (their cells listed) and which soils lie
// bare, for the level L.
void MarkPoints(peluna::Model& m, std::span<const int> sedPoints, float L) {
  auto& a = m.sediment.ass;
  std::fill(a.covered.begin(), a.covered.end(), char{0});
  for (const int p : sedPoints) a.covered[At(p)] = 1;
  if (UnderTheLake(m)) {
    for (std::size_t p = 0; p < a.exposed.size(); ++p) a.exposed[p] = L > a.assBathy[p] ? 1 : 0;
  } else {
    for (std::size_t p = 0; p < a.exposed.size(); ++p) a.exposed[p] = a.covered[p] ? 0 : 1;
  }
}

// The sediment variable of a 3-D column (in the diagenesis mode species v is
// column v + 1).
int VariableOf(const peluna::SedimentState& s, int column) { return column - 1 + s.sedVarFirst; }

// Hands up to `amount` of acidity to the water of the cell at position `row`
// of the step's list (its step-record row); returns what it handed.
float HandToWater(peluna::Model& m, std::span<const int> cells, int row, float amount) {
  if (row < 0 || At(row) >= cells.size() || !(amount > 0.0f)) return 0.0f;
  const double volume = peluna_utilities::CellVolume(m.grid.DWQ, m.run.DriverID, cells[At(row)]);
  if (!(volume > 0.0)) return 0.0f;
  const float gain = std::min(static_cast<float>(amount / volume), kMostChargeGain);
  const auto handed = static_cast<float>(gain * volume);
  m.WQ3F.a3d(row, m.sediment.colCHGBAL) += gain;
  m.budget.Add(peluna::kTermSediment, peluna::kBudgetH, peluna::kGramsHPerCharge * handed);
  return std::min(handed, amount);
}

// Step-record row of a point's bottom cell; -1 when the cell is not listed.
int RowOfPoint(const peluna::Model& m, std::span<const int> cells, int point) {
  const int cell = m.grid.SED2BOT[At(point)];
  const auto it = std::find(cells.begin(), cells.end(), cell);
  return it == cells.end() ? -1 : static_cast<int>(it - cells.begin());
}

}  // namespace

void INITIALISEASS(peluna::Model& m, std::span<const int> sedPoints, std::span<const int> cells) {
  auto& s = m.sediment;
  auto& a = s.ass;
  const auto& k = m.constants.ssAss.ass;
  const int n = m.grid.sgrids;
  for (int p = 0; p < n; ++p) {
    a.assBathy[At(p)] = BottomDepth(m, p);
    a.assArea[At(p)] = std::max(m.grid.DWQ.SEDAREA[At(p)], 0.0f);
  }
  a.depthAtSetUp = LakeDepth(m, cells);
  const float L = WaterLevel(m, sedPoints, cells);
  MarkPoints(m, sedPoints, L);
  for (int p = 0; p < n; ++p) {
    const int t = s.SubstrateType[At(p)];
    if (!IsAcidSulfate(t)) continue;
    const float bed = std::max(a.assBathy[At(p)], k.zASS[At(t - kFirstClass)]);
    a.assLevel[At(p)] = a.exposed[At(p)] ? bed : L;
    a.assMaxLevel[At(p)] = a.assLevel[At(p)];
  }
  std::fill(a.assAcidity.begin(), a.assAcidity.end(), 0.0f);
  std::fill(a.assStore.begin(), a.assStore.end(), 0.0f);
  a.shoreBacklog = 0.0f;
  a.assExposedVolume = 0.0f;
  std::swap(a.prevExposed, a.exposed);
}

void ACIDSULFATESOILS(peluna::Model& m, std::span<const int> sedPoints, std::span<const int> cells, double time,
                      peluna_units::Units* units) {
  auto& s = m.sediment;
  auto& a = s.ass;
  const auto& k = m.constants.ssAss.ass;
  const bool itsf = m.config.itsf;
  const bool lake = UnderTheLake(m);
  const float dtd = m.run.DTday;
  const int j = s.colCHGBAL;
  const int v = VariableOf(s, j);
  const auto& area = m.grid.DWQ.SEDAREA;
  a.assExposedVolume = 0.0f;
  const float L = WaterLevel(m, sedPoints, cells);
  MarkPoints(m, sedPoints, L);
  // The lake's shore water: the lake lists its cells layer list by layer
  // list from the surface down, the open water's first.
  const int shore = lake && !cells.empty() ? 0 : -1;
  const float* const rainfall = m.grid.HYS.RAIN;
  const float rain = rainfall != nullptr && *rainfall > 0.0f ? *rainfall : 0.0f;  // mm/d
  double T1 = 0.0, T2 = 0.0, T3 = 0.0, T4 = 0.0, T5 = 0.0;
  float toShore = 0.0f;
  for (int i = 0; i < m.grid.sgrids; ++i) {
    const int t = s.SubstrateType[At(i)];
    if (!IsAcidSulfate(t) || std::fabs(a.assBathy[At(i)]) > kNoBathymetry) continue;
    const auto c = At(t - kFirstClass);
    const float A = a.assArea[At(i)];
    const float bed = std::max(a.assBathy[At(i)], k.zASS[c]);
    float& soil = a.assStore[At(i)];
    a.assExposedVolume += A * std::max(0.0f, a.assMaxLevel[At(i)] - bed);
    if (a.exposed[At(i)]) {
      // Oxidation reaches only soil below the bed that the water table has
      // not laid bare before: as it falls below the lowest level so far.
      const float from = std::max(a.assMaxLevel[At(i)], bed);
      const float x = L > from ? (L - from) * A * k.KASS[c] * k.sedDensity[c] * 0.001f : 0.0f;
      a.assMaxLevel[At(i)] = std::max(a.assMaxLevel[At(i)], L);
      a.assAcidity[At(i)] += x;
      a.assLevel[At(i)] = L;
      const float r = std::min(a.assAcidity[At(i)] * k.AcidProdRate[c] * dtd, a.assAcidity[At(i)]);
      a.assAcidity[At(i)] -= r;
      soil += r;
      float q = 0.0f, w = 0.0f;
      if (shore >= 0) {
        q = std::min(dtd * k.flux_bf[c] * soil, soil);
        soil -= q;
        const float f = k.flux_rn_max[c] > 0.0f ? std::min(1.0f, rain / k.flux_rn_max[c]) : 0.0f;
        w = std::min(dtd * k.flux_rn[c] * f * soil, soil);
        soil -= w;
        toShore += q + w;
      }
      if (itsf) {
        T1 += x;
        T2 += r;
        T3 += q;
        T4 += w;
        a.assRainValue = rain;
      }
    } else {
      if (a.prevExposed[At(i)]) a.assLevel[At(i)] = 0.0f;
      // Covered: the soil hands on within the step all it holds (at least the
      // whole store, however little of the soil lay bare).
      if (soil > 0.0f) {
        float handed = soil;
        if (shore >= 0) {
          toShore += soil;
        } else {
          handed = HandToWater(m, cells, RowOfPoint(m, cells, i), soil);
        }
        soil -= handed;
        if (itsf) T5 += handed;
      }
    }
    // The settled acidity of a covered bed seeps into its bottom water; a
    // dry cell releases nothing. The diagenesis model gives the release of
    // its own profiles.
    if (!m.sw.simCANDI) {
      float& rate = s.DissFlux(i, j);
      if (a.covered[At(i)]) {
        const float r = k.flux_rw_d[c] * s.Data(i, 1, v);
        rate = area[At(i)] > 0.0f ? r / area[At(i)] : 0.0f;
        if (itsf) a.assWetRelease += r * dtd;
      } else {
        rate = 0.0f;
      }
    }
  }
  if (shore >= 0) {
    const float due = a.shoreBacklog + toShore;
    a.shoreBacklog = due - HandToWater(m, cells, shore, due);
  }

  if (itsf && units != nullptr && a.seriesUnit >= 0) {
    const peluna_units::UnitId id{a.seriesUnit};
    if (units->IsOpen(id)) {
      double acidity = 0.0, stored = a.shoreBacklog;
      for (int i = 0; i < m.grid.sgrids; ++i) {
        acidity += a.assAcidity[At(i)];
        stored += a.assStore[At(i)];
        if (!m.sw.simCANDI) stored += s.Data(i, 1, v);
      }
      const double values[] = {acidity, a.assExposedVolume, T1, stored, T2, T3, T4, T5, a.assWetRelease,
                               0.0,     s.XFluxi(j),       0.0, 0.0,   0.0, L,  a.assRainValue};
      std::string& row = a.row;
      row.clear();
      ffmt::AppendE(row, time, 13, 5);
      for (const double x : values) ffmt::AppendE(row, static_cast<float>(x), 13, 4);
      row += '\n';
      units->Write(id, row);
    }
  }
  std::swap(a.prevExposed, a.exposed);
}

}  // namespace peluna_sediment
