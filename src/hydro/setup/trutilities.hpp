// Physical formulas and small helpers of the lake model; no state but the
// density memo a caller owns.
//
// Salinity is held in the layers as a mass fraction and given to users in
// psu (1 psu = 0.001 mass fraction). Messages go to the run log.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trutilities {

// Roughness length of the water surface for the logarithmic wind profile [m].
inline constexpr float kRoughnessLength_m = 0.0002f;
// Gas constant of dry air [J kg-1 K-1].
inline constexpr float kGasConstDryAir = 287.0386f;

// Density of water [kg m-3] by the UNESCO equation of state (EOS-80):
// salinity as a mass fraction, temperature [deg C], and in the second form a
// gauge pressure [Pa]. Salinity outside 0..42 psu or pressure outside
// 0..1.0E+08 Pa stops; temperature outside 0..40 deg C is only reported.
inline constexpr float kMaxSalinityPsu = 42.0f;    // range of the equation of state
inline constexpr float kMaxTemperature = 40.0f;    // deg C
inline constexpr float kMaxPressurePa = 1.0E+08f;  // Pa
float Density(float salinity, float temperature);
float Density(float salinity, float temperature, float pressure);
// Whether water and pressure lie within the equation's range, where a
// density comes without a report or a stop.
inline bool InFormulaRange(float salinity, float temperature, float pressure) {
  const float S = salinity * 1000.0f;
  return S >= 0.0f && S <= kMaxSalinityPsu && temperature >= 0.0f && temperature <= kMaxTemperature &&
         pressure >= 0.0f && pressure <= kMaxPressurePa;
}

