// Small synthetic grids and models for the initial-conditions tests: a lake
// of layer lists (every layer a column of its own, as the lake model maps
// it), a grid of water columns with horizontal neighbours, a model whose
// columns are named in the test, and a simulation file holding the
// initialisation texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

namespace inittest {

using peluna::kNoCell;

// A grid and the maps the initial distributions read.
struct TestGrid {
  peluna::Grid grid;
  int driver = 0;
  std::vector<int> FSM, FSMb, WPM, vec, KM1, KP1, BOT2SED, bndCellsB;
  std::vector<float> LZ, DZ, depthMap;

  peluna_fileio::InitGrid View() const {
    peluna_fileio::InitGrid g;
    g.grid = &grid;
    g.DriverID = driver;
    g.FSM = FSM;
    g.FSMb = FSMb;
    g.WPM = WPM;
    g.vec = vec;
    g.KM1 = KM1;
    g.KP1 = KP1;
    g.BOT2SED = BOT2SED;
    g.bndCellsB = bndCellsB;
    g.LZ = LZ;
    g.DZ = DZ;
    g.kstart = 0;
    g.kend = grid.zn - 1;
    g.kstep = 1;
    return g;
  }
};

inline std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The lake model's grid: one layer list per entry of `lists`, each with its
// wet layer thicknesses from the surface down, zn slots per list (the slots
// below the wet layers dry). Cell x * zn + k is slot k of list x; every cell
// is a column and a sediment point of its own, with no horizontal neighbour.
inline TestGrid LakeGrid(const std::vector<std::vector<float>>& lists, int zn) {
  TestGrid t;
  auto& g = t.grid;
  g.xn = static_cast<int>(lists.size());
  g.yn = 1;
  g.zn = zn;
  g.ngrids = g.xn * zn;
  g.bgrids = g.ngrids;
  t.driver = peluna::kDriverTOVRAL;
  const auto n = At(g.ngrids);
  g.colMap.assign(n * At(g.mapRows()), kNoCell);
  for (auto* m : {&g.IP1, &g.IM1, &g.JP1, &g.JM1, &g.CELL2COL, &t.KM1, &t.KP1, &t.BOT2SED, &t.vec}) m->resize(n);
  t.WPM.resize(n);
  t.LZ.resize(n);
  t.DZ.resize(n);
  t.FSM.assign(n, kNoCell);
  t.FSMb.assign(At(g.xn), kNoCell);
  t.depthMap.assign(At(g.xn), 0.0f);
  for (int x = 0; x < g.xn; ++x) {
    const auto& layers = lists[At(x)];
    const int wet = static_cast<int>(layers.size());
    float depth = 0.0f;
    for (int k = 0; k < zn; ++k) {
      const int c = x * zn + k;
      for (auto* m : {&g.IP1, &g.IM1, &g.JP1, &g.JM1, &g.CELL2COL, &t.BOT2SED, &t.vec}) (*m)[At(c)] = c;
      t.WPM[At(c)] = c + 1;
      t.FSM[At(x + g.xn * k)] = c;  // position (x, 0, k)
      t.LZ[At(c)] = depth;
      t.DZ[At(c)] = k < wet ? layers[At(k)] : 0.0f;
      depth += t.DZ[At(c)];
      t.KM1[At(c)] = k + 1 < wet ? c + 1 : c;
      t.KP1[At(c)] = k > 0 ? c - 1 : c;
      g.ColMap(k, c) = c;
      if (k < wet) {
        g.ColMap(g.BottomRow(), c) = c;
        g.ColMap(g.SurfaceRow(), c) = c;
      }
    }
    t.FSMb[At(x)] = x * zn;
    t.depthMap[At(x)] = depth;
  }
  return t;
}

// A grid of water columns: position (x, y) holds levels[x + xn * y] cells of
// thickness dz from the surface down (0: land). Points count over the
// columns in position order, cells column after column; the bottom cell of
// each column is its sediment point.
inline TestGrid ColumnGrid(int xn, int yn, int zn, const std::vector<int>& levels, float dz,
                           int driver = peluna::kDriverPONTA) {
  TestGrid t;
  auto& g = t.grid;
  g.xn = xn;
  g.yn = yn;
  g.zn = zn;
  t.driver = driver;
  t.FSM.assign(At(xn * yn * zn), kNoCell);
  t.FSMb.assign(At(xn * yn), kNoCell);
  t.depthMap.assign(At(xn * yn), 0.0f);
  int cells = 0, points = 0;
  for (int y = 0; y < yn; ++y) {
    for (int x = 0; x < xn; ++x) {
      const int n = levels[At(x + xn * y)];
      if (n == 0) continue;
      t.FSMb[At(x + xn * y)] = points++;
      t.depthMap[At(x + xn * y)] = static_cast<float>(n) * dz;
      for (int k = 0; k < n; ++k) t.FSM[At(x + xn * (y + yn * k))] = cells++;
    }
  }
  g.ngrids = cells;
  g.bgrids = points;
  const auto nc = At(cells);
  g.colMap.assign(At(points) * At(g.mapRows()), kNoCell);
  for (auto* m : {&g.IP1, &g.IM1, &g.JP1, &g.JM1, &g.CELL2COL, &t.KM1, &t.KP1, &t.vec, &t.WPM}) m->resize(nc);
  t.BOT2SED.assign(nc, kNoCell);
  t.LZ.resize(nc);
  t.DZ.assign(nc, dz);
  auto cellAt = [&](int x, int y, int k) {
    if (x < 0 || y < 0 || x >= xn || y >= yn) return kNoCell;
    return t.FSM[At(x + xn * (y + yn * k))];
  };
  for (int y = 0; y < yn; ++y) {
    for (int x = 0; x < xn; ++x) {
      const int p = t.FSMb[At(x + xn * y)];
      if (p == kNoCell) continue;
      const int n = levels[At(x + xn * y)];
      for (int k = 0; k < n; ++k) {
        const int c = cellAt(x, y, k);
        auto self = [&](int other) { return other == kNoCell ? c : other; };
        g.IP1[At(c)] = self(cellAt(x + 1, y, k));
        g.IM1[At(c)] = self(cellAt(x - 1, y, k));
        g.JP1[At(c)] = self(cellAt(x, y + 1, k));
        g.JM1[At(c)] = self(cellAt(x, y - 1, k));
        g.CELL2COL[At(c)] = p;
        t.KM1[At(c)] = k + 1 < n ? cellAt(x, y, k + 1) : c;
        t.KP1[At(c)] = k > 0 ? cellAt(x, y, k - 1) : c;
        t.vec[At(c)] = c;
        t.WPM[At(c)] = c + 1;
        t.LZ[At(c)] = static_cast<float>(k) * dz;
        g.ColMap(k, p) = c;
      }
      g.ColMap(g.BottomRow(), p) = cellAt(x, y, n - 1);
      g.ColMap(g.SurfaceRow(), p) = cellAt(x, y, 0);
      t.BOT2SED[At(cellAt(x, y, n - 1))] = p;
    }
  }
  return t;
}

// A model with the named columns (names3D in column order, EXTC among them
// as the extinction column; names2D the benthic columns), every column
// simulated but EXTC, each column its own sediment column, its state sized
// for the grid and its initialisation text named "init.txt".
inline void Configure(peluna::Model& m, const std::vector<std::string>& names3D,
                      const std::vector<std::string>& names2D, const peluna::Grid& grid) {
  auto& cols = m.cols;
  cols.na3d = static_cast<int>(names3D.size());
  cols.na2d = static_cast<int>(names2D.size());
  m.ident.names3D.clear();
  for (const auto& n : names3D) m.ident.names3D.push_back(ftext::Pad(n, peluna::kIdentWidth));
  for (int k = 0; k < peluna::kNumSpare3D; ++k) m.ident.names3D.push_back(ftext::Pad("NULL", peluna::kIdentWidth));
  m.ident.names2D.clear();
  for (const auto& n : names2D) m.ident.names2D.push_back(ftext::Pad(n, peluna::kIdentWidth));
  cols.simulatedColumn.assign(At(cols.na3d), true);
  for (int c = 1; c <= cols.na3d; ++c) {
    if (names3D[At(c - 1)] == "EXTC") {
      cols.colEXTC = c;
      cols.simulatedColumn[At(c - 1)] = false;
    }
  }
  cols.sedColumn.resize(At(cols.na3d + cols.na2d));
  for (int c = 1; c <= cols.na3d + cols.na2d; ++c) cols.sedColumn[At(c - 1)] = c;
  m.WQ3D.a3d.Allocate(grid.ngrids, cols.na3d);
  m.WQ3D.sed.Allocate(grid.bgrids, cols.na3d + cols.na2d);
  m.config.init_name = "init.txt";
}

// One stored initialisation text: its name and lines.
using StoredText = std::pair<std::string, std::vector<std::string>>;

// CDL of a water-quality part holding the initialisation texts, the first
// being the initialisation text itself.
inline std::string InitCdl(const std::vector<StoredText>& texts) {
  std::size_t most = 1;
  for (const auto& t : texts) most = std::max(most, t.second.size());
  std::string counts, names, lines;
  for (const auto& [name, text] : texts) {
    counts += (counts.empty() ? "" : ", ") + std::to_string(text.size());
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
    for (std::size_t k = 0; k < most; ++k) {
      std::string line = k < text.size() ? text[k] : "";
      std::string escaped;
      for (char ch : line) {
        if (ch == '"' || ch == '\\') escaped += '\\';
        escaped += ch;
      }
      lines += (lines.empty() ? "  \"" : ",\n  \"") + escaped + "\"";
    }
  }
  return "netcdf init {\ndimensions:\n\tPelunaLineLength = 64 ;\n\tPelunaInitLineLength = 600 ;\n"
         "\tPelunaInitNumLines = " + std::to_string(most) + " ;\n\tPelunaInitNumFiles = " +
         std::to_string(texts.size()) +
         " ;\nvariables:\n"
         "\tchar pelunaINIT(PelunaInitNumFiles, PelunaInitNumLines, PelunaInitLineLength) ;\n"
         "\t\tpelunaINIT:NumOfFileInput = " + std::to_string(texts.size() - 1) +
         " ;\n\t\tpelunaINIT:NumOfLines = " + counts +
         " ;\n\tchar pelunaINIT_NameOfFiles(PelunaInitNumFiles, PelunaLineLength) ;\n"
         "\n// global attributes:\n\t\t:pelunaAbstractInput = 1 ;\ndata:\n\n pelunaINIT =\n" + lines +
         " ;\n\n pelunaINIT_NameOfFiles = " + names + " ;\n}\n";
}

// A model bound to a simulation file that holds the texts.
class StoredInit : public ::testing::Test {
 protected:
  void Store(const std::vector<StoredText>& texts) {
    file_ = nc::File();
    file_ = pnsimiotest::Open(pnsimiotest::Generate(dir_, InitCdl(texts), "init" + std::to_string(++files_)));
    const auto out = testsupport::Capture([&] {
      peluna_input::InitPN_IO(model_.input, pnsimio::kLakeDriver, file_.id(), pnsimio::kVoid);
      peluna_input::Set_Abstract_IO_Flag(model_.input);
    });
    ASSERT_FALSE(out.stopped) << out.out;
  }

  testsupport::TempDir dir_;
  nc::File file_;
  int files_ = 0;
  peluna::Model model_;
};

}  // namespace inittest
