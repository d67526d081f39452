// One water-quality step: the clock, the processing lists, the time series
// on print steps, density, light and bottom stress, every configured process
// into the step record, the copy of the record into the state, settling, and
// the extinction handed back to the driver.
//
// The settled store WQ3D.sed holds amounts per sediment point between steps
// as within them (the sediment initialisation multiplies the initial values
// by the bed area, and the lake's bed walk moves amounts), so the step does
// not convert it to amounts and back.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <emmintrin.h>
#include <immintrin.h>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "common/zltmethods.hpp"
#include "wq/biology/peluna_2dbiology.hpp"
#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_oxygen.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_experimental.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"
#include "wq/core/peluna_utilities_points.hpp"
#include "wq/core/peluna_utilities_empty.hpp"
#include "wq/core/peluna_utilities_finite.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/coupling/peluna_physical_drivers.hpp"
#include "wq/sediment/peluna_sediment.hpp"
#include "wq/tracers/peluna_pathogens.hpp"
#include "wq/transport/peluna_light.hpp"

namespace peluna_main {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

// Whether the processor has the wide vector instructions, asked once.
const bool kWideVectors = zlt::HasWideVectors();

// How many cells from the first of a non-empty list follow each other one
// by one (c, c + 1, c + 2, ...): four steps between neighbours are compared
// at a time while they are all 1, then one at a time.
std::size_t RunLength(std::span<const int> cells) {
  const int* const c = cells.data();
  const std::size_t n = cells.size();
  constexpr std::size_t kLanes = sizeof(__m128i) / sizeof(int);
  const __m128i one = _mm_set1_epi32(1);
  std::size_t j = 1;
  for (; j + kLanes <= n; j += kLanes) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j));
    const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j - 1));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_sub_epi32(next, prev), one)) != 0xFFFF) break;
  }
  while (j < n && c[j] == c[j - 1] + 1) ++j;
  return j;
}