// The pressure-free parts of the equation of state for one salinity and
// temperature: the one-atmosphere density and the coefficients of the secant
// bulk modulus K0 + A P + B P^2 (P in bars). An empty entry holds NaN in
// its key and density: the memo keeps only values in range, never a NaN, and
// a NaN salinity and temperature matching an empty entry to the bit would get
// a NaN density, as from the formula. The key's temperature and salinity
// lie side by side in that order, as in a layer's row of values, so that a
// caller can compare a row's water with an entry's in one piece.
struct DensityTerms {
  float temperature = std::numeric_limits<float>::quiet_NaN();  // deg C
  float salinity = std::numeric_limits<float>::quiet_NaN();     // mass fraction
  float rho0 = std::numeric_limits<float>::quiet_NaN();         // kg m-3
  float K0 = 0.0f;                                              // bar
  float A = 0.0f;                                               // -
  float B = 0.0f;                                               // bar-1
};
// Terms kept by salinity and temperature. Between two density evaluations
// of a layer its pressure moves a little with every step, but most layers
// keep their temperature and salinity to the last bit; for them only the
// pressure terms are evaluated again, with the same result to the last bit.
// One entry per hash slot, the newest wins; empty until Allocate (set-up).
// The slots outnumber the layers and partners of a list about a hundredfold,
// so that a new entry seldom takes the place of one still in use.
struct DensityMemo {
  static constexpr int kBits = 14;
  std::vector<DensityTerms> slots;
  void Allocate() { slots.assign(std::size_t{1} << kBits, DensityTerms{}); }
  static std::size_t Slot(std::uint32_t salinityBits, std::uint32_t temperatureBits) {
    const std::uint32_t key = temperatureBits ^ (salinityBits * 0x85EBCA77u);
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - kBits));
  }
  static std::size_t Slot(float salinity, float temperature) {
    return Slot(std::bit_cast<std::uint32_t>(salinity), std::bit_cast<std::uint32_t>(temperature));
  }
};
// Fills a memo entry with the terms of a salinity and temperature. Only the
// density below fills entries, and only with values inside the formula's
// range: a kept entry stands for a salinity and temperature already checked.
void FillDensityTerms(DensityTerms& terms, float salinity, float temperature);
// The way of the form below for a value the memo does not hold, or any value
// outside the formula's range (a report, a stop, a value that is not a number).
float DensityMemoMiss(DensityMemo& memo, float salinity, float temperature, float pressure);
// The same for an allocated memo, given the entry the salinity and
// temperature hash to (the one the inline test has looked at already).
float DensityMemoMiss(DensityTerms& entry, float salinity, float temperature, float pressure);
// The density from an entry's terms at a pressure in 0..kMaxPressurePa, and
// that test by the pressure's bits, which rise with the value for positive
// numbers (a negative zero, which the range admits, fails it and goes the
// way of a miss, with the same result).
inline float DensityFromTerms(const DensityTerms& t, float pressure) {
  const float P = pressure * 1.0E-5f;  // bars
  return t.rho0 / (1.0f - P / (t.K0 + t.A * P + t.B * P * P));
}
inline bool PressureInRange(float pressure) {
  return std::bit_cast<std::uint32_t>(pressure) <= std::bit_cast<std::uint32_t>(kMaxPressurePa);
}
// Four floats side by side, each lane rounded as a float of its own.
using FourLanes = float __attribute__((vector_size(16)));
// The terms of fresh water in four lanes at once: the one-atmosphere density
// and the coefficients K0, A and B are each a polynomial in T taken term by
// term from the left, and lane i adds the i-th term of all four in one
// step. A difference a - c T^k is the sum a + (-c) T^k, the same float to
// the bit, and a lane whose polynomial has ended adds (+0) T^k, which leaves
// its sum as it is: no sum here is a negative zero, as each starts from a
// constant that is not zero. In range T is finite, so every term is too.
[[gnu::always_inline]] inline void FreshWaterTerms(DensityTerms& terms, float T) {
  // The powers of T in every lane, each the same float as in the plain form.
  const FourLanes T1 = {T, T, T, T};
  const FourLanes T2 = T1 * T1;
  const FourLanes T3 = T2 * T1;
  const FourLanes T4 = T3 * T1;
  const FourLanes T5 = T4 * T1;
  // The density's constant term is split as in the plain form and added
  // there first, in float, as here.
  constexpr FourLanes c0 = {999.8f + 0.042594f, 19652.21f, 3.239908f, 8.50935E-5f};
  constexpr FourLanes c1 = {6.793952E-2f, 148.4206f, 1.43713E-3f, -6.12293E-6f};
  constexpr FourLanes c2 = {-9.095290E-3f, -2.327105f, 1.16092E-4f, 5.2787E-8f};
  constexpr FourLanes c3 = {1.001685E-4f, 1.360477E-2f, -5.77905E-7f, 0.0f};
  constexpr FourLanes c4 = {-1.120083E-6f, -5.155288E-5f, 0.0f, 0.0f};
  constexpr FourLanes c5 = {6.536332E-9f, 0.0f, 0.0f, 0.0f};
  FourLanes sum = c0 + c1 * T1;
  sum = sum + c2 * T2;
  sum = sum + c3 * T3;
  sum = sum + c4 * T4;
  sum = sum + c5 * T5;
  // The four terms lie side by side in the entry, in the lanes' order.
  static_assert(offsetof(DensityTerms, K0) == offsetof(DensityTerms, rho0) + sizeof(float) &&
                offsetof(DensityTerms, A) == offsetof(DensityTerms, K0) + sizeof(float) &&
                offsetof(DensityTerms, B) == offsetof(DensityTerms, A) + sizeof(float));
  std::memcpy(reinterpret_cast<unsigned char*>(&terms) + offsetof(DensityTerms, rho0), &sum, sizeof sum);
}
// The memo's miss for the usual water of a lake: fresh (salinity +0), with
// temperature and pressure in range, as the range tests by the bits see
// them. Fills the entry and gives the density (true), or leaves both alone
// (false) for DensityMemoMiss. Inline, so that a pass over a column, which
// meets a new water in most layers it heats, fills an entry without a call.
[[gnu::always_inline]] inline bool FreshWaterDensityInRange(DensityTerms& entry, float salinity, float temperature,
                                                            float pressure, float& density) {
  if (!(std::bit_cast<std::uint32_t>(salinity) == 0 &&
        std::bit_cast<std::uint32_t>(temperature) <= std::bit_cast<std::uint32_t>(kMaxTemperature) &&
        PressureInRange(pressure))) {
    return false;
  }
  entry.salinity = salinity;
  entry.temperature = temperature;
  FreshWaterTerms(entry, temperature);
  density = DensityFromTerms(entry, pressure);
  return true;
}
// Density at pressure as the form above, through the memo, on the slots of
// an allocated memo (a caller that looks up the densities of a whole column
// keeps the slots at hand). Inline: it runs several times per layer and
// step. A salinity and temperature the memo holds were in range when kept,
// so only the pressure is tested again. A hit matches the salinity and
// temperature to the bit (a zero of the other sign is a miss, which gives
// the same density).
// The entry a water hashes to, and whether it holds that water.
inline DensityTerms& EntryInSlots(DensityTerms* slots, float salinity, float temperature, bool& held) {
  const std::uint32_t sBits = std::bit_cast<std::uint32_t>(salinity);
  const std::uint32_t tBits = std::bit_cast<std::uint32_t>(temperature);
  DensityTerms& t = slots[DensityMemo::Slot(sBits, tBits)];
  held = std::bit_cast<std::uint32_t>(t.salinity) == sBits && std::bit_cast<std::uint32_t>(t.temperature) == tBits;
  return t;
}
inline float DensityInSlots(DensityTerms* slots, float salinity, float temperature, float pressure) {
  bool held = false;
  DensityTerms& t = EntryInSlots(slots, salinity, temperature, held);
  if (held && PressureInRange(pressure)) return DensityFromTerms(t, pressure);
  return DensityMemoMiss(t, salinity, temperature, pressure);
}
// DensityInSlots for a water mostly new to the memo (a mixture just made),
// given the entry it hashes to and whether that holds it: a miss of fresh
// water in range fills the entry in line, without a call; any other miss
// goes to DensityMemoMiss. Inline, for the combinations and transfers that
// make new water every step.
[[gnu::always_inline]] inline float DensityOfNewWaterIn(DensityTerms& entry, bool held, float salinity,
                                                        float temperature, float pressure) {
  if (held && PressureInRange(pressure)) return DensityFromTerms(entry, pressure);
  float density = 0.0f;
  if (FreshWaterDensityInRange(entry, salinity, temperature, pressure, density)) return density;
  return DensityMemoMiss(entry, salinity, temperature, pressure);
}
// The same on any memo (the plain form while the memo is empty): the
// density trutilities::Density gives.
[[gnu::always_inline]] inline float DensityOfNewWater(DensityMemo& memo, float salinity, float temperature,
                                                      float pressure) {
  if (memo.slots.empty()) return DensityMemoMiss(memo, salinity, temperature, pressure);
  bool held = false;
  DensityTerms& entry = EntryInSlots(memo.slots.data(), salinity, temperature, held);
  return DensityOfNewWaterIn(entry, held, salinity, temperature, pressure);
}
// A water's temperature and salinity, side by side in that order (a layer's
// row, an entry's key), as one value: two waters are the same to the bit
// when their values are equal.
inline std::uint64_t WaterBits(const float* temperatureThenSalinity) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, temperatureThenSalinity, sizeof bits);
  return bits;
}
inline std::uint64_t WaterBits(const DensityTerms& e) {
  static_assert(offsetof(DensityTerms, salinity) == offsetof(DensityTerms, temperature) + sizeof(float));
  std::uint64_t bits = 0;
  std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&e) + offsetof(DensityTerms, temperature), sizeof bits);
  return bits;
}
// The form above for a caller that looks up the same water again and
// again (a layer slot, one step after another) and keeps, per slot, the
// entry it last found (the hint, any entry of the slots). The water is
// given as its temperature and salinity side by side (water[0] and
// water[1]), compared with an entry's key in one piece. A hint that holds
// the water holds its terms (it is the entry the water hashes to: the memo
// fills no other); otherwise the hashed entry is tried and kept as the new
// hint, and a miss there of fresh water in range fills it in line. check
// is the caller's test of the pressure, made before a miss and before a hit
// whose pressure fails the range test by the bits, which passes no
// pressure below +0.
template <typename Check>
[[gnu::always_inline]] inline float DensityFromHint(DensityTerms* slots, DensityTerms*& hint, const float* water,
                                                    float pressure, Check check) {
  const std::uint64_t key = WaterBits(water);
  DensityTerms* t = hint;
  if (!(WaterBits(*t) == key)) [[unlikely]] {
    t = &slots[DensityMemo::Slot(water[1], water[0])];
    hint = t;
    if (!(WaterBits(*t) == key)) {
      check();
      float density = 0.0f;
      if (FreshWaterDensityInRange(*t, water[1], water[0], pressure, density)) return density;
      return DensityMemoMiss(*t, water[1], water[0], pressure);
    }
  }
  if (PressureInRange(pressure)) [[likely]] return DensityFromTerms(*t, pressure);
  check();
  return DensityMemoMiss(*t, water[1], water[0], pressure);
}
// The same for a water given by its salinity and temperature.
template <typename Check>
[[gnu::always_inline]] inline float DensityFromHint(DensityTerms* slots, DensityTerms*& hint, float salinity,
                                                    float temperature, float pressure, Check check) {
  const float water[] = {temperature, salinity};
  return DensityFromHint(slots, hint, water, pressure, check);
}
// The same on any memo (the plain form while the memo is empty).
inline float Density(DensityMemo& memo, float salinity, float temperature, float pressure) {
  if (!memo.slots.empty()) return DensityInSlots(memo.slots.data(), salinity, temperature, pressure);
  return DensityMemoMiss(memo, salinity, temperature, pressure);
}
// The same at zero pressure. For a water the memo holds, the form gives the
// one-atmosphere density itself: the pressure terms are zeros and the kept
// bulk modulus is positive and finite, so the density is divided by one.
inline float DensityAtZeroPressure(DensityMemo& memo, float salinity, float temperature) {
  if (memo.slots.empty()) return DensityMemoMiss(memo, salinity, temperature, 0.0f);
  bool held = false;
  DensityTerms& t = EntryInSlots(memo.slots.data(), salinity, temperature, held);
  if (held) return t.rho0;
  return DensityMemoMiss(t, salinity, temperature, 0.0f);
}

