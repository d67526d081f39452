// The debug step tables: with the debug switch on, every water-quality step
// rewrites peluna_debug.out with the ranges of the state and the physics
// before and after the step, the checks for values beyond the model's
// numerical limits and the wall-clock cost of the step.
//
// Ranges are taken over the active water cells (the wet cells at least
// 5e-5 m thick) and the active sediment points (those whose bottom cell is
// such a cell); over an empty set the minimum is the largest single-precision
// value and the maximum its negative.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/output/peluna_reportwriter.hpp"

namespace peluna_fileio {

namespace {

using peluna::kNoCell;

constexpr float kMinActiveThickness = 5.0e-5f;  // m
constexpr float kOverflow = 1.0e30f;
constexpr float kUnderflow = 1.0e-30f;
constexpr float kNoStoreStart = -9999.9f;  // sediment range of a column without a store
constexpr float kNoStoreEnd = -9999.0f;
constexpr int kCheckNameWidth = 7;
constexpr int kIdentWidth = static_cast<int>(peluna::kIdentWidth);

struct Range {
  float min = std::numeric_limits<float>::max();
  float max = -std::numeric_limits<float>::max();
};

template <typename Members, typename Value>
Range RangeOf(const Members& members, Value value) {
  Range r;
  for (int k : members) {
    const float v = value(k);
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
  }
  return r;
}

// The active cells and points into the report's work lists.
void BuildActive(peluna_utilities::DebugReport& d, const GridView& g) {
  auto thick = [&](int cell) { return cell != kNoCell && g.DZ[static_cast<std::size_t>(cell)] >= kMinActiveThickness; };
  d.activeCells.clear();
  for (int c : g.vec) {
    if (thick(c)) d.activeCells.push_back(c);
  }
  d.activePoints.clear();
  for (int p : g.v2d) {
    if (thick(g.SED2BOT[static_cast<std::size_t>(p)])) d.activePoints.push_back(p);
  }
}

bool IsNullName(std::string_view name) { return name.substr(0, name.find_last_not_of(' ') + 1) == "NULL"; }

// Sediment store of a column, or none.
int StoreOf(const peluna::Model& m, int column) {
  const auto at = static_cast<std::size_t>(column - 1);
  return at < m.cols.sedColumn.size() ? m.cols.sedColumn[at] : 0;
}

// The range of the table: one row per 3-D column and per named 2-D column.
void StateRows(ReportWriter& r, const peluna::Model& m, const peluna_utilities::DebugReport& d, bool start) {
  const auto& W = m.WQ3D;
  const auto& names3D = m.ident.names3D;
  const auto& names2D = m.ident.names2D;
  auto allPoints = [&](int store) {
    Range range;
    for (int p = 0; p < W.sed.rows(); ++p) {
      range.min = std::min(range.min, static_cast<float>(W.sed(p, store)));
      range.max = std::max(range.max, static_cast<float>(W.sed(p, store)));
    }
    return range;
  };
  for (int i = 1; i <= m.cols.na3d; ++i) {
    const Range water = RangeOf(d.activeCells, [&](int c) { return W.a3d(c, i); });
    const int store = StoreOf(m, i);
    const float none = start ? kNoStoreStart : kNoStoreEnd;
    const Range sed = store != 0 ? allPoints(store) : Range{none, none};
    const Padded name{names3D[static_cast<std::size_t>(i - 1)], kIdentWidth};
    if (start) {
      r.Line("A4,I15,A15,4F15.4", "3D: ", i, name, water.min, water.max, sed.min, sed.max);
    } else {
      r.Line("I15,A15,4F15.4", i, name, water.min, water.max, sed.min, sed.max);
    }
  }
  for (int i = 1; i <= m.cols.na2d && i <= static_cast<int>(names2D.size()); ++i) {
    const std::string& name = names2D[static_cast<std::size_t>(i - 1)];
    if (IsNullName(name)) continue;
    const int store = StoreOf(m, m.cols.na3d + i);
    const Range sed = store != 0 ? RangeOf(d.activePoints, [&](int p) { return W.sed(p, store); })
                                 : Range{kNoStoreStart, kNoStoreStart};
    if (start) {
      r.Line("A4,I15,A15,30X,2F15.4", "2D: ", i, Padded{name, kIdentWidth}, sed.min, sed.max);
    } else {
      r.Line("I15,A15,30X,2F15.4", i, Padded{name, kIdentWidth}, sed.min, sed.max);
    }
  }
}

// The physical rows over the active cells, as far as both tables have them.
void PhysicsRows(ReportWriter& r, const GridView& g, const StepPhysics& ph,
                 const peluna_utilities::DebugReport& d) {
  auto row = [&](std::string_view label, std::span<const float> values) {
    const Range range = RangeOf(d.activeCells, [&](int c) { return values[static_cast<std::size_t>(c)]; });
    r.Line("15X,A15,2F15.4", label, range.min, range.max);
  };
  row("LZ", g.LZ);
  row("DZ", g.DZ);
  row("TEMP", ph.temperature);
  row("SAL", ph.salinity);
  row("DENSITY", ph.density);
}

void Header(ReportWriter& r, bool emptyLineFirst) {
  r.Line(emptyLineFirst ? "/,4A15,2A20" : "4A15,2A20", "Array location", "Identifier", "Minimum value",
         "Maximum value", "Minimum Sediment", "Maximum Sediment");
}

// A name cut to its first seven characters, as the check lines show it.
Padded CheckName(std::string_view name) { return {name.substr(0, kCheckNameWidth), kCheckNameWidth}; }

// Free-form lines on standard output.
void Say(std::string& line, auto... items) {
  line.clear();
  ffmt::ListLine l(line);
  (l.Put(items), ...);
  l.End();
  zlt::Out() << line;
}

void Checks(ReportWriter& r, const peluna::Model& m, const GridView& g, peluna_utilities::DebugReport& d) {
  const auto& W = m.WQ3D;
  const auto& names3D = m.ident.names3D;
  for (int i = 1; i <= m.cols.na3d; ++i) {
    const std::string& name = names3D[static_cast<std::size_t>(i - 1)];
    // The active cell holding the largest magnitude, the first on ties.
    std::size_t at = 0;
    float largest = -1.0f;
    for (std::size_t k = 0; k < d.activeCells.size(); ++k) {
      const float v = std::abs(W.a3d(d.activeCells[k], i));
      if (v > largest) {
        largest = v;
        at = k;
      }
    }
    if (largest > kOverflow) {
      r.Line(R"~("ERROR : overflows detected in WQ%a3d, keyword ",A7)~", CheckName(name));
      r.stream().flush();
      // The cell, its column and that column's surface cell, numbered from 1.
      const int cell = d.activeCells[at];
      const int point = g.CELL2PT[static_cast<std::size_t>(cell)];
      const int surface = point == kNoCell ? kNoCell : g.ColMap(g.SurfaceRow(), point);
      std::string line;
      Say(line, "nb: overflow in ", i, ": ", std::string_view(name));
      Say(line, "nb: maxloc = ", static_cast<int>(at) + 1);
      Say(line, "nb: BC = ", point + 1);
      Say(line, "nb: surl = ", surface + 1);
      Say(line, "nb: STOPPING!");
      zlt::Stop();
    }
    bool tiny = false;
    for (int c = 0; c < W.a3d.rows() && !tiny; ++c) {
      const float v = W.a3d(c, i);
      tiny = v != 0.0f && std::abs(v) < kUnderflow;
    }
    if (tiny) r.Line(R"~("WARNING : underflows detected in WQ%a3d, keyword ",A7)~", CheckName(name));
  }
  const auto& names2D = m.ident.names2D;
  for (int j = 1; j <= m.cols.na2d && j <= static_cast<int>(names2D.size()); ++j) {
    const int store = StoreOf(m, m.cols.na3d + j);
    if (store == 0) continue;
    bool huge = false;
    bool tiny = false;
    for (int p = 0; p < W.sed.rows(); ++p) {
      const float v = W.sed(p, store);
      huge = huge || std::abs(v) > kOverflow;
      tiny = tiny || (v != 0.0f && std::abs(v) < kUnderflow);
    }
    const Padded name = CheckName(names2D[static_cast<std::size_t>(j - 1)]);
    if (huge) r.Line(R"~("WARNING : overflows detected in WQ%sed, keyword ",A7)~", name);
    if (tiny) r.Line(R"~("WARNING : underflows detected in WQ%sed, keyword ",A7)~", name);
  }
}

// Share of the total in per cent; 0 without a total.
float Percent(double part, double total) { return total > 0.0 ? static_cast<float>(100.0 * part / total) : 0.0f; }
float PerStep(double seconds, float DT) { return DT > 0.0f ? static_cast<float>(seconds / DT) : 0.0f; }

void StepCost(ReportWriter& r, const peluna::Model& m, const peluna_utilities::DebugReport& d) {
  // The driver's share: from the end of the previous step to the start of
  // this one (none before the first step).
  const double driver = d.stepEnded ? d.stepStartClock - d.stepEndClock : 0.0;
  const double model = d.stepElapsed;
  const double total = driver + model;
  const float DT = m.run.DT;
  r.Line(R"~(/,"PELUNA iteration time = ",F8.3," (sec)")~", model);
  r.Line(R"~("PELUNA run time ratio = ",E10.3)~", PerStep(model, DT));
  r.Line(R"~("Driver iteration time = ",F8.3," (sec)")~", driver);
  r.Line(R"~("Driver run time ratio = ",E10.3)~", PerStep(driver, DT));
  r.Line(R"~("TOTAL ITERATION TIME = ",F8.3," (sec)")~", total);
  r.Line(R"~("Total run time ratio = ",E10.3)~", PerStep(total, DT));
  r.Line(R"~("PELUNA iteration time = ",F5.1," (%)")~", Percent(model, total));
  r.Line(R"~("Driver iteration time = ",F5.1," (%)")~", Percent(driver, total));
  const std::pair<std::string_view, float> timers[] = {
      {R"~(2X,"3D biology   module       = ",F8.4," sec (",F5.1,"%)")~", d.biologyTime},
      {R"~(2X,"Vertical migration scheme = ",F8.4," sec (",F5.1,"%)")~", d.settlingTime},
      {R"~(2X,"Geochemistry module       = ",F8.4," sec (",F5.1,"%)")~", d.geochemistryTime},
      {R"~(2X,"Sediment module           = ",F8.4," sec (",F5.1,"%)")~", d.sedimentTime},
  };
  for (const auto& [layout, seconds] : timers) r.Line(layout, seconds, Percent(seconds, total));
}

}  // namespace

void WRITESTARTOFDEBUG(peluna::Model& model, const GridView& grid, const StepPhysics& physics, int step) {
  auto& d = model.debug;
  d.stepStartClock = peluna_utilities::WallClockSeconds();
  BuildActive(d, grid);
  const double date = model.run.simTime;
  if (model.reports.force) {
    ReportWriter force(*model.reports.force, d.row);
    force.Line(R"~("Forcing data : iint = ",I6,", time =",F11.3,/)~", step, date);
  }
  model.reports.debug = peluna::OpenReport(model.reports, peluna::kDebugReportName);
  d.file = model.reports.debug.get();
  ReportWriter r(*d.file, d.row);
  r.Line(R"~("Debug : iint = ",I6,", time =",F11.3,/)~", step, date);
  Header(r, false);
  StateRows(r, model, d, true);
  PhysicsRows(r, grid, physics, d);
  const Range wind = RangeOf(d.activePoints, [&](int p) {
    const auto k = static_cast<std::size_t>(p);
    return std::sqrt(physics.windU[k] * physics.windU[k] + physics.windV[k] * physics.windV[k]);
  });
  r.Line("15X,A15,2F15.4", "WINDSPEED", wind.min, wind.max);
  const Range area = RangeOf(d.activePoints, [&](int p) { return grid.sedArea[static_cast<std::size_t>(p)]; });
  r.Line("15X,A15,2E15.4", "SED AREA", area.min, area.max);
  const Range dx = RangeOf(d.activeCells, [&](int c) { return grid.DX[static_cast<std::size_t>(c)]; });
  r.Line("15X,A15,2E15.4", "DX", dx.min, dx.max);
  const Range dy = RangeOf(d.activeCells, [&](int c) { return grid.DY[static_cast<std::size_t>(c)]; });
  r.Line("15X,A15,2E15.4,/", "DY", dy.min, dy.max);
  Checks(r, model, grid, d);
  if (date > model.run.startTime) StepCost(r, model, d);
}

void WRITEENDOFDEBUG(peluna::Model& model, const GridView& grid, const StepPhysics& physics) {
  auto& d = model.debug;
  if (model.reports.debug == nullptr) return;  // no start table this step
  BuildActive(d, grid);
  ReportWriter r(*model.reports.debug, d.row);
  Header(r, true);
  StateRows(r, model, d, false);
  PhysicsRows(r, grid, physics, d);
  r.Empty();
  d.stepEndClock = peluna_utilities::WallClockSeconds();
  d.stepElapsed = d.stepEndClock - d.stepStartClock;
  d.stepEnded = true;
  r.Text("Debug data written OK");
  r.Empty();
  r.Text("Iteration successful");
  model.reports.debug->flush();
  model.reports.debug.reset();
  d.file = nullptr;
}

}  // namespace peluna_fileio
