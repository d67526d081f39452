// The sediment in the diagenesis mode: every zone carries a column of the
// layered diagenesis model. Its interface node takes the bottom water, the
// column is integrated at the interval of the geochemical equilibration over
// the time since its last run, and its interface fluxes become the zone's
// release rates, whose exchange with the bottom water the mass budget counts
// as its sediment term (the columns lie outside the water body).
//
// Units: the profiles are molar (mol/m^3 = umol/cm^3); a column whose molar
// mass exceeds 1 enters divided by it and its release leaves multiplied by
// it. The diagenesis model works in cm and years: its fluxes in umol/cm^2/yr
// become amounts per m^2 of bed per day.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Molar masses above these enter the model divided by them: at
// initialisation and at the interface of every run.
constexpr float kMolarInitial = 1.001f;
constexpr float kMolarInterface = 1.0001f;
// Pressure per m of depth, in the units of the diffusion coefficients.
constexpr float kPressurePerDepth = 0.001025f;
// Phosphate sorbs onto the solids only above this sum of iron hydroxide and
// oxygen.
constexpr float kSorptionThreshold = 0.1f;
// The diagenesis model's year.
constexpr double kSecondsPerYear = 365.25 * 86400.0;
// The model's flux in umol/cm^2/yr as mol per m^2 per day.
constexpr float kFluxToRate = 1.0e-6f * 100.0f * 100.0f / 365.25f;

// Steps between two runs: the interval of the geochemical equilibration,
// DTgch (days) over DT (s), truncated and at least 1; a run on the steps
// whose number matches the phase modulo the interval.
int RunInterval(const peluna::Model& m) {
  const double steps = static_cast<double>(m.config.DTgch) * 86400.0 / static_cast<double>(m.run.DT);
  if (!(steps >= 1.0)) return 1;
  if (steps >= 2147483647.0) return 2147483647;
  return static_cast<int>(steps);
}

bool IsRunStep(int step, int interval, int stepPhase) {
  const int phase = ((stepPhase % interval) + interval) % interval;
  return step % interval == phase;
}

float MolWeight(const peluna::Model& m, int column) { return m.ident.iden3D[At(column - 1)].MolWeight; }

// The bottom cells of zone z in the coupling's list.
std::span<const int> BottomCells(peluna::Model& m, int z) {
  auto& c = m.sediment.candi;
  std::copy(m.grid.SED2BOT.begin(), m.grid.SED2BOT.begin() + m.grid.sgrids, c.points.begin());
  return FINDBOTCELLS(m, c.points, z);
}

// A per-cell value averaged over the bottom cells by bed area.
template <class CellValue>
double BottomMean(peluna::Model& m, std::span<const int> cells, CellValue value) {
  auto& values = m.sediment.candi.cellValues;
  for (std::size_t k = 0; k < cells.size(); ++k) values[k] = value(At(cells[k]));
  return AVGBOTCELLS(m, std::span<const float>(values.data(), cells.size()), cells);
}

void Equilibrate(peluna::Model& m, bool initial) {
  auto& c = m.sediment.candi;
  if (!m.sw.simGeochem) return;  // nothing to speciate
  if (c.equilibrate == nullptr) {
    zlt::Stop("GETCANDISEDFLUXES:  the pore-water equilibration of the geochemistry is not connected");
  }
  c.equilibrate(m, c.profile, c.sedLayerList, c.nodeTemperature, initial);
}

// The profile table from conc and back: node l is row l, species v column
// SedColMap(v).
void ProfileFromColumn(peluna::Model& m, bool clampNegative) {
  auto& s = m.sediment;
  auto& cm = m.candi;
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int j = s.ColumnOf(v);
    if (j == 0) continue;
    const bool keepSign = !clampNegative || j == s.colCHGBAL;
    for (int l = 0; l < cm.npts; ++l) {
      const auto x = static_cast<float>(cm.C(v, l));
      s.candi.profile(l, j) = keepSign ? x : std::max(x, 0.0f);
    }
  }
}
void ColumnFromProfile(peluna::Model& m) {
  auto& s = m.sediment;
  auto& cm = m.candi;
  for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
    const int j = s.ColumnOf(v);
    if (j == 0) continue;
    for (int l = 0; l < cm.npts; ++l) cm.C(v, l) = s.candi.profile(l, j);
  }
}

void StoreColumn(peluna::Model& m, int z) {
  auto& s = m.sediment;
  for (int l = 0; l < m.candi.npts; ++l) {
    for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) s.Data(z, l + 1, v) = static_cast<float>(m.candi.C(v, l));
  }
}

