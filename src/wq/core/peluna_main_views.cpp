// The views of the grid that the processes read, built in one place from the
// grid records and the frame's work arrays.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_main {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

// The wet mask as the output writers read it: the cell itself when wet,
// kNoCell when dry (the grid marks a dry cell with 0).
void WetMask(Frame& f, const peluna::Grid& g) {
  for (int c = 0; c < g.ngrids; ++c) f.wetOrNone[At(c)] = g.WPM[At(c)] != 0 ? c : peluna::kNoCell;
}

// The stream of a series file when it is open, else null (its rows dropped).
std::ostream* StreamOf(peluna_units::Units& units, peluna_units::UnitId id) {
  return id.valid() && units.IsOpen(id) ? &units.Stream(id) : nullptr;
}

void Streams(std::vector<std::ostream*>& out, peluna_units::Units& units,
             const std::vector<peluna_units::UnitId>& ids) {
  out.clear();
  for (const auto id : ids) out.push_back(StreamOf(units, id));
}

}  // namespace

void BuildViews(peluna::Model& m) {
  Frame& f = *m.frame;
  peluna::Grid& g = m.grid;
  auto& dwq = g.DWQ;
  auto& hys = g.HYS;
  const std::size_t n = At(g.ngrids), nb = At(g.bgrids), ns = At(g.sgrids);

  // Arrays of the grid that a mapping may leave short.
  if (hys.DENSITY.size() != n) hys.DENSITY.assign(n, 0.0f);
  if (hys.VWIND.size() != nb) hys.VWIND.assign(nb, 0.0f);
  if (dwq.SEDAREA.size() != ns) dwq.SEDAREA.assign(ns, 0.0f);

  f.allCells.resize(n);
  for (std::size_t c = 0; c < n; ++c) f.allCells[c] = static_cast<int>(c);
  f.allPoints.resize(ns);
  for (std::size_t p = 0; p < ns; ++p) f.allPoints[p] = static_cast<int>(p);
  f.vecWork.assign(std::max(n, g.vec.size()), peluna::kNoCell);
  f.cellsInOrder = m.run.DriverID == peluna::kDriverTOVRAL && g.zn > 0 && g.xn > 0 &&
                   g.vec.size() == At(g.xn) * At(g.zn) && g.vec.size() == n;
  for (std::size_t c = 0; c < g.vec.size() && f.cellsInOrder; ++c) f.cellsInOrder = g.vec[c] == static_cast<int>(c);
  f.wetRows.rows = g.zn;
  f.wetRows.firstWet.assign(f.cellsInOrder ? At(g.xn) : 0, 0);
  f.v2dWork.assign(std::max(ns, nb), peluna::kNoCell);
  f.bottomCells.assign(f.v2dWork.size(), 0);
  for (auto* v : {&f.stress, &f.stress1, &f.stress2}) v->assign(f.v2dWork.size(), 0.0f);
  f.stressPoint.assign(ns, 0.0f);
  f.stressRows.assign(f.v2dWork.size(), 0);
  f.stressRowsWritten = 0;
  f.stressRowsKnown = false;
  f.surfaceOfCell.assign(n, peluna::kNoCell);
  f.surfaceOfList.assign(At((g.ngrids + std::max(g.zn, 1) - 1) / std::max(g.zn, 1)), peluna::kNoCell);
  // The reports of the initialisation read it before the first step.
  f.wetOrNone.assign(n, peluna::kNoCell);
  WetMask(f, g);
  f.botCellOfCol.assign(nb, peluna::kNoCell);
  f.surfCellOfCol.assign(nb, peluna::kNoCell);
  f.ghostOfCol.assign(nb, peluna::kNoCell);
  f.surfaceViewsEdition = 0;
  for (auto* v : {&f.parTop, &f.parBot, &f.parKd, &f.uva, &f.uvb, &f.uvaK, &f.uvbK, &f.extinction}) {
    v->assign(n, 0.0f);
  }
  // The light views are made anew: no block of them stands.
  std::fill(m.light.viewsBlockDark.begin(), m.light.viewsBlockDark.end(), std::uint8_t{0});
  f.tsPrev.assign(At(m.cols.na3d), 0.0f);
  // The step record, at its largest: every cell listed.
  const int na3d = m.cols.na3d, na2d = m.cols.na2d;
  if (m.WQ3F.a3d.rows() != static_cast<int>(f.vecWork.size()) || m.WQ3F.a3d.cols() != na3d) {
    m.WQ3F.a3d.Allocate(static_cast<int>(f.vecWork.size()), na3d);
  }
  if (m.WQ3F.sed.rows() != g.sgrids || m.WQ3F.sed.cols() != na3d + na2d) m.WQ3F.sed.Allocate(g.sgrids, na3d + na2d);
  // Per sediment point, the columns from the extinction's on.
  f.settledKept.assign(At(g.sgrids) * At(na2d + std::min(na3d, 1)), 0.0);
  const int bufCols = m.config.nfsh + peluna::kNumStepBufSlots;
  if (m.WQ3F.buf.rows() != g.bgrids || m.WQ3F.buf.cols() != bufCols) m.WQ3F.buf.Allocate(g.bgrids, bufCols);
  f.solids.assign(n * At(m.config.nsol), 0.0f);
  f.domainMeans.assign(At(m.cols.na3d), 0.0f);
  m.cols.tsTransport.resize(At(m.cols.na3d), 0.0f);
  m.cols.tsTransportWeighted.resize(At(m.cols.na3d), 0.0f);

  // The output layer's view.
  auto& v = f.gridView;
  v.xn = g.xn;
  v.yn = g.yn;
  v.zn = g.zn;
  v.ngrids = g.ngrids;
  v.ngrids2d = g.bgrids;
  v.sgrids = g.sgrids;
  v.FSM = g.FSM;
  v.FSMb = g.FSMb;
  v.colMap = g.colMap;
  v.CELL2PT = g.CELL2COL;
  v.BOT2SED = g.BOT2SED;
  v.WPM = f.wetOrNone;
  v.KM1 = g.KM1;
  v.SED2BOT = g.SED2BOT;
  v.vec = g.vec;
  v.v2d = g.v2d;
  v.DX = dwq.DX;
  v.DY = dwq.DY;
  v.DZ = dwq.DZ;
  v.LZ = dwq.LZ;
  v.sedArea = dwq.SEDAREA;
  v.fetchValues = dwq.FETCH.size();

  // The initial conditions' view.
  auto& ig = f.initGrid;
  ig.grid = &g;
  ig.DriverID = m.run.DriverID;
  ig.FSM = g.FSM;
  ig.FSMb = g.FSMb;
  ig.WPM = g.WPM;
  ig.vec = g.vec;
  ig.KM1 = g.KM1;
  ig.KP1 = g.KP1;
  ig.BOT2SED = g.BOT2SED;
  ig.bndCellsB = {};
  ig.LZ = dwq.LZ;
  ig.DZ = dwq.DZ;
  // Levels from the surface down: under NAVRO they count from the bottom.
  ig.kstart = g.ktop;
  ig.kend = g.kbot;
  ig.kstep = g.kdir;

  // The per-step services.
  auto& c = f.cell;
  c.DZ = dwq.DZ;
  c.LZ = dwq.LZ;
  c.area = dwq.AREA;
  c.planArea = dwq.PLANAREA;
  c.DX = dwq.DX;
  c.DY = dwq.DY;
  c.KM1 = g.KM1;
  c.BOT2SED = g.BOT2SED;
  c.WPM = g.WPM;
  c.temp = hys.TEMP;
  c.salt = hys.SAL;
  c.uVel = hys.U;
  c.vVel = hys.V;
  c.wVel = hys.W;
  c.density = hys.DENSITY;
  c.windX = hys.UWIND;
  c.windY = hys.VWIND;
  c.surfCell = f.surfCellOfCol;
  c.fetch = dwq.FETCH;
  c.SED2BOT = g.SED2BOT;
  c.sedArea = dwq.SEDAREA;

  // Settling.
  auto& s = f.settle;
  s.DriverID = m.run.DriverID;
  s.bbl = m.run.bblMixing;
  s.zn = g.zn;
  s.DT = m.run.DT;
  s.itsf = m.config.itsf;
  s.DZ = dwq.DZ;
  s.LZ = dwq.LZ;
  s.DX = dwq.DX;
  s.DY = dwq.DY;
  s.area = dwq.AREA;
  s.planArea = dwq.PLANAREA;
  s.KM1 = g.KM1;
  s.KP1 = g.KP1;
  s.CELL2COL = g.CELL2COL;
  s.BOT2SED = g.BOT2SED;
  s.temp = hys.TEMP;
  s.density = hys.DENSITY;
  s.par = f.parTop;
  s.sedArea = dwq.SEDAREA;
  s.botCell = f.botCellOfCol;
  s.surfCell = f.surfCellOfCol;
  s.ghostCell = f.ghostOfCol;

  // The water-column biology.
  auto& b = f.bio;
  b.temperature = hys.TEMP;
  b.salinity = hys.SAL;
  b.density = hys.DENSITY;
  b.DZ = dwq.DZ;
  b.layerArea = dwq.AREA;
  b.dx = dwq.DX;
  b.dy = dwq.DY;
  b.parTop = f.parTop;
  b.parBot = f.parBot;
  b.parKd = f.parKd;
  b.bot2sed = g.BOT2SED;
  b.surfaceOf = f.surfaceOfCell;
  b.KM1 = g.KM1;
  b.sed2bot = g.SED2BOT;
  b.sedArea = dwq.SEDAREA;
  b.tsCellChange = m.cols.tsTransport;
  b.tsDomainChange = m.cols.tsTransportWeighted;

  // The chemistry and the sediment.
  auto& ph = f.chem;
  ph.temperature = hys.TEMP;
  ph.salinity = hys.SAL;
  ph.DZ = dwq.DZ;
  ph.planArea = dwq.AREA;
  ph.topArea = dwq.PLANAREA;
  ph.sedArea = dwq.SEDAREA;
  ph.BOT2SED = g.BOT2SED;
  ph.SED2BOT = g.SED2BOT;
  ph.stress = f.stressPoint;
  ph.windU = hys.UWIND;
  ph.windV = hys.VWIND;
  ph.uvaLight = f.uva;
  ph.tsPointChange = m.cols.tsTransport;
  ph.tsDomainChange = m.cols.tsTransportWeighted;

  // The time series.
  auto& se = f.series;
  se.temperature = hys.TEMP;
  se.salinity = hys.SAL;
  se.DX = dwq.DX;
  se.DY = dwq.DY;
  se.DZ = dwq.DZ;
  se.layerArea = dwq.AREA;
  se.LZ = dwq.LZ;
  se.BOT2SED = g.BOT2SED;
  se.extinctionPAR = f.parKd;
  se.lightPAR = f.parTop;
  se.sedArea = dwq.SEDAREA;

  f.physics.temperature = hys.TEMP;
  f.physics.salinity = hys.SAL;
  f.physics.density = hys.DENSITY;
  f.physics.windU = hys.UWIND;
  f.physics.windV = hys.VWIND;
}

