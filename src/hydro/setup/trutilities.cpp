#include "hydro/setup/trutilities.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <sstream>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace trutilities {

namespace {


void WriteAssertLines(std::ostream& out, std::string_view conditionText, std::string_view message) {
  out << " *** ASSERT:  the following condition is FALSE: " << "   " << conditionText << '\n'
      << "    " << message << '\n';
}

// One-atmosphere density [kg m-3]; S in psu, T in deg C. Single precision
// throughout, as the layers hold their values.
//
// Fresh water (S exactly 0, the usual case of a lake) skips the salinity
// terms: each of them is then an exact zero, so the result is the same to
// the last bit, for about half the work. Inline: the memo fills an entry
// with this and the bulk-modulus terms together, and the powers of T they
// share are then taken once.
[[gnu::always_inline]] inline float DensityAtSurface(float S, float T) {
  const float T2 = T * T;
  const float T3 = T2 * T;
  const float T4 = T3 * T;
  const float T5 = T4 * T;
  // The constant term is split so that its small part is not lost against
  // the large one in single precision.
  const float rhoW = 999.8f + 0.042594f + 6.793952E-2f * T - 9.095290E-3f * T2 + 1.001685E-4f * T3 -
                     1.120083E-6f * T4 + 6.536332E-9f * T5;
  if (S == 0.0f) return rhoW;
  const float S15 = S * std::sqrt(S);
  const float A = 0.824493f - 4.0899E-3f * T + 7.6438E-5f * T2 - 8.2467E-7f * T3 + 5.3875E-9f * T4;
  const float B = -5.72466E-3f + 1.0227E-4f * T - 1.6546E-6f * T2;
  return rhoW + S * A + S15 * B + 4.8314E-4f * S * S;
}

// Coefficients of the secant bulk modulus K0 + A P + B P^2 [bar], P in bars.
[[gnu::always_inline]] inline void BulkModulusTerms(float S, float T, float& K0, float& A, float& B) {
  const float T2 = T * T;
  const float T3 = T2 * T;
  const float T4 = T3 * T;
  const float Kw = 19652.21f + 148.4206f * T - 2.327105f * T2 + 1.360477E-2f * T3 - 5.155288E-5f * T4;
  if (S == 0.0f) {
    K0 = Kw;
    A = 3.239908f + 1.43713E-3f * T + 1.16092E-4f * T2 - 5.77905E-7f * T3;
    B = 8.50935E-5f - 6.12293E-6f * T + 5.2787E-8f * T2;
    return;
  }
  const float S15 = S * std::sqrt(S);
  K0 = Kw + S * (54.6746f - 0.603459f * T + 1.09987E-2f * T2 - 6.1670E-5f * T3) +
       S15 * (7.944E-2f + 1.6483E-2f * T - 5.3009E-4f * T2);
  A = 3.239908f + 1.43713E-3f * T + 1.16092E-4f * T2 - 5.77905E-7f * T3 +
      S * (2.2838E-3f - 1.0981E-5f * T - 1.6078E-6f * T2) + 1.91075E-4f * S15;
  B = 8.50935E-5f - 6.12293E-6f * T + 5.2787E-8f * T2 + S * (-9.9348E-7f + 2.0816E-8f * T + 9.1697E-10f * T2);
}

// rho0 / (1 - P / K) at gauge pressure [Pa].
float AtPressure(float rho0, float K0, float A, float B, float pressure) {
  const float P = pressure * 1.0E-5f;  // bars
  return rho0 / (1.0f - P / (K0 + A * P + B * P * P));
}

// The reports of the range tests, kept out of line: Density runs many times
// per layer and step.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnSalinity(float S) {
  zlt::StopReport report;
  report << " ***! UNESCO Density Function:  salinity = " << ffmt::ES(S, 13, 6) << "  [psu]\n"
         << "    Salinity range of validity for UNESCO formula  is [0," << ffmt::ES(kMaxSalinityPsu, 13, 6)
         << "]  [psu]\n";
  report.Stop("Density:  given salinity is outside the UNESCO formula domain of validity");
}

[[gnu::cold, gnu::noinline]] void WarnOnTemperature(float T) {
  zlt::RunLog() << " ***! UNESCO Density Function:  temperature = " << ffmt::ES(T, 13, 6) << "  [Cel]\n"
                << "    Temperature range of validity for UNESCO formula  is [0,"
                << ffmt::ES(kMaxTemperature, 13, 6) << "]  [Cel]\n";
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnPressure(float pressure) {
  zlt::StopReport report;
  report << " ***! UNESCO Density Function:  pressure = " << ffmt::ES(pressure, 13, 6) << "  [Pa]\n"
         << "    Pressure range of validity for UNESCO formula  is  [0," << ffmt::ES(kMaxPressurePa, 13, 6)
         << "]  [Pa]\n";
  report.Stop("Density:  given pressure is outside the UNESCO formula domain of validity");
}

// The range tests common to both forms: salinity stops, temperature warns.
void CheckSalinityAndTemperature(float S, float T) {
  if (S < 0.0f || S > kMaxSalinityPsu) StopOnSalinity(S);
  if (T < 0.0f || T > kMaxTemperature) WarnOnTemperature(T);
}

}  // namespace

float Density(float salinity, float temperature) {
  const float S = salinity * 1000.0f;
  CheckSalinityAndTemperature(S, temperature);
  return DensityAtSurface(S, temperature);
}

