// A stand-in for the water-quality model's configuration and initialisation
// in the lake's tests: the lake's side of the coupling (row binding, column
// views, output and forcing look-ups) is tested on a model whose columns are
// named in the test and whose state is allocated over the lake's grid, with
// no simulation file behind it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_model.hpp"

namespace wqstandin {

struct Columns {
  std::vector<std::string> names3D;  // the state columns in order, EXTC among them
  std::vector<std::string> names2D;  // the benthic columns
  std::vector<int> codes;            // per state column: 1 transported, 0 not

  // The column table, the keywords and the derived outputs selected from
  // `symbols`, as the configuration leaves them.
  void Configure(peluna::Model& m, std::span<const std::string> symbols = {}, bool bblMixing = false) const {
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.bblMixing = bblMixing;
    m.cols.na3d = static_cast<int>(names3D.size());
    m.cols.na2d = static_cast<int>(names2D.size());
    m.cols.colEXTC = 0;
    m.cols.transportList.clear();
    m.ident.names3D.clear();
    for (std::size_t i = 0; i < names3D.size(); ++i) {
      m.ident.names3D.push_back(ftext::Pad(names3D[i], peluna::kIdentWidth));
      if (ftext::EqualPadded(names3D[i], "EXTC")) m.cols.colEXTC = static_cast<int>(i) + 1;
      if (i < codes.size() && codes[i] == 1) m.cols.transportList.push_back(static_cast<int>(i) + 1);
    }
    for (int i = 0; i < peluna::kNumSpare3D; ++i) m.ident.names3D.push_back(ftext::Pad("NULL", peluna::kIdentWidth));
    m.ident.names2D.clear();
    for (const auto& name : names2D) m.ident.names2D.push_back(ftext::Pad(name, peluna::kIdentWidth));
    m.cols.ntrans = static_cast<int>(m.cols.transportList.size());
    peluna_derived::checkForDerivedOutput(m, symbols);
  }

  // Configuration, then the grid and the state over xn x yn x zn cells.
  void operator()(peluna::Model& m, std::span<const std::string> symbols, bool bblMixing,
                  const wqdatastruct::WQGrid& grid) const {
    Configure(m, symbols, bblMixing);
    m.run.xn = grid.xn;
    m.run.yn = grid.yn;
    m.run.zn = grid.zn;
    m.run.DT = grid.DT;
    const int ngrids = grid.xn * grid.yn * grid.zn;
    m.WQ3D.a3d.Allocate(ngrids, m.cols.na3d);
    m.WQ3D.tot.Allocate(ngrids, m.derived.ntot, m.cols.na3d + 1);
  }
};

// Row `row` (1-based, as the lake numbers them) of a state table.
inline float* Row(peluna::StateTable& table, int row) { return table.Row(row - 1).data(); }

}  // namespace wqstandin
