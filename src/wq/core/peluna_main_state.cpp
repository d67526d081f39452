#include <algorithm>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_reports.hpp"

namespace peluna_main {

namespace {

// A table of another shape (or none) is made anew; one of the right shape
// keeps what a restarting driver put into it.
template <class T>
void Shape(peluna::Table<T>& table, int rows, int cols, int firstCol) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (table.rows() == rows && table.cols() == cols && table.firstCol() == firstCol) return;
  table.Allocate(rows, cols, firstCol);
}

// Bounds as an array of the state reports them: an empty extent is 1 .. 0.
template <class T>
void ReportBounds(std::string_view name, const peluna::Table<T>& t) {
  auto line = [](std::string_view what, int lower, int extent) {
    zlt::Out() << "        " << what << ":  LBOUND = " << ffmt::I0(extent > 0 ? lower : 1)
               << "   UBOUND = " << ffmt::I0(extent > 0 ? lower + extent - 1 : 0) << '\n';
  };
  zlt::Out() << "     " << name << ":\n";
  line("Row", 1, t.rows());
  line("Col", t.firstCol(), t.cols());
}

}  // namespace

void AllocateState(peluna::Model& m) {
  auto& s = m.WQ3D;
  const auto& c = m.cols;
  Shape(s.a3d, m.grid.ngrids, c.na3d, 1);
  s.buf.Allocate(m.grid.bgrids, c.nbufcols);
  Shape(s.sed, m.grid.sgrids, c.na3d + c.na2d, 1);
  Shape(s.tot, m.grid.ngrids, m.derived.ntot, c.na3d + 1);
  s.floorAdded.assign(static_cast<std::size_t>(std::max(c.na3d, 0) + std::max(c.na2d, 0)), 0.0);
  if (m.config.pmode) {
    ReportBounds("WQ3D%a3d", s.a3d);
    ReportBounds("WQ3D%sed", s.sed);
    ReportBounds("WQ3D%tot", s.tot);
  }
}

}  // namespace peluna_main
