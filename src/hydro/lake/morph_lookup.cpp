// Geometric questions answered from a basin's morphometry tables.
//
// Within a 1 mm band the area is linear in height, A(z) = A0 + k dz, so the
// cumulative volume is quadratic, V = V0 + A0 dz + k dz^2 / 2; a volume is
// turned back into a height with the root of that quadratic, written in the
// form that stays accurate when k dz is small against A0. The centre of mass
// of a slab uses the power-law exponent of the 5 cm band of its mid-point.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/morph_cofm.hpp"
#include "hydro/lake/morphclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace morphclass {

namespace {

// First row in lo..hi (1-based rows, hi within the table) whose column col
// is >= value; the column never decreases.
int LowerBound(const Morph& m, int col, float value, int lo, int hi) {
  const auto& tbl = m.InterpTbl;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (tbl[static_cast<std::size_t>(mid)][static_cast<std::size_t>(col)] >= value) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

[[noreturn, gnu::cold, gnu::noinline]] void AboveTable(const Morph& m, float value, int interpAttrib) {
  const int M = m.MaxInterpTblRowNum;
  zlt::StopReport report;
  report << " InterpTblRowNum:\n"
         << "    input values:  interpAttrib = " << ffmt::I0(interpAttrib)
         << "   value = " << ffmt::ES(value, 14, 6) << '\n'
         << "    interpolation table limits:  MaxInterpTblRowNum = " << ffmt::I0(M)
         << "   rowNum = " << ffmt::I0(M + 1) << '\n'
         << "       MorphomertryTbl(MaxInterpTblRowNum,interpAttrib) = "
         << ffmt::ES(m.InterpTbl[static_cast<std::size_t>(M)][static_cast<std::size_t>(interpAttrib - 1)],
                     14, 6)
         << '\n'
         << "    Problem may be that the amount of water exceeds that of the provided morphometry data.\n";
  report.Stop("InterpTblRowNum: given value exceeds maximum in Interpolation table");
}

// The reports are kept out of line: the look-ups run many times per step
// and should not carry the text formatting with them.
[[gnu::cold, gnu::noinline]] void ReportNegativeCumulVol(float cumulVol) {
  zlt::RunLog() << "***! CalcHtAreaFromCumulVol:  cumulVol = " << ffmt::ES(cumulVol, 14, 6)
                << "   i.e., cumulVol < 0\n";
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnSlabBounds(float Zlower, float Zupper) {
  zlt::StopReport report;
  report << " ***!  CofMassHt:  Zlower > Zupper  .OR.  Zlower < 0\n"
         << "    Zlower = " << ffmt::ES(Zlower, 14, 6) << "   Zupper = " << ffmt::ES(Zupper, 14, 6) << '\n';
  report.Stop("CofMassHt:  invalid upper and/or lower bounds");
}

[[gnu::cold, gnu::noinline]] void ReportThinSlab(float Zlower, float Zupper, float midPoint) {
  zlt::RunLog() << " CofMassHt:  Very thin layer:    Zlower = " << ffmt::ES(Zlower, 14, 6)
                << "   Zupper = " << ffmt::ES(Zupper, 14, 6) << '\n'
                << "    Set CofMass height to mid-point: " << ffmt::ES(midPoint, 14, 6) << '\n';
}

// A result outside the slab falls back to the slab's mid-point, reported.
[[gnu::cold, gnu::noinline]] float CofMOutOfRange(double cofm, float Zlower, float Zupper) {
  const float fallback = std::clamp(0.5f * (Zlower + Zupper), Zlower, Zupper);
  zlt::RunLog() << " CofMassHt:  CofMassHt (= " << ffmt::ES(cofm, 14, 6) << ") is out of range.\n"
                << "    CofM Ht set to mid-point of [" << ffmt::ES(Zlower, 14, 6) << ','
                << ffmt::ES(Zupper, 14, 6) << "]; i.e., " << ffmt::ES(fallback, 14, 6) << '\n';
  return fallback;
}

using detail::HtAreaInRow;
using detail::kSeriesMargin;
using detail::kSeriesMaxY;
using detail::kSeriesTruncation;
using detail::kShortSeriesMaxY;
using detail::SeriesCofMassHt;

// The same when the row has to be searched for: out of line, so that the
// look-up from a good hint makes no call and keeps its values in registers.
[[gnu::noinline]] void HtAreaBySearch(const Morph& m, float cumulVol, float& ht, float& area, int* rowHint,
                                      LookupMemo::HtArea& kept) {
  const int r = InterpTblRowNum(m, cumulVol, 4);
  if (rowHint != nullptr) *rowHint = r;
  HtAreaInRow(m, cumulVol, r, ht, area, kept);
}

// The band that holds cumulVol is the hinted row, the next or the one below,
// when a hint is given and holds; otherwise the row InterpTblRowNum gives.
inline void HtAreaInBand(const Morph& m, float cumulVol, float& ht, float& area, int* rowHint,
                         LookupMemo::HtArea& kept) {
  if (rowHint == nullptr) return HtAreaBySearch(m, cumulVol, ht, area, rowHint, kept);
  if (LookUpInHintedRow(m, cumulVol, ht, area, *rowHint, kept)) return;
  // A layer's top taken down to a higher pressure mostly ends in the row
  // below its own.
  if (detail::RowHoldsVolume(m, *rowHint - 1, cumulVol)) {
    --*rowHint;
    return HtAreaInRow(m, cumulVol, *rowHint, ht, area, kept);
  }
  HtAreaBySearch(m, cumulVol, ht, area, rowHint, kept);
}

// The power law's closed form for the slab in band k, out of line: the
// series answers for most slabs, and the closed form's calls would make
// every slab's look-up set up a frame for them.
template <bool kIntoSlot>
[[gnu::noinline]] float PowerFormCofMassHt(const Morph& thisMorph, int k, float Zlower, float Zupper,
                                           LookupMemo::CofM& kept, LookupMemo::CofM* slot) {
  const double a = thisMorph.AreaHtCoeffsTbl[static_cast<std::size_t>(k)][1];  // the band's exponent
  const double a1 = a + 1.0;
  const double lead0 = (a + 1.0) / (a + 2.0);
  // The centre of mass of [zl, zu] is
  //   (a+1)/(a+2) (zu^(a+2) - zl^(a+2)) / (zu^(a+1) - zl^(a+1)),
  // written with r = zl/zu so that it needs one power instead of four. The
  // power is taken as exp((a+1) ln r): 0 < r < 1 here, and in double the
  // two steps lose nothing a float result could show, at about half the
  // cost of pow's general path.
  const double zu = Zupper;
  const double r = static_cast<double>(Zlower) / zu;
  // The leading factor is formed before the power, so that fewer values wait
  // across the calls.
  const double lead = lead0 * zu;
  const double ra1 = std::exp(a1 * std::log(r));
  const double cofm = lead * (1.0 - ra1 * r) / (1.0 - ra1);
  const float result = static_cast<float>(cofm);
  // An exponent that makes the formula singular gives no finite value; it is
  // handled like any other result outside the slab (written so that a
  // result that is not a number, or infinite, fails the test as well).
  if (!(result >= Zlower && result <= Zupper)) return CofMOutOfRange(cofm, Zlower, Zupper);
  kept = {Zlower, Zupper, result};
  if constexpr (kIntoSlot) *slot = {Zlower, Zupper, result};
  return result;
}

// Centre of mass of a slab [Zlower, Zupper] clear of the bottom and thicker
// than a thin slab, with A = beta z^a over the 5 cm band of its mid-point;
// a result inside the slab is kept in the memo's entry for the slab, kept,
// and, when the caller keeps one, in its own slot too. kUsual: the slab
// passed CofMassHtOf's first test, so that its mid-point is above 0; any
// other slab (bounds that are not numbers) takes its band no lower than 0.
template <bool kIntoSlot, bool kUsual>
float SlabCofMassHt(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept,
                    LookupMemo::CofM* slot) {
  // A usual slab's band is at least the first; any other is taken no lower.
  const int band = detail::UsualSlabBand(thisMorph, Zlower, Zupper);
  const int k = kUsual ? band : std::max(band, 0);
  const CofMassTerms& terms = thisMorph.cofMassTerms[static_cast<std::size_t>(k)];
  float result = 0.0f;
  if (SeriesCofMassHt(terms, Zlower, Zupper, result)) [[likely]] {  // within the slab
    kept = {Zlower, Zupper, result};
    if constexpr (kIntoSlot) *slot = {Zlower, Zupper, result};
    return result;
  }
  return PowerFormCofMassHt<kIntoSlot>(thisMorph, k, Zlower, Zupper, kept, slot);
}

// A slab past the checks with bounds that are not numbers, out of the way.
template <bool kIntoSlot>
[[gnu::cold, gnu::noinline]] float OddSlabCofMassHt(const Morph& thisMorph, float Zlower, float Zupper,
                                                     LookupMemo::CofM& kept, LookupMemo::CofM* slot) {
  return SlabCofMassHt<kIntoSlot, false>(thisMorph, Zlower, Zupper, kept, slot);
}

// The checks and special slabs of ComputeCofMassHt, then the slab's power
// law.
template <bool kIntoSlot>
float CofMassHtOf(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept,
                  LookupMemo::CofM* slot) {
  // The usual slab, clear of the bottom and thicker than a thin one, passes
  // one test (which bounds that are not numbers fail); the others are
  // sorted out below, in their order.
  if (Zlower > 0.0f && Zupper - Zlower > kThinSlab) [[likely]] {
    return SlabCofMassHt<kIntoSlot, true>(thisMorph, Zlower, Zupper, kept, slot);
  }
  if (Zlower < 0.0f || Zlower > Zupper) StopOnSlabBounds(Zlower, Zupper);
  const float midPoint = 0.5f * (Zlower + Zupper);
  if (Zupper - Zlower <= kThinSlab) {
    ReportThinSlab(Zlower, Zupper, midPoint);
    return midPoint;
  }
  // A slab on the bottom sits in the paraboloid of the bottom band.
  if (Zlower == 0.0f) return 0.75f * Zupper;

  return OddSlabCofMassHt<kIntoSlot>(thisMorph, Zlower, Zupper, kept, slot);
}

// The bucket of the volume index (m.volRow, not empty: a bucket per row)
// for a volume; one below 0 takes the first, one above the table the last.
inline std::size_t VolBucket(const Morph& m, float cumulVol) {
  const double b = static_cast<double>(cumulVol) * m.volBucketsPerM3;
  return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(m.MaxInterpTblRowNum - 1)));
}

}  // namespace

