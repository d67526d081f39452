// The geochemistry step's schedule and its bookkeeping: other processes add
// their changes per day of the geochemistry columns to the step record; the
// step turns them into new values before the redox kinetics, the release and
// the equilibration work on them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/console.hpp"
#include "common/widevectors.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_geochem {

int EquilibrationInterval(float DTgch, float DT) {
  const double steps = static_cast<double>(DTgch) * 86400.0 / static_cast<double>(DT);
  // An interval shorter than a step (or a ratio that rounds just below 1)
  // equilibrates every step.
  if (!(steps >= 1.0)) return 1;
  if (steps >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(steps);
}

bool IsEquilibrationStep(int step, int nGch, int stepPhase) {
  if (step == 0 || nGch < 1) return false;
  const int phase = ((stepPhase % nGch) + nGch) % nGch;
  return step % nGch == phase;
}

namespace {

#if defined(__x86_64__)
const bool kWideVectors = zlt::HasWideVectors();

// f[i] = d[cells[i]] + dtd * f[i] over one column, eight cells at a time
// (the same product and sum per value as one at a time; the offset of every
// value read fits an int): the count of cells done, a multiple of eight.
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t ValuesOfColumnWide(float* f, std::size_t fStride,
                                                                       const float* d, std::size_t dStride,
                                                                       const int* cells, std::size_t n, float dtd) {
  const __m256 step = _mm256_set1_ps(dtd);
  const __m256i dRow = _mm256_set1_epi32(static_cast<int>(dStride));
  const __m256i fRows =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(fStride)));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i rows = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), dRow);
    float* const to = f + i * fStride;
    const __m256 old = _mm256_i32gather_ps(d, rows, 4);
    const __m256 change = _mm256_i32gather_ps(to, fRows, 4);
    alignas(32) float value[8];
    _mm256_store_ps(value, _mm256_add_ps(old, _mm256_mul_ps(step, change)));
    for (std::size_t l = 0; l < 8; ++l) to[l * fStride] = value[l];
  }
  return i;
}
#else
const bool kWideVectors = false;
#endif

}  // namespace

void ChangesToValues(peluna::Model& m, std::span<const int> cells) {
  const float dtd = m.run.DTday;
  auto& F = m.WQ3F;
  auto& D = m.WQ3D;  // read only; its column views want a table they may write
  const std::size_t n = cells.size();
  // Eight cells at a time where the offsets of both tables fit an int and
  // the record has a row for every listed cell.
  const auto fStride = static_cast<std::size_t>(F.a3d.cols()), dStride = static_cast<std::size_t>(D.a3d.cols());
  const bool wide = kWideVectors && n >= 8 && n <= static_cast<std::size_t>(F.a3d.rows()) && D.a3d.rows() > 0 &&
                    static_cast<std::size_t>(F.a3d.rows()) * fStride < static_cast<std::size_t>(INT32_MAX) &&
                    static_cast<std::size_t>(D.a3d.rows()) * dStride < static_cast<std::size_t>(INT32_MAX);
  auto waterColumn = [&](int column) {
    const peluna::StridedViewOf<float> f = F.a3d.Column(column);
    const peluna::StridedViewOf<float> d = D.a3d.Column(column);
    std::size_t i = 0;
#if defined(__x86_64__)
    if (wide) {
      i = ValuesOfColumnWide(&f[0], fStride, &d[0], dStride, cells.data(), n, dtd);
    }
#endif
    for (; i < n; ++i) f[i] = d[static_cast<std::size_t>(cells[i])] + dtd * f[i];
  };
  const auto& cols = m.cols;
  for (const int column : cols.colPICHM) waterColumn(column);
  for (const int column : cols.colPICHM) {
    const int s = cols.SedColumnOf(column);
    for (int r = 0; r < F.sed.rows(); ++r) F.sed(r, s) = D.sed(r, s) + dtd * F.sed(r, s);
  }
  const auto first = static_cast<std::size_t>(std::max(m.geochem.gc.initialDICHMCount, 0));
  for (std::size_t j = first; j < cols.colDICHM.size(); ++j) waterColumn(cols.colDICHM[j]);
}

