// Morphometry of a basin: the geometry behind every layer of a layer list.
//
// The stage table (measured elevation / area pairs) is turned once, when the
// layer list is built, into two tables:
//   - the interpolation table, one row per millimetre of height: area linear
//     and cumulative volume quadratic within each 1 mm band;
//   - the area-height coefficient table, one row per 5 cm band, in which the
//     area follows a power law A = beta z^alpha (used for centres of mass).
// Heights are metres above the basin's zero-height elevation, areas m2,
// volumes m3. Look-ups run in the time step: a height finds its row by
// direct index, a volume through a bucket index over the volume column, so
// neither scans the table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

namespace trsetupdata {
struct SetupData;
}

namespace morphclass {

inline constexpr float INTERP_DELTA_Z = 0.001f;  // m, step of the interpolation table
inline constexpr double kRowsPerMetre = 1000.0;  // 1 / INTERP_DELTA_Z
inline constexpr float kCoeffDeltaZ = 0.05f;     // m, step of the coefficient table
inline constexpr float kThinSlab = 0.005f;       // m, centre of mass at mid-point up to this

// Columns of the interpolation table (0-based element of a row).
inline constexpr int kZ = 0;     // height [m]
inline constexpr int kA = 1;     // area [m2]
inline constexpr int kAhat = 2;  // area gradient of the band below [m]
inline constexpr int kV = 3;     // cumulative volume [m3]
inline constexpr int kVhat = 4;  // volume per metre of the band below [m2]

// Answers of the two look-ups the time step repeats most: the height and
// area at a cumulative volume, and the centre of mass of a slab. From one
// sweep over the layers to the next most layers keep their volumes and
// heights to the last bit, so the answer is taken again from here, keyed by
// the exact inputs (one entry per hash slot, the newest wins). The tables
// never change once built, so a kept answer is the answer. Many inputs come
// back long after they were first met (layers that stand still while the
// surface layers write thousands of new entries), and 65536 slots would
// keep most of them where 4096 lose a fifth of the centres of mass and a
// third of the heights; but a table of 1.8 MB falls out of the cache, and the
// two-year Feeagh run took 14 % longer with it though it executed 2 % fewer
// instructions. The heights take twice the slots of the centres of mass
// (128 KB and 48 KB): the two-year run then executes 1.8 M fewer
// instructions, and alternating timed runs of two and five years show no
// change in time. The slots live on the heap, so that a layer list stays
// small.
struct LookupMemo {
  static constexpr int kBits = 12;        // centres of mass
  static constexpr int kHtAreaBits = 13;  // heights and areas
  // Slot of an input: Fibonacci hashing of the bits of the float(s).
  static std::size_t Slot(float v) { return Hash<kHtAreaBits>(std::bit_cast<std::uint32_t>(v)); }
  static std::size_t Slot(float v, float w) {
    return Hash<kBits>(std::bit_cast<std::uint32_t>(v) ^ (std::bit_cast<std::uint32_t>(w) * 0x85EBCA77u));
  }
  template <int bits>
  static std::size_t Hash(std::uint32_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - bits));
  }

  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  static constexpr std::size_t kHtAreaSize = std::size_t{1} << kHtAreaBits;
  // An empty entry: a NaN, equal to no input, whose bits no volume or height
  // carries either (arithmetic on numbers gives another NaN), so that an
  // entry can be tested by its bits too.
  static constexpr float kEmpty = std::bit_cast<float>(std::uint32_t{0x7FC5AB1Eu});
  struct HtArea {
    float cumulVol = kEmpty;  // m3
    float ht = 0.0f;          // m
    float area = 0.0f;        // m2
    int row = 0;              // row of the interpolation table that holds cumulVol
  };
  struct CofM {
    float zLower = kEmpty;  // m
    float zUpper = kEmpty;  // m
    float cofMHt = 0.0f;    // m
  };
  // Whether kept is the entry for cumulVol, by the bits of the volume: equal
  // bits are equal floats, and an empty entry's match no volume (equal
  // floats of other bits, 0 and -0, only look the same answer up again).
  static bool Holds(const HtArea& kept, float cumulVol) {
    return std::bit_cast<std::uint32_t>(kept.cumulVol) == std::bit_cast<std::uint32_t>(cumulVol);
  }
  // Whether kept is the entry for the slab [zLower, zUpper], by the bits of
  // the bounds: a kept slab's bounds are positive, where equal bits and
  // equal floats agree, and an empty entry's match no height.
  static bool Holds(const CofM& kept, float zLower, float zUpper) {
    return std::bit_cast<std::uint32_t>(kept.zLower) == std::bit_cast<std::uint32_t>(zLower) &&
           std::bit_cast<std::uint32_t>(kept.zUpper) == std::bit_cast<std::uint32_t>(zUpper);
  }
  std::vector<HtArea> htArea = std::vector<HtArea>(kHtAreaSize);
  std::vector<CofM> cofM = std::vector<CofM>(kSize);
};