int InterpTblRowNum(const Morph& thisMorph, float value, int interpAttrib) {
  const int M = thisMorph.MaxInterpTblRowNum;
  if (M <= 0) return 1;
  const int col = interpAttrib - 1;
  const auto& tbl = thisMorph.InterpTbl;
  auto at = [&tbl, col](int r) { return tbl[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)]; };
  // Written so that a value that is not a number is refused as well.
  if (!(value <= at(M))) AboveTable(thisMorph, value, interpAttrib);

  // Both starting points below are estimates (a multiplication, truncated):
  // the steps and the bounds checks that follow make the answer exact.
  if (interpAttrib == 1) {
    // Rows lie 1 mm apart: start at the row the height names and step to
    // the first qualifying one (a row or two either way).
    const double guess = static_cast<double>(value) * kRowsPerMetre;
    int r = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(M)));
    while (r > 1 && at(r - 1) >= value) --r;
    while (at(r) < value) ++r;
    return r;
  }
  if (interpAttrib == 4 && !thisMorph.volRow.empty()) {
    const std::size_t bucket = VolBucket(thisMorph, value);
    int lo = thisMorph.volRow[bucket];
    int hi = thisMorph.volRow[bucket + 1];
    if (lo > 1 && at(lo - 1) >= value) lo = 1;
    if (at(hi) < value) hi = M;
    return LowerBound(thisMorph, col, value, lo, hi);
  }
  return LowerBound(thisMorph, col, value, 1, M);
}

