// The numeric edits of the report layouts. Every value is formatted in a
// buffer on the stack and appended to the caller's text; the digits are
// those of the exact binary value rounded to nearest, ties to even, as
// printf gives them.
#include "common/fortranformat.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ffmt {

namespace {

void AppendStars(std::string& out, int width) { out.append(static_cast<std::size_t>(std::max(width, 0)), '*'); }

// text right-aligned in width (as it is for width 0), or asterisks.
void AppendFitted(std::string& out, const char* text, int length, int width) {
  if (width > 0 && length > width) {
    AppendStars(out, width);
    return;
  }
  if (width > length) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, static_cast<std::size_t>(length));
}

void AppendNonFinite(std::string& out, double value, int width) {
  std::string_view s;
  if (std::isnan(value)) {
    s = "NaN";
  } else {
    s = value < 0 ? "-Infinity" : "Infinity";
    if (static_cast<int>(s.size()) > width) s = value < 0 ? "-Inf" : "Inf";
  }
  AppendFitted(out, s.data(), static_cast<int>(s.size()), width);
}

// Exact powers of ten representable in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;
constexpr int kMaxFastDecimals = 8;

// mag > 0 (finite) x 10^k, |k| at most kMaxExactPow10 and the result below
// 10^9, rounded to a whole number, ties to even. One correctly rounded
// multiplication or division by an exact power of ten puts the digits in
// front of the point with a relative error below 2^-53, i.e. below 1.2e-7
// for at most 9 digits; so unless the exact value lies within 1e-6 of a
// rounding tie, rounding the scaled value rounds the exact one. A tie
// (common: a float of a few million with a half in it) is taken as exact
// only when the scaling was, and then goes to the even digit. Gives up
// (false) on an inexact near-tie.
[[gnu::always_inline]] inline bool ScaledDigits(double mag, int k, std::int64_t& digits) {
  const double scaled = k >= 0 ? mag * kPow10[k] : mag / kPow10[-k];
  digits = static_cast<std::int64_t>(scaled);                // its whole part
  const double frac = scaled - static_cast<double>(digits);  // exact
  if (std::fabs(frac - 0.5) < 1e-6) {
    if (frac != 0.5) return false;
    // A scaling by 10^0 is exact (the tables' areas of a few million
    // square metres with a half in them).
    const bool scaledExactly =
        k == 0 || (k > 0 ? std::fma(mag, kPow10[k], -scaled) == 0.0 : std::fma(scaled, kPow10[-k], -mag) == 0.0);
    if (!scaledExactly) return false;
    digits += digits % 2;  // a true tie: to the even digit
  } else if (frac > 0.5) {
    ++digits;
  }
  return true;
}

// The decimals + 1 significant digits of mag > 0 (finite) rounded to
// nearest as above, and the decimal exponent of the first: mag ~ digits x
// 10^(exp10 - decimals). Gives up (false) where ScaledDigits does and
// outside the exact powers; the caller then takes the exact general path.
[[gnu::always_inline]] inline bool FastScientificDigits(double mag, int decimals, std::int64_t& digits,
                                                       int& exp10) {
  if (decimals < 0 || decimals > kMaxFastDecimals || !std::isnormal(mag)) return false;
  // mag lies in [2^(e-1), 2^e) with e from the exponent bits; (e - 1) log10(2)
  // (in fixed point, 78913 / 2^18) then gives floor(log10(mag)) or one less,
  // which the loop below corrects.
  const int e = static_cast<int>((std::bit_cast<std::uint64_t>(mag) >> 52) & 0x7ff) - 1022;
  exp10 = ((e - 1) * 78913) >> 18;  // the shift rounds towards minus infinity
  const auto lowest = static_cast<std::int64_t>(kPow10[decimals]);  // 10^decimals
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = decimals - exp10;
    if (k > kMaxExactPow10 || -k > kMaxExactPow10) return false;
    if (!ScaledDigits(mag, k, digits)) return false;
    if (digits < lowest) {
      --exp10;  // the estimate was one too high
    } else if (digits >= 10 * lowest) {
      ++exp10;  // one too low, or the rounding carried into a new digit
    } else {
      return true;
    }
  }
  return false;
}

// Room for the digits of any layout: field widths and decimals of the
// layouts stay far below this.
constexpr int kMaxDigits = 400;

// The n >= 1 significant digits of mag >= 0 (finite) as characters, and the
// decimal exponent of the first (0 for zero); false when n is beyond reach.
bool SignificantDigits(double mag, int n, char* digits, int& exp10) {
  if (n < 1 || n > kMaxDigits) return false;
  exp10 = 0;
  std::int64_t whole = 0;
  if (mag == 0.0 || FastScientificDigits(mag, n - 1, whole, exp10)) {
    if (mag == 0.0) exp10 = 0;
    for (int i = n - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    }
    return true;
  }
  char buf[kMaxDigits + 16];
  const auto res = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, n - 1);
  if (res.ec != std::errc()) return false;
  int k = 0;
  const char* p = buf;
  for (; p != res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[k++] = *p;
  }
  if (p != res.ptr) {
    const char* first = p + 1;
    if (*first == '+') ++first;  // from_chars takes no plus sign
    std::from_chars(first, res.ptr, exp10);
  }
  return k == n;
}

enum class Scientific { ES, E };

// "00" to "99", for writing digits two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `count` (1 to 9) digits of v < 10^count, zeros in front where v is
// shorter: the first at `first`, the others from `rest` on. v / 10^(count-1)
// is taken in fixed point with 57 fraction bits, rounded up; each digit pair
// is then the whole part of the fraction times 100. The rounding up adds
// less than v 10^(count-1) / 2^57 < 0.7 units of the last digit over all the
// multiplications, and never lowers a digit, so every digit is exact
// without a division.
constexpr int kFixedShift = 57;
constexpr std::uint64_t kFixedMask = (std::uint64_t{1} << kFixedShift) - 1;
constexpr std::uint64_t FixedScale(int m) {
  std::uint64_t p = 1;
  for (int i = 0; i < m; ++i) p *= 10;
  return ((std::uint64_t{1} << kFixedShift) + p - 1) / p;
}
constexpr std::uint64_t kFixedScale[] = {FixedScale(0), FixedScale(1), FixedScale(2), FixedScale(3), FixedScale(4),
                                         FixedScale(5), FixedScale(6), FixedScale(7), FixedScale(8)};