float Density(float salinity, float temperature, float pressure) {
  const float S = salinity * 1000.0f;
  CheckSalinityAndTemperature(S, temperature);
  if (pressure < 0.0f || pressure > kMaxPressurePa) StopOnPressure(pressure);
  float K0 = 0.0f;
  float A = 0.0f;
  float B = 0.0f;
  BulkModulusTerms(S, temperature, K0, A, B);
  return AtPressure(DensityAtSurface(S, temperature), K0, A, B, pressure);
}

namespace {
// Inline into the memo's miss, which runs for every new temperature of a
// layer.
[[gnu::always_inline]] inline void FillTerms(DensityTerms& terms, float salinity, float temperature) {
  const float S = salinity * 1000.0f;
  terms.salinity = salinity;
  terms.temperature = temperature;
  if (S == 0.0f) {
    FreshWaterTerms(terms, temperature);
    return;
  }
  terms.rho0 = DensityAtSurface(S, temperature);
  BulkModulusTerms(S, temperature, terms.K0, terms.A, terms.B);
}
}  // namespace

void FillDensityTerms(DensityTerms& terms, float salinity, float temperature) {
  FillTerms(terms, salinity, temperature);
}

float DensityMemoMiss(DensityMemo& memo, float salinity, float temperature, float pressure) {
  if (memo.slots.empty()) return Density(salinity, temperature, pressure);
  return DensityMemoMiss(memo.slots[DensityMemo::Slot(salinity, temperature)], salinity, temperature, pressure);
}

float DensityMemoMiss(DensityTerms& entry, float salinity, float temperature, float pressure) {
  // The range is tested by the bits, which rise with the value for positive
  // numbers: a negative number, either zero of negative sign and a value that
  // is not a number all lie above the upper bound's bits. A negative zero
  // (inside the range) thus takes the plain form, with the same density, and
  // is not kept.
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  // Fresh water, a salinity of +0 (the usual case of a lake), is taken first:
  // its salinity in psu is +0 too, inside the range.
  float density = 0.0f;
  if (FreshWaterDensityInRange(entry, salinity, temperature, pressure, density)) return density;
  const float S = salinity * 1000.0f;
  if (!(bits(S) <= bits(kMaxSalinityPsu) && bits(temperature) <= bits(kMaxTemperature) &&
        bits(pressure) <= bits(kMaxPressurePa))) {
    return Density(salinity, temperature, pressure);
  }
  FillTerms(entry, salinity, temperature);
  return AtPressure(entry.rho0, entry.K0, entry.A, entry.B, pressure);
}

float AirDensity(float Tv, float Patmos) {
  ASSERT(Patmos > 0.0f && Tv > 0.0f, "Patmos > 0.0  .AND.  Tv_atmos > 0.0",
         "LayerListClass.AirDensity: Patmos and Tv_atmos must both be positive", true);
  return 100.0f * Patmos / (kGasConstDryAir * Tv);
}

float ATMOSPHERICPRESSURE(float elevation) {
  return 1013.25f * std::pow(1.0f - 0.0065f * elevation / 288.0f, 5.25587f);
}

float SCALEDWINDSPEED(float zSensor, float u, float zRef) {
  return u * std::log(zRef / kRoughnessLength_m) / std::log(zSensor / kRoughnessLength_m);
}

float EffectiveSurfArea(float coeff, float area) {
  ASSERT(area >= 0.0f, "surfArea >= 0", "***!  EffectiveSurfArea:  surfArea >= 0", true, {"surfArea", area, "m2"});
  return area * std::tanh(area / coeff);
}

float RESIDUAL(float a, float b) {
  if (a == b) return 0.0f;
  // Divide by the magnitude: a negative scale must give a positive residual,
  // or a convergence test "residual < tolerance" would pass at once.
  const float diff = std::fabs(a - b);
  return a != 0.0f ? diff / std::fabs(a) : diff / std::fabs(b);
}

int MAXNUMOFWETLAYERS(float depth, float minThickness) {
  ASSERT(minThickness > 0.0f, "minThickness > 0", "MAXNUMOFWETLAYERS:  the minimum layer thickness must be positive",
         true, {"minThickness", minThickness, "m"});
  return static_cast<int>(std::ceil(static_cast<double>(depth) / static_cast<double>(minThickness)));
}

int MAXTOTNUMOFLAYERSMULTILL(std::span<const int> maxWetLayers) {
  ASSERT(!maxWetLayers.empty(), "SIZE(maxNumOfWetLayers_V) > 0",
         "MAXTOTNUMOFLAYERSMULTILL:  at least one basin is needed", true);
  return *std::max_element(maxWetLayers.begin(), maxWetLayers.end()) + 7;
}

void AssertionFailed(std::string_view conditionText, std::string_view message) {
  WriteAssertLines(zlt::RunLog(), conditionText, message);
}

void AssertionFailedStop(std::string_view conditionText, std::string_view message, std::string_view extraLine) {
  WriteAssertLines(zlt::RunLog(), conditionText, message);
  std::ostringstream lines;
  WriteAssertLines(lines, conditionText, message);
  if (!extraLine.empty()) lines << extraLine << '\n';
  zlt::Stop("ASSERT:  program terminated", lines.str());
}

void AssertionFailedStop(std::string_view conditionText, std::string_view message, const AssertedValue& value) {
  AssertionFailedStop(conditionText, message, ValueLine(value));
}

std::string ValueLine(const AssertedValue& value) {
  std::string line = " " + std::string(value.name) + " = " + std::string(ftext::AdjustLTrim(ffmt::ES(value.value, 0, 6)));
  if (!value.unit.empty()) line += " " + std::string(value.unit);
  return line;
}

}  // namespace trutilities
