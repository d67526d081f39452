// The centre of mass of a slab from its band's series, in line for the
// callers that meet new slabs in their loops (the pressure sweep meets one
// at about one layer in seven; mixing, splits and combinations meet one at
// nearly every call), so that their running values need not be saved
// around a call. morph_lookup.cpp holds the power form and the checks;
// every answer is the one ComputeCofMassHt gives. morphclass.hpp includes
// this header at its end.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hydro/lake/morphclass.hpp"

namespace morphclass::detail {

// The centre of mass of a slab from a series, for most slabs at a fraction
// of the cost of the power form (morph_lookup.cpp), and rounded to the same
// float. With the slab's mid-height m, half-thickness h, e = h / m and
// c = alpha + 1, the power form is m Q(c+1, y) / Q(c, y) with y = e^2 and
//   Q(c, y) = ((1 + e)^c - (1 - e)^c) / (2 c e) = sum_j q_j y^j,
//   q_0 = 1,  q_(j+1) = q_j (c - 2j - 1)(c - 2j - 2) / ((2j + 2)(2j + 3)),
// a series in y alone, whose terms fall fast for thin slabs. The series is
// used only for bands with 0.5 <= c <= 8, to four terms for slabs with
// y <= yMaxShort <= 1/256 and to six for y <= yMax <= 1/64; with u = 2^-53
// the values both ways then lie close to the exact one:
//  - truncation: for c in [0.5, 9] and j >= 2, |q_(j+1) / q_j| < 1, so the
//    terms left out of each Q after the n-th sum to at most
//    |q_n| y^n / (1 - y), and the bound of y holds |q_n(c)| + |q_n(c+1)|
//    times y^n to 2^-46: the ratio is out by 1.2 x 2^-46 at most (each Q
//    is at least 0.85 here);
//  - rounding of the series: 2m and 2h are exact (the bounds lie within a
//    factor 9/7 of each other), e and y come within 3u, each sum of up to
//    six terms within 18u, the ratio and the product within 2u: 40u in
//    all, with the coefficients' own rounding;
//  - the power form: with r = zl / zu, s = -ln r >= 1 - r >= e and P = r^c,
//    log and exp within 1 ulp (2u) give r^c as P (1 + d) with
//    |d| <= 3u c s + 2u; as 1 - exp(-x) >= x exp(-x), 1 - r^c then carries
//    P |d| / (1 - P) <= 3u + 2u / (c s), 1 - r^(c+1) likewise at most
//    3u + 3u / ((c+1) s), and r, the leading factor and the last steps 9u:
//    (15 + 5 / (c e)) u in all.
// Together, relative to the double v worked out here, (55 + 5 / (c e)) u +
// 1.2 x 2^-46, or 209 + 5 / (c e) of v's last places (each at least v u).
// v's float is therefore the power form's too when v lies more than
// kSeriesMargin + 64 / (c e) last places from every rounding boundary of a
// float (a mid-point between two floats, where the low 29 bits of v's
// mantissa are 2^28): over twice the bound, the part that grows for thin
// slabs twelve times. A band's margin is that of its thinnest slab: past
// the thin ones h > 2.5 mm, and a mid-point in band k lies below
// (k + 1) x 5 cm, so e > 2.5 mm / ((k + 1) x 5 cm). The last band, which
// takes every mid-point above the table, is left to the power form, as is
// any slab for which this returns false.
// A float the series gives lies within the slab, so that it needs none of
// the power form's checks: across the slab the area changes by a factor
// below (9/7)^7 < 6, so that the exact centre of mass lies at least h / 6
// inside each bound, and v is within 2 x 10^-14 of it relative. Heights
// within the table and h over 2.5 mm put v inside the slab, and its float
// too, as the bounds are floats.
inline constexpr double kSeriesMargin = 512.0;  // last places of v
inline constexpr double kShortSeriesMaxY = 1.0 / 256.0;
inline constexpr double kSeriesMaxY = 1.0 / 64.0;
inline constexpr double kSeriesTruncation = 0x1p-46;

// The series' numerator and denominator to n terms, side by side in the
// two lanes of one vector: each lane multiplies and adds exactly as its own
// sum would alone.
using DoublePair = double __attribute__((vector_size(16)));

[[gnu::always_inline]] inline DoublePair LoadPair(const std::array<double, 2>& pair) {
  DoublePair lanes;
  std::memcpy(&lanes, __builtin_assume_aligned(pair.data(), sizeof lanes), sizeof lanes);
  return lanes;
}

template <std::size_t n>
[[gnu::always_inline]] inline void SeriesSums(const CofMassTerms& terms, double y, double& num, double& den) {
  const DoublePair yy = {y, y};
  DoublePair sums = LoadPair(terms.numDen[n - 1]);
  for (std::size_t j = n - 1; j-- > 0;) sums = sums * yy + LoadPair(terms.numDen[j]);
  num = sums[0];
  den = sums[1];
}

[[gnu::always_inline]] inline bool SeriesCofMassHt(const CofMassTerms& terms, float Zlower, float Zupper,
                                                   float& result) {
  // Twice m and twice h: the numerator's coefficients carry the 1/2 of m
  // (halving by a power of two, which rounds nothing).
  const double sum = static_cast<double>(Zlower) + Zupper;
  const double e = (static_cast<double>(Zupper) - Zlower) / sum;
  const double y = e * e;
  double num = 0.0;
  double den = 0.0;
  if (y <= terms.yMaxShort) [[likely]] {
    SeriesSums<CofMassTerms::kShortSeriesTerms>(terms, y, num, den);
  } else if (y <= terms.yMax) {
    SeriesSums<CofMassTerms::kSeriesTerms>(terms, y, num, den);
  } else {
    return false;  // bounds that are not numbers too
  }
  const double v = sum * num / den;
  const std::int64_t fromBoundary =
      static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v) & 0x1FFFFFFFu) - std::int64_t{0x10000000};
  // Within the margin either side, as one unsigned range.
  if (static_cast<std::uint64_t>(fromBoundary + terms.margin) <= terms.marginSpan) {
    return false;
  }
  result = static_cast<float>(v);
  return true;
}

