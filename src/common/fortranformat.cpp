#include "common/fortranformat.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ffmt {

namespace {

std::string Stars(int width) { return std::string(static_cast<std::size_t>(width > 0 ? width : 0), '*'); }

std::string Fit(const std::string& s, int width) {
  if (width <= 0) return s;
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string NonFinite(double value, int width) {
  std::string s;
  if (std::isnan(value)) {
    s = "NaN";
  } else {
    s = value < 0 ? "-Infinity" : "Infinity";
    if (static_cast<int>(s.size()) > width) s = value < 0 ? "-Inf" : "Inf";
  }
  return Fit(s, width);
}

std::string Exponent(int exp10) {
  char buf[16];
  int mag = std::abs(exp10);
  if (mag <= 99) {
    std::snprintf(buf, sizeof buf, "E%c%02d", exp10 < 0 ? '-' : '+', mag);
  } else {
    std::snprintf(buf, sizeof buf, "%c%03d", exp10 < 0 ? '-' : '+', mag);
  }
  return buf;
}

}  // namespace

std::string I0(long long value) { return std::to_string(value); }

std::string I(long long value, int width, int minDigits) {
  std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value));
  if (static_cast<int>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  }
  if (minDigits == 0 && value == 0 && width > 0) digits.assign(1, '0');
  if (value < 0) digits.insert(digits.begin(), '-');
  return Fit(digits, width);
}

std::string F(double value, int width, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value, width);
  // Report files hold many numbers: to_chars rounds exactly like printf but
  // costs a fraction of it.
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return Stars(width);
  std::string s(buf, res.ptr);
  bool negative = std::signbit(value);
  // A value that rounds to zero keeps its sign, as the layouts show it.
  // The leading zero is optional and dropped when the field is too narrow.
  const bool dropZero = static_cast<int>(s.size() + (negative ? 1 : 0)) > width && s.size() >= 2 && s[0] == '0' &&
                        s[1] == '.';
  if (dropZero) s.erase(0, 1);
  if (negative) s.insert(s.begin(), '-');
  return Fit(s, width);
}

namespace {

// Exact powers of ten representable in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;
constexpr int kMaxFastDecimals = 8;

// The decimals + 1 significant digits of mag > 0 (finite) rounded to
// nearest, and the decimal exponent of the first: mag ~ digits x
// 10^(exp10 - decimals). One correctly rounded multiplication or division
// by an exact power of ten puts the digits in front of the point with a
// relative error below 2^-53, i.e. below 1.2e-7 for at most 9 digits; so
// unless the exact value lies within 1e-6 of a rounding tie, rounding the
// scaled value rounds the exact one. A tie (common: a float of a few million
// with a half in it) is taken as exact only when the scaling was, and then
// goes to the even digit. Gives up (false) on an inexact near-tie and
// outside the exact powers; the caller then takes the exact general path.
bool FastScientificDigits(double mag, int decimals, std::int64_t& digits, int& exp10) {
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
    const double scaled = k >= 0 ? mag * kPow10[k] : mag / kPow10[-k];  // below 10^10
    digits = static_cast<std::int64_t>(scaled);                       // its whole part
    const double frac = scaled - static_cast<double>(digits);         // exact
    if (std::fabs(frac - 0.5) < 1e-6) {
      const bool scaledExactly =
          k >= 0 ? std::fma(mag, kPow10[k], -scaled) == 0.0 : std::fma(scaled, kPow10[-k], -mag) == 0.0;
      if (frac != 0.5 || !scaledExactly) return false;
      digits += digits % 2;  // a true tie: to the even digit
    } else if (frac > 0.5) {
      ++digits;
    }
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

// The ES number without padding, written from num + kPadRoom on so that up
// to kPadRoom blanks can go in front of it; returns its length.
constexpr int kPadRoom = 32;
using ESBuffer = char[kPadRoom + 600];
int FormatES(ESBuffer& buf, double value, int decimals) {
  char* const num = buf + kPadRoom;
  char* p = num;
  if (std::signbit(value)) *p++ = '-';
  const double mag = std::fabs(value);
  int exp10 = 0;
  std::int64_t digits = 0;
  char* e = nullptr;
  if (mag == 0.0 || FastScientificDigits(mag, decimals, digits, exp10)) {
    // d.ddd from the integer digits (below 10^9), last digit first.
    auto rest = static_cast<std::uint32_t>(digits);
    e = p + (decimals > 0 ? decimals + 2 : 1);
    char* q = e;
    for (int i = 0; i < decimals; ++i) {
      *--q = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    if (decimals > 0) *--q = '.';
    *p = static_cast<char>('0' + rest);
  } else {
    auto res = std::to_chars(p, num + 560, mag, std::chars_format::scientific, decimals);
    if (res.ec != std::errc()) return -1;
    e = std::find(p, res.ptr, 'e');
    if (e != res.ptr) {
      const char* first = e + 1;
      if (*first == '+') ++first;  // from_chars takes no plus sign
      std::from_chars(first, res.ptr, exp10);
    }
  }
  const int mag10 = std::abs(exp10);
  char* q = e;
  if (mag10 <= 99) *q++ = 'E';
  *q++ = exp10 < 0 ? '-' : '+';
  if (mag10 > 99) *q++ = static_cast<char>('0' + mag10 / 100 % 10);
  *q++ = static_cast<char>('0' + mag10 / 10 % 10);
  *q++ = static_cast<char>('0' + mag10 % 10);
  return static_cast<int>(q - num);
}

// The ES layout of a finite value appended to out (width asterisks when
// it does not fit).
void AppendFiniteES(std::string& out, double value, int width, int decimals) {
  ESBuffer buf;
  const int len = FormatES(buf, value, decimals);
  if (len < 0 || (width > 0 && len > width)) {
    out.append(static_cast<std::size_t>(width > 0 ? width : 0), '*');
    return;
  }
  int pad = width > len ? width - len : 0;
  if (pad > kPadRoom) {
    out.append(static_cast<std::size_t>(pad - kPadRoom), ' ');
    pad = kPadRoom;
  }
  std::memset(buf, ' ', kPadRoom);
  out.append(buf + kPadRoom - pad, static_cast<std::size_t>(pad + len));
}

}  // namespace

std::string ES(double value, int width, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value, width);
  // Report files (the morphometry tables above all) write hundreds of
  // thousands of these: the digits come by integer arithmetic wherever that
  // is exact.
  std::string out;
  AppendFiniteES(out, value, width, decimals);
  return out;
}

void AppendES(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    out += NonFinite(value, width);
    return;
  }
  AppendFiniteES(out, value, width, decimals);
}

