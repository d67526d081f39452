// A small lake on the water-quality grid of the lake model, built by hand:
// one layer list (or two with the bottom boundary layer), cells numbered from
// the top row down, every cell its own column and sediment point.
#pragma once

#include <numeric>
#include <vector>

#include "wq/transport/peluna_settling.hpp"

namespace settlingtest {

struct Lake {
  int zn = 0;
  bool bbl = false;
  std::vector<float> DZ, LZ, area, sedArea, temp, density, par;
  // The layers' plan areas at their tops, where the cells' areas (which
  // hold their volumes) are smaller; empty: the cells' areas.
  std::vector<float> planArea;
  std::vector<int> KM1, KP1, CELL2COL, BOT2SED, botCell, surfCell;
  peluna::SettlingState state;

  int ncells() const { return static_cast<int>(DZ.size()); }

  peluna_settling::CellGrid Grid(float DT) const {
    peluna_settling::CellGrid g;
    g.DriverID = 2;
    g.bbl = bbl;
    g.zn = zn;
    g.DT = DT;
    g.DZ = DZ;
    g.LZ = LZ;
    g.area = area;
    g.planArea = planArea;
    g.KM1 = KM1;
    g.KP1 = KP1;
    g.CELL2COL = CELL2COL;
    g.BOT2SED = BOT2SED;
    g.temp = temp;
    g.density = density;
    g.par = par;
    g.sedArea = sedArea;
    g.botCell = botCell;
    g.surfCell = surfCell;
    return g;
  }

  // The wet cells, in increasing order.
  std::vector<int> WetCells() const {
    std::vector<int> cells;
    for (int c = 0; c < ncells(); ++c) {
      if (DZ[static_cast<std::size_t>(c)] > 0.0f) cells.push_back(c);
    }
    return cells;
  }
};

// One list of layers: thicknesses from the top row down (0 for a dry row
// above the surface) and the layer areas; the lake bed under a layer is its
// area less that of the layer below.
inline void AddList(Lake& lake, int first, const std::vector<float>& dz, const std::vector<float>& areas) {
  const int zn = static_cast<int>(dz.size());
  float depth = 0.0f;
  int surface = -1;
  for (int k = 0; k < zn; ++k) {
    const std::size_t c = static_cast<std::size_t>(first + k);
    lake.DZ[c] = dz[static_cast<std::size_t>(k)];
    lake.area[c] = areas[static_cast<std::size_t>(k)];
    lake.LZ[c] = depth;
    depth += lake.DZ[c];
    lake.KM1[c] = k + 1 < zn ? first + k + 1 : first + k;
    lake.KP1[c] = k > 0 ? first + k - 1 : first + k;
    lake.CELL2COL[c] = first + k;
    lake.BOT2SED[c] = first + k;
    const bool wet = lake.DZ[c] > 0.0f;
    lake.botCell[c] = wet ? first + k : peluna_settling::kNoCell;
    if (wet && surface < 0) surface = first + k;
    lake.temp[c] = 20.0f;
    lake.density[c] = 998.2f;
    lake.par[c] = 0.0f;
  }
  for (int k = 0; k < zn; ++k) {
    const std::size_t c = static_cast<std::size_t>(first + k);
    const float below = k + 1 < zn ? lake.area[c + 1] : 0.0f;
    lake.sedArea[c] = lake.DZ[c] > 0.0f ? lake.area[c] - below : 0.0f;
    lake.surfCell[c] = first + k == surface ? surface : peluna_settling::kNoCell;
  }
}

inline Lake MakeLake(const std::vector<float>& dz, const std::vector<float>& areas) {
  Lake lake;
  lake.zn = static_cast<int>(dz.size());
  const std::size_t n = dz.size();
  for (auto* v : {&lake.DZ, &lake.LZ, &lake.area, &lake.sedArea, &lake.temp, &lake.density, &lake.par}) v->assign(n, 0.0f);
  for (auto* v : {&lake.KM1, &lake.KP1, &lake.CELL2COL, &lake.BOT2SED, &lake.botCell, &lake.surfCell}) v->assign(n, 0);
  AddList(lake, 0, dz, areas);
  return lake;
}

// With the bottom boundary layer: a mean list and a list of boundary-layer
// cells of the same thicknesses; the lake bed lies under the boundary-layer
// cells.
inline Lake MakeBBLLake(const std::vector<float>& dz, const std::vector<float>& meanAreas,
                        const std::vector<float>& bblAreas) {
  Lake lake;
  lake.zn = static_cast<int>(dz.size());
  lake.bbl = true;
  const std::size_t n = 2 * dz.size();
  for (auto* v : {&lake.DZ, &lake.LZ, &lake.area, &lake.sedArea, &lake.temp, &lake.density, &lake.par}) v->assign(n, 0.0f);
  for (auto* v : {&lake.KM1, &lake.KP1, &lake.CELL2COL, &lake.BOT2SED, &lake.botCell, &lake.surfCell}) v->assign(n, 0);
  AddList(lake, 0, dz, meanAreas);
  AddList(lake, lake.zn, dz, bblAreas);
  for (int m = 0; m < lake.zn; ++m) {
    const std::size_t mc = static_cast<std::size_t>(m);
    const std::size_t bc = mc + static_cast<std::size_t>(lake.zn);
    const float totalHere = meanAreas[mc] + bblAreas[mc];
    const float totalBelow = m + 1 < lake.zn ? meanAreas[mc + 1] + bblAreas[mc + 1] : 0.0f;
    lake.sedArea[mc] = 0.0f;
    lake.sedArea[bc] = lake.DZ[bc] > 0.0f ? totalHere - totalBelow : 0.0f;
  }
  return lake;
}

// The lake over a sloping bed: the areas it was made with become its plan
// areas (its bed rings stay theirs), and each cell's area the share of it
// that holds the layer's volume.
inline void HoldLess(Lake& lake, const std::vector<float>& share) {
  lake.planArea = lake.area;
  for (std::size_t c = 0; c < lake.area.size(); ++c) lake.area[c] *= share[c % share.size()];
}

// Amount of a column in the water (concentration x volume).
inline double WaterAmount(const Lake& lake, const std::vector<float>& c) {
  double sum = 0.0;
  for (std::size_t x = 0; x < c.size(); ++x) sum += static_cast<double>(c[x]) * lake.area[x] * lake.DZ[x];
  return sum;
}

template <class T>
inline double Sum(const std::vector<T>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

}  // namespace settlingtest