// The open series files, once the catalogue is open.
void BindSeriesStreams(peluna::Model& m) {
  Frame& f = *m.frame;
  auto& u = f.units;
  using peluna_fileio::Series;
  f.hydroFiles = {StreamOf(u, f.ts[Series::HydrodynamicsWC]), StreamOf(u, f.ts[Series::HydrodynamicsITS]),
                  StreamOf(u, f.ts[Series::HydrodynamicsVAR])};
  f.solidsFiles = {StreamOf(u, f.ts[Series::SuspSolidsWC]), StreamOf(u, f.ts[Series::SuspSolidsITS])};
  auto& files = f.chem.files;
  files.oxygenWC = StreamOf(u, f.ts[Series::OxygenWC]);
  files.oxygenITS = StreamOf(u, f.ts[Series::OxygenITS]);
  files.phosphorusWC = StreamOf(u, f.ts[Series::PhosphorusWC]);
  files.phosphorusSED = StreamOf(u, f.ts[Series::PhosphorusSED]);
  files.phosphorusITS = StreamOf(u, f.ts[Series::PhosphorusITS]);
  files.nitrogenWC = StreamOf(u, f.ts[Series::NitrogenWC]);
  files.nitrogenSED = StreamOf(u, f.ts[Series::NitrogenSED]);
  files.nitrogenITS = StreamOf(u, f.ts[Series::NitrogenITS]);
  files.silicaWC = StreamOf(u, f.ts[Series::SilicaWC]);
  files.bacteriaWC = StreamOf(u, f.ts[Series::BacteriaWC]);
  files.bacteriaITS = StreamOf(u, f.ts[Series::BacteriaITS]);
  files.carbonOrgWC = StreamOf(u, f.ts[Series::CarbonOrgWC]);
  files.carbonOrgITS = StreamOf(u, f.ts[Series::CarbonOrgITS]);
  files.carbonInorgWC = StreamOf(u, f.ts[Series::CarbonInorgWC]);
  files.carbonInorgITS = StreamOf(u, f.ts[Series::CarbonInorgITS]);

  Streams(f.gchWC, u, f.ts.gchWC);
  Streams(f.gchITS, u, f.ts.gchITS);
  Streams(f.pathWC, u, f.ts.pathWC);
  Streams(f.pathITS, u, f.ts.pathITS);
  Streams(f.phytoWC, u, f.ts.phyWC);
  Streams(f.phytoITS, u, f.ts.phyITS);
  Streams(f.toxinWC, u, f.ts.txWC);
  Streams(f.icWC, u, f.ts.icWC);
  Streams(f.inWC, u, f.ts.inWC);
  Streams(f.ipWC, u, f.ts.ipWC);
  auto& b = f.bio;
  b.phytoplanktonWC = StreamOf(u, f.ts[Series::Phytoplankton]);
  b.toxinWC = f.toxinWC;
  b.phytoWC = f.phytoWC;
  b.phytoITS = f.phytoITS;
  b.internalCarbonWC = f.icWC;
  b.internalNitrogenWC = f.inWC;
  b.internalPhosphorusWC = f.ipWC;

  auto& zoo = m.zoo.files;
  zoo.zooplanktonWC = StreamOf(u, f.ts[Series::Zooplankton]);
  zoo.grazingWC = StreamOf(u, f.ts[Series::ZoopGrazing]);
  zoo.carbonFluxWC = StreamOf(u, f.ts[Series::ZoopCarbonFlux]);
  Streams(zoo.groupWC, u, f.ts.zooWC);
  Streams(zoo.groupITS, u, f.ts.zooITS);
  auto& fish = m.fish.files;
  fish.fishWC = StreamOf(u, f.ts[Series::Fish]);
  fish.grazingWC = StreamOf(u, f.ts[Series::FishGrazing]);
  fish.carbonFluxWC = StreamOf(u, f.ts[Series::FishCarbonFlux]);
  fish.group.fill(nullptr);
  for (std::size_t i = 0; i < f.ts.fishWC.size() && i < fish.group.size(); ++i) {
    fish.group[i] = StreamOf(u, f.ts.fishWC[i]);
  }
  m.fish.jelly.file = StreamOf(u, f.ts[Series::Jellyfish]);
  auto& eggs = m.fish.eggs.files;
  eggs.fill(nullptr);
  for (std::size_t g = 0; g < f.ts.eggITS.size() && g < eggs.size(); ++g) eggs[g] = StreamOf(u, f.ts.eggITS[g]);

  auto& ben = f.benthicOut;
  ben.macroalgae = StreamOf(u, f.ts[Series::Macroalgae]);
  ben.seagrass = StreamOf(u, f.ts[Series::Seagrass]);
  ben.invertebrate = {StreamOf(u, f.ts[Series::Bivalve]), StreamOf(u, f.ts[Series::Polychaetes]),
                      StreamOf(u, f.ts[Series::Crustacean])};
  ben.clam.fill(nullptr);
  for (std::size_t j = 0; j < f.ts.clamBEN.size() && j < ben.clam.size(); ++j) {
    ben.clam[j] = StreamOf(u, f.ts.clamBEN[j]);
  }
}