// Position of `point` in the step's list, -1 when it is not listed.
int PositionIn(std::span<const int> list, int point) {
  const auto it = std::find(list.begin(), list.end(), point);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool Progress(const peluna::Model& m) { return m.config.pmode && m.frame->printStep; }

// The step's short wave at the water surface (W/m2): NAVRO gives one value
// per column, whose mean over the step's points is taken; the other drivers
// give one value.
float SurfaceShortwave(const peluna::Model& m) {
  const auto& g = m.grid;
  if (g.HYS.SHORTWAVE == nullptr) return 0.0f;
  if (m.run.DriverID != peluna::kDriverNAVRO) return *g.HYS.SHORTWAVE;
  const auto& points = m.frame->v2d;
  if (points.empty()) return 0.0f;
  double sum = 0.0;
  for (int p : points) sum += g.HYS.SHORTWAVE[At(p)];
  return static_cast<float>(sum / static_cast<double>(points.size()));
}

// The change the driver made at the time-series cell (and, with the
// integrated series, in the domain means) since the end of the last step.
void TransportChanges(peluna::Model& m) {
  Frame& f = *m.frame;
  const int cell = m.grid.ts.ts3D;
  auto& state = m.cols.tsTransport;
  for (int k = 1; k <= m.cols.na3d; ++k) {
    const float now = cell >= 0 ? m.WQ3D.a3d(cell, k) : 0.0f;
    f.tsPrev[At(k - 1)] = now;
    state[At(k - 1)] = now - state[At(k - 1)];
  }
  if (!m.config.itsf) return;
  DomainMeans(m);
  auto& weighted = m.cols.tsTransportWeighted;
  for (std::size_t k = 0; k < weighted.size(); ++k) weighted[k] = f.domainMeans[k] - weighted[k];
}

// The driver's bottom stresses, when it passes them, cover every cell.
void RequireStresses(const peluna::Model& m, std::span<const float> stress1, std::span<const float> stress2) {
  if (stress1.empty() || stress2.empty()) return;
  const auto n = static_cast<std::size_t>(std::max(m.grid.ngrids, 0));
  if (stress1.size() < n || stress2.size() < n) {
    zlt::Stop("WQ_do:  the bottom stresses hold " + std::to_string(std::min(stress1.size(), stress2.size())) +
              " values for " + std::to_string(n) + " cells");
  }
}

void BottomStress(peluna::Model& m, std::span<const float> stress1, std::span<const float> stress2) {
  Frame& f = *m.frame;
  const auto& g = m.grid;
  const std::size_t np = f.v2d.size();
  const std::span<int> bottom(f.bottomCells.data(), np);
  for (std::size_t i = 0; i < np; ++i) bottom[i] = g.SED2BOT[At(f.v2d[i])];
  const std::span<float> S(f.stress.data(), np);
  if (!stress1.empty() && !stress2.empty()) {
    // Both components are read in cell order, under every driver: the lake
    // writes each layer's stress at the cell that holds the layer (its rows
    // from the surface down, list after list), as it hands over its other
    // per-cell vectors.
    for (std::size_t i = 0; i < np; ++i) {
      const auto b = At(bottom[i]);
      f.stress1[i] = stress1[b];
      f.stress2[i] = stress2[b];
    }
    peluna_misc::BOTTOMSHEARSTRESS(S, m.run.meanParticleDiameter, bottom, m, f.cell, g.ts.vs2, m.tracers,
                                   std::span<const float>(f.stress1.data(), np),
                                   std::span<const float>(f.stress2.data(), np));
  } else {
    peluna_misc::BOTTOMSHEARSTRESS(S, m.run.meanParticleDiameter, bottom, m, f.cell, g.ts.vs2, m.tracers);
  }
  const int slot = m.config.nfsh + peluna::kNumStepBufSlots;
  std::fill(f.stressPoint.begin(), f.stressPoint.end(), 0.0f);
  for (std::size_t i = 0; i < np; ++i) {
    m.WQ3F.buf(f.v2d[i], slot) = S[i];
    f.stressPoint[At(f.v2d[i])] = S[i];
    f.stressRows[i] = f.v2d[i];
  }
  f.stressRowsWritten = np;
}

// WQ3F buf back to 0 wherever the step could read what the last step left.
// Without fish the record holds the three deposit slots and the bottom-stress
// slot. The daily averages set the deposit slots of every point to 0 before
// any process writes or reads them, and only the bottom stress writes its
// slot, at the points it lists: those points are all that is cleared. With
// fish, or before the points are known, the whole record is.
void ClearStepBuffer(peluna::Model& m) {
  Frame& f = *m.frame;
  auto& buf = m.WQ3F.buf;
  const int slot = peluna::kNumStepBufSlots;
  if (f.stressRowsKnown && m.config.nfsh == 0 && buf.cols() == slot && buf.firstCol() == 1) {
    for (std::size_t i = 0; i < f.stressRowsWritten; ++i) buf(f.stressRows[i], slot) = 0.0f;
  } else {
    buf.Clear();
  }
  f.stressRowsWritten = 0;
  f.stressRowsKnown = true;
}

// Whether anything reads this step's bottom stress: resuspension (a zero
// rate lifts nothing whatever the stress), the pathogens, the benthic groups,
// sloughed vegetation, fish eggs, the debug report, and the hydrodynamic
// series, which print on their step the stress of the step before. Without a
// reader the wave hindcast is left out.
bool StressRead(const peluna::Model& m, int step) {
  const auto& sw = m.sw;
  if (m.debug.file || m.hw.resuf || sw.simPathogens || sw.simSloughed || sw.simEggs || m.cols.na2d > 0) return true;
  const auto& r = m.resuspension;
  const auto lifts = [](float rate) { return rate != 0.0f; };
  if (std::any_of(r.alpSS.begin(), r.alpSS.end(), lifts) || std::any_of(r.alpPOM.begin(), r.alpPOM.end(), lifts)) {
    return true;
  }
  return IsTimeSeriesStep(step + 1, m.run.tsInterval);
}

void TimeSeries(peluna::Model& m) {
  Frame& f = *m.frame;
  auto& se = f.series;
  se.wqTime = m.tracers.modelTime;
  se.wqShortwave = f.surfaceShortwave;
  se.tsCell = m.grid.ts.ts3D;
  se.tsPoint = m.grid.ts.ts2D;
  se.wetCells = f.vec;
  se.sedPoints = f.v2d;
  const auto& c = m.config;
  se.ms = c.ms;
  se.ss = c.ss;
  se.ivs = c.ivs;
  peluna_fileio::PRINTTS(m, se, f.units, f.ts);
  if (c.nsdiv != 0) peluna_fileio::PRINTSALDIVTS(m, se, f.units, f.ts);
  if (c.itsf) peluna_fileio::PRINTITS(m, se, f.vec, f.v2d, f.units, f.ts);
  peluna_misc::PRINTHYDRODYNAMIXTS(m, m.tracers, f.cell, f.vec, f.v2d, m.grid.ts.ts3D, m.grid.ts.ts2D,
                                   m.grid.ts.ks, f.surfaceShortwave, f.hydroFiles);
}

// The step values of the views that the processes read.
void StepInputs(peluna::Model& m) {
  Frame& f = *m.frame;
  const auto& ts = m.grid.ts;
  auto& b = f.bio;
  b.surfaceShortwave = f.surfaceShortwave;
  b.isPrintStep = f.printStep;
  b.tsPos = ts.vs;
  b.isSunriseStep = m.light.sunriseFlag != 0;
  b.dayLength = m.light.dayLength;
  b.wqDate = m.run.simTime;
  b.wqDayOfYear = m.tracers.dayOfYear;
  b.modelTime = m.tracers.modelTime;
  auto& ph = f.chem;
  ph.airTemperature = f.airTemperature;
  ph.windSensorHeight = f.sensorHeight;
  ph.printStep = f.printStep;
  ph.tsPos = ts.vs;
  ph.tsBotPos = ts.vsb;
  ph.tsSurfPos = ts.vss;
  ph.modelTime = m.tracers.modelTime;
  ph.tsSedPoint = ts.ts2D;
  f.settle.debug.file = m.debug.file;
  f.settle.debug.currentStep = m.debug.currentStep;
  f.settleIn.tsCell = ts.ts3D;
  f.settleIn.tsColumn = ts.ts2D;
  f.settleIn.printStep = f.printStep;
}

void Processes(peluna::Model& m, int step) {
  Frame& f = *m.frame;
  const auto& sw = m.sw;
  const auto& cols = m.cols;
  const std::span<const int> vec = f.vec, v2d = f.v2d;
  if (Progress(m)) zlt::Out() << "    3D Biology\n";
  peluna_3dbiology::DO3DBIOLOGY(m, f.bio, vec, v2d, step);
  if (sw.simPathogens) {
    const peluna_pathogens::BandLight light{{f.uva, f.uvb, f.parTop}, {f.uvaK, f.uvbK, f.parKd}};
    peluna_pathogens::PathogenStepInputs in{m.grid.ts.vs, m.grid.ts.vsb, f.printStep, cols.tsTransport,
                                            cols.tsTransportWeighted, f.sedRefMass};
    peluna_pathogens::PathogenSeriesFiles files;
    for (std::size_t g = 0; g < files.wc.size() && g < f.pathWC.size(); ++g) files.wc[g] = f.pathWC[g];
    for (std::size_t g = 0; g < files.its.size() && g < f.pathITS.size(); ++g) files.its[g] = f.pathITS[g];
    peluna_pathogens::DOPATHOGENS(m, vec, v2d, f.cell, light, in, files);
  }
  if (sw.simNutrients) {
    if (Progress(m)) zlt::Out() << "    Nutrients\n";
    const auto oxygen = peluna_oxygen::OXYGEN(m, f.chem, vec);
    for (std::size_t i = 0; i < vec.size(); ++i) m.WQ3F.a3d(static_cast<int>(i), cols.colDO) = oxygen[i];
    peluna_carbon::DOCARBON(m, f.chem, vec, v2d);
    peluna_nutrients::DONUTRIENTS(m, f.chem, vec, v2d);
  }
  if (sw.simGeochem) {
    const peluna_geochem::GeochemSeries series{f.gchWC,          f.gchITS,        m.sediment.XSedFlux,
                                               m.sediment.XSedFluxi, f.tsPrev, f.domainMeans,
                                               m.tracers.modelTime};
    peluna_geochem::DOGEOCHEMISTRY(m, f.chem, vec, v2d, step, m.run.stepsToMidnight, series);
  }
  if (sw.simSSOL) {
    const int nsol = m.config.nsol;
    const std::span<float> N(f.solids.data(), vec.size() * At(nsol));
    peluna_misc::SUSPENDEDSOLIDS(N, m, vec, v2d, f.cell, f.sedRefMass, m.grid.ts.ts3D, m.grid.ts.vsb, f.printStep,
                                 cols.tsTransport, cols.tsTransportWeighted, f.solidsFiles);
    // The new concentrations go into the record as the step's change. The
    // listed cells come in runs of consecutive cells, whose state rows follow
    // each other as the record's rows do: each run is written group by group
    // along the rows of both.
    auto& record = m.WQ3F.a3d;
    const auto& state = m.WQ3D.a3d;
    if (!vec.empty() && record.cols() == state.cols() && record.firstCol() == state.firstCol()) {
      const std::size_t width = At(record.cols()), groups = At(nsol);
      // Checks the columns, and the last rows, in the test build.
      for (std::size_t k = 0; k < groups; ++k) (void)record(static_cast<int>(vec.size()) - 1, cols.colSSOL[k]);
      float* const F = record.data();
      const float* const D = m.WQ3D.a3d.data();
      for (std::size_t i = 0; i < vec.size();) {
        const std::size_t run = RunLength(vec.subspan(i));
        float* const change = F + i * width;
        const float* const now = D + At(vec[i]) * width;
        const float* const next = N.data() + i * groups;
        for (std::size_t k = 0; k < groups; ++k) {
          const std::size_t offset = At(cols.colSSOL[k] - record.firstCol());
          for (std::size_t c = 0; c < run; ++c) {
            change[c * width + offset] = next[c * groups + k] - now[c * width + offset];
          }
        }
        i += run;
      }
    } else {
      for (std::size_t i = 0; i < vec.size(); ++i) {
        for (int k = 0; k < nsol; ++k) {
          const int col = cols.colSSOL[At(k)];
          m.WQ3F.a3d(static_cast<int>(i), col) = N[i * At(nsol) + At(k)] - m.WQ3D.a3d(vec[i], col);
        }
      }
    }
  }
  if (m.config.colf) peluna_misc::DOTRACER(m, vec);
  // The sediment step writes its series (the last sediment point, under the
  // lake the deepest cell of the last layer list) once the step's settled
  // changes are in.
  peluna_sediment::DOSEDIMENT(m, f.chem, vec, v2d, step, m.run.stepsToMidnight, &f.units);
}

// The first n values of a state row take the step record's value in the
// `values` columns and add its change elsewhere (kept at or above 0 when
// `nonNegative`).
template <bool nonNegative, class T>
void UpdateRow(T* __restrict state, const T* __restrict record, std::span<const int> values, int n) {
  for (int j = 0; j < n; ++j) {
    T added = state[j] + record[j];
    if constexpr (nonNegative) added = std::max(added, T{0});
    state[j] = added;
  }
  for (int j : values) state[j] = record[j];
}

// The settled store's rows, as UpdateRow<true> updates one: the first `last`
// values of each row take the record's change, kept at or above 0, but for
// the value columns (`values`, offsets below `last`), which take the
// record's value; the values from `last` on stay. The rows follow each other
// in both tables, so every value of them is taken as one stretch, two at a
// time, and the values from `last` on are put back (they are held in
// `kept`, at least rows * (width - last) long) after the stretch: max(0, s
// + r) in the vector unit (which returns its second operand unless the
// first is the greater) is std::max(s + r, 0.0) bit for bit, a NaN and
// either sign of zero alike. With kEmpty the record is left at +0: as it is
// read, or, with value columns, once they are taken.
// The first n values of the stretch, as UpdateSettledRows adds them, four
// at a time (the wide vector unit's max is the narrow one's, lane by lane);
// how many it took, a multiple of 4.
template <bool kEmptyAsRead>
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t AddSettledWide(double* __restrict state,
                                                                    double* __restrict record, std::size_t n) {
  const __m256d zero = _mm256_setzero_pd();
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    for (std::size_t l = 0; l < 8; l += 4) {
      const __m256d added = _mm256_add_pd(_mm256_loadu_pd(state + k + l), _mm256_loadu_pd(record + k + l));
      _mm256_storeu_pd(state + k + l, _mm256_max_pd(zero, added));
      if constexpr (kEmptyAsRead) _mm256_storeu_pd(record + k + l, zero);
    }
  }
  if (k + 4 <= n) {
    const __m256d added = _mm256_add_pd(_mm256_loadu_pd(state + k), _mm256_loadu_pd(record + k));
    _mm256_storeu_pd(state + k, _mm256_max_pd(zero, added));
    if constexpr (kEmptyAsRead) _mm256_storeu_pd(record + k, zero);
    k += 4;
  }
  return k;
}