// The terms of the series that gives a slab's centre of mass for most slabs
// in place of the power law's closed form, rounded to the same float
// (morph_lookup.cpp says when); they depend on the exponent alpha of the
// slab's band alone. Two cache lines a band, so that a band's terms are
// found by a shift. The numerator's and the denominator's coefficients of
// each power of y lie side by side, so that both sums are taken in one
// two-lane pass.
struct alignas(64) CofMassTerms {
  static constexpr int kShortSeriesTerms = 4;
  static constexpr int kSeriesTerms = 6;
  double yMaxShort = -1.0;  // the first four terms answer up to this y (none below 0)
  double yMax = -1.0;       // all six up to this y
  std::int64_t margin = 0;  // last places of a double a float's rounding must lie beyond
  std::uint64_t marginSpan = 0;  // 2 margin: the width of the range either side of a rounding boundary
  // Per power of y, lowest first: the numerator's halved coefficient, then
  // the denominator's.
  alignas(16) std::array<std::array<double, 2>, kSeriesTerms> numDen{};
};

struct Morph {
  std::vector<std::array<float, 5>> InterpTbl;  // rows 0..MaxInterpTblRowNum
  int MaxInterpTblRowNum = -9999;
  float zeroHtElev = -9999.0f;          // m above the stage table's datum
  float MaxStorageSurfArea = -9999.0f;  // m2 at the crest
  float MaxStorageVolume = -9999.0f;    // m3 at the crest
  float MaxMorphWaterHt = -9999.0f;     // m, highest stage point
  std::vector<std::array<float, 3>> AreaHtCoeffsTbl;  // rows 0..K: z, alpha, beta
  int K = -9999;
  // Per row of AreaHtCoeffsTbl, the centre of mass's series (set by
  // SetCofMassTerms whenever the table changes).
  std::vector<CofMassTerms> cofMassTerms;
  // Volume index: volRow[b] is the first row whose cumulative volume reaches
  // b x volBucket_m3 (b = 0 .. number of buckets).
  std::vector<int> volRow;
  double volBucket_m3 = 0.0;
  double volBucketsPerM3 = 0.0;  // 1 / volBucket_m3
  mutable LookupMemo memo;  // cleared whenever the tables are built
};

// One measured stage point.
struct StagePoint {
  float elevation_m = 0.0f;  // above the stage table's datum
  float area_m2 = 0.0f;
};

// Builds the record from the basin's set-up (minimum layer thickness and the
// stage points of basin 1) and writes its tables to morphOut
// (morphinterp.out). crestHeight is the crest elevation minus zeroHtElev.
void NewMorph(Morph& thisMorph, trsetupdata::SetupData& setup, int basinNum, float zeroHtElev,
              float crestHeight, std::ostream& morphOut);
// The same from plain inputs: stage points lowest first.
void BuildMorph(Morph& thisMorph, float minLayerThickness, std::span<const StagePoint> stage,
                float zeroHtElev, float crestHeight, std::ostream& morphOut);

// First row r in 1..M whose column interpAttrib (1 height, 4 cumulative
// volume) holds a value >= value; 1 when the table has no row above 0.
// A value above the table's top stops.
int InterpTblRowNum(const Morph& thisMorph, float value, int interpAttrib);

// Area and cumulative volume at height ht, with every check: a negative
// height, or one above the table's top, stops.
void AreaCumulVolFromHtChecked(const Morph& thisMorph, float ht, float& area, float& cumulVol);
// The same, in line for a height within the table, whose row is found by
// its index (rows lie 1 mm apart) and a step or two; any other height, and
// a table without rows, goes to the checked look-up.
inline void CalcAreaCumulVolFromHt(const Morph& thisMorph, float ht, float& area, float& cumulVol) {
  const int M = thisMorph.MaxInterpTblRowNum;
  const auto& tbl = thisMorph.InterpTbl;
  if (!(ht >= 0.0f) || M <= 0 || !(ht <= tbl[static_cast<std::size_t>(M)][kZ])) {
    return AreaCumulVolFromHtChecked(thisMorph, ht, area, cumulVol);
  }
  // The row after the millimetres the height has passed (an estimate: row r
  // holds the band up to r mm), then the first row whose height reaches ht,
  // as InterpTblRowNum finds it.
  int r = static_cast<int>(std::clamp(static_cast<double>(ht) * kRowsPerMetre + 1.0, 1.0, static_cast<double>(M)));
  while (r > 1 && tbl[static_cast<std::size_t>(r) - 1][kZ] >= ht) --r;
  while (tbl[static_cast<std::size_t>(r)][kZ] < ht) ++r;
  const auto& below = tbl[static_cast<std::size_t>(r) - 1];
  const auto& row = tbl[static_cast<std::size_t>(r)];
  const float dz = ht - below[kZ];
  area = below[kA] + dz * row[kAhat];
  cumulVol = below[kV] + 0.5f * dz * (area + below[kA]);
}
void CalcAreaCumulVolFromHt(const Morph& thisMorph, float ht, float& area);
// The look-up itself; CalcHtAreaFromCumulVol answers from the memo first.
// A caller that asks again and again for a slowly changing volume (a layer
// from one sweep to the next) can keep rowHint, the row that held its last
// volume (0 at first): that row, the next and the one below are tried
// before the search, and rowHint is set to the row that holds cumulVol.
void LookUpHtAreaFromCumulVol(const Morph& thisMorph, float cumulVol, float& ht, float& area,
                              int* rowHint = nullptr);