void AreaCumulVolFromHtChecked(const Morph& thisMorph, float ht, float& area, float& cumulVol) {
  if (ht < 0.0f) {
    zlt::StopReport report;
    report << "***! CalcAreaCumulVolFromHt:  ht = " << ffmt::ES(ht, 14, 6) << "   i.e., given ht < 0\n";
    report.Stop("CalcAreaCumulVolFromHt:  height is negative");
  }
  const int r = InterpTblRowNum(thisMorph, ht, 1);
  const auto& below = thisMorph.InterpTbl[static_cast<std::size_t>(r) - 1];
  const auto& row = thisMorph.InterpTbl[static_cast<std::size_t>(r)];
  const float dz = ht - below[kZ];
  area = below[kA] + dz * row[kAhat];
  cumulVol = below[kV] + 0.5f * dz * (area + below[kA]);
}

void CalcAreaCumulVolFromHt(const Morph& thisMorph, float ht, float& area) {
  float cumulVol = 0.0f;
  CalcAreaCumulVolFromHt(thisMorph, ht, area, cumulVol);
}

void LookUpHtAreaFromCumulVol(const Morph& thisMorph, float cumulVol, float& ht, float& area, int* rowHint) {
  if (cumulVol < 0.0f) {
    ReportNegativeCumulVol(cumulVol);
    cumulVol = 0.0f;  // an empty basin: height 0
  }
  HtAreaInBand(thisMorph, cumulVol, ht, area, rowHint, thisMorph.memo.htArea[LookupMemo::Slot(cumulVol)]);
}