template <bool kEmpty>
void UpdateSettledRows(double* __restrict state, double* __restrict record, std::size_t rows, std::size_t width,
                       std::size_t last, std::span<const int> values, double* __restrict kept) {
  const std::size_t stay = width - last, n = rows * width;
  // One value per row (the extinction's column, without benthic columns)
  // or a few.
  if (stay == 1) {
    for (std::size_t r = 0; r < rows; ++r) kept[r] = state[r * width + last];
  } else {
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t j = 0; j < stay; ++j) kept[r * stay + j] = state[r * width + last + j];
    }
  }
  const __m128d zero = _mm_setzero_pd();
  const bool emptyAsRead = kEmpty && values.empty();
  auto addPair = [&](std::size_t k) __attribute__((always_inline)) {
    const __m128d added = _mm_add_pd(_mm_loadu_pd(state + k), _mm_loadu_pd(record + k));
    _mm_storeu_pd(state + k, _mm_max_pd(zero, added));
    if (emptyAsRead) _mm_storeu_pd(record + k, zero);
  };
  std::size_t k = 0;
  if (kWideVectors) k = emptyAsRead ? AddSettledWide<true>(state, record, n) : AddSettledWide<false>(state, record, n);
  for (; k + 4 <= n; k += 4) {
    addPair(k);
    addPair(k + 2);
  }
  if (k + 2 <= n) {
    addPair(k);
    k += 2;
  }
  if (k < n) {
    state[k] = std::max(state[k] + record[k], 0.0);
    if (emptyAsRead) record[k] = 0.0;
  }
  if (stay == 1) {
    for (std::size_t r = 0; r < rows; ++r) state[r * width + last] = kept[r];
  } else {
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t j = 0; j < stay; ++j) state[r * width + last + j] = kept[r * stay + j];
    }
  }
  if (values.empty()) return;
  for (std::size_t r = 0; r < n; r += width) {
    for (const int v : values) {
      if (At(v) < width) state[r + At(v)] = record[r + At(v)];
    }
  }
  if constexpr (kEmpty) std::fill(record, record + n, 0.0);
}