[[gnu::always_inline]] inline void PutDigits(char* first, char* rest, std::uint32_t v, int count) {
  std::uint64_t y = v * kFixedScale[count - 1];
  *first = static_cast<char>('0' + (y >> kFixedShift));
  y &= kFixedMask;
  auto pair = [&y, &rest] {
    y *= 100;
    std::memcpy(rest, kDigitPairs + 2 * (y >> kFixedShift), 2);
    rest += 2;
    y &= kFixedMask;
  };
  switch ((count - 1) / 2) {
    case 4:
      pair();
      [[fallthrough]];
    case 3:
      pair();
      [[fallthrough]];
    case 2:
      pair();
      [[fallthrough]];
    case 1:
      pair();
      break;
    default:
      break;
  }
  if ((count - 1) % 2 != 0) *rest = static_cast<char>('0' + ((y * 10) >> kFixedShift));
}

// The layouts of AppendScientific below with their digits from the exact
// conversion: any number of decimals, any finite value.
void AppendScientificGeneral(std::string& out, double value, int width, int decimals, Scientific form,
                            bool point, int exponentDigits) {
  const int n = form == Scientific::ES ? decimals + 1 : decimals;
  char digits[kMaxDigits];
  int exp10 = 0;
  const double mag = std::fabs(value);
  if (decimals < 0 || !SignificantDigits(mag, std::max(n, 1), digits, exp10)) {
    AppendStars(out, width);
    return;
  }
  if (form == Scientific::E && mag != 0.0) ++exp10;  // 0.ddd carries the exponent one higher
  char buf[kMaxDigits + 16];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  char* zero = nullptr;
  if (form == Scientific::ES) {
    *p++ = digits[0];
    if (decimals > 0 || point) *p++ = '.';
    p = std::copy(digits + 1, digits + n, p);
  } else {
    zero = p;
    *p++ = '0';
    *p++ = '.';
    p = std::copy(digits, digits + n, p);
  }
  const int mag10 = std::abs(exp10);
  if (mag10 > 999) {
    AppendStars(out, width);
    return;
  }
  if (mag10 <= 99 || exponentDigits == 3) *p++ = 'E';
  *p++ = exp10 < 0 ? '-' : '+';
  if (mag10 > 99 || exponentDigits == 3) *p++ = static_cast<char>('0' + mag10 / 100);
  *p++ = static_cast<char>('0' + mag10 / 10 % 10);
  *p++ = static_cast<char>('0' + mag10 % 10);
  int length = static_cast<int>(p - buf);
  if (zero != nullptr && width > 0 && length > width) {
    // The zero before the point is optional.
    std::copy(zero + 1, p, zero);
    --length;
  }
  AppendFitted(out, buf, length, width);
}

// ESw.d (d.ddd, one digit before the point) or Ew.d (0.ddd) of a value,
// written right-aligned into the `width` > 0 blanks at field. `point` false
// writes no point when no decimals follow it. The exponent takes two digits
// after E, or three without the E when it needs them; with kExponentDigits 3
// it always takes E and three digits.
//
// Up to kMaxFastDecimals + 1 significant digits come as one integer from the
// scaling above and are written straight into the field. Returns false,
// having written nothing, for what that does not reach: wider layouts,
// values beyond the exact powers of ten, near-ties it cannot settle,
// non-finite values and fields too narrow for the value; the general path
// then writes those. The form and exponent digits are fixed per caller, and
// the whole is built into each caller's loop, so that the reports' fields
// cost little more than their characters.
template <Scientific kForm, int kExponentDigits = 2>
[[gnu::always_inline]] inline bool PutScientific(char* field, double value, int width, int decimals, bool point) {
  // Significant digits written; E with no decimals still rounds to one
  // digit for its exponent, and takes the general path.
  const int n = kForm == Scientific::ES ? decimals + 1 : decimals;
  const double mag = std::fabs(value);
  std::int64_t whole = 0;
  int exp10 = 0;
  if (n < 1 || n > kMaxFastDecimals + 1 || (mag != 0.0 && !FastScientificDigits(mag, n - 1, whole, exp10))) {
    return false;
  }
  if (kForm == Scientific::E && mag != 0.0) ++exp10;  // 0.ddd carries the exponent one higher
  const bool negative = std::signbit(value);
  constexpr bool kThreeDigitExponent = kExponentDigits == 3;
  const int mag10 = exp10 < 0 ? -exp10 : exp10;  // at most 324 here
  // sign, mantissa, then E+dd, +ddd or E+ddd
  const bool dot = kForm == Scientific::E || decimals > 0 || point;
  bool zero = kForm == Scientific::E;  // the zero before the point of 0.ddd
  int length = (negative ? 1 : 0) + (zero ? 1 : 0) + (dot ? 1 : 0) + n + (kThreeDigitExponent ? 5 : 4);
  if (length > width && zero) {
    zero = false;  // the zero before the point is optional
    --length;
  }
  if (length > width) return false;
  char* p = field + (width - length);
  if (negative) *p++ = '-';
  const auto digits = static_cast<std::uint32_t>(whole);  // below 10^9
  if constexpr (kForm == Scientific::ES) {
    PutDigits(p, p + (dot ? 2 : 1), digits, n);
    if (dot) p[1] = '.';
    p += n + (dot ? 1 : 0);
  } else {
    if (zero) *p++ = '0';
    *p++ = '.';
    PutDigits(p, p + 1, digits, n);
    p += n;
  }
  if (mag10 <= 99 || kThreeDigitExponent) *p++ = 'E';
  *p++ = exp10 < 0 ? '-' : '+';
  if (mag10 > 99 || kThreeDigitExponent) *p++ = static_cast<char>('0' + mag10 / 100);
  std::memcpy(p, kDigitPairs + 2 * (mag10 % 100), 2);
  return true;
}

