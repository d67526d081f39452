// Set-up and light step of the light field: extinction per cell and band,
// surface light, attenuation down the lake's columns, day length and the
// first-light flag.
#include "wq/transport/peluna_light.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/widevectors.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_light {

namespace {

using peluna::kBandPAR;
using peluna::kNoCell;
using peluna::kNumLightBands;

constexpr float kLightPerWatt = 5.0f;  // uE/m2/s per W/m2
constexpr float kPi = 3.1415927f;
constexpr float kFaintestLight = 1.0e-10f;  // uE/m2/s, below it a NAVRO cell is dark

std::size_t At(int n) { return static_cast<std::size_t>(n); }

// The last surface cell that the surface map records among the cells
// first .. last - 1; `remembered` when it records none there.
int SurfaceCell(const peluna::Grid& g, int first, int last, int remembered) {
  int s = kNoCell;
  for (int p = first; p < last; ++p) {
    if (g.ColMap(g.SurfaceRow(), p) != kNoCell) s = g.ColMap(g.SurfaceRow(), p);
  }
  return s == kNoCell ? remembered : s;
}

// The surface cells of the lake's lists, remembered from call to call.
void FindSurfaceCells(peluna::Model& m) {
  auto& light = m.light;
  const auto& g = m.grid;
  light.surfaceCell1 = SurfaceCell(g, 0, g.zn, light.surfaceCell1);
  if (m.run.bblMixing) light.surfaceCell2 = SurfaceCell(g, g.zn, g.ngrids, light.surfaceCell2);
}

// Under the lake model: the cells the surface map marks, in the order of
// the map, and the surface cells of the two lists, in one pass over the map.
// The last marked cell before the second list's first cell is the first
// list's surface cell, the last one after it the second list's, as
// FindSurfaceCells finds them. The cells of a list mark the list's surface
// cell: a mark that repeats the one before it is listed once, as each
// listed cell receives the same light. The list and the surface cells stand
// while the map's surface row does (nothing else writes them but the
// sunrise flag, which clears the second list's only where it is not listed).
void ListLitCells(peluna::Model& m) {
  auto& light = m.light;
  const auto& g = m.grid;
  if (light.litCellsEdition == g.mapEdition) return;
  light.litCells.clear();
  const int* map = g.colMap.data();
  const auto rows = static_cast<std::size_t>(g.mapRows());
  const auto surface = static_cast<std::size_t>(g.SurfaceRow());
  auto list = [&](int first, int end) {
    int last = kNoCell;
    for (int p = first; p < end; ++p) {
      const int s = map[At(p) * rows + surface];
      if (s == last || s == kNoCell) continue;
      light.litCells.push_back(s);
      last = s;
    }
  };
  // The second list's first mark is listed even when it repeats the first
  // list's last.
  const int split = std::clamp(g.zn, 0, std::max(g.ngrids, 0));
  list(0, split);
  const std::size_t firstList = light.litCells.size();
  list(split, g.ngrids);
  if (g.zn < 0 || g.zn > g.ngrids) {
    FindSurfaceCells(m);
    return;
  }
  if (firstList > 0) light.surfaceCell1 = light.litCells[firstList - 1];
  if (m.run.bblMixing && light.litCells.size() > firstList) light.surfaceCell2 = light.litCells.back();
  light.litCellsEdition = g.mapEdition;
}

// exp(-K dz) of a cell and band, computed again only when K or dz changed:
// most cells keep their thickness from step to step and the bands other
// than PAR their extinction. The memo holds the factor of its key, so it
// returns what the exponential returns.
float Attenuation(peluna::LightState& light, int cell, int band, float K, float dz) {
  auto& memo = light.attenuation[static_cast<std::size_t>(cell) * kNumLightBands + static_cast<std::size_t>(band)];
  const auto k = std::bit_cast<std::uint32_t>(K);
  const auto d = std::bit_cast<std::uint32_t>(dz);
  if (memo.K != k || memo.dz != d) memo = {k, d, std::exp(-K * dz)};
  return memo.factor;
}

bool Dark(const peluna::LightState& light, int cell) {
  return cell == kNoCell || light.Intensity(cell, kBandPAR) == 0.0f;
}

// The first lit step after darkness: light at the surface now, none at the
// surface cells in the previous step.
void SetSunriseFlag(peluna::Model& m, float irradiance) {
  auto& light = m.light;
  light.sunriseFlag = 0;
  if (m.run.DriverID != peluna::kDriverTOVRAL) {
    // Every surface cell of the grid's points was dark.
    const auto& g = m.grid;
    bool dark = true;
    for (int q : g.v2d) dark = dark && Dark(light, g.ColMap(g.SurfaceRow(), q));
    if (irradiance != 0.0f && dark) light.sunriseFlag = 1;
    return;
  }
  if (light.surfaceCell1 == kNoCell) return;  // no water has ever been found
  if (!m.run.bblMixing) light.surfaceCell2 = kNoCell;
  if (irradiance != 0.0f && Dark(light, light.surfaceCell1) && Dark(light, light.surfaceCell2)) light.sunriseFlag = 1;
}

// Down the columns of the other drivers' grids from their surface cells.
// PONTA, SOVARK and GRELD columns are one cell deep: the light is that of
// the middle of the cell. NAVRO carries it cell by cell down to the ghost
// cell, which keeps the light reaching the bed; faint light is none.
void AttenuateOtherDriver(peluna::Model& m, int band, std::span<float> L) {
  const auto& g = m.grid;
  auto& light = m.light;
  const auto& DZ = g.DWQ.DZ;
  if (m.run.DriverID != peluna::kDriverNAVRO) {
    for (int p = 0; p < g.bgrids; ++p) {
      const int s = g.ColMap(g.SurfaceRow(), p);
      if (s != kNoCell) L[At(s)] *= std::exp(-0.5f * light.Extinction(s, band) * DZ[At(s)]);
    }
    return;
  }
  auto& cell = light.columnCell;
  for (int p = 0; p < g.bgrids; ++p) cell[At(p)] = g.ColMap(g.SurfaceRow(), p);
  bool deeper = true;
  for (int pass = 0; deeper && pass <= g.ngrids; ++pass) {
    deeper = false;
    for (int p = 0; p < g.bgrids; ++p) {
      int& s = cell[At(p)];
      if (s == kNoCell || s == g.ColMap(g.GhostRow(), p)) continue;
      const int above = s;
      s = g.KM1[At(above)];
      L[At(s)] = L[At(above)] * std::exp(-light.Extinction(above, band) * DZ[At(above)]);
      deeper = true;
    }
    for (int q : g.v2d) {
      const int s = cell[At(q)];
      if (s != kNoCell && L[At(s)] < kFaintestLight) L[At(s)] = 0.0f;
    }
  }
}

// Per band: every cell's attenuation exp(-K dz) is a finite factor of at
// most 1 (K finite and not negative, dz not negative), so a band without
// light at the surface leaves every cell dark. All false where it was not
// looked into.
using DarkStaysDark = std::array<bool, kNumLightBands>;

// The light of a band at the water surface, uE/m2/s.
float SurfaceLight(const peluna::Model& m, const LightStep& step, int band) {
  return step.surfaceIrradiance * m.params.general.shortwaveFraction[At(band)] * kLightPerWatt;
}

// Whether a band has no light at the surface (+0): only then does the light
// step ask whether it stays dark.
bool AnyBandUnlit(const peluna::Model& m, const LightStep& step) {
  for (int b = 0; b < kNumLightBands; ++b) {
    if (std::bit_cast<std::uint32_t>(SurfaceLight(m, step, b)) == 0) return true;
  }
  return false;
}

// What dims PAR, in the order it is added: per constituent its offset in
// a row of the state and its specific extinction.
void ListExtinctionTerms(peluna::Model& m) {
  auto& terms = m.light.extinctionTerms;
  const auto& a3d = m.WQ3D.a3d;
  const auto& p = m.params;
  const auto& c = m.cols;
  terms.clear();
  auto add = [&](int column, float coefficient) {
    if (a3d.rows() > 0) (void)a3d(0, column);  // checks the column in the test build
    terms.push_back({static_cast<std::size_t>(column - a3d.firstCol()), coefficient});
  };
  const std::size_t nphy = std::min(c.colPhyto.size(), m.config.aphy.size());
  for (std::size_t i = 0; i < nphy; ++i) {
    if (c.colPhyto[i] > 0) add(c.colPhyto[i], p.phyto.Kep[At(m.config.aphy[i] - 1)]);
  }
  for (std::size_t i = 0; i < At(c.nPOM) && i < c.colPOC.size(); ++i) add(c.colPOC[i], p.cnp.KePOC[i]);
  for (std::size_t i = 0; i < At(c.nDOM) && i < c.colDOC.size(); ++i) add(c.colDOC[i], p.cnp.KeDOC[i]);
  for (std::size_t i = 0; i < c.colSSOL.size(); ++i) add(c.colSSOL[i], p.ss.KeSS[i]);
}

#if defined(__x86_64__)
const bool kWideVectors = zlt::HasWideVectors();

// The extinction of a block of eight cells whose state rows all exist, into
// `e` (the block's four bands per cell) and its PAR band into K: per cell
// the base and then each term, added in their order as one cell at a time
// would add them (a product, then a sum: no fused step); the rows of cells
// without thickness are not read and their PAR left at the base. Returns
// bit 0 when a cell with thickness has none above 0, bit 1 when such a
// cell's PAR extinction is negative or not finite.
[[gnu::target("avx2")]] [[gnu::noinline]] unsigned ExtinctionBlockWide(
    const float* values, std::size_t stride, int first, const float* dz, const float* base,
    const peluna::LightState::ExtinctionTerm* t, const peluna::LightState::ExtinctionTerm* end, float* e, float* K) {
  const __m256i cells = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i rows = _mm256_mullo_epi32(cells, _mm256_set1_epi32(static_cast<int>(stride)));
  const __m256 thickness = _mm256_loadu_ps(dz);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 wet = _mm256_cmp_ps(thickness, zero, _CMP_NEQ_UQ);
  const __m256 par = _mm256_set1_ps(base[kBandPAR]);
  __m256 sum = par;
  for (; t != end; ++t) {
    const __m256i at = _mm256_add_epi32(rows, _mm256_set1_epi32(static_cast<int>(t->offset)));
    const __m256 v = _mm256_mask_i32gather_ps(zero, values, at, wet, 4);
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(t->coefficient), v));
  }
  const __m256 k = _mm256_blendv_ps(par, sum, wet);
  _mm256_storeu_ps(K, k);
  // Two cells to a store: the base of every band, the cell's PAR in place
  // of the base's.
  static_assert(kNumLightBands == 4 && kBandPAR == 1);
  const __m128 four = _mm_loadu_ps(base);
  const __m256 bases = _mm256_set_m128(four, four);
  for (int pair = 0; pair < 4; ++pair) {
    const __m256i lanes = _mm256_setr_epi32(2 * pair, 2 * pair, 2 * pair, 2 * pair, 2 * pair + 1, 2 * pair + 1,
                                            2 * pair + 1, 2 * pair + 1);
    _mm256_storeu_ps(e + 8 * pair, _mm256_blend_ps(bases, _mm256_permutevar8x32_ps(k, lanes), 0x22));
  }
  const __m256 thin = _mm256_andnot_ps(_mm256_cmp_ps(thickness, zero, _CMP_GT_OQ), wet);
  const __m256 proper = _mm256_and_ps(_mm256_cmp_ps(k, zero, _CMP_GE_OQ),
                                      _mm256_cmp_ps(k, _mm256_set1_ps(HUGE_VALF), _CMP_LT_OQ));
  const __m256 improper = _mm256_andnot_ps(proper, wet);
  return (_mm256_movemask_ps(thin) != 0 ? 1u : 0u) | (_mm256_movemask_ps(improper) != 0 ? 2u : 0u);
}