// Whether a stretch of the settled store stays as it is under the update:
// every value of the record is +0 and no value of the store has its sign
// bit set (no negative value, no -0). One sweep of both, two values at a
// time, four pairs at once.
bool StretchStaysPlain(const double* __restrict record, const double* __restrict state, std::size_t n) {
  __m128d written[2] = {_mm_setzero_pd(), _mm_setzero_pd()}, signs[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (std::size_t l = 0; l < 4; ++l) {
      written[l & 1] = _mm_or_pd(written[l & 1], _mm_loadu_pd(record + i + 2 * l));
      signs[l & 1] = _mm_or_pd(signs[l & 1], _mm_loadu_pd(state + i + 2 * l));
    }
  }
  for (; i + 2 <= n; i += 2) {
    written[0] = _mm_or_pd(written[0], _mm_loadu_pd(record + i));
    signs[0] = _mm_or_pd(signs[0], _mm_loadu_pd(state + i));
  }
  const __m128i any = _mm_castpd_si128(_mm_or_pd(written[0], written[1]));
  bool stays = _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF &&
               _mm_movemask_pd(_mm_or_pd(signs[0], signs[1])) == 0;
  for (; i < n; ++i) stays &= std::bit_cast<std::uint64_t>(record[i]) == 0 && !std::signbit(state[i]);
  return stays;
}

// StretchStaysPlain four values at a time, where the processor has the wide
// vector instructions: sixteen values of each table at once.
[[gnu::target("avx2")]] [[gnu::noinline]] bool StretchStaysWide(const double* __restrict record,
                                                               const double* __restrict state, std::size_t n) {
  __m256d written[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
  __m256d signs[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (std::size_t l = 0; l < 4; ++l) {
      written[l & 1] = _mm256_or_pd(written[l & 1], _mm256_loadu_pd(record + i + 4 * l));
      signs[l & 1] = _mm256_or_pd(signs[l & 1], _mm256_loadu_pd(state + i + 4 * l));
    }
  }
  for (; i + 4 <= n; i += 4) {
    written[0] = _mm256_or_pd(written[0], _mm256_loadu_pd(record + i));
    signs[0] = _mm256_or_pd(signs[0], _mm256_loadu_pd(state + i));
  }
  const __m256d any = _mm256_or_pd(written[0], written[1]);
  bool stays = _mm256_testz_si256(_mm256_castpd_si256(any), _mm256_castpd_si256(any)) != 0 &&
               _mm256_movemask_pd(_mm256_or_pd(signs[0], signs[1])) == 0;
  for (; i < n; ++i) stays &= std::bit_cast<std::uint64_t>(record[i]) == 0 && !std::signbit(state[i]);
  return stays;
}

// Whether every value is +0, as peluna_utilities::AllPositiveZero, thirty-two
// doubles (sixty-four floats) at a time where the processor has the wide
// vector instructions.
[[gnu::target("avx2")]] [[gnu::noinline]] bool AllPositiveZeroWide(const void* values, std::size_t bytes) {
  const auto* const v = static_cast<const unsigned char*>(values);
  constexpr std::size_t kLanes = 8, kVector = sizeof(__m256i), kStretch = kLanes * kVector;
  __m256i lanes[kLanes];
  for (auto& lane : lanes) lane = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + kStretch <= bytes; i += kStretch) {
#pragma GCC unroll 8
    for (std::size_t l = 0; l < kLanes; ++l) {
      lanes[l] = _mm256_or_si256(lanes[l], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i + l * kVector)));
    }
  }
  for (std::size_t l = 1; l < kLanes; ++l) lanes[0] = _mm256_or_si256(lanes[0], lanes[l]);
  const __m256i all = lanes[0];
  if (_mm256_testz_si256(all, all) == 0) return false;
  for (; i + kVector <= bytes; i += kVector) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
    if (_mm256_testz_si256(x, x) == 0) return false;
  }
  for (; i < bytes; ++i) {
    if (v[i] != 0) return false;
  }
  return true;
}
template <class T>
bool AllPositiveZero(std::span<const T> values) {
  if (!kWideVectors) return peluna_utilities::AllPositiveZero(values);
  return AllPositiveZeroWide(values.data(), values.size_bytes());
}

bool StretchStays(const double* record, const double* state, std::size_t n) {
  return kWideVectors ? StretchStaysWide(record, state, n) : StretchStaysPlain(record, state, n);
}

// A run of table values that the step record updates: each value takes
// the record's change (kept at or above 0 when `nonNegative`), the record's
// value, or stays, as the plan's masks say. The outcomes are worked out for
// every value and the plan picks one, bit for bit, so that the loop runs on
// whole vectors across rows. Without value columns (`take` all zero) a value
// either takes the change or stays. With kEmpty the record is left at +0 as
// it is read, so that the next step need not fill it again.
template <bool nonNegative, bool kTake, bool kEmpty>
[[gnu::always_inline]] inline void UpdateRunOf(float* __restrict state, float* __restrict record,
                                               const RecordPlan& plan, std::size_t n) {
  const std::uint32_t* __restrict add = plan.add.data();
  const std::uint32_t* __restrict take = plan.take.data();
  const std::uint32_t* __restrict keep = plan.keep.data();
  for (std::size_t k = 0; k < n; ++k) {
    const float s = state[k], r = record[k];
    float added = s + r;
    if constexpr (nonNegative) added = std::max(added, 0.0f);
    const std::uint32_t a = std::bit_cast<std::uint32_t>(added), o = std::bit_cast<std::uint32_t>(s);
    std::uint32_t bits;
    if constexpr (kTake) {
      bits = (a & add[k]) | (std::bit_cast<std::uint32_t>(r) & take[k]) | (o & keep[k]);
    } else {
      bits = (a & add[k]) | (o & ~add[k]);
    }
    state[k] = std::bit_cast<float>(bits);
    if constexpr (kEmpty) record[k] = 0.0f;
  }
}

