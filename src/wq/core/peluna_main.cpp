#include "wq/core/peluna_main.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_2dbiology.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_experimental.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_drivers.hpp"
#include "wq/coupling/peluna_physical_forcing.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/sediment/peluna_sediment.hpp"
#include "wq/transport/peluna_light.hpp"

namespace peluna_main {

namespace {

constexpr std::string_view kBanner = "------------------------oo0***0oo--------------------------";

[[noreturn]] void Abort(std::string_view line) {
  zlt::Out() << "****  ABORT(WQ_initial)  ****\n" << line << '\n';
  zlt::Stop();
}

[[noreturn, maybe_unused]] void IndexError(std::string_view what) {
  zlt::Out() << " ***! " << what << ":  index out of range\n";
  zlt::Stop(std::string(what) + ":  index out of range");
}

}  // namespace

XZArray::XZArray(int nx, int nz, float fill)
    : nx_(std::max(nx, 0)), nz_(std::max(nz, 0)), values_(static_cast<std::size_t>(nx_) * nz_, fill) {}

void XZArray::Fill(float value) { std::fill(values_.begin(), values_.end(), value); }

void XZArray::OutOfRange() { IndexError("XZArray"); }

namespace {

// The diagenesis model's pore water, molar, speciated by the geochemistry:
// held pH and pe at start-up, a full equilibration during the run.
void PoreWaterEquilibration(peluna::Model& m, peluna::StateTable& rows, std::span<const int> rowList,
                            std::span<const float> temperature, bool initial) {
  if (initial) {
    peluna_gcsolver::INITIALEQUILIBRATION(m, rows, temperature, peluna_gcsolver::kMolarUnits);
  } else {
    peluna_gcsolver::PERFORMEQUILIBRATION(m, rows, rowList, peluna_gcsolver::kMolarUnits, {}, {}, temperature);
  }
}

// Position (1-based) of group number `g` in `list`; the last match wins, 0
// when it is not there.
int PositionOf(int g, const std::vector<int>& list) {
  int position = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == g) position = static_cast<int>(i) + 1;
  }
  return position;
}

// The grid of a driver other than the lake model, which has handed its
// arrays over in grid.source: the geometry argument is its depth field, one
// value per horizontal position (x the i extent, z the j extent). The
// configured time-series position is where the mapping starts its search.
void MapOtherDriver(peluna::Model& m, const XZArray& geometry, const XZArray& DZ) {
  auto& g = m.grid;
  if (m.run.DriverID == peluna::kDriverNAVRO && !DZ.values().empty()) {
    std::string note;
    ffmt::ListLine(note) << "NOTE: the 3D vertical grid spacing array is not required as an";
    note += '\n';
    ffmt::ListLine(note) << "      argument to WQ_initial() if the driver code is " << m.run.DriverID;
    zlt::Out() << note << '\n';
  }
  if (m.run.DriverID != peluna::kDriverGRELD && (geometry.nx() != g.xn || geometry.nz() != g.yn)) {
    Abort("  The driver's depth field holds " + ffmt::I0(geometry.nx()) + " x " + ffmt::I0(geometry.nz()) +
          " values for a grid of " + ffmt::I0(g.xn) + " x " + ffmt::I0(g.yn) + " positions");
  }
  g.ts.is = m.config.is;
  g.ts.js = m.config.js;
  peluna_physical::DriverGridArgs args;
  args.depthField = {geometry.values(), geometry.nx(), geometry.nz()};
  peluna_physical::MapDriverGrid(m, args);
}

// The water depth the reports and the along-river initial conditions read
// (m), per horizontal position: under the lake model the depth of each layer
// list's deepest row, under the other drivers their depth field.
void DepthMap(Frame& f, const XZArray& geometry, int driver) {
  if (driver != peluna::kDriverTOVRAL) {
    f.depthMap.assign(geometry.values().begin(), geometry.values().end());
    return;
  }
  f.depthMap.assign(static_cast<std::size_t>(std::max(geometry.nx(), 0)), 0.0f);
  for (int x = 1; x <= geometry.nx(); ++x) {
    float deepest = 0.0f;
    for (int z = 1; z <= geometry.nz(); ++z) deepest = std::max(deepest, geometry(x, z));
    f.depthMap[static_cast<std::size_t>(x - 1)] = deepest;
  }
}