// The first of the whole blocks b .. end - 1 that the extinction update
// does not pass over: one without thickness (+0 or -0 in every cell) that
// holds the base extinction. Each block passed over gets the base PAR
// extinction `par` into its cells' values of the column `column` (rows of
// `stride` values), when there is one. `end` when every block is passed.
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t DryBlocksWide(const float* DZ, const std::uint8_t* atBase,
                                                                   std::size_t b, std::size_t end, float* column,
                                                                   std::size_t stride, float par) {
  constexpr std::size_t kBlock = peluna::LightState::kBlock;
  static_assert(kBlock == 8);
  const __m256i magnitude = _mm256_set1_epi32(0x7fffffff);
  for (; b < end; ++b) {
    if (atBase[b] == 0) return b;
    const __m256i bits =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(DZ + b * kBlock)), magnitude);
    if (_mm256_testz_si256(bits, bits) == 0) return b;
    if (column == nullptr) continue;
    float* const c = column + b * kBlock * stride;
    for (std::size_t j = 0; j < kBlock; ++j) c[j * stride] = par;
  }
  return end;
}
#else
const bool kWideVectors = false;
#endif

// The extinction of every cell and band; with kColumn, also the PAR
// extinction into that column of the state (one row per cell); with kDark,
// which bands stay dark without light at the surface. A block of
// cells without thickness that already holds the base extinction, as it
// did after the last update, keeps it: only the column is written again,
// as the state's rows are not the light model's alone.
template <bool kColumn, bool kDark>
DarkStaysDark ExtinctionOfCells(peluna::Model& m, int column) {
  auto& light = m.light;
  auto& a3d = m.WQ3D.a3d;
  std::array<float, kNumLightBands> base{};
  for (int b = 0; b < kNumLightBands; ++b) base[At(b)] = m.params.general.baseExtinction[At(b)];
  // The blocks that hold the base extinction hold the one they were given.
  auto& atBase = light.blockAtBase;
  if (std::bit_cast<std::array<std::uint32_t, kNumLightBands>>(base) != light.blockBase) {
    std::fill(atBase.begin(), atBase.end(), std::uint8_t{0});
    light.blockBase = std::bit_cast<std::array<std::uint32_t, kNumLightBands>>(base);
  }
  // PAR is dimmed by what the water holds, in cells that hold water.
  const float* DZ = m.grid.DWQ.DZ.data();
  float* extinction = light.LightExtinction.data();
  ListExtinctionTerms(m);
  const auto& terms = light.extinctionTerms;
  // The terms and the state's rows taken once, as the loop would otherwise
  // read them again for every cell with water. A cell with water beyond the
  // state's rows stops the run, as the state's row check does.
  const peluna::LightState::ExtinctionTerm* const termsBegin = terms.data();
  const peluna::LightState::ExtinctionTerm* const termsEnd = termsBegin + terms.size();
  const float* const values = a3d.data();
  const auto stride = static_cast<std::size_t>(a3d.cols());
  if (termsBegin != termsEnd) {
    for (int n = std::max(a3d.rows(), 0); n < light.ngrids; ++n) {
      if (DZ[n] != 0.0f) (void)a3d.Row(n);
    }
  }
  bool thicknessesProper = true, parProper = true;
  // The column written through a view of it, taken once (the caller has
  // checked that the state has a row for every cell).
  const peluna::StridedView columnValues = kColumn ? a3d.Column(column) : peluna::StridedView{};
  constexpr int kBlock = peluna::LightState::kBlock;
  // Where the machine allows, the runs of whole blocks passed over are
  // found, and their column written, eight cells at a time.
#if defined(__x86_64__)
  float* const columnFirst = kColumn && light.ngrids > 0 ? &columnValues[0] : nullptr;
#endif
  for (int first = 0; first < light.ngrids; first += kBlock) {
#if defined(__x86_64__)
    if (kWideVectors) {
      const std::size_t b = DryBlocksWide(DZ, atBase.data(), At(first / kBlock), At(light.ngrids / kBlock),
                                          columnFirst, stride, base[At(kBandPAR)]);
      if (b * kBlock >= At(light.ngrids)) break;
      first = static_cast<int>(b) * kBlock;
    }
#endif
    const int last = std::min(first + kBlock, light.ngrids);
    const bool water = peluna_utilities::AnyThickness<kBlock>(DZ, At(first), At(last));
    std::uint8_t& blockAtBase = atBase[At(first / kBlock)];
    if (!water && blockAtBase != 0) {
      if constexpr (kColumn) {
        for (int n = first; n < last; ++n) columnValues[At(n)] = base[At(kBandPAR)];
      }
      continue;
    }
    // A whole block whose rows all exist is taken eight cells at once (the
    // index of a value fits an int, as the grid is small).
#if defined(__x86_64__)
    const bool wide = kWideVectors && termsBegin != termsEnd && last - first == kBlock && last <= a3d.rows() &&
                      At(last) * stride < At(INT32_MAX);
    if (wide) {
      std::array<float, kBlock> blockK;
      const unsigned improper = ExtinctionBlockWide(values, stride, first, DZ + first, base.data(), termsBegin,
                                                    termsEnd, extinction + At(first) * kNumLightBands, blockK.data());
      if constexpr (kDark) {
        thicknessesProper &= (improper & 1u) == 0;
        parProper &= (improper & 2u) == 0;
      }
      if constexpr (kColumn) {
        for (int j = 0; j < kBlock; ++j) columnValues[At(first + j)] = blockK[At(j)];
      }
      blockAtBase = water ? 0 : 1;
      continue;
    }
#endif
    for (int n = first; n < last; ++n) {
      float* e = extinction + At(n) * kNumLightBands;
      for (int b = 0; b < kNumLightBands; ++b) e[b] = base[At(b)];
      const float dz = DZ[n];
      if (dz != 0.0f) {
        float K = base[At(kBandPAR)];
        if (termsBegin != termsEnd) {
          const float* const row = values + At(n) * stride;
          // Two terms a turn, added in their order.
          const auto* t = termsBegin;
          for (; termsEnd - t >= 2; t += 2) {
            K += t[0].coefficient * row[t[0].offset];
            K += t[1].coefficient * row[t[1].offset];
          }
          if (t != termsEnd) K += t->coefficient * row[t->offset];
        }
        e[kBandPAR] = K;
        if constexpr (kDark) {
          thicknessesProper &= dz > 0.0f;
          parProper &= K >= 0.0f && std::isfinite(K);
        }
      }
      if constexpr (kColumn) columnValues[At(n)] = e[kBandPAR];
    }
    blockAtBase = water ? 0 : 1;
  }
  DarkStaysDark dark{};
  if constexpr (!kDark) return dark;
  for (int b = 0; b < kNumLightBands; ++b) {
    const float K = base[At(b)];
    dark[At(b)] = thicknessesProper && K >= 0.0f && std::isfinite(K) && (b != kBandPAR || parProper);
  }
  return dark;
}

