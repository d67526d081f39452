// The forcing engine's small services: the two date forms and their
// arithmetic, the identifier look-up, the time-bracket search and the
// vertical interpolation of a forcing profile onto cells.
#include "wq/input/peluna_fdrout.hpp"

#include <algorithm>
#include <cmath>

#include "common/fixedtext.hpp"

namespace peluna_fdrout {

namespace {

// Years are whole numbers held as doubles: a date written far out of range
// (or not a number) must give a far-off or non-finite result, never a loop
// over the years in between or an out-of-range conversion to int.
bool Leap(double year) {
  return std::fmod(year, 400.0) == 0.0 || (std::fmod(year, 4.0) == 0.0 && std::fmod(year, 100.0) != 0.0);
}

double YearLength(double year) { return Leap(year) ? 366.0 : 365.0; }

// Leap years among the years before `year` (from year 0, itself a leap
// year): closed form, so the cost does not grow with the span.
double LeapYearsBefore(double year) {
  return std::ceil(year / 4.0) - std::ceil(year / 100.0) + std::ceil(year / 400.0);
}

// Days from the start of year `from` to the start of year `to` (from <= to).
double DaysBetweenYears(double from, double to) {
  return 365.0 * (to - from) + LeapYearsBefore(to) - LeapYearsBefore(from);
}

constexpr double kDaysIn400Years = 146097.0;

}  // namespace

int ForcingSet::Nvar(int n) const {
  int count = 0;
  for (int c = 1; c <= nident; ++c) {
    if (Ivar(n, c) != 0) ++count;
  }
  return count;
}

// ---- dates -------------------------------------------------------------------

double JYEAR(double t) { return std::floor(t / 1000.0); }

double JDAY(double t) {
  if (IsDayNumber(t)) return t;
  return t - 1000.0 * JYEAR(t);
}

double JULIAN_DIF(double t1, double t2) {
  if (IsDayNumber(t1) || IsDayNumber(t2)) return std::abs(t1 - t2);
  const double y1 = JYEAR(t1);
  const double y2 = JYEAR(t2);
  const double d1 = JDAY(t1);
  const double d2 = JDAY(t2);
  if (y1 >= y2) return std::abs(d1 + DaysBetweenYears(y2, y1) - d2);
  return std::abs(d2 + DaysBetweenYears(y1, y2) - d1);
}

double JULIAN_SUM(double t, double d) {
  if (IsDayNumber(t)) return t + d;
  double year = JYEAR(t);
  double day = JDAY(t) + d;
  if (!std::isfinite(year) || !std::isfinite(day)) return 1000.0 * year + day;
  // Whole 400-year cycles first, so a long span costs no more than a short one.
  if (day > kDaysIn400Years) {
    const double cycles = std::floor((day - 1.0) / kDaysIn400Years);
    day -= cycles * kDaysIn400Years;
    year += 400.0 * cycles;
  }
  while (day > YearLength(year)) {
    day -= YearLength(year);
    year += 1.0;
  }
  return 1000.0 * year + day;
}

// ---- look-up and brackets ------------------------------------------------------

int FD_GET_IDEN(std::string_view name, int count, std::span<const std::string> list) {
  int found = 0;
  const int n = std::min(count, static_cast<int>(list.size()));
  for (int c = 1; c <= n; ++c) {
    if (ftext::EqualPadded(list[static_cast<std::size_t>(c - 1)], name)) found = c;
  }
  return found;
}

void FD_GET_DATA(double t, std::span<const ForcingBlock> blocks, ForcingBracket& b, int j, int direction) {
  const int n = static_cast<int>(blocks.size());
  // A time of exactly 0 always searches: the set-up brackets a start at day 0.
  if (t != 0.0 && t < b.time2) return;
  if (direction == +1 && b.irec == n) return;
  if (direction == -1 && b.irec == 1) return;

  b.time1 = b.time2;
  std::copy(b.depth2.begin(), b.depth2.end(), b.depth1.begin());
  std::copy(b.value2.begin(), b.value2.end(), b.value1.begin());
  b.time2 = kMissing;
  std::fill(b.depth2.begin(), b.depth2.end(), kMissing);
  std::fill(b.value2.begin(), b.value2.end(), kMissing);

  for (int k = b.irec + direction; k >= 1 && k <= n; k += direction) {
    const ForcingBlock& block = blocks[static_cast<std::size_t>(k - 1)];
    const double tau = block.time;
    if (IsMissing(tau)) continue;
    if (direction * t > tau) continue;
    const std::span<const float> row = block.Row(j);
    if (AllMissing(row)) continue;
    b.irec = k;
    b.time2 = tau;
    std::copy_n(block.depth.begin(), std::min(block.depth.size(), b.depth2.size()), b.depth2.begin());
    std::copy_n(row.begin(), std::min(row.size(), b.value2.size()), b.value2.begin());
    return;
  }
  // No block left: both brackets hold the last one found.
  b.time2 = b.time1;
  std::copy(b.depth1.begin(), b.depth1.end(), b.depth2.begin());
  std::copy(b.value1.begin(), b.value1.end(), b.value2.begin());
  if (direction == +1) b.irec = n;
}

// ---- vertical interpolation ------------------------------------------------------

double ProfileAt(std::span<const float> values, std::span<const float> depths, double z) {
  const std::size_t n = values.size();
  std::size_t i = 0;  // the first level at least as deep as z, else the last
  while (i + 1 < n && depths[i] < z) ++i;
  if (i == 0) return values[0];
  if (depths[i] < z) return values[n - 1];
  // depths[i - 1] < z <= depths[i], so the divisor is positive.
  const double slope =
      (static_cast<double>(values[i]) - values[i - 1]) / (static_cast<double>(depths[i]) - depths[i - 1]);
  return values[i] + (z - depths[i]) * slope;
}

void FD_INTERPOLATE_VERT(std::span<float> out, std::span<const float> values, std::span<const float> depths,
                         std::span<const int> cells, std::span<const float> cellDepth) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    out[k] = static_cast<float>(ProfileAt(values, depths, cellDepth[static_cast<std::size_t>(cells[k])]));
  }
}

void UpdateWork::Size(int maxlev, int cells) {
  for (auto* v : {&Dl, &Vl, &Du, &Vu}) v->resize(static_cast<std::size_t>(maxlev));
  Pl.resize(static_cast<std::size_t>(cells));
  Pu.resize(static_cast<std::size_t>(cells));
}

}  // namespace peluna_fdrout