namespace {

// One released component: its label in the debug report, its position in the
// dissolved list, its rate and half-saturation constant, and whether nitrate
// counts beside oxygen in what damps it.
struct Release {
  std::string_view label;
  int position;
  float rate, K;
  bool withNitrate;
};

}  // namespace

void PERFORMDISSSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  const auto& r = m.geochem.gc.redox;
  const auto& k = m.constants.sediment.staticRelease;
  const std::array<Release, 10> table{{
      {"Al", r.colAl, k.SAl, k.KDOAl, false},
      {"Zn", r.colZn, k.SZn, k.KDOZn, false},
      {"Cd", r.colCd, k.SCd, k.KDOCd, false},
      {"Pb", r.colPb, k.SPb, k.KDOPb, false},
      {"As", r.colAsIII, k.SAs, k.KDOAs, false},
      {"Ni", r.colNi, k.SNi, k.KDONi, false},
      {"Fe", r.colFeII, k.SFe, k.KDOFe, true},
      {"Mn", r.colMnII, k.SMn, k.KDOMn, false},
      {"SO4", r.colSO4, k.SSu, k.KDOSu, true},
      {"H+", m.geochem.gc.colCHGBAL, k.SH, k.KDOH, false},
  }};
  peluna::DebugLine(m.debug, "  Begin calculation of static sediment release for geochem");
  const auto& a3d = m.WQ3D.a3d;
  const int rows = a3d.rows();
  // Oxygen and nitrate exist only with the nutrients; a missing one counts
  // as none, so the release then follows the temperature alone.
  const int DO = m.cols.colDO, NO3 = m.cols.colNO3;
  auto O = std::span<float>(m.geochem.workOxygen).first(static_cast<std::size_t>(rows));
  for (const auto& x : table) {
    if (x.position < 1) continue;
    if (m.debug.file) peluna::DebugLine(m.debug, "  " + std::string(x.label) + " sediment release");
    // The release reads the oxygen measure of the listed cells alone.
    for (const int c : cells) {
      float o = DO > 0 ? a3d(c, DO) : 0.0f;
      if (x.withNitrate && NO3 > 0) o += a3d(c, NO3);
      O[static_cast<std::size_t>(c)] = o;
    }
    const int column = m.cols.colDICHM[static_cast<std::size_t>(x.position - 1)];
    peluna_sediment::GETSTATICSEDFLUX2(m, ph, column, cells, x.rate, O, x.K);
    if (m.debug.file) peluna::DebugLine(m.debug, "  " + std::string(x.label) + " sediment flux calculated OK");
  }
}

void DOGEOCHEMISTRY(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                    std::span<const int> /*sedcells*/, int step, int stepPhase, const GeochemSeries& series) {
  if (!m.sw.simGeochem) return;
  if (m.config.pmode && ph.printStep) zlt::Out() << "    Geochemistry\n";
  const bool debug = m.debug.file != nullptr;
  const double start = debug ? peluna_utilities::WallClockSeconds() : 0.0;
  if (debug) peluna::DebugLine(m.debug, "Start geochemistry module...");

  ChangesToValues(m, cells);
  PERFORMREDOXTRANSFORMATIONS(m, ph, cells);
  if (!m.sw.simCANDI) PERFORMDISSSEDFLUX(m, ph, cells);
  const int nGch = EquilibrationInterval(m.config.DTgch, m.run.DT);
  if (IsEquilibrationStep(step, nGch, stepPhase)) {
    peluna_gcsolver::PERFORMEQUILIBRATION(m, m.WQ3F.a3d, cells, peluna_gcsolver::kMassUnits, ph.temperature,
                                          ph.salinity);
  }
  if (m.sw.simOrgChm) PERFORMORGCHMTRANSFORMATN(m, cells);
  if (ph.printStep) WRITEGEOCHEMTS(m, ph, cells, series);

  if (debug) {
    peluna::DebugLine(m.debug, "Geochemistry module completed OK");
    peluna::DebugLine(m.debug, "");
    m.debug.geochemistryTime = static_cast<float>(peluna_utilities::WallClockSeconds() - start);
  }
}

}  // namespace peluna_geochem