void LookUpHtAreaInto(const Morph& thisMorph, float cumulVol, float& ht, float& area, int* rowHint,
                      LookupMemo::HtArea& kept) {
  if (cumulVol < 0.0f) return LookUpHtAreaFromCumulVol(thisMorph, cumulVol, ht, area, rowHint);
  HtAreaInBand(thisMorph, cumulVol, ht, area, rowHint, kept);
}

void LookUpHtAreaPastHint(const Morph& thisMorph, float cumulVol, float& ht, float& area, int& rowHint,
                          LookupMemo::HtArea& kept) {
  if (cumulVol < 0.0f) return LookUpHtAreaFromCumulVol(thisMorph, cumulVol, ht, area, &rowHint);
  HtAreaBySearch(thisMorph, cumulVol, ht, area, &rowHint, kept);
}

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void StopOnNegativeDerivedVolume(float cumulVol) {
  zlt::StopReport report;
  report << " ***!  DerivedHeight:  given cumulative volume is negative.\n"
         << "    Cannot derive a height corresponding to this volume.\n"
         << "    cumulVol = " << ffmt::ES(cumulVol, 14, 6) << '\n';
  report.Stop("DerivedHeight:  given cumulative volume is negative.");
}

}  // namespace

float DerivedHeight(const Morph& thisMorph, float cumulVol) {
  if (cumulVol < 0.0f) StopOnNegativeDerivedVolume(cumulVol);
  // A split's cut: the memo mostly misses these volumes and never meets
  // them again, so it is not asked and the answer is not kept. The first
  // row of the volume's bucket, or the next, mostly holds it (a bucket is a
  // row on average); only when neither does is the row searched for.
  const int M = thisMorph.MaxInterpTblRowNum;
  int r = 0;
  if (!thisMorph.volRow.empty() && cumulVol <= thisMorph.InterpTbl[static_cast<std::size_t>(M)][kV]) {
    r = thisMorph.volRow[VolBucket(thisMorph, cumulVol)];
  }
  float ht = 0.0f;
  float area = 0.0f;
  LookupMemo::HtArea unkept;
  if (!LookUpInHintedRow(thisMorph, cumulVol, ht, area, r, unkept)) {
    HtAreaInRow(thisMorph, cumulVol, InterpTblRowNum(thisMorph, cumulVol, 4), ht, area, unkept);
  }
  return ht;
}

float VolBetweenTwoHeights(const Morph& thisMorph, float lowerHt, float upperHt) {
  trutilities::ASSERT(upperHt > lowerHt, "upperHt > lowerHt", "VolBetweenTwoHeights", true);
  trutilities::ASSERT(lowerHt >= 0.0f, "lowerHt >= 0", "VolBetweenTwoHeights", true);
  float area = 0.0f;
  float upperVol = 0.0f;
  float lowerVol = 0.0f;
  CalcAreaCumulVolFromHt(thisMorph, upperHt, area, upperVol);
  CalcAreaCumulVolFromHt(thisMorph, lowerHt, area, lowerVol);
  return upperVol - lowerVol;
}