// The extinction of every cell and band; with storeColumn, also the PAR
// extinction into the state's extinction column when the model keeps one;
// with findDark, which bands stay dark without light at the surface.
DarkStaysDark UpdateExtinction(peluna::Model& m, bool storeColumn, bool findDark) {
  auto& light = m.light;
  auto& a3d = m.WQ3D.a3d;
  peluna::DebugLine(m.debug, "Start extinction coefficient calculation");
  const int colEXTC = storeColumn ? m.cols.colEXTC : 0;
  const bool columnInLoop = colEXTC > 0 && a3d.rows() == light.ngrids;
  DarkStaysDark dark{};
  if (findDark) {
    dark = columnInLoop ? ExtinctionOfCells<true, true>(m, colEXTC) : ExtinctionOfCells<false, true>(m, 0);
  } else {
    dark = columnInLoop ? ExtinctionOfCells<true, false>(m, colEXTC) : ExtinctionOfCells<false, false>(m, 0);
  }
  if (colEXTC > 0 && !columnInLoop) {
    for (int n = 0; n < a3d.rows(); ++n) a3d(n, colEXTC) = light.Extinction(n, kBandPAR);
  }
  peluna::DebugLine(m.debug, "Extinction coefficient OK");
  peluna::DebugLine(m.debug, "");
  return dark;
}

}  // namespace