// ESw.d or Ew.d of a finite value (above) appended to out; a width of 0
// writes the value in as few characters as it needs.
template <Scientific kForm, int kExponentDigits = 2>
[[gnu::always_inline]] inline void AppendScientificInline(std::string& out, double value, int width, int decimals,
                                                          bool point) {
  if (width > 0) {
    const std::size_t start = out.size();
    out.append(static_cast<std::size_t>(width), ' ');
    if (PutScientific<kForm, kExponentDigits>(out.data() + start, value, width, decimals, point)) return;
    out.resize(start);
  }
  AppendScientificGeneral(out, value, width, decimals, kForm, point, kExponentDigits);
}

template <Scientific kForm, int kExponentDigits = 2>
void AppendScientific(std::string& out, double value, int width, int decimals, bool point) {
  AppendScientificInline<kForm, kExponentDigits>(out, value, width, decimals, point);
}

// ESw.d of each value into consecutive fields of `width`; false at the
// first value the direct digits leave aside.
[[gnu::always_inline]] inline bool PutScientificRow(char* field, std::span<const float> values, int width,
                                                    int decimals) {
  for (float v : values) {
    if (!PutScientific<Scientific::ES>(field, v, width, decimals, false)) return false;
    field += width;
  }
  return true;
}

// The decade of a value from its exponent bits alone: the binade
// [2^x, 2^(x+1)) starts in decade `low` and holds at most one power of ten,
// `next`, above which the values lie in the decade after. The powers here
// are near, not exact: a value they place in the wrong decade gets digits
// outside the range PutScientificInDecade accepts, and the careful estimate
// settles it.
//
// For each of the two decades the entry holds what a field of kDecimals
// decimals needs: the scaling by 10^k (k = kDecimals - decade) and the
// exponent's text. The scaling carries a power of two besides, so that the
// one conversion to an integer gives the digits and their fraction in fixed
// point: a multiplication by 10^k 2^b, or a division by 10^-k 2^-b, is the
// correctly rounded 10^k scaling times 2^b exactly.
struct DecadeScaling {
  double factor;  // 10^k 2^b (divides false) or 10^-k 2^-b (true); 0 beyond the exact powers
  bool divides;
  signed char k;
  std::array<char, 4> text;  // "E+dd"
};
struct alignas(64) Decade {  // a power of two in size: an entry's place is one shift
  std::array<DecadeScaling, 2> scaling;  // the decade low, the one above
  double next;
};

// The fraction bits b of the fixed point: every bit of a double of at
// least 10^decimals, the digits that are kept, lies within them, and a
// value up to two decades above still fits in 63 bits.
constexpr int PointBits(int decimals) {
  int log2 = 0;  // floor(log2(10^decimals))
  for (double p = kPow10[decimals]; p >= 2.0; p /= 2.0) ++log2;
  return 52 - log2;
}