void ZeroRates(peluna::Model& m, int point) {
  for (int j = 1; j <= m.sediment.na3d; ++j) m.sediment.DissFlux(point, j) = 0.0f;
}

void SetInterfaceNode(peluna::Model& m, int z, std::span<const int> L) {
  auto& s = m.sediment;
  auto& cm = m.candi;
  // Node 1 takes the plain mean of the bottom water, molar and never
  // negative except for the charge balance.
  for (int i = s.sedVarFirst; i <= s.sedVarLast; ++i) {
    const int j = s.ColumnOf(i);
    if (j == 0) continue;
    double sum = 0.0;
    for (const int cell : L) sum += m.WQ3D.a3d(cell, j);
    const double mean = sum / static_cast<double>(L.size());
    const float M = MolWeight(m, j);
    double value = M > kMolarInterface ? mean / M : mean;
    if (!(M <= kMolarInterface && j == s.colCHGBAL)) value = std::max(value, 0.0);
    cm.C(i, 0) = value;
  }
  // The organic pools and the chemistry at the interface: as at the zone's
  // own set-up (one diagenesis model serves every zone, so its saved
  // boundary would be the last zone's), or the gradient-free continuation of
  // node 2.
  const int ibc2 = cm.k.ibc2;
  if (ibc2 != 1 && ibc2 != 2) return;
  auto pool = [&](int j) {
    if (j <= 0) return;
    const int i = j - 1;
    cm.C(i, 0) = ibc2 == 1 ? s.candi.zoneBoundary[At(z) * At(cm.nspec) + At(i)] : static_cast<double>(s.Data(z, 2, i));
  };
  const auto& cols = m.cols;
  for (const auto* pair : {&cols.colPOC, &cols.colPON, &cols.colPOP}) {
    for (const int j : *pair) pool(j);
  }
  for (const int j : cols.colDOCHM) pool(j);
  for (const int j : cols.colPICHM) pool(j);
}

// Phosphate sorbs onto the solids below the interface while iron hydroxide
// and oxygen remain, and is freed where they are used up. Without the iron
// species the oxygen alone decides.
void SorptionSwitch(peluna::Model& m) {
  auto& cm = m.candi;
  const int pip = m.cols.colPIP;
  if (pip <= 0) return;
  const int p = pip - 1;
  for (int k = 1; k < cm.npts; ++k) {
    const double oxidant = (cm.candiMnFe ? cm.C(cm.ixFeOH3, k) : 0.0) + cm.C(cm.ixDO, k);
    if (oxidant <= static_cast<double>(kSorptionThreshold)) {
      cm.C(cm.ixPO4, k) += cm.C(p, k);
      cm.C(p, k) = 0.0;
    } else {
      cm.C(p, k) += cm.C(cm.ixPO4, k);
      cm.C(cm.ixPO4, k) = 0.0;
    }
  }
}

// The report files of one run, rewritten for every zone; discarded without
// an output registry.
struct RunReports {
  std::ostream discard{nullptr};
  std::ostream* report = &discard;
  std::ostream* rates = &discard;

  RunReports(peluna::Model& m, peluna_units::Units* units) {
    const auto& c = m.sediment.candi;
    if (units == nullptr || c.reportUnit < 0 || c.ratesUnit < 0) return;
    const peluna_units::UnitId reportId{c.reportUnit}, ratesId{c.ratesUnit};
    if (units->Open(reportId, peluna_units::Mode::Replace) == 0) report = &units->Stream(reportId);
    if (units->Open(ratesId, peluna_units::Mode::Replace) == 0) rates = &units->Stream(ratesId);
  }
};

}  // namespace