void RefreshStepViews(peluna::Model& m) {
  Frame& f = *m.frame;
  const peluna::Grid& g = m.grid;
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  // Under the lake the cells below depend on the column map's bottom and
  // surface rows alone, which most steps leave as they were.
  if (lake && f.surfaceViewsEdition == g.mapEdition) {
    if (!m.sw.simLight || f.printStep) RefreshLight(m);
    return;
  }
  // Under the lake each cell is a column of its own, and the cells of a
  // layer list are numbered together, zn of them: the surface cell of a
  // cell is the one its list records (the last point naming a surface cell
  // in that list, as the points are read in order).
  const int zn = std::max(g.zn, 1);
  std::fill(f.surfaceOfList.begin(), f.surfaceOfList.end(), peluna::kNoCell);
  // Surface and bottom cells of every column, as the surface map left them.
  const int* const map = g.colMap.data();
  const std::size_t rows = At(g.mapRows());
  const std::size_t surface = At(g.SurfaceRow()), bottom = At(g.BottomRow()), ghost = At(g.GhostRow());
  const std::size_t points = At(g.bgrids);
  int* __restrict surfaceCell = f.surfCellOfCol.data();
  int* __restrict bottomCell = f.botCellOfCol.data();
  if (lake) {
    int* __restrict ofList = f.surfaceOfList.data();
    const std::size_t lists = f.surfaceOfList.size();
    const int* column = map;
    for (std::size_t p = 0; p < points; ++p, column += rows) {
      const int s = column[surface];
      surfaceCell[p] = s;
      bottomCell[p] = column[bottom];
      if (s >= 0 && At(s / zn) < lists) ofList[At(s / zn)] = s;
    }
  } else {
    const int* column = map;
    for (std::size_t p = 0; p < points; ++p, column += rows) {
      surfaceCell[p] = column[surface];
      bottomCell[p] = column[bottom];
    }
  }
  // NAVRO: the ghost cell below the bottom, which holds the settled store.
  if (g.hasGhostRow) {
    for (std::size_t p = 0; p < points; ++p) f.ghostOfCol[p] = map[p * rows + ghost];
  }
  // The wet mask is the grid mapping's, set once with the views
  // (BuildViews); no step changes it.
  if (!lake) {
    std::fill(f.surfaceOfCell.begin(), f.surfaceOfCell.end(), peluna::kNoCell);
    for (int c = 0; c < g.ngrids; ++c) {
      const int p = g.CELL2COL[At(c)];
      if (p >= 0 && p < g.bgrids) f.surfaceOfCell[At(c)] = f.surfCellOfCol[At(p)];
    }
  } else {
    f.surfaceViewsEdition = g.mapEdition;
    const std::size_t cells = f.surfaceOfCell.size();
    for (std::size_t list = 0; list < f.surfaceOfList.size(); ++list) {
      const std::size_t first = list * At(zn);
      if (first >= cells) break;
      std::fill_n(f.surfaceOfCell.begin() + static_cast<std::ptrdiff_t>(first), std::min(At(zn), cells - first),
                  f.surfaceOfList[list]);
    }
  }
  // With the light model on, the step refreshes the light views again once
  // its light is worked out, before any process reads them; only the time
  // series of a print step read them earlier, on the new layers.
  if (!m.sw.simLight || f.printStep) RefreshLight(m);
}