void SetupLight(peluna::Model& m) {
  auto& light = m.light;
  zlt::Out() << "    Initialising light...\n";
  light.ngrids = std::max(m.grid.ngrids, 0);
  const auto values = At(light.ngrids) * kNumLightBands;
  light.LightIntensity.assign(values, 0.0f);
  light.LightExtinction.assign(values, 0.0f);
  light.bandWork.assign(At(light.ngrids), 0.0f);
  // The first update sets every block.
  constexpr int kBlock = peluna::LightState::kBlock;
  light.blockAtBase.assign(At((light.ngrids + kBlock - 1) / kBlock), 0);
  // Every memo entry starts with a key that no water gives, and the factor
  // of that key.
  const float unset = std::bit_cast<float>(peluna::LightState::kUnsetKey);
  light.attenuation.assign(values, {peluna::LightState::kUnsetKey, peluna::LightState::kUnsetKey,
                                    std::exp(-unset * unset)});
  light.staleAttenuations.assign(values, 0);
  light.passes.assign(2 * At(std::max(m.grid.zn, 0)), {kNoCell, kNoCell});
  light.litCells.reserve(At(light.ngrids));
  const auto& c = m.cols;
  light.extinctionTerms.reserve(c.colPhyto.size() + c.colPOC.size() + c.colDOC.size() + c.colSSOL.size());
  light.columnCell.assign(At(std::max(m.grid.bgrids, 0)), kNoCell);
  auto& base = m.params.general.baseExtinction;
  for (int b = 0; b < kNumLightBands; ++b) {
    if (base[At(b)] < 0.0f) base[At(b)] = 0.0f;
    for (int n = 0; n < light.ngrids; ++n) light.Extinction(n, b) = base[At(b)];
  }
  // No light anywhere yet.
  light.lightCells.clear();
  light.lightCells.reserve(2 * At(light.ngrids));
  light.lightRanges = {};
  light.litEverywhere = false;
  light.dayLengthKnown = false;
  zlt::Out() << "    Light configured OK\n";
}

