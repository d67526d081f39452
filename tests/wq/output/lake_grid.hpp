// The grid of one lake layer list of three layers, mapped as the lake model
// maps it: every layer a wet cell and its own sediment point, the top layer
// the surface cell of every point, each layer the bottom cell of its own.
#pragma once

#include <vector>

#include "wq/core/peluna_model.hpp"
#include "wq/output/peluna_gridview.hpp"

namespace lakegrid {

struct LakeGrid {
  std::vector<int> identity{0, 1, 2}, colMap, KM1{1, 2, 2};
  std::vector<float> DZ, LZ;
  peluna_fileio::GridView g;

  // Thicknesses and depths of the layer tops (m), from the top.
  LakeGrid(std::vector<float> dz, std::vector<float> lz) : DZ(std::move(dz)), LZ(std::move(lz)) {
    g.xn = g.yn = 1;
    g.zn = 3;
    g.ngrids = g.ngrids2d = g.sgrids = 3;
    for (int p = 0; p < 3; ++p) colMap.insert(colMap.end(), {0, 1, 2, p, 0});
    g.FSM = g.FSMb = g.CELL2PT = g.BOT2SED = g.SED2BOT = g.WPM = g.vec = g.v2d = identity;
    g.colMap = colMap;
    g.KM1 = KM1;
    g.DX = g.DY = g.DZ = DZ;
    g.LZ = LZ;
  }
  LakeGrid(const LakeGrid&) = delete;
  LakeGrid& operator=(const LakeGrid&) = delete;

  // The state tables of the model sized for the three layers.
  static void Size(peluna::Model& m) {
    m.WQ3D.a3d.Allocate(3, m.cols.na3d);
    m.WQ3D.sed.Allocate(3, m.cols.na3d + m.cols.na2d);
  }
};

}  // namespace lakegrid