constexpr std::array<char, 4> ExponentText(int e) {
  const int m = e < 0 ? -e : e;
  return {'E', e < 0 ? '-' : '+', static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
}

// The decades of the binades from 2^firstExponent up.
template <std::size_t kCount, int kDecimals>
constexpr std::array<Decade, kCount> MakeDecades(int firstExponent) {
  constexpr int bits = PointBits(kDecimals);
  std::array<Decade, kCount> t{};
  for (std::size_t i = 0; i < kCount; ++i) {
    const int x = firstExponent + static_cast<int>(i);
    double lowEnd = 1.0;  // 2^x
    for (int j = 0; j < x; ++j) lowEnd *= 2.0;
    for (int j = x; j < 0; ++j) lowEnd /= 2.0;
    int decade = 0;
    double power = 1.0;  // 10^decade, near
    while (power > lowEnd) {
      power /= 10.0;
      --decade;
    }
    while (power * 10.0 <= lowEnd) {
      power *= 10.0;
      ++decade;
    }
    t[i].next = power * 10.0;
    for (int above = 0; above < 2; ++above) {
      const int exp10 = decade + above;
      const int k = kDecimals - exp10;
      DecadeScaling& s = t[i].scaling[static_cast<std::size_t>(above)];
      s.divides = k < 0;
      s.k = static_cast<signed char>(k < -kMaxExactPow10 ? -kMaxExactPow10 - 1 : std::min(k, kMaxExactPow10 + 1));
      s.text = ExponentText(exp10 < -99 ? -99 : std::min(exp10, 99));
      s.factor = 0.0;  // digits of 0: left to the careful estimate
      if (k > kMaxExactPow10 || -k > kMaxExactPow10 || exp10 < -99 || exp10 > 99) continue;
      s.factor = kPow10[k < 0 ? -k : k];
      for (int j = 0; j < bits; ++j) s.factor = k < 0 ? s.factor / 2.0 : s.factor * 2.0;
    }
  }
  return t;
}
// By the exponent bits of a float (0 and 255 unused).
template <int kDecimals>
constexpr std::array<Decade, 256> kFloatDecade = MakeDecades<256, kDecimals>(-127);
// By the exponent bits of a double less kFirstDoubleBinade: the binades
// whose digits the exact powers of ten reach.
constexpr int kFirstDoubleBinade = 1023 - 64;
template <int kDecimals>
constexpr std::array<Decade, 192> kDoubleDecade = MakeDecades<192, kDecimals>(-64);

// "0.00" to "9.99", the first three of seven digits with the point.
constexpr std::array<std::array<char, 4>, 1000> MakeLeadingDigits() {
  std::array<std::array<char, 4>, 1000> t{};
  for (int v = 0; v < 1000; ++v) {
    t[static_cast<std::size_t>(v)] = {static_cast<char>('0' + v / 100), '.', static_cast<char>('0' + v / 10 % 10),
                                      static_cast<char>('0' + v % 10)};
  }
  return t;
}
constexpr std::array<std::array<char, 4>, 1000> kLeadingDigits = MakeLeadingDigits();

// "0000" to "9999", the last four of seven digits (40 kB).
constexpr std::array<std::array<char, 4>, 10000> MakeFourDigits() {
  std::array<std::array<char, 4>, 10000> t{};
  for (int v = 0; v < 10000; ++v) {
    t[static_cast<std::size_t>(v)] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                                      static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
  }
  return t;
}
constexpr std::array<std::array<char, 4>, 10000> kFourDigits = MakeFourDigits();

// The v < 10^7 as d.dddddd at p.
[[gnu::always_inline]] inline void PutSevenDigits(char* p, std::uint32_t v) {
  // v / 10000 by a multiplier that fits an instruction: it exceeds
  // 2^40 / 10^4 by less than 0.23, which adds below 3e-6 to the quotient of
  // any v < 10^7, whose fraction is at most 0.9999.
  const auto lead = static_cast<std::uint32_t>((std::uint64_t{v} * 109951163) >> 40);
  std::memcpy(p, kLeadingDigits[lead].data(), 4);
  std::memcpy(p + 4, kFourDigits[v - lead * 10000].data(), 4);
}

// 5^j, and the largest odd numbers that 5^j multiplies without leaving the
// 53 bits of a double.
constexpr std::array<std::uint64_t, kMaxExactPow10 + 1> MakePow5() {
  std::array<std::uint64_t, kMaxExactPow10 + 1> t{};
  t[0] = 1;
  for (std::size_t j = 1; j < t.size(); ++j) t[j] = 5 * t[j - 1];
  return t;
}
constexpr std::array<std::uint64_t, kMaxExactPow10 + 1> kPow5 = MakePow5();
constexpr std::array<std::uint64_t, kMaxExactPow10 + 1> MakeMaxOddFor5() {
  std::array<std::uint64_t, kMaxExactPow10 + 1> t{};
  for (std::size_t j = 0; j < t.size(); ++j) t[j] = ((std::uint64_t{1} << 53) - 1) / kPow5[j];
  return t;
}
constexpr std::array<std::uint64_t, kMaxExactPow10 + 1> kMaxOddFor5 = MakeMaxOddFor5();

// Whether mag x 10^k (mag normal, |k| within the exact powers) is a double
// itself, so that its one rounding changed nothing. 10^k is 5^k 2^k: the
// product is one when the odd part of mag's digits times 5^k keeps to 53
// bits; the quotient by 10^-k when 5^-k divides that odd part. In integers,
// so that the callers' loops make no call for it.
[[gnu::always_inline]] inline bool ScaledExactly(double mag, int k) {
  const std::uint64_t significand =
      (std::bit_cast<std::uint64_t>(mag) & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t odd = significand >> std::countr_zero(significand);
  if (k >= 0) return odd <= kMaxOddFor5[static_cast<std::size_t>(k)];
  return odd % kPow5[static_cast<std::size_t>(-k)] == 0;
}

// ESw.d of a value with width and decimals known, as PutScientific writes
// it, without its general cases: the decade comes from the exponent bits in
// one comparison, and its scaling and the exponent's four characters from
// the same table entry. The rounding is that of ScaledDigits: the value
// scaled to the digits kept lies within 10^-7 of a unit of the last digit
// of the exact one, so that outside 2^-20 of a tie it rounds as the exact
// one does; a tie is settled (to the even digit) only when it is true.
// Leaves to PutScientific (false) what the one scaling does not settle.
// DigitsInDecade gives the kDecimals + 1 digits and the decimal exponent of
// the first; PutScientificInDecade writes them.
template <int kDecimals>
[[gnu::always_inline]] inline bool DigitsInDecade(double mag, const Decade& decade, std::uint32_t& digitsOut,
                                                  int& exp10) {
  static_assert(kDecimals >= 1 && kDecimals <= kMaxFastDecimals);
  constexpr auto lowest = static_cast<std::int64_t>(kPow10[kDecimals]);
  constexpr int kBits = PointBits(kDecimals);
  constexpr std::int64_t kHalf = std::int64_t{1} << (kBits - 1);
  constexpr std::int64_t kNear = std::int64_t{1} << (kBits - 20);
  const DecadeScaling& s = decade.scaling[mag >= decade.next ? 1 : 0];
  double scaled;
  if (!s.divides) [[likely]] {
    scaled = mag * s.factor;
  } else {
    scaled = mag / s.factor;
  }
  const auto fixed = static_cast<std::int64_t>(scaled);  // below 2^60
  std::int64_t digits = (fixed + kHalf) >> kBits;
  const std::int64_t fraction = fixed & ((std::int64_t{1} << kBits) - 1);
  if (static_cast<std::uint64_t>(fraction - (kHalf - kNear)) < static_cast<std::uint64_t>(2 * kNear)) {
    if (fraction != kHalf || !ScaledExactly(mag, s.k)) return false;
    digits -= digits & 1;  // a true tie: to the even digit
  }
  // A first digit of 1 with zeros after it may be a value below the decade
  // the comparison gave, and a carry into a new digit leaves the range.
  if (static_cast<std::uint64_t>(digits - lowest - 1) >= static_cast<std::uint64_t>(9 * lowest - 1)) return false;
  digitsOut = static_cast<std::uint32_t>(digits);
  exp10 = kDecimals - s.k;
  return true;
}

template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline bool PutScientificInDecade(char* field, double mag, bool negative,
                                                         const Decade& decade) {
  static_assert(kDecimals >= 1 && kDecimals <= kMaxFastDecimals && kWidth >= kDecimals + 6);
  constexpr int n = kDecimals + 1;
  std::uint32_t digits = 0;
  int exp10 = 0;
  if (!DigitsInDecade<kDecimals>(mag, decade, digits, exp10)) return false;
  const DecadeScaling& s = decade.scaling[mag >= decade.next ? 1 : 0];
  char* p = field + (kWidth - n - 5);
  if (negative) p[-1] = '-';
  if constexpr (n == 7) {
    PutSevenDigits(p, digits);
  } else {
    PutDigits(p, p + 2, digits, n);
    p[1] = '.';
  }
  std::memcpy(p + n + 1, s.text.data(), 4);
  return true;
}

// A zero (the tables start with them) as above, its sign kept.
template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline void PutScientificZero(char* field, bool negative) {
  constexpr int n = kDecimals + 1;
  constexpr std::array<char, 4> kZeroExponent = ExponentText(0);
  char* p = field + (kWidth - n - 5);
  if (negative) p[-1] = '-';
  p[0] = '0';
  p[1] = '.';
  std::memset(p + 2, '0', n - 1);
  std::memcpy(p + n + 1, kZeroExponent.data(), 4);
}

template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline bool PutFloatScientific(char* field, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t binade = (bits >> 23) & 0xff;
  if (binade - 1 >= 0xfe) {
    if ((bits << 1) != 0) return false;  // subnormal or not finite
    PutScientificZero<kWidth, kDecimals>(field, negative);
    return true;
  }
  return PutScientificInDecade<kWidth, kDecimals>(field, std::fabs(static_cast<double>(value)), negative,
                                                  kFloatDecade<kDecimals>[binade]);
}

// ESw.6 of a float, seven significant digits, in integers alone: the
// significand m (24 bits, its leading one set) times a multiplier for its
// binade gives m 2^(x-150) 10^k, the digits kept, in fixed point with
// kSevenPoint fraction bits. The multiplier is 10^k 2^(x-111) rounded to a
// whole number, so that the product's error is below m / 2 < 2^23 of its
// units (2^-16 of a digit), whatever k is: outside kSevenNear of a rounding
// tie the product rounds as the exact value does. Ties and near-ties, zeros,
// subnormals, values not finite, and digits outside (10^6, 10^7) (a decade
// taken wrongly, a carry into a new digit, a first digit of 1 with zeros
// after it) are left to PutFloatScientific, having written nothing.
constexpr int kSevenPoint = 39;
constexpr std::uint64_t kSevenHalf = std::uint64_t{1} << (kSevenPoint - 1);
constexpr std::uint64_t kSevenNear = std::uint64_t{1} << 24;
struct alignas(64) FloatSevenDigits {  // a power of two in size
  struct Scaling {
    std::uint64_t multiplier;  // 0 where not reached
    std::array<char, 4> text;  // "E+dd"
    // A true tie: the significand's trailing zeros that put its lowest set
    // bit at the half of a digit (-1: none do), and 5^fives dividing it.
    signed char tieZeros;
    signed char fives;
    char sign;  // ' ' or '-', written over the field's blank
  };
  std::array<Scaling, 2> decade;  // the decade low, the one above
  std::uint32_t upperFrom;       // significands from here on lie in the decade above
};

// 10^k 2^s rounded to a whole number, or 0 where m times it, with half a
// digit added, could leave 64 bits (k within the exact powers of ten).
constexpr std::uint64_t SevenDigitMultiplier(int k, int s) {
  using Wide = unsigned __int128;
  Wide pow10 = 1;
  for (int j = 0; j < (k < 0 ? -k : k); ++j) pow10 *= 10;
  Wide m = 0;
  if (k >= 0) {
    if (s >= 0) {
      if (s > 50) return 0;  // beyond 2^50, where no multiplier is kept
      m = pow10 << s;      // 10^22 < 2^74: within 128 bits
    } else {
      m = (pow10 + (Wide{1} << (-s - 1))) >> -s;
    }
  } else {
    if (s < 0) return 0;  // below one
    if (s > 126) return 0;
    m = ((Wide{1} << s) + pow10 / 2) / pow10;
  }
  const Wide largest = (~std::uint64_t{0} - kSevenHalf) / ((std::uint64_t{1} << 24) - 1);
  return m > largest ? 0 : static_cast<std::uint64_t>(m);
}

// By the sign and exponent bits of a float; the decades and their exponent
// text are those of kFloatDecade<6>.
constexpr std::array<FloatSevenDigits, 512> MakeFloatSevenDigits() {
  std::array<FloatSevenDigits, 512> t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::size_t binade = i & 0xff;
    const Decade& d = kFloatDecade<6>[binade];
    FloatSevenDigits& e = t[i];
    for (std::size_t above = 0; above < 2; ++above) {
      const DecadeScaling& s = d.scaling[above];
      e.decade[above].text = s.text;
      e.decade[above].sign = i >= 256 ? '-' : ' ';
      const bool reached = s.factor != 0.0 && binade >= 1 && binade <= 254;
      e.decade[above].multiplier = reached ? SevenDigitMultiplier(s.k, static_cast<int>(binade) - 111) : 0;
      // m 2^(x-150) 10^k is m 2^(x-150+k) 5^k: its lowest set bit lies at
      // 2^(ctz(m)+x-150+k), and 5^-k must divide m where k < 0.
      const int zeros = 149 - static_cast<int>(binade) - s.k;
      const int fives = s.k < 0 ? -s.k : 0;
      const bool tieReached = zeros >= 0 && zeros <= 23 && fives <= 10;
      e.decade[above].tieZeros = static_cast<signed char>(tieReached ? zeros : -1);
      e.decade[above].fives = static_cast<signed char>(tieReached ? fives : 0);
    }
    // The least significand whose value the low decade's scaling takes to
    // 10^7 or more; only a guess: a wrong one gives digits outside the range.
    const std::uint64_t low = e.decade[0].multiplier;
    constexpr std::uint64_t kTop = std::uint64_t{10000000} << kSevenPoint;
    const std::uint64_t from = low == 0 ? std::uint64_t{1} << 24 : (kTop + low - 1) / low;
    e.upperFrom = static_cast<std::uint32_t>(std::min(from, std::uint64_t{1} << 24));
  }
  return t;
}
constexpr std::array<FloatSevenDigits, 512> kFloatSevenDigits = MakeFloatSevenDigits();

// The digits of a near-tie of PutFloatSevenDigits where it is a true tie
// (the tables' areas of a few million square metres with a half in them):
// the product lies within 2^-16 of a digit of it, above the digits below,
// and the tie goes to the even digit. False for any other near-tie.
[[gnu::always_inline]] inline bool SevenDigitsAtTie(std::uint64_t significand, std::uint64_t product,
                                                    const FloatSevenDigits::Scaling& decade, std::uint64_t& digits) {
  if (std::countr_zero(significand) != decade.tieZeros ||
      significand % kPow5[static_cast<std::size_t>(decade.fives)] != 0) {
    return false;
  }
  digits = product >> kSevenPoint;
  digits += digits & 1;
  return true;
}

// Into the field of kWidth at `field`, which holds blanks. The loops over
// many fields leave even true ties to a second call that settles them, so
// that their own path stays short.
template <int kWidth, bool kSettleTies = false>
[[gnu::always_inline]] inline bool PutFloatSevenDigits(char* field, const float* value) {
  static_assert(kWidth >= 13);
  std::uint32_t bits = 0;
  std::memcpy(&bits, value, sizeof bits);
  const FloatSevenDigits& t = kFloatSevenDigits[bits >> 23];
  const std::uint64_t significand = (bits & 0x7fffff) | 0x800000;
  const FloatSevenDigits::Scaling& decade = t.decade[significand >= t.upperFrom ? 1 : 0];
  const std::uint64_t product = significand * decade.multiplier;
  // Taken now, not selected again at the end.
  const std::array<char, 4> text = decade.text;
  const char sign = decade.sign;
  // The fraction's upper 32 bits tell the near-ties: the window's ends lie
  // on whole units of them.
  const auto fraction = static_cast<std::uint32_t>(product >> (kSevenPoint - 32));
  constexpr auto kHalf32 = static_cast<std::uint32_t>(kSevenHalf >> (kSevenPoint - 32));
  constexpr auto kNear32 = static_cast<std::uint32_t>(kSevenNear >> (kSevenPoint - 32));
  std::uint64_t digits = 0;
  if (fraction - (kHalf32 - kNear32) >= 2 * kNear32) [[likely]] {
    digits = ((product >> (kSevenPoint - 1)) + 1) >> 1;  // rounded, without a 64-bit constant
  } else if (!kSettleTies || !SevenDigitsAtTie(significand, product, decade, digits)) {
    return false;
  }
  if (digits - 1000001 >= 8999999) [[unlikely]] {
    return false;
  }
  field[kWidth - 13] = sign;
  PutSevenDigits(field + (kWidth - 12), static_cast<std::uint32_t>(digits));
  std::memcpy(field + (kWidth - 4), text.data(), 4);
  return true;
}

template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline bool PutDoubleScientific(char* field, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  // A field with no room for a sign (ES12.6) writes a negative value as
  // asterisks, from the general path.
  if (kWidth < kDecimals + 7 && negative) return false;
  const auto binade = static_cast<std::uint32_t>((bits >> 52) & 0x7ff) - kFirstDoubleBinade;
  if (binade >= kDoubleDecade<kDecimals>.size()) {
    if ((bits << 1) != 0) return false;  // beyond the exact powers of ten, or not finite
    PutScientificZero<kWidth, kDecimals>(field, negative);
    return true;
  }
  return PutScientificInDecade<kWidth, kDecimals>(field, std::fabs(value), negative,
                                                  kDoubleDecade<kDecimals>[binade]);
}

// ESw.d of a double into a field appended to out, with width and decimals
// known; the general path takes what the direct one leaves.
template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline void AppendDoubleScientific(std::string& out, double value) {
  const std::size_t start = out.size();
  out.append(kWidth, ' ');
  if (PutDoubleScientific<kWidth, kDecimals>(out.data() + start, value)) return;
  out.resize(start);
  AppendScientificInline<Scientific::ES>(out, value, kWidth, kDecimals, false);
}

// Ew.d of a double with width and decimals known, into the field of kWidth
// blanks at `field`: the d significant digits are those ES with d - 1
// decimals writes (DigitsInDecade), after "0." and with the exponent one
// higher. Leaves to the general path (false), having written nothing, what
// DigitsInDecade leaves, exponents beyond two digits, subnormals and values
// not finite.
template <int kWidth, int kDigits>
[[gnu::always_inline]] inline bool PutDoubleE(char* field, double value) {
  constexpr int kDecimals = kDigits - 1;  // of the ES digits
  static_assert(kDecimals >= 1 && kDecimals <= kMaxFastDecimals && kWidth >= kDigits + 6);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto binade = static_cast<std::uint32_t>((bits >> 52) & 0x7ff) - kFirstDoubleBinade;
  std::uint32_t digits = 0;
  int exp10 = 0;  // a zero's
  if (binade >= kDoubleDecade<kDecimals>.size()) {
    if ((bits << 1) != 0) return false;  // beyond the exact powers of ten, or not finite
  } else {
    if (!DigitsInDecade<kDecimals>(std::fabs(value), kDoubleDecade<kDecimals>[binade], digits, exp10)) return false;
    ++exp10;  // 0.ddd carries the exponent one higher
    if (exp10 > 99 || exp10 < -99) return false;
  }
  // sign, "0." (its zero only where it fits), the digits, E+dd
  constexpr int kWithZero = 2 + kDigits + 4;
  const int length = kWithZero + (negative ? 1 : 0);
  const bool zero = length <= kWidth;
  char* p = field + (kWidth - (zero ? length : length - 1));
  if (negative) *p++ = '-';
  if (zero) *p++ = '0';
  *p++ = '.';
  if constexpr (kDigits == 9 || kDigits == 5) {
    // The digits after the first four at a time from a table.
    constexpr std::uint32_t kRest = kDigits == 9 ? 100000000 : 10000;
    const std::uint32_t first = digits / kRest;
    const std::uint32_t rest = digits - first * kRest;
    *p = static_cast<char>('0' + first);
    if constexpr (kDigits == 9) {
      const std::uint32_t high = rest / 10000;
      std::memcpy(p + 1, kFourDigits[high].data(), 4);
      std::memcpy(p + 5, kFourDigits[rest - high * 10000].data(), 4);
    } else {
      std::memcpy(p + 1, kFourDigits[rest].data(), 4);
    }
  } else {
    PutDigits(p, p + 1, digits, kDigits);
  }
  p += kDigits;
  p[0] = 'E';
  p[1] = exp10 < 0 ? '-' : '+';
  std::memcpy(p + 2, kDigitPairs + 2 * (exp10 < 0 ? -exp10 : exp10), 2);
  return true;
}

template <int kWidth, int kDigits>
[[gnu::always_inline]] inline void AppendDoubleE(std::string& out, double value) {
  // Laid out on the stack, where blanking the field costs a few stores.
  char field[kWidth];
  std::memset(field, ' ', kWidth);
  if (PutDoubleE<kWidth, kDigits>(field, value)) {
    out.append(field, kWidth);
    return;
  }
  AppendScientificInline<Scientific::E>(out, value, kWidth, kDigits, true);
}

// The row of PutScientificRow in fields of kWidth with kDecimals.
template <int kWidth, int kDecimals>
[[gnu::always_inline]] inline bool PutFloatScientificRow(char* field, std::span<const float> values) {
  for (const float& v : values) {
    if constexpr (kDecimals == 6) {
      if (PutFloatSevenDigits<kWidth>(field, &v)) {
        field += kWidth;
        continue;
      }
    }
    if (!PutFloatScientific<kWidth, kDecimals>(field, v) &&
        !PutScientific<Scientific::ES>(field, v, kWidth, kDecimals, false)) {
      return false;
    }
    field += kWidth;
  }
  return true;
}

}  // namespace