// The 5 cm band of a slab clear of the bottom and thicker than a thin
// slab: the band of its mid-point, at most the table's last (K >= 0).
[[gnu::always_inline]] inline int UsualSlabBand(const Morph& thisMorph, float Zlower, float Zupper) {
  // The mid-point over 5 cm, to the bit, as the sum of the bounds over
  // twice 5 cm: halving the sum and doubling 5 cm round nothing, and leave
  // the quotient as it was.
  const float band = (Zlower + Zupper) / (2.0f * kCoeffDeltaZ);
  // The band's number is the ceiling of band, taken by one truncation: for
  // a float from 2^-24 to 2^28 (a usual slab's band is above 0.05),
  // band + 1 - 2^-24 is exact in double, and band's fraction, unless 0, is
  // at least 2^-24.
  return std::min(static_cast<int>(static_cast<double>(band) + (1.0 - 0x1p-24)), thisMorph.K);
}

// The look-ups' parts out of line: the power form for a usual slab in
// band k that the series leaves, and any slab that is not usual, both given
// kept, the memo's entry for the slab, which they fill as the look-ups do
// (and slot, for CofMassHtIntoSlot).
float PowerFormCofMassHtInto(const Morph& thisMorph, int k, float Zlower, float Zupper, LookupMemo::CofM& kept);
float PowerFormCofMassHtIntoSlot(const Morph& thisMorph, int k, float Zlower, float Zupper, LookupMemo::CofM& kept,
                                 LookupMemo::CofM& slot);
float UnusualCofMassHtIntoSlot(const Morph& thisMorph, float Zlower, float Zupper, LookupMemo::CofM& kept,
                               LookupMemo::CofM& slot);

// CofMassHt, and with slot CofMassHtIntoSlot, in line: the memo's answer,
// or the series' for a usual slab; anything else makes a call.
[[gnu::always_inline]] inline float CofMassHtInLine(const Morph& thisMorph, float Zlower, float Zupper,
                                                    LookupMemo::CofM* slot) {
  LookupMemo::CofM& kept = thisMorph.memo.cofM[LookupMemo::Slot(Zlower, Zupper)];
  if (LookupMemo::Holds(kept, Zlower, Zupper)) {
    if (slot != nullptr) *slot = kept;
    return kept.cofMHt;
  }
  // The usual slab, clear of the bottom and thicker than a thin one, passes
  // one test (which bounds that are not numbers fail).
  if (!(Zlower > 0.0f && Zupper - Zlower > kThinSlab)) [[unlikely]] {
    return slot != nullptr ? UnusualCofMassHtIntoSlot(thisMorph, Zlower, Zupper, kept, *slot)
                           : ComputeCofMassHtInto(thisMorph, Zlower, Zupper, kept);
  }
  const int k = UsualSlabBand(thisMorph, Zlower, Zupper);
  float result = 0.0f;
  if (!SeriesCofMassHt(thisMorph.cofMassTerms[static_cast<std::size_t>(k)], Zlower, Zupper, result)) [[unlikely]] {
    return slot != nullptr ? PowerFormCofMassHtIntoSlot(thisMorph, k, Zlower, Zupper, kept, *slot)
                           : PowerFormCofMassHtInto(thisMorph, k, Zlower, Zupper, kept);
  }
  // Within the slab.
  kept = {Zlower, Zupper, result};
  if (slot != nullptr) *slot = {Zlower, Zupper, result};
  return result;
}

[[gnu::always_inline]] inline float CofMassHtIntoSlotInLine(const Morph& thisMorph, float Zlower, float Zupper,
                                                            LookupMemo::CofM& slot) {
  return CofMassHtInLine(thisMorph, Zlower, Zupper, &slot);
}

}  // namespace morphclass::detail

namespace morphclass {

inline float CofMassHt(const Morph& thisMorph, float Zlower, float Zupper) {
  return detail::CofMassHtInLine(thisMorph, Zlower, Zupper, nullptr);
}

inline float CofMassHtUnkept(const Morph& thisMorph, float Zlower, float Zupper) {
  // The computations out of line fill the entry they are given: here one of
  // their own, made only on their way.
  if (!(Zlower > 0.0f && Zupper - Zlower > kThinSlab)) [[unlikely]] {
    LookupMemo::CofM unkept;
    return ComputeCofMassHtInto(thisMorph, Zlower, Zupper, unkept);
  }
  const int k = detail::UsualSlabBand(thisMorph, Zlower, Zupper);
  float result = 0.0f;
  if (!detail::SeriesCofMassHt(thisMorph.cofMassTerms[static_cast<std::size_t>(k)], Zlower, Zupper, result))
      [[unlikely]] {
    LookupMemo::CofM unkept;
    return detail::PowerFormCofMassHtInto(thisMorph, k, Zlower, Zupper, unkept);
  }
  return result;
}

}  // namespace morphclass
