// Initialisation from a domain file (FI_I): the initial values of one
// variable from a further text stored in the simulation file, in one of
// three layouts: BIN one value per cell in cell order; CAR a value at every
// grid position, level by level and row by row; SUR one surface value per
// water column, scaled below the surface by a factor profile in depth.
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/output/peluna_fileio_init_internal.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;
namespace pi = peluna_input;

constexpr std::string_view kCaller = "InitialiseFromFile";
constexpr int kDomainUnit = 805;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

void DimensionWarning(peluna::Model& model, std::string_view name) {
  const std::string text = "\nWARNING : Dimensions of input file " + ffmt::LeftIn(name, 10) +
                           "and model domain incompatible\n\n";
  zlt::Out() << text;
  peluna::ConfigReport(model.reports) << text;
}

// One row of xn values, read from its own line.
void ReadRow(peluna::Model& model, pi::PnFileRecord& record, std::vector<float>& row, int callNum) {
  pi::Get_Init_DataItem_VecReal(model.input, record, row, static_cast<int>(row.size()), kCaller, callNum);
}

// The factor profile at depth z (k points): constant above the first depth
// and below the last, linear in between; where two equal depths meet, the
// factor of the lower one.
float FactorAt(const std::vector<float>& depth, const std::vector<float>& factor, float z) {
  const int k = static_cast<int>(depth.size());
  int j = 0;
  while (z > depth[At(j)] && j < k - 1) ++j;
  if (j == 0) return factor[0];
  if (z > depth[At(j)]) return factor[At(k - 1)];
  const float span = depth[At(j)] - depth[At(j - 1)];
  if (span == 0.0f) return factor[At(j)];
  return factor[At(j)] + (factor[At(j)] - factor[At(j - 1)]) * (z - depth[At(j)]) / span;
}

void ReadSurface(peluna::Model& model, const InitGrid& g, pi::PnFileRecord& record, std::string_view name,
                 peluna::StridedView target, std::span<const int> cells) {
  const peluna::Grid& grid = *g.grid;
  int fx = 0, fy = 0, k = 0;
  pi::Get_Init_DataItem_3Int(model.input, record, fx, fy, k, kCaller, 5);
  zlt::Out() << " InitialiseFromFile: SUR select:  xn = " << ffmt::I(grid.xn, 5) << "   yn = " << ffmt::I(grid.yn, 5)
             << "   k = " << ffmt::I(k, 5) << '\n';
  if (fx != grid.xn || fy != grid.yn) DimensionWarning(model, name);
  detail::CheckCount(kCaller, "number of SUR profile points k", k, 1, detail::kMostValuesOnALine);
  std::vector<float> depth(At(k)), factor(At(k));
  float spare = 0.0f;
  pi::Get_Init_DataItem_VecReal(model.input, record, depth, k, kCaller, 6);
  pi::Get_Init_DataItem_VecReal(model.input, record, factor, k, kCaller, 7);
  pi::Get_Init_DataItem_Real(model.input, record, spare, kCaller, 8);

  // The surface values, kept by grid position for the lake model's columns.
  std::vector<float> row(At(grid.xn));
  std::vector<float> surface(At(grid.xn) * At(grid.yn), 0.0f);
  std::vector<char> given(surface.size(), 0);
  // Under the lake every layer list is a column that takes its value in
  // every layer below, whether or not the surface map names its top cell
  // yet (at the initialisation that follows the lake's first packing it
  // names none).
  const bool lake = g.IsLake();
  for (int j = 0; j < grid.yn; ++j) {
    ReadRow(model, record, row, 9);
    for (int i = 0; i < grid.xn; ++i) {
      const int p = g.Point(i, j);
      if (p == kNoCell) continue;
      const int top = grid.ColMap(grid.SurfaceRow(), p);
      if (top == kNoCell && !lake) continue;
      if (top != kNoCell) target[At(top)] = row[At(i)];
      surface[At(i + grid.xn * j)] = row[At(i)];
      given[At(i + grid.xn * j)] = 1;
    }
  }

  // The surface value down each column: under the lake model every layer of
  // a layer list, each being a column of its own; otherwise down the
  // cell-below map.
  if (g.IsLake()) {
    for (int j = 0; j < grid.yn; ++j) {
      for (int i = 0; i < grid.xn; ++i) {
        if (given[At(i + grid.xn * j)] == 0) continue;
        for (int level = 0; level < grid.zn; ++level) {
          const int c = g.Cell(i, j, level);
          if (c != kNoCell) target[At(c)] = surface[At(i + grid.xn * j)];
        }
      }
    }
  } else {
    std::vector<int> top;
    for (int p = 0; p < grid.bgrids; ++p) {
      if (grid.ColMap(grid.SurfaceRow(), p) != kNoCell) top.push_back(grid.ColMap(grid.SurfaceRow(), p));
    }
    detail::WalkColumns(g, kCaller, [&](std::size_t w, int cell) { target[At(cell)] = target[At(top[w])]; });
  }

  for (int c : cells) {
    const float z = g.IsLake() ? g.WetMidDepth(c) : g.MidDepth(c);
    target[At(c)] = target[At(c)] * FactorAt(depth, factor, z);
  }
}

}  // namespace