namespace {

// Whether the cells first .. last - 1 hold no light in any band (+0 in
// every one), in one sweep without branches.
bool NoLight(const float* intensity, std::size_t first, std::size_t last) {
  std::uint32_t bits = 0;
  const float* const from = intensity + first * peluna::kNumLightBands;
  const std::size_t values = (last - first) * peluna::kNumLightBands;
  if (values == peluna::LightState::kBlock * peluna::kNumLightBands) {
    for (std::size_t j = 0; j < peluna::LightState::kBlock * peluna::kNumLightBands; ++j) {
      bits |= std::bit_cast<std::uint32_t>(from[j]);
    }
  } else {
    for (std::size_t j = 0; j < values; ++j) bits |= std::bit_cast<std::uint32_t>(from[j]);
  }
  return bits == 0;
}

#if defined(__x86_64__)
const bool kWideViews = zlt::HasWideVectors();

// The PAR views (top, extinction, lower face) and the UV-A light of the
// eight cells from `first` on, as the cell-by-cell refresh makes them: the
// same product, the same tests (ordered compares), the memo's factor where
// it holds the cell's key. Nothing is written, and false returned, when a
// cell's factor would have to be worked out: the cell-by-cell refresh then
// takes the block. The memo's entries are read as three 32-bit values each.
[[gnu::target("avx2")]] [[gnu::noinline]] bool RefreshBlockWide(const float* intensity, const float* extinction,
                                                               const float* DZ,
                                                               const peluna::LightState::AttenuationMemo* memo,
                                                               std::size_t first, float* top, float* kd, float* uva,
                                                               float* bottom) {
  static_assert(sizeof(peluna::LightState::AttenuationMemo) == 3 * sizeof(std::uint32_t));
  constexpr int bands = peluna::kNumLightBands;
  const __m256i par = _mm256_add_epi32(_mm256_setr_epi32(0, bands, 2 * bands, 3 * bands, 4 * bands, 5 * bands,
                                                         6 * bands, 7 * bands),
                                       _mm256_set1_epi32(peluna::kBandPAR));
  const float* const I = intensity + first * bands;
  const __m256 T = _mm256_i32gather_ps(I, par, 4);
  const __m256 K = _mm256_i32gather_ps(extinction + first * bands, par, 4);
  const __m256 dz = _mm256_loadu_ps(DZ + first);
  const __m256 x = _mm256_mul_ps(_mm256_xor_ps(K, _mm256_set1_ps(-0.0f)), dz);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 passes = _mm256_or_ps(
      _mm256_cmp_ps(x, zero, _CMP_EQ_OQ),
      _mm256_and_ps(_mm256_cmp_ps(T, zero, _CMP_EQ_OQ), _mm256_cmp_ps(x, zero, _CMP_LE_OQ)));
  const auto* const entries = reinterpret_cast<const int*>(memo + first * bands);
  const __m256i at = _mm256_mullo_epi32(par, _mm256_set1_epi32(3));
  const __m256i keyK = _mm256_i32gather_epi32(entries, at, 4);
  const __m256i keyDz = _mm256_i32gather_epi32(entries + 1, at, 4);
  const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi32(keyK, _mm256_castps_si256(K)),
                                       _mm256_cmpeq_epi32(keyDz, _mm256_castps_si256(dz)));
  if (_mm256_movemask_ps(_mm256_or_ps(passes, _mm256_castsi256_ps(hit))) != 0xFF) return false;
  const __m256 factor = _mm256_i32gather_ps(reinterpret_cast<const float*>(entries + 2), at, 4);
  _mm256_storeu_ps(top + first, T);
  _mm256_storeu_ps(kd + first, K);
  if (uva != nullptr) {
    _mm256_storeu_ps(uva + first, _mm256_i32gather_ps(I + (peluna::kBandUVA - peluna::kBandPAR), par, 4));
  }
  _mm256_storeu_ps(bottom + first, _mm256_blendv_ps(_mm256_mul_ps(T, factor), T, passes));
  return true;
}