// Air density [kg m-3] from the virtual air temperature [K] and the
// atmospheric pressure [hPa]; both must be positive.
float AirDensity(float Tv, float Patmos);

// Standard-atmosphere pressure [hPa] at an elevation above sea level [m].
float ATMOSPHERICPRESSURE(float elevation);

// Wind speed at the reference height (default 10 m) from the speed `u` [m s-1]
// measured at sensor height zSensor [m], by the logarithmic profile.
float SCALEDWINDSPEED(float zSensor, float u, float zRef = 10.0f);

// Effective surface area [m2] for the effective-surface-area coefficient [m2]
// and the surface area [m2]; a negative area stops.
float EffectiveSurfArea(float coeff, float area);

inline float SALINITYFRACFROMPSU(float psu) { return psu * 0.001f; }
inline float SALINITYPSUFROMFRAC(float fraction) { return fraction * 1000.0f; }

// Relative difference |a - b| / |a|, or / |b| when a = 0; 0 when a = b.
float RESIDUAL(float a, float b);

// Column (1..13) of a physical layer attribute (501..513) in a layer's row.
inline int INDEX(int attribute) { return attribute - 500; }

// Largest number of wet layers of a basin: the smallest integer not below
// depth / minThickness (minThickness must be positive).
int MAXNUMOFWETLAYERS(float depth, float minThickness);
// Layer rows reserved per layer list: the largest entry plus 7.
int MAXTOTNUMOFLAYERSMULTILL(std::span<const int> maxWetLayers);