void InitialiseFromFile(peluna::Model& model, const InitGrid& g, std::string_view name, peluna::StridedView target,
                        std::span<const int> cells) {
  const peluna::Grid& grid = *g.grid;
  auto& out = zlt::Out();
  const std::string trimmed(ftext::TrimRight(name));
  out << " InitialiseFromFile:  xn = " << ffmt::I(grid.xn, 5) << "   yn = " << ffmt::I(grid.yn, 5)
      << "   zn = " << ffmt::I(grid.zn, 5) << '\n';
  pi::PnFileRecord record;
  if (model.input.AbstractIOFlag) {
    pi::Open_Init_File(model.input, trimmed, record, kCaller, 1);
    out << " InitialiseFromFile:  " << trimmed << "  stored in the SimFile opened without error.\n";
    out << "    fipFile%var_id = " << ffmt::I(record.var_id, 5) << "   fipFile%file_id = " << ffmt::I(record.file_id, 5)
        << "   fipFile%line_num = " << ffmt::I(record.line_num, 5) << '\n';
  } else {
    if (pi::OpenTextUnit(model.input, kDomainUnit, trimmed) != 0) {
      zlt::StopUntested("InitialiseFromFile:  cannot open the initialisation domain file " + trimmed);
    }
    record = pi::PnFileRecord{0, kDomainUnit, 0};
  }

  for (std::size_t c = 0; c < target.size(); ++c) target[c] = 0.0f;
  std::string type;
  pi::Get_Init_DataItem_Str(model.input, record, "*", type, 5, kCaller, 1);
  const std::string_view word = ftext::TrimRight(type);
  if (word == "BIN") {
    std::vector<float> values(At(grid.ngrids));
    pi::Get_Init_DataItem_VecReal(model.input, record, values, grid.ngrids, kCaller, 2);
    for (int c = 0; c < grid.ngrids; ++c) target[At(c)] = values[At(c)];
  } else if (word == "CAR") {
    int fx = 0, fy = 0, fz = 0;
    pi::Get_Init_DataItem_3Int(model.input, record, fx, fy, fz, kCaller, 3);
    if (fx != grid.xn || fy != grid.yn || fz != grid.zn) DimensionWarning(model, name);
    std::vector<float> row(At(grid.xn));
    for (int level = 0; level < grid.zn; ++level) {
      for (int j = 0; j < grid.yn; ++j) {
        ReadRow(model, record, row, 4);
        for (int i = 0; i < grid.xn; ++i) {
          const int c = g.Cell(i, j, level);
          if (c != kNoCell) target[At(c)] = row[At(i)];
        }
      }
    }
  } else if (word == "SUR") {
    ReadSurface(model, g, record, name, target, cells);
  }
  if (!model.input.AbstractIOFlag) pi::CloseTextUnit(model.input, kDomainUnit);
}

}  // namespace peluna_fileio