// The loop built for the wide vector instructions and for plain x86-64 (the
// same operations on every value: only the width of the vectors differs).
template <bool nonNegative, bool kTake, bool kEmpty>
[[gnu::target("avx2")]] [[gnu::noinline]] void UpdateRunWide(float* state, float* record, const RecordPlan& plan,
                                                            std::size_t n) {
  UpdateRunOf<nonNegative, kTake, kEmpty>(state, record, plan, n);
}
template <bool nonNegative, bool kTake, bool kEmpty>
[[gnu::noinline]] void UpdateRunPlain(float* state, float* record, const RecordPlan& plan, std::size_t n) {
  UpdateRunOf<nonNegative, kTake, kEmpty>(state, record, plan, n);
}

template <bool nonNegative, bool kEmpty = false>
void UpdateRun(float* state, float* record, const RecordPlan& plan, std::size_t n) {
  if (plan.anyTake) {
    (kWideVectors ? UpdateRunWide<nonNegative, true, kEmpty> : UpdateRunPlain<nonNegative, true, kEmpty>)(
        state, record, plan, n);
  } else {
    (kWideVectors ? UpdateRunWide<nonNegative, false, kEmpty> : UpdateRunPlain<nonNegative, false, kEmpty>)(
        state, record, plan, n);
  }
}

// The masks of `rows` rows of `cols` values whose first `last` values take
// the change, apart from the value columns, which take the record's value.
void PlanRecord(RecordPlan& plan, int rows, int cols, int last, std::span<const int> values) {
  const std::size_t width = At(cols), n = At(rows) * width;
  if (plan.cols == cols && plan.last == last && plan.add.size() == n) return;
  plan.cols = cols;
  plan.last = last;
  plan.add.assign(n, 0u);
  plan.take.assign(n, 0u);
  plan.keep.assign(n, ~0u);
  for (std::size_t row = 0; row < n; row += width) {
    for (std::size_t j = 0; j < std::min(At(last), width); ++j) {
      plan.add[row + j] = ~0u;
      plan.keep[row + j] = 0u;
    }
    for (const int j : values) {
      if (At(j) >= width) continue;
      plan.add[row + At(j)] = 0u;
      plan.take[row + At(j)] = ~0u;
      plan.keep[row + At(j)] = 0u;
    }
  }
  plan.anyTake = std::find(plan.take.begin(), plan.take.end(), ~0u) != plan.take.end();
}

// Where a value that is not finite stands in the state, and what it is:
// the first one, row by row, in the water column and then in the settled
// store. Only a stop reads it, so it may be slow.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ColumnName(const peluna::Model& m, int column) {
  const auto c = At(column - 1);
  if (c < m.ident.names3D.size() && column <= m.cols.na3d) return Trimmed(m.ident.names3D[c]);
  const auto b = At(column - m.cols.na3d - 1);
  if (column > m.cols.na3d && b < m.ident.names2D.size()) return Trimmed(m.ident.names2D[b]);
  return "column " + std::to_string(column);
}

// The cell's place: its layer list and level under the lake, its grid
// position under the other drivers, and the depth of its middle.
std::string CellPlace(const peluna::Model& m, int cell) {
  const auto& g = m.grid;
  std::string text = "cell " + std::to_string(cell + 1);
  const auto at = std::find(g.FSM.begin(), g.FSM.end(), cell);
  if (at != g.FSM.end() && g.xn > 0 && g.yn > 0) {
    const auto p = static_cast<int>(at - g.FSM.begin());
    const int i = p % g.xn, j = (p / g.xn) % g.yn, k = p / (g.xn * g.yn);
    if (m.run.DriverID == peluna::kDriverTOVRAL) {
      text += " (layer list " + std::to_string(i + 1) + ", level " + std::to_string(k + 1) + ")";
    } else {
      text += " (i, j, k = " + std::to_string(i + 1) + ", " + std::to_string(j + 1) + ", " + std::to_string(k + 1) +
              ")";
    }
  }
  const auto& d = m.grid.DWQ;
  if (At(cell) < d.LZ.size() && At(cell) < d.DZ.size()) {
    text += " at " + ffmt::F(d.LZ[At(cell)] + 0.5f * d.DZ[At(cell)], 0, 2) + " m depth";
  }
  return text;
}

std::string DateText(double date) {
  std::string text = ffmt::F(date, 0, 3);
  double jd = 0.0;
  int year = 0, month = 0;
  float day = 0.0f;
  if (date >= 1000.0 && zltmethods::JDnumFROMOrdDate(date, jd) &&
      zltmethods::CALENDARDATEFROMJDNUM(jd, year, month, day)) {
    const int whole = static_cast<int>(day);
    const int minutes = static_cast<int>((day - static_cast<float>(whole)) * 1440.0f + 0.5f);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", year, month, whole, minutes / 60, minutes % 60);
    text += std::string(" (") + buf + ")";
  }
  return text;
}

template <class T>
std::string ValueText(T v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "+Infinity" : "-Infinity";
}

// The sediment point under a cell, kNoCell where it has none.
int PointUnder(const peluna::Model& m, int cell) {
  const auto& b = m.grid.BOT2SED;
  return At(cell) < b.size() ? b[At(cell)] : peluna::kNoCell;
}

