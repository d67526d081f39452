#include "common/fortranformat.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
  if (minDigits == 0 && value == 0 && width > 0) digits = "0";
  return Fit((value < 0 ? "-" : "") + digits, width);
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
  std::string out = (negative ? "-" : "") + s;
  if (static_cast<int>(out.size()) > width && s.size() >= 2 && s[0] == '0' && s[1] == '.') {
    out = (negative ? "-" : "") + s.substr(1);  // the leading zero is optional
  }
  return Fit(out, width);
}

std::string ES(double value, int width, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value, width);
  // Built in one buffer: report files (the morphometry tables above all)
  // write hundreds of thousands of these.
  char buf[600];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  auto res = std::to_chars(p, buf + 560, std::fabs(value), std::chars_format::scientific, decimals);
  if (res.ec != std::errc()) return Stars(width);
  char* e = std::find(p, res.ptr, 'e');
  int exp10 = 0;
  if (value != 0.0 && e != res.ptr) {
    const char* first = e + 1;
    if (*first == '+') ++first;  // from_chars takes no plus sign
    std::from_chars(first, res.ptr, exp10);
  }
  int mag = std::abs(exp10);
  char* q = e;
  if (mag <= 99) *q++ = 'E';
  *q++ = exp10 < 0 ? '-' : '+';
  if (mag > 99) *q++ = static_cast<char>('0' + mag / 100 % 10);
  *q++ = static_cast<char>('0' + mag / 10 % 10);
  *q++ = static_cast<char>('0' + mag % 10);
  const auto len = static_cast<int>(q - buf);
  if (width > 0 && len > width) return Stars(width);
  std::string out(static_cast<std::size_t>(width > len ? width - len : 0), ' ');
  out.append(buf, q);
  return out;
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
