// Constants are single-precision values; the arithmetic runs in double
// precision and results are stored at their declared width.
#include "wq/core/peluna_utilities_radiation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"

namespace peluna_utilities {

namespace {

constexpr double kPi = 3.1415927f;

constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int MonthLength(int year, int monthIndex) {
  return (monthIndex == 1 && IsLeapYear(year)) ? 29 : kMonthDays[static_cast<std::size_t>(monthIndex)];
}

// Annual cycle of the solar constant [W m-2]: base + slope (dom - 1) over
// days 1..lastDay of the month; every other day of the year (August,
// September and 29 February) takes kS0Otherwise.
struct SolarConstantRow {
  int month;
  int lastDay;
  float base;
  float slope;
};
constexpr SolarConstantRow kSolarConstant[] = {
    {1, 31, 1426.0f, -0.2f},         {2, 28, 1420.0f, -17.0f / 27.0f}, {3, 31, 1403.0f, -23.0f / 30.0f},
    {4, 30, 1380.0f, -23.0f / 29.0f}, {5, 31, 1360.0f, -2.0f / 3.0f},   {6, 30, 1340.0f, -5.0f / 29.0f},
    {7, 31, 1335.0f, 1.0f / 6.0f},    {10, 31, 1380.0f, 22.0f / 30.0f}, {11, 30, 1400.0f, 20.0f / 29.0f},
    {12, 31, 1420.0f, 0.2f},
};
constexpr double kS0Otherwise = 1380.0f;

// Albedo of the water surface by cloud cover (rows, oktas 0-8) and solar
// altitude decade (columns, 10k to 10k + 10 degrees).
constexpr int kAlbedoDecades = 10;
constexpr float kAlbedo[9][kAlbedoDecades] = {
    {0.25f, 0.25f, 0.13f, 0.08f, 0.06f, 0.05f, 0.045f, 0.04f, 0.04f, 0.04f},
    {0.25f, 0.25f, 0.13f, 0.08f, 0.06f, 0.05f, 0.045f, 0.04f, 0.04f, 0.04f},
    {0.25f, 0.25f, 0.13f, 0.08f, 0.06f, 0.05f, 0.045f, 0.04f, 0.04f, 0.04f},
    {0.25f, 0.25f, 0.13f, 0.08f, 0.06f, 0.05f, 0.045f, 0.04f, 0.04f, 0.04f},
    {0.25f, 0.25f, 0.13f, 0.08f, 0.06f, 0.05f, 0.045f, 0.04f, 0.04f, 0.04f},
    {0.22f, 0.22f, 0.12f, 0.08f, 0.065f, 0.055f, 0.05f, 0.045f, 0.045f, 0.045f},
    {0.19f, 0.19f, 0.11f, 0.08f, 0.065f, 0.055f, 0.05f, 0.05f, 0.05f, 0.05f},
    {0.14f, 0.14f, 0.09f, 0.075f, 0.068f, 0.063f, 0.06f, 0.06f, 0.06f, 0.06f},
    {0.09f, 0.09f, 0.075f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f},
};

double SolarConstant(int year, int d) {
  const int dom = MDAY(d, year);
  for (const SolarConstantRow& row : kSolarConstant) {
    if (YRDAY(year, row.month, 1) <= d && d <= YRDAY(year, row.month, row.lastDay)) {
      return static_cast<double>(row.base) + static_cast<double>(row.slope) * (dom - 1);
    }
  }
  return kS0Otherwise;
}

// Arc sine of a sine built from products of sines and cosines, which rounding
// can carry a hair beyond +-1.
double ArcSine(double s) { return std::asin(std::clamp(s, -1.0, 1.0)); }

}  // namespace

float DEWE(float T) {
  const double t = 373.16f / (static_cast<double>(T) + 273.16f);
  const double exponent = -7.90298f * (t - 1.0) + 0.0081328f * (std::pow(10.0, -3.49149f * (t - 1.0)) - 1.0) -
                          1.3816e-7f * (std::pow(10.0, 11.344f * (1.0 - 1.0 / t)) - 1.0);
  return static_cast<float>(1010.0f * std::pow(t, 5.02808f) * std::pow(10.0, exponent));
}

int YRDAY(int year, int month, int day) {
  int d = day;
  for (int m = 0; m < std::min(month - 1, 12); ++m) d += MonthLength(year, m);
  return d;
}

int MDAY(int d, int year) {
  int before = 0;  // days of the months that end before day d
  for (int m = 0; m < 11 && d > before + MonthLength(year, m); ++m) before += MonthLength(year, m);
  return d - before;
}

float SWRAD(SWRADState& state, int year, int d, float hour, float cloud, float Ta, float RH, float lat) {
  if (RH >= 0.0f) state.e_hPa = static_cast<float>(static_cast<double>(DEWE(Ta)) * RH / 100.0);
  if (!(cloud > -1.0f && cloud < 9.0f)) {
    zlt::Stop("SWRAD:  cloud cover outside 0 to 8 oktas:" + ffmt::ListReal(cloud));
  }
  const int N = zlt::SaturatingInt(cloud);
  const double e = state.e_hPa;
  const double S0 = SolarConstant(year, d);

  const double G = 2.0 * kPi * d / 365.0;  // day angle
  const double dl = 0.006918f - 0.399912f * std::cos(G) + 0.070257f * std::sin(G) - 0.006758f * std::cos(2.0 * G) +
                    0.000907f * std::sin(2.0 * G) - 0.002697f * std::cos(3.0 * G) + 0.00148f * std::sin(3.0 * G);
  const double phi = lat * kPi / 180.0;
  const double h = (hour - 12.0) * 180.0 / 12.0 * kPi / 180.0;  // hour angle
  const double cz = std::sin(phi) * std::sin(dl) + std::cos(phi) * std::cos(dl) * std::cos(h);

  double Q = S0 * cz * cz / ((cz + 2.7f) * 0.001f * e + 1.085f * cz + 0.1f);
  if (cloud > 2.0f) {
    const double C = cloud * 0.125f;
    const double bn = ArcSine(std::sin(phi) * std::sin(dl) + std::cos(phi) * std::cos(dl));  // rad
    Q *= 1.0 - 0.62f * C + 0.0019f * bn;
  }

  const double al = ArcSine(cz) * 180.0 / kPi;  // solar altitude, degrees
  const int k = zlt::SaturatingInt(al) / 10;
  const float* row = kAlbedo[N];
  double A = row[0];
  if (k >= 1) A = row[k] + (al - 10.0 * k) * (static_cast<double>(row[k]) - row[k - 1]) / 10.0;

  const double sw = (1.0 - A) * Q;
  if (sw < 0.0 || al < 0.0) return 0.0f;
  return static_cast<float>(sw);
}

}  // namespace peluna_utilities