void ConfigureDiagenesisSediment(peluna::Model& m) {
  auto& s = m.sediment;
  const int na3d = m.cols.na3d;
  const auto& k = m.constants.sediment.diagenesis;
  if (m.config.pmode) zlt::Out() << "      Configuring CANDI...\n";
  std::vector<std::string> names;
  std::vector<int> kinds;
  for (int c = 0; c < na3d; ++c) {
    names.push_back(m.ident.iden3D[At(c)].name);
    kinds.push_back(m.ident.iden3D[At(c)].kindFlag);
  }
  std::vector<std::string> elements;
  if (m.sw.simGeochem) {
    for (const auto& comp : m.geochem.gc.allComponents) elements.push_back(comp.EltName);
  }
  // Each biologically active component: particulate organic form, dissolved
  // organic form and the dissolved component they mineralise into.
  std::vector<peluna_candi::OrganicChain> chains;
  if (m.sw.simOrgChm) {
    const auto& cols = m.cols;
    const auto& org = m.geochem.OrgChm;
    for (std::size_t i = 0; i < org.size() && i < cols.colPOCHM.size() && i < cols.colDOCHM.size(); ++i) {
      if (org[i] < 1 || At(org[i]) > cols.colDICHM.size()) continue;
      chains.push_back({cols.colPOCHM[i] - 1, cols.colDOCHM[i] - 1, cols.colDICHM[At(org[i] - 1)] - 1});
    }
  }
  const int nspec = peluna_candi::configureCANDI(m.candi, k, k.maxnpts, na3d, names, kinds, elements, chains);
  const int zones = m.grid.sgrids;
  s.nSedZones = zones;
  s.nSedLayers = m.candi.npts;
  s.nSedVars = nspec;
  s.sedVarFirst = 0;
  s.sedVarLast = nspec - 1;
  s.na3d = na3d;
  s.SubstrateType.assign(At(zones), 1);
  s.DissFluxRates.assign(At(zones) * At(na3d), 0.0f);
  s.XSedFlux.assign(At(na3d), 0.0f);
  s.XSedFluxi.assign(At(na3d), 0.0f);
  s.SedimentData.assign(At(zones) * At(s.nSedLayers) * At(nspec), 0.0f);
  // The species are the 3-D columns in their order.
  s.SedColMap.resize(At(nspec));
  for (int v = 0; v < nspec; ++v) s.SedColMap[At(v)] = v + 1;

  auto& c = s.candi;
  c.stepCounter = 0;
  c.sedLayerList.resize(At(s.nSedLayers));
  for (int l = 0; l < s.nSedLayers; ++l) c.sedLayerList[At(l)] = l;
  c.points.assign(At(zones), 0);
  c.cellValues.assign(At(std::max(m.grid.ngrids, zones)), 0.0f);
  c.topValues.assign(At(nspec), 0.0);
  c.zoneBoundary.assign(At(zones) * At(nspec), 0.0);
  c.sedValues.assign(At(nspec), 0.0);
  c.nodeTemperature.assign(At(s.nSedLayers), 0.0f);
  c.profile.Allocate(s.nSedLayers, na3d);
  if (m.config.pmode) zlt::Out() << "      CANDI configured OK\n";
}

std::span<const int> FINDBOTCELLS(const peluna::Model& m, std::span<int> points, int zone) {
  const int v = points[At(zone)];
  std::size_t count = 0;
  for (const int p : points) {
    if (p == v) ++count;
  }
  std::fill(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count), v);
  const auto found = points.first(count);
  double thickness = 0.0;
  for (const int cell : found) thickness += m.grid.DWQ.DZ[At(cell)];
  if (thickness < 0.0) return {};
  return found;
}

float AVGBOTCELLS(const peluna::Model& m, std::span<const float> values, std::span<const int> cells) {
  const std::size_t n = values.size();
  if (n == 1) return values[0];
  const auto& area = m.grid.DWQ.SEDAREA;
  double A = 0.0;
  for (std::size_t i = 0; i < n; ++i) A += area[At(m.grid.BOT2SED[At(cells[i])])];
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Cells without bed area give their plain mean.
    const double w = A > 0.0 ? area[At(m.grid.BOT2SED[At(cells[i])])] / A : 1.0 / static_cast<double>(n);
    sum += values[i] * w;
  }
  return static_cast<float>(sum);
}

void InitialDiagenesisSediment(peluna::Model& m) {
  auto& s = m.sediment;
  auto& c = s.candi;
  auto& cm = m.candi;
  zlt::Out() << "      Initialising CANDI...\n";
  c.stepCounter = 0;
  for (int z = 0; z < s.nSedZones; ++z) {
    zlt::Out() << "        Call initialiseCANDI @ sedpoint: " << ffmt::I(z + 1, 5) << "/" << ffmt::I(s.nSedZones, 5)
               << '\n';
    const auto L = BottomCells(m, z);
    if (L.empty()) continue;
    const double n = static_cast<double>(L.size());
    for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
      const int j = s.ColumnOf(v);
      double water = 0.0, settled = 0.0;
      for (const int cell : L) {
        water += m.WQ3D.a3d(cell, j);
        settled += m.WQ3D.sed(m.grid.BOT2SED[At(cell)], m.cols.SedColumnOf(j));
      }
      water /= n;
      settled /= n;
      const float M = MolWeight(m, j);
      if (M > kMolarInitial) {
        water /= M;
        settled /= M;
      }
      c.topValues[At(v)] = water;
      c.sedValues[At(v)] = settled;
    }
    // The particulate chemistry enters with its settled value at the
    // interface too.
    for (const int j : m.cols.colPICHM) c.topValues[At(j - 1)] = c.sedValues[At(j - 1)];
    peluna_candi::INITIALISECANDI(cm, c.topValues, c.sedValues);
    std::copy(cm.cBoundary.begin(), cm.cBoundary.end(), c.zoneBoundary.begin() + static_cast<std::ptrdiff_t>(z * cm.nspec));
    const double T = BottomMean(m, L, [&](std::size_t cell) { return m.grid.HYS.TEMP[cell]; });
    std::fill(c.nodeTemperature.begin(), c.nodeTemperature.end(), static_cast<float>(T));
    if (m.sw.simGeochem) {
      ProfileFromColumn(m, false);
      Equilibrate(m, true);
      ColumnFromProfile(m);
    }
    StoreColumn(m, z);
  }
  zlt::Out() << "      CANDI initialised OK\n";
}

