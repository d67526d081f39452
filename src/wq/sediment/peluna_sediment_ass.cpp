// Acid sulfate soils: points whose substrate is an acid-sulfate class build
// up acidity while the water table lies below them and release it into the
// bottom water's charge balance once covered.
//
// Levels are depths in m below the water surface at set-up, so a falling
// water table raises the level. The bed of a point is the bottom face of its
// cell in the lake's grid at set-up; the water level of a step is the mean,
// over the covered points, of how far that bed has come up towards the
// surface. No rain input reaches the model, so the rain loss of exposed
// points is 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kFirstClass = 3;  // substrate types 3 .. 6 are the classes 1 .. 4
constexpr int kLastClass = 6;
constexpr float kNoBathymetry = 1.0e9f;

// Depth of the bottom face of a point's cell below the water surface now.
float BottomDepth(const peluna::Model& m, int point) {
  const auto cell = At(m.grid.SED2BOT[At(point)]);
  return m.grid.DWQ.LZ[cell] + m.grid.DWQ.DZ[cell];
}

// Mean level of the water over the covered points; 0 when none is covered.
float WaterLevel(const peluna::Model& m, std::span<const int> sedPoints) {
  const auto& a = m.sediment.ass;
  double sum = 0.0;
  for (const int p : sedPoints) sum += static_cast<double>(a.assBathy[At(p)]) - BottomDepth(m, p);
  return sedPoints.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(sedPoints.size()));
}

void MarkCovered(std::vector<char>& covered, std::span<const int> sedPoints) {
  std::fill(covered.begin(), covered.end(), char{0});
  for (const int p : sedPoints) covered[At(p)] = 1;
}

// The sediment variable of a 3-D column (in the diagenesis mode species v is
// column v + 1).
int VariableOf(const peluna::SedimentState& s, int column) { return column - 1 + s.sedVarFirst; }

}  // namespace

void INITIALISEASS(peluna::Model& m, std::span<const int> sedPoints) {
  auto& s = m.sediment;
  auto& a = s.ass;
  const auto& k = m.constants.ssAss.ass;
  const int n = m.grid.sgrids;
  for (int p = 0; p < n; ++p) a.assBathy[At(p)] = BottomDepth(m, p);
  MarkCovered(a.prevCovered, sedPoints);
  const float L = WaterLevel(m, sedPoints);
  for (int p = 0; p < n; ++p) {
    const int t = s.SubstrateType[At(p)];
    if (t < kFirstClass || t > kLastClass) continue;
    const float bed = std::max(a.assBathy[At(p)], k.zASS[At(t - kFirstClass)]);
    a.assLevel[At(p)] = a.prevCovered[At(p)] ? L : bed;
    a.assMaxLevel[At(p)] = a.assLevel[At(p)];
  }
  std::fill(a.assAcidity.begin(), a.assAcidity.end(), 0.0f);
  a.assExposedVolume = 0.0f;
}

void ACIDSULFATESOILS(peluna::Model& m, std::span<const int> sedPoints, double time, peluna_units::Units* units) {
  auto& s = m.sediment;
  auto& a = s.ass;
  const auto& k = m.constants.ssAss.ass;
  const bool itsf = m.config.itsf;
  const float dtd = m.run.DTday;
  const int j = s.colCHGBAL;
  const int v = VariableOf(s, j);
  const auto& area = m.grid.DWQ.SEDAREA;
  a.assExposedVolume = 0.0f;
  const float L = WaterLevel(m, sedPoints);
  MarkCovered(a.covered, sedPoints);
  double T1 = 0.0, T2 = 0.0, T3 = 0.0, T4 = 0.0, T5 = 0.0;
  // A release per unit bed area; a point without bed passes nothing on.
  auto perArea = [](float amount, float A) { return A > 0.0f ? amount / A : 0.0f; };
  for (int i = 0; i < m.grid.sgrids; ++i) {
    const int t = s.SubstrateType[At(i)];
    if (t < kFirstClass || t > kLastClass || std::fabs(a.assBathy[At(i)]) > kNoBathymetry) continue;
    const auto c = At(t - kFirstClass);
    const float A = area[At(i)];
    const float bed = std::max(a.assBathy[At(i)], k.zASS[c]);
    float& S = s.Data(i, 1, v);
    float& rate = s.DissFlux(i, j);
    a.assExposedVolume += A * std::max(0.0f, a.assMaxLevel[At(i)] - bed);
    if (!a.covered[At(i)]) {
      rate = 0.0f;
      // Oxidation reaches deeper only as the water table falls below the
      // lowest level so far.
      float x = std::max(0.0f, (L - a.assLevel[At(i)]) * A * k.KASS[c] * k.sedDensity[c] * 0.001f);
      if (L > a.assMaxLevel[At(i)]) {
        a.assMaxLevel[At(i)] = L;
      } else {
        x = 0.0f;
      }
      a.assAcidity[At(i)] += x;
      a.assLevel[At(i)] = L;
      const float r = std::min(a.assAcidity[At(i)] * k.AcidProdRate[c] * dtd, a.assAcidity[At(i)]);
      a.assAcidity[At(i)] -= r;
      S += r;
      const float q = std::min(dtd * k.flux_bf[c] * S, S);
      S -= q;
      constexpr float rain = 0.0f;  // no rain input reaches the sediment
      const float f = k.flux_rn_max[c] > 0.0f ? std::min(1.0f, rain / k.flux_rn_max[c]) : 0.0f;
      const float w = std::min(dtd * k.flux_rn[c] * f * S, S);
      S -= w;
      if (itsf) {
        T1 += x;
        T2 += r;
        T3 += q;
        T4 += w;
        a.assRainValue = rain;
      }
      rate = perArea(q + w, A);
    } else if (a.prevCovered[At(i)]) {
      const float r = k.flux_rw_d[c] * S;
      rate = perArea(r, A);
      if (itsf) a.assWetRelease += r * dtd;
    } else {
      // Newly covered: at least the whole store within the step. Without any
      // exposure below the bed the store goes within the step.
      a.assLevel[At(i)] = 0.0f;
      const float exposed = std::max(0.0f, a.assMaxLevel[At(i)] - bed);
      const float f = exposed > 0.0f ? std::max(1.0f, k.flux_rw_a[c] / exposed) : 1.0f;
      const float r = f / dtd * S;
      rate = perArea(r, A);
      if (itsf) T5 += r * dtd;
    }
  }

  if (itsf && units != nullptr && a.seriesUnit >= 0) {
    const peluna_units::UnitId id{a.seriesUnit};
    if (units->IsOpen(id)) {
      double acidity = 0.0, stored = 0.0;
      for (int i = 0; i < m.grid.sgrids; ++i) {
        acidity += a.assAcidity[At(i)];
        stored += s.Data(i, 1, v);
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
  std::swap(a.prevCovered, a.covered);
}

}  // namespace peluna_sediment