std::string E(double value, int width, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value, width);
  std::string out;
  if (value == 0.0) {
    out = "0." + std::string(static_cast<std::size_t>(decimals), '0') + "E+00";
  } else {
    // 0.ddd form: take decimals significant digits, shift the exponent by one.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             decimals > 0 ? decimals - 1 : 0);
    std::string s(buf, res.ptr);
    auto epos = s.find('e');
    std::string digits;
    for (std::size_t k = 0; k < epos; ++k) {
      if (s[k] != '.') digits += s[k];
    }
    int exp10 = std::atoi(s.c_str() + epos + 1) + 1;
    out = "0." + digits.substr(0, static_cast<std::size_t>(decimals)) + Exponent(exp10);
  }
  if (std::signbit(value)) out = "-" + out;
  if (static_cast<int>(out.size()) > width && out.rfind("0.", 0) == 0) out = out.substr(1);
  return Fit(out, width);
}

std::string L(bool value, int width) { return Fit(value ? "T" : "F", width); }

std::string RightIn(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

std::string LeftIn(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return std::string(text) + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

std::string ListInt(long long value) { return I(value, 12); }

std::string ListReal(float value) {
  double v = value;
  double mag = std::fabs(v);
  if (std::isfinite(v) && (mag == 0.0 || (mag >= 0.1 && mag < 1.0e9))) {
    // Nine significant digits in fixed form, padded where an exponent would be.
    int intDigits = mag < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(mag))) + 1;
    int decimals = 9 - (intDigits == 0 ? 1 : intDigits);
    return F(v, 13, decimals < 0 ? 0 : decimals) + "    ";
  }
  return ES(v, 17, 8);
}

std::string ListDouble(double value) {
  double mag = std::fabs(value);
  if (std::isfinite(value) && (mag == 0.0 || (mag >= 0.1 && mag < 1.0e17))) {
    int intDigits = mag < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(mag))) + 1;
    int decimals = 17 - (intDigits == 0 ? 1 : intDigits);
    return F(value, 21, decimals < 0 ? 0 : decimals) + "     ";
  }
  return ES(value, 26, 16);
}

std::string ListLogical(bool value) { return value ? " T" : " F"; }

}  // namespace ffmt