void AppendI(std::string& out, long long value, int width, int minDigits) {
  char buf[64];
  char* p = buf;
  const unsigned long long mag =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[24];
  int n = 0;  // a zero takes its digits from minDigits only
  if (mag != 0) n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  if (value < 0) *p++ = '-';
  const int zeros = std::clamp(minDigits - n, 0, static_cast<int>(sizeof buf) - 24);
  p = std::fill_n(p, zeros, '0');
  p = std::copy(digits, digits + n, p);
  AppendFitted(out, buf, static_cast<int>(p - buf), width);
}

void AppendF(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    AppendNonFinite(out, value, width);
    return;
  }
  if (decimals < 0) {
    AppendStars(out, width);
    return;
  }
  char buf[2 * kMaxDigits];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';  // a value that rounds to zero keeps its sign
  const auto res = std::to_chars(p, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) {
    AppendStars(out, width);
    return;
  }
  p = res.ptr;
  if (decimals == 0) *p++ = '.';
  int length = static_cast<int>(p - buf);
  char* const number = buf + (std::signbit(value) ? 1 : 0);
  if (width > 0 && length > width && decimals > 0 && number[0] == '0') {
    // The zero before the point is optional.
    std::copy(number + 1, p, number);
    --length;
  }
  AppendFitted(out, buf, length, width);
}