void RaisePhytoplanktonToFloor(peluna::Model& m) {
  if (!m.sw.simPhyto) return;
  for (std::size_t k = 0; k < m.cols.colPhyto.size() && k < m.config.aphy.size(); ++k) {
    const float floor = m.phyto.phytoMinBiomass[static_cast<std::size_t>(m.config.aphy[k] - 1)];
    auto column = m.WQ3D.a3d.Column(m.cols.colPhyto[k]);
    for (std::size_t c = 0; c < column.size(); ++c) column[c] = std::max(column[c], floor);
  }
}

}  // namespace

void WQ_initial(peluna::Model& m, int xn, int yn, int zn, float DT, float start, float latitude, float altitude,
                const XZArray& geometry, const XZArray& xSpacing, const XZArray& ySpacing, const XZArray& DZ) {
  zlt::Out() << '\n' << kBanner << '\n' << "        Starting PELUNA Initialization (WQ_initial)\n" << '\n';
  m.debug.currentStep = 1;
  peluna::DebugLine(m.debug, "Start initialisation");
  m.run.altitude = altitude;
  m.run.xn = xn;
  m.run.yn = yn;
  m.run.zn = zn;
  const int driver = m.run.DriverID;
  if (driver < peluna::kDriverNAVRO || driver > peluna::kDriverGRELD) {
    Abort("  Driver ID# " + ffmt::I0(driver) + " is not supported!");
  }
  if (driver == peluna::kDriverTOVRAL) {
    // The lake's cell thicknesses must match its extents.
    if (DZ.nx() != xn || DZ.nz() != zn) {
      Abort("  The 3D vertical grid spacing array does not match the grid extents");
    }
    if (yn != 1) Abort("  yn /= 1, when using TOVRAL yn > 1 is nonsensical");
    if (xSpacing.nx() != xn || xSpacing.nz() != zn) {
      Abort("  No horizontal grid spacing (the layers' wind fetches) was supplied for every layer");
    }
  }
  m.grid.xn = xn;
  m.grid.yn = yn;
  m.grid.zn = zn;
  if (driver == peluna::kDriverTOVRAL) {
    peluna_physical::TOVRAL_map(m, xSpacing.values(), ySpacing.values(), DZ.values());
    zlt::Out() << "    TOVRAL layer configuration mapped to PELUNA OK\n";
  } else {
    MapOtherDriver(m, geometry, DZ);
  }
  if (m.config.debug) m.reports.force = peluna::OpenReport(m.reports, "peluna_force.out");

  SetTimeSteps(m, DT, start, latitude);
  AllocateState(m);
  m.frame = std::make_shared<Frame>(m.reports.dir);
  Frame& f = *m.frame;
  BuildViews(m);
  DepthMap(f, geometry, driver);
  peluna_derived::SetupDerivedOutputs(m);
  peluna::DebugLine(m.debug, "  state variable array allocation OK");
  peluna_initial::WQ_Data_init(m);
  peluna::DebugLine(m.debug, "  Forcing data initialisation OK");

  // Initial state.
  const std::string_view init = ftext::TrimRight(m.config.init_name);
  if (init == "SPECIFY_WRITE" || init == "DEFAULT" || init == "DEFAULT_WRITE") {
    zlt::Out() << " WQ_initial:  init_name = " << ftext::Pad(m.config.init_name, 50) << '\n'
               << "   Initialisation must specify an initialisation file.\n"
               << " WQ_initial: PELUNA initialisation must specify an initialisation file.\n";
    zlt::Stop();
  }
  m.WQ3D.a3d.Clear();
  m.WQ3D.sed.Clear();
  m.WQ3D.tot.Clear();
  ReadInitialConditions(m);
  RaisePhytoplanktonToFloor(m);

  // Light.
  if (m.sw.simLight) {
    m.cols.simulatedColumn[static_cast<std::size_t>(m.cols.colEXTC - 1)] = true;
  }
  m.WQ3D.buf.Clear();
  if (m.sw.simLight) {
    auto ext = m.WQ3D.a3d.Column(m.cols.colEXTC);
    for (std::size_t c = 0; c < ext.size(); ++c) ext[c] = 0.0f;
    peluna_light::SetupLight(m);
  }
  // The benthic series show the first listed group of each kind: from here
  // on ms, ss and ivs are positions in the kinds' lists, not group numbers.
  if (m.config.nsea > 0) m.config.ss = 1;
  if (m.config.ninv > 0) m.config.ivs = 1;
  if (m.config.nmac > 0) m.config.ms = 1;
  RememberBenthicReference(m);
  RememberTimeSeriesState(m);
  if (m.config.itsf) std::fill(m.cols.tsTransportWeighted.begin(), m.cols.tsTransportWeighted.end(), 0.0f);

  // Time series and the configuration report.
  peluna_fileio::Open_ts_files(m, f.units, f.ts);
  BindSeriesStreams(m);
  WriteConfigReport(m);
  peluna::DebugLine(m.debug, "  Configuration file peluna_confg.out written OK");
  auto& c = m.config;
  // No group selected: every group writes its own series (their files were
  // opened above); a series that shows one group shows the first listed.
  m.phyto.gsDefaulted = c.gs == 0;
  if (c.nphy != 0 && c.gs == 0 && !c.aphy.empty()) c.gs = c.aphy[0];
  m.zoo.zsDefaulted = c.zs == 0;
  if (c.nzoo != 0 && c.zs == 0 && !c.azoo.empty()) c.zs = c.azoo[0];
  f.series.gsPos = PositionOf(c.gs, c.aphy);
  f.series.zsPos = PositionOf(c.zs, c.azoo);
  f.series.jesPos = PositionOf(c.jes, c.ajel);
  f.series.fsPos = PositionOf(c.fs, c.afsh);
  f.series.ssolPos = 1;

  peluna_initial::TEMPC(m);
  peluna::DebugLine(m.debug, "  temperature constants calculated OK");
  peluna_initial::GET_FORCELOC(m, m.hw.for3df);
  peluna_fileio::WRITEPARAMSFILE(m);

  // The processes.
  SetUpProcesses(m);
  peluna_budget::SetUpBudget(m);
  if (m.sw.simGeochem) {
    peluna_gcsolver::REPORTGEOCHEMCONFIG(m.geochem.gc, c.DTgch, peluna::ConfigReport(m.reports));
    if (m.debug.file) {
      peluna::DebugLine(m.debug, " Starting initial geochemistry equilibration ...");
      peluna_gcsolver::REPORTGEOCHEMCONFIG(m.geochem.gc, c.DTgch, *m.debug.file);
    }
    peluna_gcsolver::INITIALEQUILIBRATION(m, m.WQ3D.a3d, m.grid.HYS.TEMP, 1);
    peluna::DebugLine(m.debug, " Initial water column geochemistry equilibration successful");
  }
  m.sediment.candi.equilibrate = &PoreWaterEquilibration;
  peluna_sediment::ConfigureSediment(m, f.units);
  peluna_sediment::INITIALSEDIMENT(m, m.grid.ts.ts2D);
  BuildViews(m);
  // The benthic groups read their initial values from the settled store;
  // their work arrays must exist before the first phytoplankton step, whose
  // filtration by bivalves and clams uses them.
  if (m.cols.na2d > 0) {
    peluna_2dbiology::SETUP2DBIOLOGY(m);
    peluna_2dbiology::CONFIGURE2DBIOLOGY(m);
  }
  if (m.sw.simEggs) peluna_3dbiology::SETUPEGGSANDLARVAE(m, f.bio);
  RememberSettledReference(m);
  peluna::DebugLine(m.debug, " Initial sediment successful");
  if (m.hw.exrf != 0) peluna_experimental::EXPERIMENT_INIT(m, m.grid.HYS.TEMP);

  if (m.reports.confg) {
    m.reports.confg->close();
    m.reports.confg.reset();
  }
  if (m.debug.file) {
    peluna::DebugLine(m.debug, "  Initialisation completed OK");
    zlt::Out() << "    Check peluna_debug.out for more information\n\n";
  }
  m.debug.currentStep = 0;
  zlt::Out() << "           PELUNA Initialization Successful \n" << kBanner << "\n\n";
}

}  // namespace peluna_main