// The first of the whole blocks b .. end - 1 that is not one the views pass
// over: a block that holds the base extinction, has no thickness (+0 or -0
// in every cell) and no light (+0 in every band of every cell), and was so
// when the views last took it. `end` when every one is.
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t DarkBlocksWide(const float* DZ, const float* intensity,
                                                                    const std::uint8_t* atBase,
                                                                    const std::uint8_t* dark, std::size_t b,
                                                                    std::size_t end) {
  constexpr std::size_t kBlock = peluna::LightState::kBlock;
  static_assert(kBlock == 8);
  const __m256i magnitude = _mm256_set1_epi32(0x7fffffff);
  for (; b < end; ++b) {
    if (atBase[b] == 0 || dark[b] == 0) return b;
    const float* const light = intensity + b * kBlock * peluna::kNumLightBands;
    const __m256i bits = _mm256_or_si256(
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(DZ + b * kBlock)), magnitude),
        _mm256_or_si256(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(light)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(light + 8))),
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(light + 16)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(light + 24)))));
    if (_mm256_testz_si256(bits, bits) == 0) return b;
  }
  return end;
}
#else
const bool kWideViews = false;
#endif

}  // namespace

void RefreshLight(peluna::Model& m) {
  Frame& f = *m.frame;
  auto& light = m.light;
  if (light.LightIntensity.empty()) return;
  const auto& sw = m.sw;
  const std::size_t n = At(m.grid.ngrids);
  // The bands of a cell lie side by side in the light model's arrays.
  const float* __restrict intensity = light.LightIntensity.data();
  const float* __restrict extinction = light.LightExtinction.data();
  constexpr std::size_t bands = peluna::kNumLightBands;
  const float* __restrict DZ = m.grid.DWQ.DZ.data();
  float* __restrict top = f.parTop.data();
  float* __restrict kd = f.parKd.data();
  // The UV-A intensity rides along in the same pass where it is wanted.
  float* __restrict uva = sw.simNutrients || sw.simPathogens ? f.uva.data() : nullptr;
  float* __restrict bottom = sw.simPhyto ? f.parBot.data() : nullptr;
  auto* memo = light.attenuation.size() == light.LightExtinction.size() ? light.attenuation.data() : nullptr;
  float* __restrict uvb = sw.simPathogens ? f.uvb.data() : nullptr;
  float* __restrict uvaK = sw.simPathogens ? f.uvaK.data() : nullptr;
  float* __restrict uvbK = sw.simPathogens ? f.uvbK.data() : nullptr;

  // A whole block whose memo entries hold every factor it needs is taken
  // eight cells at once (the memo's indexes fit an int, as the grid is
  // small).
  const bool wide = kWideViews && bottom != nullptr && memo != nullptr &&
                    n < static_cast<std::size_t>(INT32_MAX) / (3 * bands);
  auto refresh = [&](std::size_t first, std::size_t last) {
#if defined(__x86_64__)
    const bool done = wide && last - first == peluna::LightState::kBlock &&
                      RefreshBlockWide(intensity, extinction, DZ, memo, first, top, kd, uva, bottom);
#else
    const bool done = false;
#endif
    if (bottom != nullptr && !done) {
      // The PAR at the lower face, top x exp(-K dz). Where -K dz is 0 (a dry
      // cell with a finite extinction, or clear water) the factor is exactly
      // 1, and where no light reaches the top (by night everywhere) a factor
      // in [0, 1] (-K dz at most 0) leaves the zero as it is: the light at the
      // top passes on, bit for bit. Otherwise the light step's memo holds
      // exp(-K dz) for the bit patterns of its key, so a cell whose PAR
      // extinction and thickness it last saw takes the factor from it; a
      // missing factor goes into the memo for the next step.
      for (std::size_t i = first; i < last; ++i) {
        const float K = extinction[i * bands + peluna::kBandPAR], dz = DZ[i],
                    T = intensity[i * bands + peluna::kBandPAR];
        top[i] = T;
        kd[i] = K;
        if (uva != nullptr) uva[i] = intensity[i * bands + peluna::kBandUVA];
        const float x = -K * dz;
        if (x == 0.0f || (T == 0.0f && x <= 0.0f)) {
          bottom[i] = T;
          continue;
        }
        if (memo == nullptr) {
          bottom[i] = T * std::exp(x);
          continue;
        }
        auto& e = memo[i * bands + peluna::kBandPAR];
        const auto keyK = std::bit_cast<std::uint32_t>(K), keyDz = std::bit_cast<std::uint32_t>(dz);
        if (e.K != keyK || e.dz != keyDz) e = {keyK, keyDz, std::exp(x)};
        bottom[i] = T * e.factor;
      }
    } else if (bottom == nullptr) {
      for (std::size_t i = first; i < last; ++i) {
        top[i] = intensity[i * bands + peluna::kBandPAR];
        kd[i] = extinction[i * bands + peluna::kBandPAR];
      }
      if (uva != nullptr) {
        for (std::size_t i = first; i < last; ++i) uva[i] = intensity[i * bands + peluna::kBandUVA];
      }
    }
    if (uvb != nullptr) {
      for (std::size_t i = first; i < last; ++i) {
        uvb[i] = intensity[i * bands + peluna::kBandUVB];
        uvaK[i] = extinction[i * bands + peluna::kBandUVA];
        uvbK[i] = extinction[i * bands + peluna::kBandUVB];
      }
    }
  };

  // The views of a cell are made from its light, extinction and whether it
  // has thickness alone (a cell without thickness passes its top light to
  // its lower face whatever its finite extinction, and takes its non-finite
  // one's result afresh). A block without thickness or light that holds the
  // base extinction, as the light step left it, gives the views it gave
  // last time it was so, and is passed over.
  constexpr std::size_t kBlock = peluna::LightState::kBlock;
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  if (light.blockAtBase.size() != blocks || light.ngrids != static_cast<int>(n)) {
    refresh(0, n);
    std::fill(light.viewsBlockDark.begin(), light.viewsBlockDark.end(), std::uint8_t{0});
    return;
  }
  auto& viewsDark = light.viewsBlockDark;
  if (viewsDark.size() != blocks || light.viewsBase != light.blockBase) {
    viewsDark.assign(blocks, 0);
    light.viewsBase = light.blockBase;
  }
  const std::uint8_t* const atBase = light.blockAtBase.data();
  std::uint8_t* const dark = viewsDark.data();
  // Where the machine allows, the runs of whole blocks passed over are
  // found eight cells at a time.
  for (std::size_t b = 0, first = 0; first < n; ++b, first += kBlock) {
#if defined(__x86_64__)
    if (kWideViews) {
      b = DarkBlocksWide(DZ, intensity, atBase, dark, b, n / kBlock);
      first = b * kBlock;
      if (first >= n) break;
    }
#endif
    const std::size_t last = std::min(first + kBlock, n);
    const bool darkNow = atBase[b] != 0 && !peluna_utilities::AnyThickness<kBlock>(DZ, first, last) &&
                         NoLight(intensity, first, last);
    if (darkNow && dark[b] != 0) continue;
    refresh(first, last);
    dark[b] = darkNow ? 1 : 0;
  }
}

}  // namespace peluna_main