void UPDATEEXTINCTION(peluna::Model& m) { (void)UpdateExtinction(m, false, false); }

float DayLength(float day, float latitude) {
  const float d = static_cast<float>(zlt::SaturatingInt(day));
  const float declination = 73.67035f * std::sin(6.2831855f * (d + 284.0f) / 365.0f) / 180.0f;  // rad
  const float phi = latitude * kPi / 180.0f;
  const float t = std::tan(-declination);
  // Beyond the polar circles the sun does not set (argument below -1) or
  // does not rise (above 1).
  const float cosHalfDay = std::clamp(std::tan(phi) * t, -1.0f, 1.0f);
  return 24.0f * std::acos(cosHalfDay) / kPi;
}

namespace {
// The day length of the current day into the light state: it changes with
// the day of the year alone, so it is worked out on the first step of a day.
void KeepDayLength(peluna::LightState& light, float dayOfYear, float latitude) {
  const int day = zlt::SaturatingInt(dayOfYear);
  const auto bits = std::bit_cast<std::uint32_t>(latitude);
  if (light.dayLengthKnown && light.dayLengthDay == day && light.dayLengthLatitude == bits) return;
  light.dayLength = DayLength(dayOfYear, latitude);
  light.dayLengthDay = day;
  light.dayLengthLatitude = bits;
  light.dayLengthKnown = true;
}
}  // namespace

