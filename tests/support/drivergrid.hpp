// Synthetic grids of the hydrodynamic drivers other than the lake model,
// built by hand as such a driver would hand them over, and mapped onto a
// water-quality model.
#pragma once

#include <vector>

#include "support/testsupport.hpp"
#include "wq/coupling/peluna_physical_drivers.hpp"

namespace drivergrid {

using peluna::kNoCell;

// A NAVRO lake of xn x yn columns and zn levels (level 0 the lowest). Column
// (i, j) holds layers[j * xn + i] cells from the top level down (0: land),
// numbered column by column from the top, each followed by its ghost cell;
// every cell `thick` m thick (ghost cells 0) and cellLength m wide both ways.
// The top level is the driver's spare: the mapping empties it.
struct Navro {
  peluna::Model m;
  peluna::DriverInterface& s = m.grid.source;
  std::vector<int> fsm, wpm, ip1, im1, jp1, jm1, kp1, km1, colMap, cell2col, sed2bot;
  std::vector<float> thickness, xLength, yLength, u, v, w, temp, sal, shortwave, bathy, depth;
  std::vector<int> top, bottom, ghost;  // per column, as built
  float airTemp = 10.0f, vapPres = 8.0f;
  int ncells = 0, ncolumns = 0;

  Navro(int xn, int yn, int zn, const std::vector<int>& layers, float thick = 1.0f, float cellLength = 100.0f) {
    m.run.DriverID = peluna::kDriverNAVRO;
    m.grid.xn = xn;
    m.grid.yn = yn;
    m.grid.zn = zn;
    fsm.assign(static_cast<std::size_t>(xn * yn * zn), kNoCell);
    auto pos = [&](int i, int j, int k) { return static_cast<std::size_t>((k * yn + j) * xn + i); };
    std::vector<int> columnOf(static_cast<std::size_t>(xn * yn), kNoCell);
    for (int i = 0; i < xn; ++i) {
      for (int j = 0; j < yn; ++j) {
        const int L = layers[static_cast<std::size_t>(j * xn + i)];
        if (L == 0) continue;
        columnOf[static_cast<std::size_t>(j * xn + i)] = ncolumns++;
        top.push_back(ncells);
        for (int k = zn - 1; k >= zn - L; --k) fsm[pos(i, j, k)] = ncells++;
        bottom.push_back(ncells - 1);
        ghost.push_back(ncells++);
      }
    }
    const auto n = static_cast<std::size_t>(ncells);
    for (auto* map : {&ip1, &im1, &jp1, &jm1, &kp1, &km1}) map->resize(n);
    for (int c = 0; c < ncells; ++c) {
      for (auto* map : {&ip1, &im1, &jp1, &jm1, &kp1, &km1}) (*map)[static_cast<std::size_t>(c)] = c;
    }
    wpm.assign(n, 1);
    cell2col.assign(n, kNoCell);
    thickness.assign(n, thick);
    colMap.assign(static_cast<std::size_t>(ncolumns * zn), kNoCell);
    for (int i = 0; i < xn; ++i) {
      for (int j = 0; j < yn; ++j) {
        const int p = columnOf[static_cast<std::size_t>(j * xn + i)];
        if (p == kNoCell) continue;
        for (int k = 0; k < zn; ++k) {
          const int c = fsm[pos(i, j, k)];
          if (c == kNoCell) continue;
          colMap[static_cast<std::size_t>(k * ncolumns + p)] = c;
          cell2col[static_cast<std::size_t>(c)] = p;
          auto link = [&](std::vector<int>& map, int ii, int jj) {
            if (ii < 0 || jj < 0 || ii >= xn || jj >= yn) return;
            const int other = fsm[pos(ii, jj, k)];
            if (other != kNoCell) map[static_cast<std::size_t>(c)] = other;
          };
          link(ip1, i + 1, j);
          link(im1, i - 1, j);
          link(jp1, i, j + 1);
          link(jm1, i, j - 1);
          if (k > 0 && fsm[pos(i, j, k - 1)] != kNoCell) km1[static_cast<std::size_t>(c)] = fsm[pos(i, j, k - 1)];
          if (k + 1 < zn && fsm[pos(i, j, k + 1)] != kNoCell) kp1[static_cast<std::size_t>(c)] = fsm[pos(i, j, k + 1)];
        }
        const auto g = static_cast<std::size_t>(ghost[static_cast<std::size_t>(p)]);
        const int b = bottom[static_cast<std::size_t>(p)];
        km1[static_cast<std::size_t>(b)] = static_cast<int>(g);
        kp1[g] = b;
        wpm[g] = 0;
        thickness[g] = 0.0f;
        cell2col[g] = p;
      }
    }
    sed2bot = bottom;
    xLength.assign(n, cellLength);
    yLength.assign(n, cellLength);
    for (auto* f : {&u, &v, &w, &sal}) f->assign(n, 0.0f);
    temp.assign(n, 15.0f);
    shortwave.assign(static_cast<std::size_t>(ncolumns), 200.0f);
    bathy.assign(static_cast<std::size_t>(xn * yn), 0.0f);
    depth.assign(static_cast<std::size_t>(xn * yn), 0.0f);
    for (std::size_t x = 0; x < bathy.size(); ++x) {
      bathy[x] = depth[x] = static_cast<float>(layers[x]) * thick;
    }
    s.ngrids = ncells;
    s.bgrids = ncolumns;
    Hand();
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
  }