[[noreturn, gnu::cold, gnu::noinline]] void NonFiniteState(const peluna::Model& m, std::span<const int> cells) {
  const auto& a3d = m.WQ3D.a3d;
  const auto& sed = m.WQ3D.sed;
  std::string what;
  for (const int r : cells) {
    for (int c = a3d.firstCol(); c < a3d.firstCol() + a3d.cols() && what.empty(); ++c) {
      const float v = a3d(r, c);
      if (!std::isfinite(v)) what = ColumnName(m, c) + " = " + ValueText(v) + " in " + CellPlace(m, r);
    }
    const int p = PointUnder(m, r);
    if (p < 0 || p >= sed.rows()) continue;
    for (int c = sed.firstCol(); c < sed.firstCol() + sed.cols() && what.empty(); ++c) {
      const double v = sed(p, c);
      if (std::isfinite(v)) continue;
      // The state column whose settled matter (or benthic state) this is.
      const auto& sc = m.cols.sedColumn;
      const auto found = std::find(sc.begin(), sc.end(), c);
      const int col = found != sc.end() ? static_cast<int>(found - sc.begin()) + 1 : c;
      what = (col <= m.cols.na3d ? "settled " : "") + ColumnName(m, col) + " = " + ValueText(v) +
             " in the sediment point " + std::to_string(p + 1) + " under " + CellPlace(m, r);
    }
    if (!what.empty()) break;
  }
  zlt::StopReport report;
  report << " WQ_do:  a water-quality value is not finite at the end of the step of " << DateText(m.run.simTime)
         << ":\n    " << what << "\n"
         << "    A process, a constant or an input gave a value that no lake can hold; the run stops here.\n";
  report.Stop("WQ_do:  non-finite water-quality value " + what);
}

// AllFinite eight (four) values at a time, where the processor has the
// wide vector instructions: x * 0 is a zero for every finite x and NaN for
// an infinity or a NaN, and a sum that starts at +0 stays +0 until a NaN
// comes in, which it then keeps. Four vectors a turn, each read straight
// into its product.
[[gnu::target("avx2")]] [[gnu::noinline]] bool AllFiniteWide(std::span<const float> values) {
  const float* const v = values.data();
  const std::size_t n = values.size();
  const __m256 zero = _mm256_setzero_ps();
  __m256 sum[4] = {zero, zero, zero, zero};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (std::size_t l = 0; l < 4; ++l) {
      sum[l] = _mm256_add_ps(sum[l], _mm256_mul_ps(_mm256_loadu_ps(v + i + 8 * l), zero));
    }
  }
  for (; i + 8 <= n; i += 8) sum[0] = _mm256_add_ps(sum[0], _mm256_mul_ps(_mm256_loadu_ps(v + i), zero));
  const __m256 all = _mm256_add_ps(_mm256_add_ps(sum[0], sum[1]), _mm256_add_ps(sum[2], sum[3]));
  return _mm256_movemask_ps(_mm256_cmp_ps(all, all, _CMP_UNORD_Q)) == 0 &&
         peluna_utilities::AllFinite(values.subspan(i));
}
[[gnu::target("avx2")]] [[gnu::noinline]] bool AllFiniteWide(std::span<const double> values) {
  const double* const v = values.data();
  const std::size_t n = values.size();
  const __m256d zero = _mm256_setzero_pd();
  __m256d sum[4] = {zero, zero, zero, zero};
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (std::size_t l = 0; l < 4; ++l) {
      sum[l] = _mm256_add_pd(sum[l], _mm256_mul_pd(_mm256_loadu_pd(v + i + 4 * l), zero));
    }
  }
  for (; i + 4 <= n; i += 4) sum[0] = _mm256_add_pd(sum[0], _mm256_mul_pd(_mm256_loadu_pd(v + i), zero));
  const __m256d all = _mm256_add_pd(_mm256_add_pd(sum[0], sum[1]), _mm256_add_pd(sum[2], sum[3]));
  return _mm256_movemask_pd(_mm256_cmp_pd(all, all, _CMP_UNORD_Q)) == 0 &&
         peluna_utilities::AllFinite(values.subspan(i));
}

template <class T>
bool AllFinite(std::span<const T> values) {
  return kWideVectors ? AllFiniteWide(values) : peluna_utilities::AllFinite(values);
}

}  // namespace

// The cells come in runs of consecutive cells (a layer list's wet rows),
// whose state rows, and sediment points where each cell has one of its own
// numbered alike, follow each other: each run is one stretch of values.
bool StateFinite(const peluna::Model& m, std::span<const int> cells) {
  const auto& a3d = m.WQ3D.a3d;
  const auto& sed = m.WQ3D.sed;
  const std::size_t width = At(a3d.cols()), sedWidth = At(sed.cols());
  for (std::size_t i = 0; i < cells.size();) {
    const std::size_t n = RunLength(cells.subspan(i));
    const int first = cells[i];
    if (!AllFinite<float>(std::span<const float>(a3d.data() + At(first) * width, n * width))) return false;
    const int p = PointUnder(m, first);
    const int q = PointUnder(m, cells[i + n - 1]);
    if (p >= 0 && q == p + static_cast<int>(n) - 1 && q < sed.rows()) {
      if (!AllFinite<double>(std::span<const double>(sed.data() + At(p) * sedWidth, n * sedWidth))) return false;
    } else {
      for (std::size_t j = i; j < i + n; ++j) {
        const int point = PointUnder(m, cells[j]);
        if (point < 0 || point >= sed.rows()) continue;
        if (!AllFinite<double>(std::span<const double>(sed.data() + At(point) * sedWidth, sedWidth))) return false;
      }
    }
    i += n;
  }
  return true;
}

void DomainMeans(peluna::Model& m) {
  Frame& f = *m.frame;
  const auto& a3d = m.WQ3D.a3d;
  const std::size_t values = At(a3d.rows()) * At(a3d.cols());
  peluna_utilities::VINTEGRATEA(f.domainMeans, std::span<const float>(m.WQ3D.a3d.data(), values), m.grid.DWQ,
                                m.run.DriverID);
}