static_assert(sizeof(CofMassTerms) == 128, "a band's terms fill two cache lines");

void SetCofMassTerms(Morph& thisMorph) {
  thisMorph.cofMassTerms.resize(thisMorph.AreaHtCoeffsTbl.size());
  for (std::size_t i = 0; i < thisMorph.AreaHtCoeffsTbl.size(); ++i) {
    const double a = thisMorph.AreaHtCoeffsTbl[i][1];
    CofMassTerms& terms = thisMorph.cofMassTerms[i];
    terms = {};
    // The series' coefficients for c and c + 1, and the first left out
    // after four and after six terms, as SeriesCofMassHt sets out.
    auto coefficients = [](double c, std::array<double, CofMassTerms::kSeriesTerms>& q) {
      double term = 1.0;
      for (int j = 0; j < CofMassTerms::kSeriesTerms; ++j) {
        q[static_cast<std::size_t>(j)] = term;
        term *= (c - 2.0 * j - 1.0) * (c - 2.0 * j - 2.0) / ((2.0 * j + 2.0) * (2.0 * j + 3.0));
      }
      return std::array<double, 2>{std::fabs(q[CofMassTerms::kShortSeriesTerms]), std::fabs(term)};
    };
    const double c = a + 1.0;
    // The power form alone for the last band and for exponents outside
    // the series' range.
    if (i + 1 == thisMorph.AreaHtCoeffsTbl.size() || !(c >= 0.5 && c <= 8.0)) continue;
    std::array<double, CofMassTerms::kSeriesTerms> num{};
    std::array<double, CofMassTerms::kSeriesTerms> den{};
    const auto numTail = coefficients(c + 1.0, num);
    const auto denTail = coefficients(c, den);
    for (std::size_t j = 0; j < num.size(); ++j) terms.numDen[j] = {0.5 * num[j], den[j]};
    auto bound = [](double tail, int n, double cap) {
      return tail > 0.0 ? std::min(cap, std::pow(kSeriesTruncation / tail, 1.0 / n)) : cap;
    };
    terms.yMaxShort = bound(numTail[0] + denTail[0], CofMassTerms::kShortSeriesTerms, kShortSeriesMaxY);
    terms.yMax = bound(numTail[1] + denTail[1], CofMassTerms::kSeriesTerms, kSeriesMaxY);
    const double leastE = 0.5 * kThinSlab / ((static_cast<double>(i) + 1.0) * kCoeffDeltaZ);
    terms.margin = static_cast<std::int64_t>(std::ceil(kSeriesMargin + 64.0 / (c * leastE)));
    terms.marginSpan = static_cast<std::uint64_t>(2 * terms.margin);
  }
}

float ComputeCofMassHt(const Morph& thisMorph, float Zlower, float Zupper) {
  return CofMassHtOf<false>(thisMorph, Zlower, Zupper, thisMorph.memo.cofM[LookupMemo::Slot(Zlower, Zupper)],
                            nullptr);
}

float ComputeCofMassHtInto(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept) {
  return CofMassHtOf<false>(thisMorph, Zlower, Zupper, kept, nullptr);
}

float CofMassHtIntoSlot(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& slot) {
  return detail::CofMassHtIntoSlotInLine(thisMorph, Zlower, Zupper, slot);
}

float detail::PowerFormCofMassHtInto(const Morph& thisMorph, int k, float Zlower, float Zupper,
                                     LookupMemo::CofM& kept) {
  return PowerFormCofMassHt<false>(thisMorph, k, Zlower, Zupper, kept, nullptr);
}

float detail::PowerFormCofMassHtIntoSlot(const Morph& thisMorph, int k, float Zlower, float Zupper,
                                         LookupMemo::CofM& kept, LookupMemo::CofM& slot) {
  return PowerFormCofMassHt<true>(thisMorph, k, Zlower, Zupper, kept, &slot);
}

float detail::UnusualCofMassHtIntoSlot(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept,
                                       LookupMemo::CofM& slot) {
  return CofMassHtOf<true>(thisMorph, Zlower, Zupper, kept, &slot);
}

}  // namespace morphclass