inline double DBL_INT(int value) { return static_cast<double>(value); }
inline double DBL_REAL(float value) { return static_cast<double>(value); }

// The quantity that an assertion tests and its value, named on standard
// output when the assertion stops the run.
struct AssertedValue {
  std::string_view name;
  double value;
  std::string_view unit = {};
};

// When the condition is false: writes the condition text and the message to
// the run log; stops only in the form with the halt argument (its presence
// decides, whatever its value). A stop repeats both lines on standard output
// after its message, with the value tested when the caller gives it, and any
// further line the caller gives. The test is inline (assertions sit in the
// per-layer loops of the time step); the reports are not.
void AssertionFailed(std::string_view conditionText, std::string_view message);
[[noreturn]] void AssertionFailedStop(std::string_view conditionText, std::string_view message,
                                      std::string_view extraLine = {});
[[noreturn]] void AssertionFailedStop(std::string_view conditionText, std::string_view message,
                                      const AssertedValue& value);
inline void ASSERT(bool condition, std::string_view conditionText, std::string_view message) {
  if (!condition) AssertionFailed(conditionText, message);
}
inline void ASSERT(bool condition, std::string_view conditionText, std::string_view message, bool /*halt*/) {
  if (!condition) AssertionFailedStop(conditionText, message);
}
inline void ASSERT(bool condition, std::string_view conditionText, std::string_view message, bool /*halt*/,
                   const AssertedValue& value) {
  if (!condition) AssertionFailedStop(conditionText, message, value);
}
// " name = value unit", the value in scientific notation (NaN and infinities
// by name).
std::string ValueLine(const AssertedValue& value);

}  // namespace trutilities