// The same for a caller that has just missed cumulVol in the memo: kept is
// the memo's entry for cumulVol, where the answer goes (a negative volume,
// looked up as an empty basin, still goes to the entry for 0).
void LookUpHtAreaInto(const Morph& thisMorph, float cumulVol, float& ht, float& area, int* rowHint,
                      LookupMemo::HtArea& kept);
// The same for a caller whose hinted rows, tried in line, have just failed:
// the row is searched for at once (a negative volume reported and looked up
// as an empty basin), and rowHint set to it.
void LookUpHtAreaPastHint(const Morph& thisMorph, float cumulVol, float& ht, float& area, int& rowHint,
                          LookupMemo::HtArea& kept);

namespace detail {

// Whether row r is the first row whose cumulative volume reaches cumulVol
// (the column never decreases, from 0 in row 0, so that no row holds a
// negative volume or one that is not a number).
inline bool RowHoldsVolume(const Morph& m, int r, float cumulVol) {
  return r >= 1 && r <= m.MaxInterpTblRowNum && m.InterpTbl[static_cast<std::size_t>(r) - 1][kV] < cumulVol &&
         cumulVol <= m.InterpTbl[static_cast<std::size_t>(r)][kV];
}

// Height and area at cumulative volume cumulVol, from row r, the band that
// holds it; the answer is kept in kept, the memo's entry for cumulVol.
inline void HtAreaInRow(const Morph& m, float cumulVol, int r, float& ht, float& area, LookupMemo::HtArea& kept) {
  const auto& below = m.InterpTbl[static_cast<std::size_t>(r) - 1];
  const auto& row = m.InterpTbl[static_cast<std::size_t>(r)];
  const double dV = static_cast<double>(cumulVol) - below[kV];
  const double a0 = below[kA];
  const double k = row[kAhat];
  double dz = 0.0;
  if (k != 0.0) {
    // Positive root of a0 dz + k dz^2 / 2 = dV.
    const double disc = std::max(a0 * a0 + 2.0 * k * dV, 0.0);
    const double denom = a0 + std::sqrt(disc);
    dz = denom > 0.0 ? 2.0 * dV / denom : (std::sqrt(disc) - a0) / k;
    area = static_cast<float>(a0 + k * dz);
  } else {
    dz = row[kVhat] > 0.0f ? dV / row[kVhat] : 0.0;
    area = below[kA];
  }
  ht = static_cast<float>(below[kZ] + dz);
  kept = {cumulVol, ht, area, r};
}

}  // namespace detail

// LookUpHtAreaInto's usual case, in line for a caller's loop: when row
// rowHint or the next holds cumulVol, the answer as LookUpHtAreaInto gives
// it (rowHint set to that row) and true; otherwise false, with nothing
// written (a negative volume, which no row holds, included).
inline bool LookUpInHintedRow(const Morph& thisMorph, float cumulVol, float& ht, float& area, int& rowHint,
                              LookupMemo::HtArea& kept) {
  int r = rowHint;
  const int M = thisMorph.MaxInterpTblRowNum;
  const auto& tbl = thisMorph.InterpTbl;
  // r in 1..M, tested as one unsigned range (a built table has M >= 0).
  if (static_cast<unsigned>(r) - 1u < static_cast<unsigned>(M) && tbl[static_cast<std::size_t>(r) - 1][kV] < cumulVol) {
    // Row r starts below cumulVol: it holds it, or else the next row does
    // when it reaches it.
    if (!(cumulVol <= tbl[static_cast<std::size_t>(r)][kV])) {
      ++r;
      if (r > M || !(cumulVol <= tbl[static_cast<std::size_t>(r)][kV])) return false;
      rowHint = r;
    }
  } else {
    // A row that starts at or above cumulVol leaves the next one above it
    // too; only a hint below the first row can still be one row low.
    ++r;
    if (!detail::RowHoldsVolume(thisMorph, r, cumulVol)) return false;
    rowHint = r;
  }
  detail::HtAreaInRow(thisMorph, cumulVol, r, ht, area, kept);
  return true;
}

