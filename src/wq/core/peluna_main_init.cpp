// The steps of the initialisation that the lake's re-initialisation repeats,
// and the set-ups of the processes.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/output/peluna_fileio_print.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_main {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

}  // namespace

void ReadInitialConditions(peluna::Model& m) {
  Frame& f = *m.frame;
  peluna_fileio::InitContext ctx;
  ctx.grid = f.initGrid;
  ctx.temperature = m.grid.HYS.TEMP;
  ctx.salinity = m.grid.HYS.SAL;
  ctx.depthMap = f.depthMap;
  // The along-river maps, a plan view of the walk level; the river index
  // goes into the series folder, which may not exist yet (a failure to make
  // it shows when the map is opened).
  ctx.writeMap = [&f](int level, std::span<const float> field, const std::string& path) {
    f.units.CreateOutputFolders();
    peluna_fileio::PRINT_XY(f.units, f.gridView, level + 1, field, path);
  };
  ctx.console = peluna_fileio::ConsoleIfTerminal(0, std::cin);
  peluna_fileio::ReadInitialFile(m, ctx);
}

void RememberTimeSeriesState(peluna::Model& m) {
  const int cell = m.grid.ts.ts3D;
  auto& state = m.cols.tsTransport;
  for (int k = 1; k <= m.cols.na3d; ++k) {
    state[At(k - 1)] = cell >= 0 ? m.WQ3D.a3d(cell, k) : 0.0f;
  }
}

void RememberBenthicReference(peluna::Model& m) {
  const int p = m.grid.ts.ts2D;
  const auto& c = m.config;
  auto first = [&](int count, const std::vector<int>& list) {
    if (count <= 0 || list.empty() || p < 0 || p >= m.WQ3D.sed.rows()) return 0.0f;
    return static_cast<float>(m.WQ3D.sed(p, m.cols.SedColumnOf(list.front())));
  };
  auto& b = m.benthic;
  b.tsSeaBiomass = first(c.nsea, m.cols.colSeagrass);
  b.tsInvBiomass = first(c.ninv, m.cols.colInvert);
  b.tsMacBiomass = first(c.nmac, m.cols.colMacro);
}

void RememberSettledReference(peluna::Model& m) {
  Frame& f = *m.frame;
  f.sedRefMass.assign(At(m.cols.na3d), 0.0f);
  // The settled store holds amounts per point (the bed walk moves amounts),
  // but the resuspension's reference is what the bed holds per unit of its
  // area, as the initial conversion made it: a whole amount would scale the
  // rate by a point's area and lift the bed at once. It is the bed's mean,
  // whatever point the series are written at: the time-series point may lie
  // where the lake has no bed (a boundary-layer slot), and its reference of
  // 0 would switch resuspension off.
  const auto& area = m.grid.DWQ.SEDAREA;
  const int points = std::min(m.WQ3D.sed.rows(), static_cast<int>(area.size()));
  double bed = 0.0;
  for (int p = 0; p < points; ++p) bed += area[At(p)] > 0.0f ? area[At(p)] : 0.0f;
  if (!(bed > 0.0)) return;
  for (int k = 1; k <= m.cols.na3d; ++k) {
    const int sc = m.cols.SedColumnOf(k);
    double held = 0.0;
    for (int p = 0; p < points; ++p) {
      if (area[At(p)] > 0.0f) held += m.WQ3D.sed(p, sc);
    }
    f.sedRefMass[At(k - 1)] = static_cast<float>(held / bed);
  }
}

void WriteConfigReport(peluna::Model& m) {
  Frame& f = *m.frame;
  const auto& ts = m.grid.ts;
  peluna_fileio::ConfigReportInputs in;
  in.depthMap = f.depthMap;
  in.tsLevel = ts.ks;
  in.tsCell = ts.ts3D + 1;
  in.tsPoint = ts.ts2D + 1;
  in.vs = ts.vs + 1;
  in.vss = ts.vss + 1;
  in.vsb = ts.vsb + 1;
  in.vsc = ts.vsc + 1;
  in.vs2 = ts.vs2 + 1;
  in.windSensorHeight = f.sensorHeight;
  for (std::size_t g = 0; g < in.mpbFlag.size() && g < m.run.phytoMPB.size(); ++g) {
    in.mpbFlag[g] = m.run.phytoMPB[g] != 0;
  }
  // Per column, whether some inflow or region of the forcing sets carries it.
  auto carried = [&](std::vector<int>& out, const peluna_fdrout::ForcingSet& set) {
    out.assign(At(m.cols.na3d), 0);
    for (int n = 0; n < set.ndata; ++n) {
      for (int col = 1; col <= m.cols.na3d && col <= set.nident; ++col) {
        if (set.Ivar(n, col) != 0) out[At(col - 1)] = 1;
      }
    }
  };
  carried(f.inflowForced, m.forcing.setBoundary);
  carried(f.forced3D, m.forcing.set3D);
  in.nForcBnd = m.forcing.ninf;
  in.nForc3D = m.forcing.nreg3d;
  in.inflowForced = f.inflowForced;
  in.forced3D = f.forced3D;
  peluna_fileio::WRITEWQCONFIG(m, f.gridView, in, f.units);
}