void AppendES(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    AppendNonFinite(out, value, width);
    return;
  }
  // The log lines' layouts, with their width and decimals known here.
  if (decimals == 6 && width == 13) {
    AppendDoubleScientific<13, 6>(out, value);
  } else if (decimals == 6 && width == 14) {
    AppendDoubleScientific<14, 6>(out, value);
  } else if (decimals == 6 && width == 12) {
    AppendDoubleScientific<12, 6>(out, value);
  } else {
    AppendScientific<Scientific::ES>(out, value, width, decimals, false);
  }
}

void AppendE(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    AppendNonFinite(out, value, width);
    return;
  }
  // The layouts of the series and budgets, with their width and decimals
  // known here.
  switch (decimals >= 0 && decimals < 16 ? width * 16 + decimals : -1) {
    case 17 * 16 + 9:
      AppendDoubleE<17, 9>(out, value);
      return;
    case 13 * 16 + 5:
      AppendDoubleE<13, 5>(out, value);
      return;
    case 11 * 16 + 3:
      AppendDoubleE<11, 3>(out, value);
      return;
    case 10 * 16 + 3:
      AppendDoubleE<10, 3>(out, value);
      return;
    case 9 * 16 + 3:
      AppendDoubleE<9, 3>(out, value);
      return;
    case 12 * 16 + 4:
      AppendDoubleE<12, 4>(out, value);
      return;
    case 11 * 16 + 4:
      AppendDoubleE<11, 4>(out, value);
      return;
    case 15 * 16 + 4:
      AppendDoubleE<15, 4>(out, value);
      return;
    default:
      break;
  }
  AppendScientific<Scientific::E>(out, value, width, decimals, true);
}