// A caller's slot, its last look-up, brought to cumulVol: a slot that holds
// it already stays; else the memo's answer is taken; else the answer is
// looked up from the slot's row, or from rowHint where the caller knows a
// row closer to the new volume, and kept in both. Only a search or a
// negative volume makes a call. A negative volume is never kept, so that
// its report is written each time.
// With slotMayHold false the caller knows the slot does not hold the new
// volume (its layer's volume just changed), and the memo is asked first.
template <bool slotMayHold = true>
[[gnu::always_inline]] inline void RefreshHtAreaSlot(const Morph& thisMorph, float cumulVol, LookupMemo::HtArea& slot,
                                                     std::optional<int> rowHint = std::nullopt) {
  if (slotMayHold && LookupMemo::Holds(slot, cumulVol)) return;
  LookupMemo::HtArea& kept = thisMorph.memo.htArea[LookupMemo::Slot(cumulVol)];
  if (LookupMemo::Holds(kept, cumulVol)) {
    slot = kept;
    return;
  }
  if (rowHint) slot.row = *rowHint;
  if (LookUpInHintedRow(thisMorph, cumulVol, slot.ht, slot.area, slot.row, kept)) {
    slot.cumulVol = cumulVol;
    return;
  }
  LookUpHtAreaPastHint(thisMorph, cumulVol, slot.ht, slot.area, slot.row, kept);
  slot.cumulVol = cumulVol >= 0.0f ? cumulVol : LookupMemo::kEmpty;
}

inline void CalcHtAreaFromCumulVol(const Morph& thisMorph, float cumulVol, float& ht, float& area,
                                   int* rowHint = nullptr) {
  // A negative volume is never kept, so it always meets the look-up's report.
  LookupMemo::HtArea& kept = thisMorph.memo.htArea[LookupMemo::Slot(cumulVol)];
  if (LookupMemo::Holds(kept, cumulVol)) {
    ht = kept.ht;
    area = kept.area;
    if (rowHint != nullptr) *rowHint = kept.row;
    return;
  }
  LookUpHtAreaInto(thisMorph, cumulVol, ht, area, rowHint, kept);
}
float DerivedHeight(const Morph& thisMorph, float cumulVol);
float VolBetweenTwoHeights(const Morph& thisMorph, float lowerHt, float upperHt);
// Works out cofMassTerms from AreaHtCoeffsTbl, which it follows.
void SetCofMassTerms(Morph& thisMorph);
// The computation itself; CofMassHt answers from the memo first. Only a
// regular result is kept (never a stop, a thin slab's reported mid-point, a
// slab on the bottom or a reported fallback), so a kept answer needs no
// checks and every report is still written each time.
float ComputeCofMassHt(const Morph& thisMorph, float Zlower, float Zupper);
// The same given kept, the memo's entry for the slab, which a caller that
// has just missed the slab there has at hand.
float ComputeCofMassHtInto(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept);
// The look-up with the memo first, in line (morph_cofm.hpp, included at
// the end): most new slabs take the series without a call.
inline float CofMassHt(const Morph& thisMorph, float Zlower, float Zupper);
// The same for a caller that keeps the last answer for each of its slabs,
// called when the slab is new to its slot: an answer the memo keeps (found
// there or computed) goes to slot as well. An answer the memo does not keep
// (a thin slab, a reported fallback) is asked for again each time, so that
// its report is written each time.
float CofMassHtIntoSlot(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& slot);
// The look-up without the memo, in line (morph_cofm.hpp), for a slab that
// no later look-up meets: the same answer and reports as CofMassHt, the
// memo neither asked nor filled.
inline float CofMassHtUnkept(const Morph& thisMorph, float Zlower, float Zupper);

inline float MaxStorageSurfArea(const Morph& thisMorph) { return thisMorph.MaxStorageSurfArea; }
inline float MaxStorageVolume(const Morph& thisMorph) { return thisMorph.MaxStorageVolume; }

// The three tables as written to morphinterp.out; stageTbl rows are
// (z, A, bi).
void OutputTables(const Morph& thisMorph, std::span<const std::array<float, 3>> stageTbl,
                  std::ostream& morphOut);

}  // namespace morphclass

// The centre of mass's in-line look-up, which needs the declarations above.
#include "hydro/lake/morph_cofm.hpp"