  // Points the interface at the arrays (again, after a test changed one).
  void Hand() {
    s.fsm = fsm;
    s.wpm = wpm;
    s.ip1 = ip1;
    s.im1 = im1;
    s.jp1 = jp1;
    s.jm1 = jm1;
    s.kp1 = kp1;
    s.km1 = km1;
    s.colMap = colMap;
    s.cell2col = cell2col;
    s.sed2bot = sed2bot;
    s.thickness = thickness;
    s.xLength = xLength;
    s.yLength = yLength;
    s.u = u;
    s.v = v;
    s.w = w;
    s.temp = temp;
    s.sal = sal;
    s.shortwave = shortwave;
    s.bathy2D = bathy;
  }

  // The configured series point (is, js counted from 0 under NAVRO; a
  // level when tsDepth > 0, minus a depth otherwise), then the mapping.
  testsupport::Outcome Map(int is = 0, int js = 0, float tsDepth = -0.5f) {
    m.grid.ts.is = is;
    m.grid.ts.js = js;
    m.configExtras.ts_d = m.configExtras.ts_d_read = tsDepth;
    Hand();
    const peluna::DepthField field{depth, m.grid.xn, m.grid.yn};
    return testsupport::Capture([&] { peluna_physical::NAVRO_MAP(m, field); });
  }
};

// A grid of one layer for PONTA (every position a cell, numbered by the
// model) or SOVARK (cells where wet[j * xn + i], numbered column by column
// in (i, j) order, j fastest).
struct OneLayer {
  peluna::Model m;
  std::vector<int> fsm;
  std::vector<float> thickness, xLength, yLength, u, v, temp, sal, depth;
  float airTemp = 10.0f, vapPres = 8.0f, shortwave = 150.0f;

  OneLayer(int driver, int xn, int yn, const std::vector<int>& wet = {}, int zn = 1) {
    m.run.DriverID = driver;
    m.grid.xn = xn;
    m.grid.yn = yn;
    m.grid.zn = zn;
    int cells = 0, columns = 0;
    fsm.assign(static_cast<std::size_t>(xn * yn * zn), kNoCell);
    for (int i = 0; i < xn; ++i) {
      for (int j = 0; j < yn; ++j) {
        if (!wet.empty() && wet[static_cast<std::size_t>(j * xn + i)] == 0) continue;
        ++columns;
        for (int k = 0; k < zn; ++k) fsm[static_cast<std::size_t>((k * yn + j) * xn + i)] = cells++;
      }
    }
    if (driver == peluna::kDriverPONTA) cells = xn * yn * zn;
    const auto n = static_cast<std::size_t>(cells);
    thickness.assign(n, 2.0f);
    xLength.assign(n, 50.0f);
    yLength.assign(n, 40.0f);
    for (auto* f : {&u, &v, &sal}) f->assign(n, 0.0f);
    temp.assign(n, 12.0f);
    depth.assign(static_cast<std::size_t>(xn * yn), 2.0f);
    auto& s = m.grid.source;
    s.ngrids = cells;
    s.bgrids = columns;
    s.fsm = fsm;
    s.thickness = thickness;
    s.xLength = xLength;
    s.yLength = yLength;
    s.u = u;
    s.v = v;
    s.temp = temp;
    s.sal = sal;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
  }

  // The configured series point (from 1) and the mapping through the
  // dispatcher.
  testsupport::Outcome Map(int is = 1, int js = 1, float tsDepth = -0.5f) {
    m.grid.ts.is = is;
    m.grid.ts.js = js;
    m.configExtras.ts_d = m.configExtras.ts_d_read = tsDepth;
    peluna_physical::DriverGridArgs args;
    args.depthField = {depth, m.grid.xn, m.grid.yn};
    return testsupport::Capture([&] { peluna_physical::MapDriverGrid(m, args); });
  }
};

}  // namespace drivergrid
