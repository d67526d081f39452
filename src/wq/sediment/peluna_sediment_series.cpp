// The sediment's set-up and its time series: one file per sediment variable
// under Files/Sediment/, a row of the layer values of one sediment point per
// output time.
#include <algorithm>
#include <cstddef>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Values beyond this many per line continue on the next, which starts again
// with the wide first field.
constexpr int kValuesPerLine = 100;

// A row: first in a 13.5 field, then the values (13.4 or 11.4 wide), a new
// line after every kValuesPerLine values, whose first value again takes the
// 13.5 field.
void AppendRow(std::string& out, double first, std::span<const float> values, int width) {
  out.clear();
  ffmt::AppendE(out, first, 13, 5);
  int onLine = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (onLine == kValuesPerLine) {
      out += '\n';
      ffmt::AppendE(out, values[i], 13, 5);
      onLine = 0;
      continue;
    }
    ffmt::AppendE(out, values[i], width, 4);
    ++onLine;
  }
  out += '\n';
}

std::string Trimmed(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

void ConfigureSediment(peluna::Model& m, peluna_units::Units& units) {
  if (m.config.pmode) zlt::Out() << "    Configuring sediment...\n";
  CheckSedimentServices(m);
  auto& s = m.sediment;
  if (m.sw.simCANDI) {
    ConfigureDiagenesisSediment(m);
    s.candi.reportUnit = units.Id(peluna_candi::kReportFile).index;
    s.candi.ratesUnit = units.Id(peluna_candi::kRatesFile).index;
  } else {
    ConfigureStaticSediment(s, m.grid.sgrids, m.cols.na3d);
    s.releaseT.Size(At(std::max(m.grid.ngrids, 0)));
    // The geochemistry turns its minerals' settled changes into new values
    // before the sediment step (the state then takes the record's value).
    if (m.sw.simGeochem) {
      for (const int col : m.cols.colPICHM) {
        if (col >= s.sedVarFirst && col <= s.sedVarLast) s.recordHoldsValue[At(col - s.sedVarFirst)] = 1;
      }
    }
  }
  s.colCHGBAL = ChargeBalanceColumn(m);
  s.bottomCells.reserve(At(std::max(m.grid.ngrids, 0)));
  s.bottomRuns.reserve(At(std::max(m.grid.ngrids, 0)));
  for (auto* v : {&s.bottomDz, &s.bottomArea, &s.bottomFracDt}) v->reserve(At(std::max(m.grid.ngrids, 0)));
  if (m.sw.simASS) {
    auto& a = s.ass;
    const auto n = At(m.grid.sgrids);
    for (auto* v : {&a.assBathy, &a.assArea, &a.assLevel, &a.assMaxLevel, &a.assAcidity, &a.assStore}) {
      v->assign(n, 0.0f);
    }
    for (auto* v : {&a.prevExposed, &a.exposed, &a.covered}) v->assign(n, 0);
    a.row.reserve(13 * 17 + 1);
    a.seriesUnit = units.Id("Files/AcidSulfateSoils.ITS").index;
  }
  SETUPSEDIMENTTSFILES(m, units);
  zlt::Out() << "    Sediment configured OK\n\n";
}

void SETUPSEDIMENTTSFILES(peluna::Model& m, peluna_units::Units& units) {
  auto& s = m.sediment;
  s.sedTSUnit.assign(At(s.na3d), -1);
  std::string row;
  // The static layer, or the depth of every diagenesis node (cm).
  std::vector<float> depths(At(s.nSedLayers), 1.0f);
  if (m.sw.simCANDI) {
    for (int l = 0; l < s.nSedLayers; ++l) depths[At(l)] = static_cast<float>(m.candi.depth[At(l)]);
  }
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int col = s.ColumnOf(v);
    const std::string name = "Files/Sediment/" + Trimmed(m.ident.iden3D[At(col - 1)].name) + ".SED";
    const auto id = units.Id(name);
    if (units.Open(id, peluna_units::Mode::Replace) != 0) {
      zlt::Out() << " SetupSedimentTSFiles(): Error on attempt to open SED var file:" << ffmt::LeftIn(name, 30)
                 << "\n   Make sure the directory ./Files/Sediment/ exists\n";
      zlt::Stop(" STOPPING!");
    }
    s.sedTSUnit[At(col - 1)] = id.index;
    units.Write(id, "%! PELUNA Sediment Time Series File: " + ffmt::RightIn(ffmt::LeftIn(name, 30), 40) + "\n");
    units.Write(id, "%!   1st column is time, remainder " + ffmt::I(s.nSedLayers, 3) +
                        " columns correspond to each sed layer\n");
    units.Write(id, "%!   1st row is layer depths (cm)\n");
    AppendRow(row, 0.0, depths, 11);
    units.Write(id, row);
  }
  s.seriesRow.reserve(At(13 * (s.nSedLayers + 2)));
  s.seriesValues.assign(At(s.nSedLayers), 0.0f);
}

void OUTPUTSEDIMENTTSFILES(peluna::Model& m, peluna_units::Units& units, int point, double time) {
  auto& s = m.sediment;
  const auto& area = m.grid.DWQ.SEDAREA;
  if (m.debug.file) {
    peluna::DebugLine(m.debug, "    Sediment TS Output ... " + ffmt::I(point + 1, 5));
    peluna::DebugLine(m.debug, "");
  }
  if (point < 0 || point >= m.grid.sgrids || At(point) >= area.size() || !(area[At(point)] > 0.0f)) {
    const std::string line = "WARNING: Sediment output TS point invalid or has zero area; " + ffmt::I(point + 1, 5);
    zlt::Out() << line << "\n\n";
    peluna::DebugLine(m.debug, line);
    peluna::DebugLine(m.debug, "");
    return;
  }
  // A zone's store holds its layers one after the other, each with every
  // variable: a variable's profile is every nSedVars-th value.
  auto& values = s.seriesValues;
  values.resize(At(s.nSedLayers));  // sized at set-up
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int col = s.ColumnOf(v);
    // Molar profiles are reported in the mass units of their column.
    const float M = m.ident.iden3D[At(col - 1)].MolWeight;
    const float scale = m.sw.simCANDI && M > 1.001f ? M : 1.0f;
    for (int l = 0; l < s.nSedLayers; ++l) values[At(l)] = s.Data(point, l + 1, v) * scale;
    AppendRow(s.seriesRow, time, values, 13);
    units.Write(peluna_units::UnitId{s.sedTSUnit[At(col - 1)]}, s.seriesRow);
  }
  if (m.debug.file) {
    peluna::DebugLine(m.debug, "    Sediment TS Output OK ");
    peluna::DebugLine(m.debug, "");
  }
}

}  // namespace peluna_sediment