// The field of `width` > 0 at `field` from the general path, whole: for
// what the direct digits leave aside, kept out of the callers' loops.
[[gnu::noinline]] void PutFieldGeneral(char* field, double value, int width, int decimals) {
  if (PutScientific<Scientific::ES>(field, value, width, decimals, false)) return;
  std::string text;  // a log line's field stays within the room it holds
  AppendES(text, value, width, decimals);
  std::memcpy(field, text.data(), static_cast<std::size_t>(width));
}

void PutES(char* field, const float* values, std::size_t n, int width, int decimals) {
  // Each field holds blanks until its value is written, and a value the
  // direct digits leave aside writes nothing there: the general path then
  // writes that field alone.
  const float* const end = values + n;
  if (width == 17 && decimals == 6) {
    for (; values != end; ++values, field += 17) {
      if (!PutFloatSevenDigits<17>(field, values) && !PutFloatScientific<17, 6>(field, *values)) {
        PutFieldGeneral(field, *values, 17, 6);
      }
    }
    return;
  }
  for (; values != end; ++values, field += width) PutFieldGeneral(field, *values, width, decimals);
}

template <std::size_t N>
void AppendESLines(std::string& out, std::span<const std::array<float, N>> rows, int width, int decimals) {
  const std::size_t lineLength = 2 + N * static_cast<std::size_t>(width);
  const std::size_t start = out.size();
  out.append(rows.size() * lineLength, ' ');
  char* line = out.data() + start;
  if (width == 17 && decimals == 6) {
    // The tables' layout, each row's fields written in one pass.
    for (const auto& row : rows) {
      char* field = line + 1;
#pragma GCC unroll 5
      for (const float& v : row) {
        if (!PutFloatSevenDigits<17>(field, &v)) [[unlikely]] {
          if (!PutFloatSevenDigits<17, true>(field, &v) && !PutFloatScientific<17, 6>(field, v)) {
            PutFieldGeneral(field, v, 17, 6);
          }
        }
        field += 17;
      }
      line[lineLength - 1] = '\n';
      line += lineLength;
    }
    return;
  }
  for (const auto& row : rows) {
    PutES(line + 1, row.data(), N, width, decimals);
    line[lineLength - 1] = '\n';
    line += lineLength;
  }
}
template void AppendESLines<3>(std::string&, std::span<const std::array<float, 3>>, int, int);
template void AppendESLines<5>(std::string&, std::span<const std::array<float, 5>>, int, int);