namespace {

// ATTENUATELIGHT; with darkStaysDark, a band without light at the surface
// is left dark without going down the columns.
void Attenuate(peluna::Model& m, int band, const LightStep& step, std::span<float> L, bool darkStaysDark) {
  auto& light = m.light;
  const auto& g = m.grid;
  peluna::DebugLine(m.debug, "Start light attenuation...");
  std::fill(L.begin(), L.end(), 0.0f);
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  // The first band of a light step finds the lake's lit and surface cells
  // for the bands after it.
  if (lake && !step.surfaceCellsFound) ListLitCells(m);
  if (band == kBandPAR) {
    KeepDayLength(light, step.dayOfYear, m.run.latitude);
    SetSunriseFlag(m, step.surfaceIrradiance);
    peluna::DebugLine(m.debug, "  photoperiod OK");
  }

  // The surface cells receive their band's share of the short wave: under
  // the lake model the surface row is indexed by cell, elsewhere by point,
  // and NAVRO gives each point a short wave of its own.
  const float fraction = m.params.general.shortwaveFraction[At(band)];
  const bool perPoint = m.run.DriverID == peluna::kDriverNAVRO;
  const float surfaceLight = step.surfaceIrradiance * fraction * kLightPerWatt;
  if (lake) {
    for (const int s : light.litCells) L[At(s)] = surfaceLight;
  } else {
    for (int p = 0; p < g.bgrids; ++p) {
      const int s = g.ColMap(g.SurfaceRow(), p);
      const float E = perPoint ? g.HYS.SHORTWAVE[At(p)] : step.surfaceIrradiance;
      if (s != kNoCell) L[At(s)] = E * fraction * kLightPerWatt;
    }
  }
  peluna::DebugLine(m.debug, "  surface PAR OK");
  if (!lake) AttenuateOtherDriver(m, band, L);

  // Down the columns, from the first list's surface row. Without light at
  // the surface (+0, as every cell holds now) and with every attenuation a
  // finite factor of at most 1, every cell stays dark.
  const bool dark = darkStaysDark && std::bit_cast<std::uint32_t>(surfaceLight) == 0;
  const int s1 = lake && !dark ? light.surfaceCell1 : kNoCell;
  const auto& DZ = g.DWQ.DZ;
  // No light in, none out: a dark cell (at night every cell) needs no
  // exponential when its attenuation is a finite factor of at most 1.
  auto leaving = [&](int u) {
    const float K = light.Extinction(u, band);
    if (L[At(u)] == 0.0f && K >= 0.0f && std::isfinite(K) && DZ[At(u)] >= 0.0f) return L[At(u)];
    return L[At(u)] * Attenuation(light, u, band, K, DZ[At(u)]);
  };
  if (s1 != kNoCell) {
    for (int k = s1; k < g.zn - 1; ++k) {
      if (!m.run.bblMixing) {
        // A cell without water passes its light on unchanged.
        L[At(g.KM1[At(k)])] = leaving(k);
        continue;
      }
      // Each wet cell takes the light leaving the cell that the neighbour
      // map names above it, in either list; a dry cell keeps what it has.
      for (const int n : {k + 1, k + 1 + g.zn}) {
        const int u = g.KP1[At(n)];
        if (DZ[At(n)] > 0.0f && u != kNoCell) L[At(n)] = leaving(u);
      }
    }
  }

  if (m.debug.file != nullptr && m.debug.currentStep > 0 && !L.empty()) {
    const auto [low, high] = std::minmax_element(L.begin(), L.end());
    peluna::DebugLine(m.debug, "light calculation OK for " + ffmt::I(band + 1, 2));
    peluna::DebugLine(m.debug, "  min:" + ffmt::F(*low, 4, 1) + "  max:" + ffmt::F(*high, 4, 1));
  }
}

}  // namespace

void ATTENUATELIGHT(peluna::Model& m, int band, const LightStep& step, std::span<float> L) {
  Attenuate(m, band, step, L, false);
}

namespace {

// Each pass of light down the lake's columns from surface cell s1, in the
// order Attenuate takes them: f(u, n) carries the light leaving cell u into
// cell n. Under one list a cell without water passes its light on
// unchanged; under two, each wet cell takes the light leaving the cell that
// the neighbour map names above it, in either list, and a dry cell keeps
// what it has.
template <class F>
void ForEachPass(const peluna::Model& m, int s1, F f) {
  const auto& g = m.grid;
  if (s1 == kNoCell) return;
  const float* DZ = g.DWQ.DZ.data();
  if (!m.run.bblMixing) {
    for (int k = s1; k < g.zn - 1; ++k) f(k, g.KM1[At(k)]);
    return;
  }
  const int* KP1 = g.KP1.data();
  for (int k = s1; k < g.zn - 1; ++k) {
    for (const int n : {k + 1, k + 1 + g.zn}) {
      const int u = KP1[n];
      if (DZ[n] > 0.0f && u != kNoCell) f(u, n);
    }
  }
}

#if defined(__x86_64__)
// The memo entries of a cell's four bands lie side by side, three 32-bit
// values each: the key's K, the key's dz and the factor.
[[gnu::target("avx2")]] __m128i MemoLanes(int value) {
  static_assert(sizeof(peluna::LightState::AttenuationMemo) == 3 * sizeof(std::uint32_t));
  return _mm_add_epi32(_mm_setr_epi32(0, 3, 6, 9), _mm_set1_epi32(value));
}

// The lit bands (bit b for band b) as a mask of four lanes.
[[gnu::target("avx2")]] __m128i LitLanes(unsigned litBands) {
  const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
  return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(litBands)), bit), bit);
}

// The first sweep of the lake's light step, a cell's four bands at once:
// each lit band's memo entry whose key is not the cell's extinction and
// thickness takes them as its key and is listed. Returns how many are.
[[gnu::target("avx2")]] [[gnu::noinline]] std::size_t StaleAttenuationsWide(
    const std::array<int, 2>* passes, std::size_t count, const float* DZ, const float* extinction,
    peluna::LightState::AttenuationMemo* memo, unsigned litBands, std::uint32_t* stale) {
  const __m128i lit = LitLanes(litBands);
  const __m128i keyK = MemoLanes(0), keyDz = MemoLanes(1);
  std::size_t listed = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const int u = passes[j][0];
    auto* const entries = memo + At(u) * kNumLightBands;
    const int* const words = reinterpret_cast<const int*>(entries);
    const __m128i K = _mm_loadu_si128(reinterpret_cast<const __m128i*>(extinction + At(u) * kNumLightBands));
    const __m128i dz = _mm_set1_epi32(std::bit_cast<int>(DZ[u]));
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_i32gather_epi32(words, keyK, 4), K),
                                       _mm_cmpeq_epi32(_mm_i32gather_epi32(words, keyDz, 4), dz));
    auto bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(same, lit))));
    for (; bits != 0; bits &= bits - 1) {
      const int b = std::countr_zero(bits);
      const auto i = At(u) * kNumLightBands + At(b);
      entries[b].K = std::bit_cast<std::uint32_t>(extinction[i]);
      entries[b].dz = std::bit_cast<std::uint32_t>(DZ[u]);
      stale[listed++] = static_cast<std::uint32_t>(i);
    }
  }
  return listed;
}