void SetUpProcesses(peluna::Model& m) {
  Frame& f = *m.frame;
  if (m.sw.simPhyto || m.sw.simZoo) peluna_3dbiology::SETUP_PHYTOPLANKTON(m);
  if (m.sw.simNutrients) peluna_nutrients::SizeChemistryWork(m, m.grid.sgrids);
  if (m.sw.simGeochem) {
    peluna_geochem::SizeGeochemWork(m);
  }
  // The mineral phases settle at the velocity of their database record, by
  // their position in the particulate list.
  f.mineralNames.assign(m.cols.colPICHM.size(), std::string());
  f.mineralVelocity.assign(m.cols.colPICHM.size(), 0.0f);
  if (m.sw.simGeochem) {
    for (const auto& c : m.geochem.gc.allComponents) {
      const auto k = static_cast<std::size_t>(c.wqIndex - 1);
      if (c.CompType != peluna_gcsolver::kPurePhase || c.wqIndex < 1 || k >= f.mineralNames.size() ||
          !f.mineralNames[k].empty()) {
        continue;
      }
      f.mineralNames[k] = c.EltName;
      f.mineralVelocity[k] = c.PPData ? static_cast<float>(c.PPData->SettlingVel) : 0.0f;
    }
  }
  f.settleIn.mineralNames = f.mineralNames;
  f.settleIn.mineralVelocity = f.mineralVelocity;
  // Which columns of the step record the processes leave as new values: those
  // the chemistry closes; every other column holds the step's change.
  const auto& c = m.cols;
  std::vector<std::uint8_t> a3dHolds(At(c.na3d), 0), sedHolds(At(c.na3d + c.na2d), 0);
  auto value = [&](int column) {
    if (column >= 1 && column <= c.na3d) a3dHolds[At(column - 1)] = 1;
  };
  if (m.sw.simNutrients) {
    for (int column : {c.colDO, c.colPO4, c.colNH4, c.colNO3, c.colPIP, c.colPIN, c.colSiO2, c.colBAC}) value(column);
    for (const auto* list : {&c.colPOC, &c.colDOC, &c.colPOP, &c.colPON, &c.colDOP, &c.colDON}) {
      for (int column : *list) value(column);
    }
  }
  if (m.sw.simGeochem) {
    for (int column : c.colPICHM) {
      value(column);
      sedHolds[At(c.SedColumnOf(column) - 1)] = 1;
    }
    const auto first = At(m.geochem.gc.initialDICHMCount);
    for (std::size_t j = first; j < c.colDICHM.size(); ++j) value(c.colDICHM[j]);
  }
  // The extinction column (the last) is the light model's own.
  const auto offsets = [last = At(c.na3d - 1)](const std::vector<std::uint8_t>& holds, std::vector<int>& list) {
    list.clear();
    for (std::size_t j = 0; j < std::min(last, holds.size()); ++j) {
      if (holds[j] != 0) list.push_back(static_cast<int>(j));
    }
  };
  offsets(a3dHolds, f.a3dValueColumns);
  offsets(sedHolds, f.sedValueColumns);
  f.a3dPlan = {};

  // Names of the groups for the settling's debug lines, by group number, as
  // the configuration named them.
  auto& names = f.groupNames;
  names.assign(3, std::vector<std::string>{});
  names[0].assign(m.phyto.groupNames.begin(), m.phyto.groupNames.end());
  names[1].assign(m.zoo.groupNames.begin(), m.zoo.groupNames.end());
  names[2].assign(1, m.fish.jelly.name);
  f.settleIn.phytoNames = names[0];
  f.settleIn.zooNames = names[1];
  f.settleIn.jellyNames = names[2];
}

}  // namespace peluna_main