void GETCANDISEDFLUXES(peluna::Model& m, int step, int stepPhase, peluna_units::Units* units) {
  auto& s = m.sediment;
  auto& c = s.candi;
  auto& cm = m.candi;
  peluna::DebugLine(m.debug, "Getting CANDI sed flux rates");
  ++c.stepCounter;
  if (!IsRunStep(step, RunInterval(m), stepPhase)) return;

  // The columns advance over the lake's time since their last run, so that
  // the sediment keeps pace with the water whatever the interval.
  const double period = static_cast<double>(c.stepCounter) * static_cast<double>(m.run.DT) / kSecondsPerYear;
  const auto& area = m.grid.DWQ.SEDAREA;
  for (int z = 0; z < s.nSedZones; ++z) {
    if (s.SubstrateType[At(z)] == 0) {  // no active sediment
      ZeroRates(m, z);
      continue;
    }
    const auto L = BottomCells(m, z);
    if (L.empty()) continue;
    double A = 0.0;
    for (const int cell : L) A += area[At(m.grid.BOT2SED[At(cell)])];
    if (!(A > 0.0)) {
      for (const int cell : L) ZeroRates(m, m.grid.BOT2SED[At(cell)]);
      continue;
    }
    if (m.config.pmode) {
      std::string line = "      Call doCANDI @ sedpoint: " + ffmt::I(z + 1, 5) + "/" + ffmt::I(s.nSedZones, 5);
      zlt::Out() << line << '\n';
      peluna::DebugLine(m.debug, line);
    }
    for (int k = 0; k < cm.npts; ++k) {
      for (int i = s.sedVarFirst; i <= s.sedVarLast; ++i) cm.C(i, k) = s.Data(z, k + 1, i);
    }
    const auto& g = m.grid;
    cm.salinity = BottomMean(m, L, [&](std::size_t cell) { return g.HYS.SAL[cell]; });
    cm.temperature = BottomMean(m, L, [&](std::size_t cell) { return g.HYS.TEMP[cell]; });
    // The depth of the bed: the bottom face of the bottom cells.
    const double depth = BottomMean(m, L, [&](std::size_t cell) { return g.DWQ.LZ[cell] + g.DWQ.DZ[cell]; });
    cm.pressure = static_cast<double>(static_cast<float>(depth)) * static_cast<double>(kPressurePerDepth);
    cm.fg0 = static_cast<double>(1.0e-6f) / c.stepCounter;
    SetInterfaceNode(m, z, L);
    // The burial of solids and the pore water's advection stay those of the
    // configured burial velocity at depth (w00) and ventilation, as the
    // sediment properties gave them.
    if (m.sw.simGeochem) {
      std::fill(c.nodeTemperature.begin(), c.nodeTemperature.begin() + cm.npts, static_cast<float>(cm.temperature));
      ProfileFromColumn(m, true);
      Equilibrate(m, false);
      ColumnFromProfile(m);
    }
    SorptionSwitch(m);
    {
      RunReports files(m, units);
      peluna_candi::doCANDI(cm, *files.report, *files.rates, period);
    }
    StoreColumn(m, z);
    for (int i = s.sedVarFirst; i <= s.sedVarLast; ++i) {
      const int j = s.ColumnOf(i);
      if (j == 0) continue;
      float r = 0.0f;
      if (m.ident.iden3D[At(j - 1)].kindFlag == peluna::kDissolved) {
        r = static_cast<float>(-peluna_candi::DFLUXES(cm, 1, i) * MolWeight(m, j) * kFluxToRate);
      }
      for (const int cell : L) s.DissFlux(m.grid.BOT2SED[At(cell)], j) = r;
    }
  }
  c.stepCounter = 0;
}

}  // namespace peluna_sediment