// The second sweep, a cell's four bands at once: the light leaving cell u
// in each lit band goes into cell n, as the band-by-band sweep sets it (the
// same product and ordered tests); the unlit bands of cell n keep theirs.
[[gnu::target("avx2")]] [[gnu::noinline]] void PassLightWide(const std::array<int, 2>* passes, std::size_t count,
                                                            const float* DZ, const float* extinction,
                                                            const peluna::LightState::AttenuationMemo* memo,
                                                            unsigned litBands, float* I) {
  const __m128 lit = _mm_castsi128_ps(LitLanes(litBands));
  const __m128i factorAt = MemoLanes(2);
  const __m128 zero = _mm_setzero_ps(), infinity = _mm_set1_ps(HUGE_VALF);
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t u = At(passes[j][0]), from = u * kNumLightBands, to = At(passes[j][1]) * kNumLightBands;
    const __m128 L = _mm_loadu_ps(I + from);
    const __m128 K = _mm_loadu_ps(extinction + from);
    const __m128 factor = _mm_i32gather_ps(reinterpret_cast<const float*>(memo + from), factorAt, 4);
    const __m128 dz = _mm_set1_ps(DZ[u]);
    // No light in, none out, where the factor is one of at most 1.
    const __m128 none = _mm_and_ps(_mm_and_ps(_mm_cmp_ps(L, zero, _CMP_EQ_OQ), _mm_cmp_ps(K, zero, _CMP_GE_OQ)),
                                   _mm_and_ps(_mm_cmp_ps(K, infinity, _CMP_LT_OQ), _mm_cmp_ps(dz, zero, _CMP_GE_OQ)));
    const __m128 leaving = _mm_blendv_ps(_mm_mul_ps(L, factor), L, none);
    _mm_storeu_ps(I + to, _mm_blendv_ps(_mm_loadu_ps(I + to), leaving, lit));
  }
}
#else
std::size_t StaleAttenuationsWide(const std::array<int, 2>*, std::size_t, const float*, const float*,
                                  peluna::LightState::AttenuationMemo*, unsigned, std::uint32_t*) {
  return 0;
}
void PassLightWide(const std::array<int, 2>*, std::size_t, const float*, const float*,
                   const peluna::LightState::AttenuationMemo*, unsigned, float*) {}
#endif