void UPDATEWQWITHWQ3F(peluna::Model& m, std::span<const int> vec) {
  Frame& f = *m.frame;
  auto& D = m.WQ3D;
  auto& F = m.WQ3F;
  // What the stretches known to stay say holds for this update only.
  struct Forget {
    peluna::WQ3FType& F;
    ~Forget() { F.settledStaysCount = 0; }
  } forget{F};
  // Only the benthic step, after this update, reads the record again; without
  // benthic columns each stretch of the record is left empty as it is read,
  // and the next step finds it so (see WQ_do).
  const bool empty = m.cols.na2d == 0;
  // The last column, the extinction, is the light model's own.
  const int last = std::max(m.cols.na3d - 1, 0);
  if (last == 0) return;
  // The cells of the list come in runs of consecutive cells (a layer list's
  // wet rows), whose state rows follow each other as the record's rows do:
  // each run is updated as one stretch of values.
  const int cols = D.a3d.cols();
  if (cols == F.a3d.cols() && D.a3d.firstCol() == 1 && F.a3d.firstCol() == 1 && F.a3d.rows() > 0) {
    PlanRecord(f.a3dPlan, F.a3d.rows(), cols, last, f.a3dValueColumns);
    const std::size_t width = At(cols);
    for (std::size_t i = 0; i < vec.size();) {
      const std::size_t j = i + RunLength(vec.subspan(i));
      float* const state = &D.a3d(vec[i], 1);
      float* const record = &F.a3d(static_cast<int>(i), 1);
      if (empty) {
        UpdateRun<false, true>(state, record, f.a3dPlan, (j - i) * width);
      } else {
        UpdateRun<false>(state, record, f.a3dPlan, (j - i) * width);
      }
      i = j;
    }
  } else {
    for (std::size_t i = 0; i < vec.size(); ++i) {
      UpdateRow<false>(&D.a3d(vec[i], 1), &F.a3d(static_cast<int>(i), 1), f.a3dValueColumns, last);
    }
  }
  // The settled store and its record line up row for row.
  if (D.sed.rows() > 0 && D.sed.rows() <= F.sed.rows() && D.sed.cols() == F.sed.cols() && D.sed.firstCol() == 1 &&
      F.sed.firstCol() == 1) {
    const std::size_t width = At(D.sed.cols()), settledLast = std::min(At(last), width);
    const std::span<const int> values = f.sedValueColumns;
    const std::size_t rows = At(D.sed.rows());
    if (f.settledKept.size() >= rows * (width - settledLast)) {
      double* const state = &D.sed(0, 1);
      double* const record = &F.sed(0, 1);
      double* const kept = f.settledKept.data();
      // Rows [from, to) of both tables.
      const auto update = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        const std::size_t at = from * width, stay = width - settledLast;
        if (empty) {
          UpdateSettledRows<true>(state + at, record + at, to - from, width, settledLast, values, kept + from * stay);
        } else {
          UpdateSettledRows<false>(state + at, record + at, to - from, width, settledLast, values, kept + from * stay);
        }
      };
      // The processes write the record at the step's points, whose rows
      // come in runs; between them (the points under dry cells, most of
      // the lake's store) the record holds +0 as a rule, and the store
      // values of at least +0 (a floor or matter brought by the bed walk):
      // there max(s + 0, 0) is s, bit for bit, and the record stays +0, so
      // such a stretch, once one sweep of both tables shows it (the
      // sediment's hand-back may just have made it), is passed over. Any
      // other stretch, or points listed out of order, is updated.
      const std::span<const int> points = f.v2d;
      const auto passOver = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        for (int s = 0; s < F.settledStaysCount && values.empty(); ++s) {
          const auto& known = F.settledStays[s];
          if (At(known.from) <= from && to <= At(known.to)) return;
        }
        const std::size_t at = from * width, n = (to - from) * width;
        if (values.empty() && StretchStays(record + at, state + at, n)) return;
        update(from, to);
      };
      const auto eachRun = [&](auto body) {
        for (std::size_t i = 0; i < points.size();) {
          const std::size_t run = RunLength(points.subspan(i));
          body(points[i], run);
          i += run;
        }
      };
      std::size_t next = 0;
      bool inOrder = true;
      eachRun([&](int first, std::size_t run) {
        inOrder = inOrder && first >= 0 && At(first) >= next && At(first) + run <= rows;
        next = At(first) + run;
      });
      if (!inOrder) {
        update(0, rows);
        return;
      }
      next = 0;
      eachRun([&](int first, std::size_t run) {
        passOver(next, At(first));
        update(At(first), At(first) + run);
        next = At(first) + run;
      });
      passOver(next, rows);
      return;
    }
  }
  for (int p = 0; p < D.sed.rows(); ++p) {
    UpdateRow<true>(&D.sed(p, 1), &F.sed(p, 1), f.sedValueColumns, last);
    if (empty && p < F.sed.rows()) std::fill(F.sed.Row(p).begin(), F.sed.Row(p).end(), 0.0);
  }
}