void PutES(char* field, double value, int width, int decimals) {
  // A float's value (the log lines' fluxes) takes its seven digits in
  // integers alone, which write the whole field; what they leave aside, the
  // double's path below.
  const float single = static_cast<float>(value);
  const bool isSingle = static_cast<double>(single) == value;
  if (decimals == 6 && width == 13) {
    if (isSingle && PutFloatSevenDigits<13>(field, &single)) return;
    std::memset(field, ' ', 13);
    if (PutDoubleScientific<13, 6>(field, value)) return;
  } else if (decimals == 6 && width == 14) {
    if (isSingle && PutFloatSevenDigits<14>(field, &single)) {
      field[0] = ' ';
      return;
    }
    std::memset(field, ' ', 14);
    if (PutDoubleScientific<14, 6>(field, value)) return;
  } else if (decimals == 6 && width == 12) {
    std::memset(field, ' ', 12);
    if (PutDoubleScientific<12, 6>(field, value)) return;
  } else {
    std::memset(field, ' ', static_cast<std::size_t>(width));
  }
  PutFieldGeneral(field, value, width, decimals);
}

void AppendES(std::string& out, std::span<const float> values, int width, int decimals) {
  const std::size_t start = out.size();
  if (width > 0) {
    out.append(values.size() * static_cast<std::size_t>(width), ' ');
    char* const field = out.data() + start;
    // The tables' layout, with its width and decimals known here.
    const bool written = width == 17 && decimals == 6 ? PutFloatScientificRow<17, 6>(field, values)
                                                      : PutScientificRow(field, values, width, decimals);
    if (written) return;
    out.resize(start);
  }
  // A value the fields above do not take: the row again, value by value.
  for (float v : values) AppendES(out, v, width, decimals);
}

std::string I0(long long value) { return std::to_string(value); }

std::string I(long long value, int width, int minDigits) {
  std::string out;
  AppendI(out, value, width, std::max(minDigits, 1));
  return out;
}

std::string F(double value, int width, int decimals) {
  std::string out;
  AppendF(out, value, width, decimals);
  return out;
}

std::string ES(double value, int width, int decimals) {
  std::string out;
  AppendES(out, value, width, decimals);
  return out;
}

std::string E(double value, int width, int decimals) {
  std::string out;
  AppendE(out, value, width, decimals);
  return out;
}

std::string L(bool value, int width) {
  std::string out;
  AppendFitted(out, value ? "T" : "F", 1, width);
  return out;
}

std::string RightIn(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

std::string LeftIn(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return std::string(text) + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

// The list-directed layouts of REAL and DOUBLE PRECISION items: with n
// significant digits (9 and 17), zero and the values from 0.1 up to 10^n in
// fixed point with n digits after the first non-zero one (0.100000001,
// 1.50000000, 123456792.), padded on the right where an exponent would
// stand; others in scientific form, the double precision ones with three
// exponent digits (1.0000000000000001E-005). The fields include the
// separator blank.
namespace {

void AppendListFloating(std::string& out, double value, int digits, int fixedWidth, int padding, int sciWidth,
                        int exponentDigits) {
  const double mag = std::fabs(value);
  if (std::isfinite(value) && (mag == 0.0 || (mag >= 0.1 && mag < kPow10[digits]))) {
    const int intDigits = mag < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(mag))) + 1;
    const int decimals = mag == 0.0 ? digits - 1 : digits - intDigits;
    AppendF(out, value, fixedWidth, std::max(decimals, 0));
    out.append(static_cast<std::size_t>(padding), ' ');
    return;
  }
  if (!std::isfinite(value)) {
    AppendNonFinite(out, value, sciWidth);
    return;
  }
  if (exponentDigits == 3) {
    AppendScientific<Scientific::ES, 3>(out, value, sciWidth, digits - 1, true);
  } else {
    AppendScientific<Scientific::ES>(out, value, sciWidth, digits - 1, true);
  }
}

}  // namespace

void AppendListInt(std::string& out, long long value) { AppendI(out, value, 12); }
void AppendListReal(std::string& out, float value) { AppendListFloating(out, value, 9, 13, 4, 17, 2); }
void AppendListDouble(std::string& out, double value) { AppendListFloating(out, value, 17, 21, 5, 26, 3); }

std::string ListInt(long long value) {
  std::string out;
  AppendListInt(out, value);
  return out;
}

std::string ListReal(float value) {
  std::string out;
  AppendListReal(out, value);
  return out;
}

std::string ListDouble(double value) {
  std::string out;
  AppendListDouble(out, value);
  return out;
}

std::string ListLogical(bool value) { return value ? " T" : " F"; }

}  // namespace ffmt