// The light step under the lake, the four bands in one pass down the
// columns: each band's light is what Attenuate gives it, as the bands
// neither read nor write one another's light, extinction or attenuation.
// Only the surface cells and the columns below them take light, so the
// light field is cleared only where the previous step may have lit it.
void LightTheLake(peluna::Model& m, const LightStep& step, const DarkStaysDark& darkStaysDark) {
  auto& light = m.light;
  const auto& g = m.grid;
  if (!step.surfaceCellsFound) ListLitCells(m);
  KeepDayLength(light, step.dayOfYear, m.run.latitude);
  // Compares with the previous step's light, before it is cleared.
  SetSunriseFlag(m, step.surfaceIrradiance);

  float* I = light.LightIntensity.data();
  auto cellLight = [I](int n) { return I + At(n) * kNumLightBands; };
  if (light.litEverywhere) {
    std::fill(light.LightIntensity.begin(), light.LightIntensity.end(), 0.0f);
  } else {
    for (const int c : light.lightCells) std::fill_n(cellLight(c), kNumLightBands, 0.0f);
    for (const auto& [first, last] : light.lightRanges) std::fill(cellLight(first), cellLight(last), 0.0f);
  }

  std::array<float, kNumLightBands> surfaceLight{};
  std::array<bool, kNumLightBands> lit{};
  bool anyLit = false;
  for (int b = 0; b < kNumLightBands; ++b) {
    const float E = SurfaceLight(m, step, b);
    surfaceLight[At(b)] = E;
    // A band without light at the surface whose attenuations are all finite
    // factors of at most 1 stays dark below it.
    lit[At(b)] = !(darkStaysDark[At(b)] && std::bit_cast<std::uint32_t>(E) == 0);
    anyLit = anyLit || lit[At(b)];
  }
  for (const int s : light.litCells) std::copy(surfaceLight.begin(), surfaceLight.end(), cellLight(s));

  const int s1 = anyLit ? light.surfaceCell1 : kNoCell;
  const float* DZ = g.DWQ.DZ.data();
  const float* extinction = light.LightExtinction.data();
  auto* memo = light.attenuation.data();
  // The passes down the columns, listed once for the two sweeps below
  // (the list is sized at set-up for every pass a grid can have).
  const std::size_t passesAtMost = 2 * At(std::max(g.zn, 0));
  if (light.passes.size() < passesAtMost) light.passes.resize(passesAtMost);
  auto* const passes = light.passes.data();
  std::size_t passCount = 0;
  ForEachPass(m, s1, [&](int u, int n) { passes[passCount++] = {u, n}; });
  unsigned litBands = 0;
  for (int b = 0; b < kNumLightBands; ++b) litBands |= lit[At(b)] ? 1u << b : 0u;
  const bool wide = kWideVectors && At(light.ngrids) < At(INT32_MAX) / (3 * kNumLightBands);

  // First every lit band's attenuation across each cell that passes light
  // on, then the passes themselves, which only multiply: a memo is made
  // current for a cell whose light turns out to be none as well, which
  // changes no factor it holds. A memo whose key no longer fits takes the
  // new key at once and is listed, so that it is listed once; the listed
  // factors are worked out afterwards from their keys.
  std::uint32_t* stale = light.staleAttenuations.data();
  std::size_t staleCount = 0;
  if (wide) {
    staleCount = StaleAttenuationsWide(passes, passCount, DZ, extinction, memo, litBands, stale);
  } else {
    // A memo's key, K and dz side by side, is compared and set as one value.
    using Key = std::uint64_t;
    static_assert(offsetof(peluna::LightState::AttenuationMemo, dz) == sizeof(std::uint32_t));
    for (std::size_t j = 0; j < passCount; ++j) {
      const int u = passes[j][0];
      const auto dz = std::bit_cast<std::uint32_t>(DZ[u]);
      for (int b = 0; b < kNumLightBands; ++b) {
        const auto i = At(u) * kNumLightBands + At(b);
        const std::array<std::uint32_t, 2> pair = {std::bit_cast<std::uint32_t>(extinction[i]), dz};
        const auto key = std::bit_cast<Key>(pair);
        Key kept;
        std::memcpy(&kept, &memo[i], sizeof kept);
        if (!lit[At(b)] || kept == key) continue;
        std::memcpy(&memo[i], &key, sizeof key);
        stale[staleCount++] = static_cast<std::uint32_t>(i);
      }
    }
  }
  for (std::size_t j = 0; j < staleCount; ++j) {
    auto& entry = memo[stale[j]];
    entry.factor = std::exp(-std::bit_cast<float>(entry.K) * std::bit_cast<float>(entry.dz));
  }
  // What leaves cell u in every lit band into cell n: no light in, none
  // out, as in Attenuate.
  if (wide) {
    PassLightWide(passes, passCount, DZ, extinction, memo, litBands, I);
  } else {
    for (std::size_t j = 0; j < passCount; ++j) {
      const int u = passes[j][0], n = passes[j][1];
      const float* from = cellLight(u);
      float* to = cellLight(n);
      const float* K = extinction + At(u) * kNumLightBands;
      const auto* factor = memo + At(u) * kNumLightBands;
      const float dz = DZ[u];
      for (int b = 0; b < kNumLightBands; ++b) {
        if (!lit[At(b)]) continue;
        const float L = from[b];
        to[b] = L == 0.0f && K[b] >= 0.0f && std::isfinite(K[b]) && dz >= 0.0f ? L : L * factor[b].factor;
      }
    }
  }

  // The cells lit now: the surface cells, and the columns below them
  // whatever the thicknesses (two stretches of cells under two lists).
  light.lightCells.assign(light.litCells.begin(), light.litCells.end());
  light.lightRanges = {};
  if (s1 != kNoCell && s1 + 1 < g.zn) {
    if (m.run.bblMixing) {
      light.lightRanges = {{{s1 + 1, g.zn}, {s1 + 1 + g.zn, 2 * g.zn}}};
    } else {
      for (int k = s1; k < g.zn - 1; ++k) light.lightCells.push_back(g.KM1[At(k)]);
    }
  }
  light.litEverywhere = false;
}

}  // namespace

void DOLIGHT(peluna::Model& m, const LightStep& step) {
  auto& light = m.light;
  if (m.run.DriverID == peluna::kDriverTOVRAL && m.debug.file == nullptr) {
    // In daylight every band goes down the columns whether or not it would
    // stay dark.
    LightTheLake(m, step, UpdateExtinction(m, true, AnyBandUnlit(m, step)));
    return;
  }
  const DarkStaysDark dark = UpdateExtinction(m, true, true);
  // Band by band, with the report of each: each band in full before it
  // replaces the stored one, as the PAR band compares with the previous
  // step's light.
  LightStep bandStep = step;
  for (int band = 0; band < kNumLightBands; ++band) {
    Attenuate(m, band, bandStep, light.bandWork, dark[At(band)]);
    bandStep.surfaceCellsFound = m.run.DriverID == peluna::kDriverTOVRAL;
    for (int n = 0; n < light.ngrids; ++n) light.Intensity(n, band) = light.bandWork[At(n)];
  }
  light.litEverywhere = true;
}

}  // namespace peluna_light