void WQ_do(peluna::Model& m, int step, float sensorHeight, std::span<float> parExtinction,
           std::span<const float> stress1, std::span<const float> stress2) {
  if (!m.frame) zlt::Stop("WQ_do:  the water-quality model has not been initialised (WQ_initial)");
  Frame& f = *m.frame;
  auto& g = m.grid;
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  // Another driver's physics of this step, as the lake packs its own.
  if (!lake) peluna_physical::RefreshDriverPhysics(m);
  f.sensorHeight = sensorHeight;
  f.printStep = IsTimeSeriesStep(step, m.run.tsInterval);
  peluna_misc::SIMTIME(m, step, f.printStep);
  m.debug.currentStep = step;
  if (m.config.debug) peluna_fileio::WRITESTARTOFDEBUG(m, f.gridView, f.physics, step);

  const bool silent = m.debug.file == nullptr;
  f.vec = f.cellsInOrder && silent ? peluna_utilities::WetCellsInOrder(f.vecWork, g, f.wetRows)
                                   : peluna_utilities::PROCESS_POINTS(f.vecWork, g.vec, g, m.debug);
  // Under the lake every cell is a point of its own; other drivers list
  // their points with a wet bottom cell. The lake's point list is the cell
  // list packed again from the same input: a copy, when the two work arrays
  // are alike and no debug report records the packing.
  if (lake && silent && f.v2dWork.size() == f.vecWork.size()) {
    std::copy(f.vecWork.begin(), f.vecWork.end(), f.v2dWork.begin());
    f.v2d = std::span<int>(f.v2dWork).first(f.vec.size());
  } else {
    f.v2d = lake ? peluna_utilities::PROCESS_POINTS(f.v2dWork, g.vec, g, m.debug)
                 : peluna_utilities::PROCESS_POINTS2D(f.v2dWork, f.allPoints, g, m.debug);
  }
  TransportChanges(m);
  peluna_budget::StepStarts(m);
  // The lake's packing has just mapped these layers.
  if (!g.mapFresh) peluna_physical::UPDATESURFACEMAP(m);
  g.mapFresh = false;
  RefreshStepViews(m);
  peluna_misc::WQ_DATA_UPDATE(m, step, m.forcing.nreg3d, g.ts.ts3D, f.printStep, f.cell,
                              f.units.IsOpen(f.ts[peluna_fileio::Series::Error3D])
                                  ? &f.units.Stream(f.ts[peluna_fileio::Series::Error3D])
                                  : nullptr);
  if (m.forcing.nreg3d > 0 || m.forcing.ninf > 0) peluna_budget::ForcingImposed(m);
  ClearStepBuffer(m);
  f.surfaceShortwave = SurfaceShortwave(m);
  f.airTemperature = g.HYS.AIRTEMP != nullptr ? *g.HYS.AIRTEMP : 0.0f;
  if (f.printStep) TimeSeries(m);

  peluna_misc::CALCWATERDENSITY(m, f.cell, m.tracers);
  if (m.sw.simLight) {
    peluna_light::DOLIGHT(m, {m.tracers.dayOfYear, f.surfaceShortwave});
    RefreshLight(m);
  }
  RequireStresses(m, stress1, stress2);
  if (StressRead(m, step)) BottomStress(m, stress1, stress2);
  peluna_misc::AVERAGES(m, f.v2d, f.parTop, f.cell);
  if (m.hw.exrf != 0) peluna_experimental::Experiment_pre(m);

  // Nothing since the first packing changed the thicknesses or the cell
  // list (the experiment may), so the packed list stands; only the
  // time-series point may have moved.
  if (silent && m.hw.exrf == 0) {
    if (f.cellsInOrder) {
      peluna_utilities::SeriesPositionsInOrder(f.vec, g, m.run.DriverID);
    } else {
      peluna_utilities::SeriesPositions(f.vec, g, m.run.DriverID);
    }
  } else {
    f.vec = peluna_utilities::PROCESS_POINTS(f.vecWork, g.vec, g, m.run.DriverID, m.debug, 1);
  }
  // The last step's update left the records empty; only a record that
  // something wrote since (or a row the update did not cover) needs the
  // fill, and reading it costs less than filling it.
  auto& record = m.WQ3F.a3d;
  const std::size_t written = At(std::min(f.recordRowsWritten, record.rows())) * At(record.cols());
  if (!AllPositiveZero(std::span<const float>(record.data(), written))) record.ClearRows(f.recordRowsWritten);
  f.recordRowsWritten = static_cast<int>(std::max(f.vec.size(), f.v2d.size()));
  if (!AllPositiveZero(std::span<const double>(m.WQ3F.sed.data(), At(m.WQ3F.sed.rows()) * At(m.WQ3F.sed.cols())))) {
    m.WQ3F.sed.Clear();
  }
  StepInputs(m);
  m.WQ3F.settledStaysCount = 0;
  if (m.cols.na2d > 0) peluna_2dbiology::HANDONBENTHICEXCHANGES(m);
  Processes(m, step);
  UPDATEWQWITHWQ3F(m, f.vec);
  if (m.cols.na2d > 0) {
    if (Progress(m)) zlt::Out() << "    2D Biology\n";
    f.benthicOut.tsSedPos = PositionIn(f.v2d, m.grid.ts.ts2D);
    peluna_2dbiology::DO2DBIOLOGY(m, f.bio, f.benthicOut, f.v2d, step);
  }
  if (m.sw.simNutrients) {
    peluna_carbon::UPDATEBEACHWRACK(m);
    peluna_sediment::SEDINTEGRALS(m, f.chem, f.v2d);
  }

  if (m.hw.settf) {
    if (Progress(m)) zlt::Out() << "    Sedimentation & migration\n";
    peluna_settling::MIGRATIONANDSETTLING(m, f.vec, f.settle, f.settleIn);
  }
  if (m.hw.exrf != 0) peluna_experimental::EXPERIMENT_POST(m);
  if (m.run.DriverID != peluna::kDriverTOVRAL && m.derived.ntot > 0) peluna_derived::CALCDERIVEDVALUES(m);
  if (m.sw.simLight) {
    peluna_light::UPDATEEXTINCTION(m);
    const std::size_t n = std::min(parExtinction.size(), f.allCells.size());
    if (n > 0) {
      peluna_light::GetExtcn(parExtinction.first(n), m, std::span<const int>(f.allCells).first(n), "PAR");
    }
  }
  // A value that is not finite spreads through the next step's transport
  // and mixing and then into the lake's layers, which fail far from the
  // cause: stop at the first one, where it can still be named.
  // Only the wet cells and the bed under them are swept: a dry cell's
  // state is not stepped, and a value of it reaches the water only through
  // a wet cell, where it is caught.
  if (!StateFinite(m, f.vec)) NonFiniteState(m, f.vec);
  peluna_budget::StepEnds(m);
  RememberTimeSeriesState(m);
  if (m.config.itsf) {
    DomainMeans(m);
    std::copy(f.domainMeans.begin(), f.domainMeans.end(), m.cols.tsTransportWeighted.begin());
  }
  if (m.config.debug) peluna_fileio::WRITEENDOFDEBUG(m, f.gridView, f.physics);
  if (Progress(m) && m.hw.settf) zlt::Out() << "   PELUNA OK\n";
  m.debug.currentStep = 0;
}

void CLOSE_TS_FILES(peluna::Model& m) {
  if (!m.frame) return;
  Frame& f = *m.frame;
  peluna_fileio::CLOSE_TS_FILES(m, f.units, f.ts);
  f.units.CloseAll();
  f.units.ClearUnfinished();  // every series is complete
}

}  // namespace peluna_main
