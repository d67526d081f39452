// A small lake for the per-step services and the pathogens, built by hand:
// one layer list of the lake model, every cell its own column and sediment
// point, and a model whose columns, switches and state tables are set up
// directly.
#pragma once

#include <memory>
#include <vector>

#include "wq/tracers/peluna_misc.hpp"

namespace tracertest {

struct Lake {
  std::vector<float> DZ, LZ, area, DX, DY, temp, salt, uVel, vVel, wVel, density, windX, windY, fetch, sedArea;
  std::vector<int> KM1, BOT2SED, WPM, surfCell, SED2BOT;
  std::unique_ptr<peluna::Model> model = std::make_unique<peluna::Model>();

  peluna::Model& m() { return *model; }
  int ncells() const { return static_cast<int>(DZ.size()); }

  peluna_misc::CellData Cells() {
    peluna_misc::CellData c;
    c.DZ = DZ;
    c.LZ = LZ;
    c.area = area;
    c.DX = DX;
    c.DY = DY;
    c.KM1 = KM1;
    c.BOT2SED = BOT2SED;
    c.WPM = WPM;
    c.temp = temp;
    c.salt = salt;
    c.uVel = uVel;
    c.vVel = vVel;
    c.wVel = wVel;
    c.density = density;
    c.windX = windX;
    c.windY = windY;
    c.surfCell = surfCell;
    c.fetch = fetch;
    c.SED2BOT = SED2BOT;
    c.sedArea = sedArea;
    return c;
  }

  std::vector<int> AllCells() const {
    std::vector<int> cells;
    for (int c = 0; c < ncells(); ++c) cells.push_back(c);
    return cells;
  }
};

// Layers from the top down with their thicknesses and areas; na3d state
// columns, every one with a settled store of the same number.
inline Lake MakeLake(const std::vector<float>& dz, const std::vector<float>& areas, int na3d, float DT) {
  Lake lake;
  const std::size_t n = dz.size();
  lake.DZ = dz;
  lake.area = areas;
  for (auto* v : {&lake.LZ, &lake.DX, &lake.DY, &lake.uVel, &lake.vVel, &lake.wVel, &lake.windX, &lake.windY, &lake.sedArea,
                  &lake.density}) {
    v->assign(n, 0.0f);
  }
  lake.temp.assign(n, 20.0f);
  lake.salt.assign(n, 0.0f);
  lake.fetch.assign(8 * n, 0.0f);
  lake.KM1.resize(n);
  lake.BOT2SED.resize(n);
  lake.SED2BOT.resize(n);
  lake.WPM.assign(n, 1);
  lake.surfCell.assign(n, -1);
  float depth = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    lake.LZ[k] = depth;
    depth += dz[k];
    lake.KM1[k] = static_cast<int>(k + 1 < n ? k + 1 : k);
    lake.BOT2SED[k] = static_cast<int>(k);
    lake.SED2BOT[k] = static_cast<int>(k);
    lake.sedArea[k] = areas[k] - (k + 1 < n ? areas[k + 1] : 0.0f);
  }
  lake.surfCell[0] = 0;

  peluna::Model& m = lake.m();
  m.run.DriverID = peluna::kDriverTOVRAL;
  m.run.DT = DT;
  m.run.DTday = DT / 86400.0f;
  m.cols.na3d = na3d;
  m.cols.sedColumn.resize(static_cast<std::size_t>(na3d));
  for (int c = 1; c <= na3d; ++c) m.cols.sedColumn[static_cast<std::size_t>(c - 1)] = c;
  const int nc = static_cast<int>(n);
  m.WQ3D.a3d.Allocate(nc, na3d);
  m.WQ3D.sed.Allocate(nc, na3d);
  m.WQ3D.buf.Allocate(nc, 8);
  m.WQ3F.a3d.Allocate(nc, na3d);
  m.WQ3F.sed.Allocate(nc, na3d);
  m.WQ3F.buf.Allocate(nc, 8);
  return lake;
}

}  // namespace tracertest
