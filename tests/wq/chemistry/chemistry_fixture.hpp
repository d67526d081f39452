// A small water column for the nutrient, carbon and oxygen tests: one map
// column of `layers` cells (cell 0 at the bottom, the last at the surface),
// each cell also a sediment point of its own as under the lake model, the
// columns of the configured cycles numbered in a fixed order and constants
// that make the bacterial temperature factor 1.
#pragma once

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <vector>

#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_oxygen.hpp"
#include "wq/core/peluna_model.hpp"

namespace chemtest {

struct Options {
  int layers = 3;
  bool refractory = false;
  bool bacteria = false;
  bool solids = false;
  bool inorganicC = false;
  bool silica = false;
  int phyto = 0;       // groups, numbers 1, 2, ...
  bool candi = true;   // no static sediment release
};

struct Column {
  peluna::Model m;
  std::vector<int> cells, points;
  // Physics: per cell, per point, per map column.
  std::vector<float> T, S, DZ, area, sedArea, stress, wind, calm, uva;
  std::vector<int> bot2sed, sed2bot;
  peluna::CellPhysics ph;

  explicit Column(const Options& o = {}) {
    const int n = o.layers;
    auto& sw = m.sw;
    sw.simNutrients = true;
    sw.simRefractory = o.refractory;
    sw.simBacteria = o.bacteria;
    sw.simSSOL = o.solids;
    sw.simInorganicC = o.inorganicC;
    sw.simSilica = o.silica;
    sw.simCANDI = o.candi;
    auto& c = m.cols;
    int next = 0;
    auto take = [&] { return ++next; };
    c.nDOM = c.nPOM = o.refractory ? 2 : 1;
    c.colDO = take();
    c.colPO4 = take();
    c.colNH4 = take();
    c.colNO3 = take();
    for (int p = 0; p < c.nDOM; ++p) {
      c.colDOC.push_back(take());
      c.colPOC.push_back(take());
      c.colDOP.push_back(take());
      c.colPOP.push_back(take());
      c.colDON.push_back(take());
      c.colPON.push_back(take());
    }
    if (o.bacteria) c.colBAC = take();
    if (o.inorganicC) {
      c.colDIC = take();
      c.colPH = take();
    }
    if (o.solids) {
      c.colSSOL = {take(), take()};
      c.colPIP = take();
      c.colPIN = take();
    }
    if (o.silica) c.colSiO2 = take();
    for (int g = 1; g <= o.phyto; ++g) {
      c.colPhyto.push_back(take());
      m.config.aphy.push_back(g);
    }
    m.config.nphy = o.phyto;
    c.na3d = next;
    c.sedColumn.resize(static_cast<std::size_t>(next));
    std::iota(c.sedColumn.begin(), c.sedColumn.end(), 1);
    c.sedFraction.assign(static_cast<std::size_t>(next), 0.0f);

    m.grid.ngrids = n;
    m.grid.zn = n;
    m.grid.CELL2COL.assign(static_cast<std::size_t>(n), 0);
    m.grid.colMap.assign(static_cast<std::size_t>(m.grid.mapRows()), peluna::kNoCell);
    for (int k = 0; k < n; ++k) m.grid.ColMap(k, 0) = k;
    m.grid.ColMap(m.grid.BottomRow(), 0) = 0;
    m.grid.ColMap(m.grid.SurfaceRow(), 0) = n - 1;

    m.WQ3D.a3d.Allocate(n, next);
    m.WQ3D.sed.Allocate(n, next);
    m.WQ3D.buf.Allocate(1, peluna::kNumFixedBufSlots);
    m.WQ3F.a3d.Allocate(n, next);
    m.WQ3F.sed.Allocate(n, next);

    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DT = 3600.0f;
    m.run.DTday = 1.0f / 24.0f;
    m.phyto.phytoUnitFactor = 1.0f;
    m.config.CorChla = 2;

    // Temperature factor 1 below 30 degC for every slot.
    auto& t = m.params.temperature;
    t.vT.fill(1.0f);
    t.Tsta.fill(30.0f);
    t.Topt.fill(32.0f);
    t.Tmax.fill(40.0f);

    cells.resize(static_cast<std::size_t>(n));
    std::iota(cells.begin(), cells.end(), 0);
    points = cells;
    bot2sed = cells;
    sed2bot = cells;
    T.assign(cells.size(), 20.0f);
    S.assign(cells.size(), 0.0f);
    DZ.assign(cells.size(), 1.0f);
    area.assign(cells.size(), 100.0f);
    sedArea.assign(cells.size(), 20.0f);
    stress.assign(cells.size(), 0.0f);
    uva.assign(cells.size(), 0.0f);
    wind = {0.0f};
    calm = {0.0f};
    Bind();
    peluna_nutrients::SizeChemistryWork(m, n);
  }

  void Bind() {
    ph.temperature = T;
    ph.salinity = S;
    ph.DZ = DZ;
    ph.planArea = area;
    // The domain means weigh cells through the geometry record.
    m.grid.DWQ.DZ = DZ;
    m.grid.DWQ.AREA = area;
    ph.sedArea = sedArea;
    ph.BOT2SED = bot2sed;
    ph.SED2BOT = sed2bot;
    ph.stress = stress;
    ph.windU = wind;
    ph.windV = calm;
    ph.uvaLight = uva;
  }

  float& state(int cell, int col) { return m.WQ3D.a3d(cell, col); }
  float& step(int row, int col) { return m.WQ3F.a3d(row, col); }
  // Every cell of a column of the state.
  void Fill(int col, float v) {
    for (int k = 0; k < m.grid.ngrids; ++k) m.WQ3D.a3d(k, col) = v;
  }
  // The step's new values become the state (what the step does at its end).
  void Update() {
    for (int k = 0; k < m.grid.ngrids; ++k) {
      for (int c = 1; c <= m.cols.na3d; ++c) m.WQ3D.a3d(k, c) = m.WQ3F.a3d(k, c);
    }
  }
};

}  // namespace chemtest
