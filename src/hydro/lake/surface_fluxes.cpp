// Surface heat and mass exchange of a layer list: long-wave radiation,
// sensible and latent heat, rain and evaporation at the surface layer, and
// short-wave radiation absorbed layer by layer down to the bottom.
//
// The bulk transfer coefficients are corrected for the stability of the
// air above the lake by iterating on the Monin-Obukhov length, unless the
// configuration takes the atmosphere as neutral; a non-converging iteration
// falls back on the neutral values for that step. All heat of a step is
// gathered per layer first and then turned into temperature at constant
// mass, so the energy the water gains is exactly the energy absorbed.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <ostream>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;
using trutilities::ASSERT;

namespace {

constexpr float kKappa = 0.41f;            // von Karman constant
constexpr float kKappaSq = 0.1681f;
constexpr float kKappaG = 4.0221f;         // kappa x g
constexpr float kCpAir = 1003.0f;          // J kg-1 K-1
constexpr float kLatentHeatEvap = 2.453E6f;  // J kg-1
constexpr float kStefanBoltzmann = 5.669E-8f;  // W m-2 K-4
constexpr float kEpsilon = 0.6219706f;     // molecular mass ratio of water vapour and dry air
constexpr float kInvEpsilonLessOne = 0.60779303f;
constexpr float kCHN10 = 0.0013f;          // neutral heat and vapour transfer coefficient at 10 m
constexpr float kAbsoluteZeroC = -273.15f;
constexpr float kIncomingLWFactor = 0.97f;
constexpr float kSurfaceSWShare = 0.55f;
constexpr float kPenetratingSWShare = 0.45f;
constexpr float kConvRatio = 0.001f;
constexpr int kMaxLmonCount = 500;
constexpr float kMaxAbsZoverL = 15.0f;
constexpr float kMaxIteratedFlux = 5.0E3f;  // W m-2
constexpr float kHalfPi = 1.570796f;

constexpr int kFloatingSensor = 1;
constexpr int kFixedHtSensor = 2;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

float SignOf(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Buoyancy-flux denominator of the Monin-Obukhov length.
float LmonDenominator(float Qs, float QL, float TaK) {
  return kKappaG * (Qs / kCpAir + 0.61f * TaK * QL / kLatentHeatEvap);
}

}  // namespace

namespace {
// The report of a temperature below absolute zero, kept out of line: the
// value it names is put together only when it stops the run.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnBelowAbsoluteZero(float celsiusTemp) {
  trutilities::AssertionFailedStop("celciusTemp >= ABSOLUTE_ZERO_C", "Function Kelvins:  given temperature is too low",
                                   {"celciusTemp", celsiusTemp, "deg C"});
}
}  // namespace

float Kelvins(float celsiusTemp) {
  if (!(celsiusTemp >= kAbsoluteZeroC)) StopOnBelowAbsoluteZero(celsiusTemp);
  return celsiusTemp + 273.15f;
}

namespace {
// Ice is not modelled: a surface at or below 0 deg C ends the run, saying so.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnSurfaceAtFreezing(float Tsurf) {
  std::string lines = trutilities::ValueLine({"Tsurf", Tsurf, "deg C"});
  if (!std::isnan(Tsurf)) {
    lines += "\n The lake surface is at or below 0 deg C: ice is not modelled (TOVRAL does not model ice),"
             " so the run stops here.";
  }
  trutilities::AssertionFailedStop("Tsurf > 0.0", "LayerListClass.SatnVapourPressure: Tsurf must be above 0", lines);
}
}  // namespace

float SatnVapourPressure(float Tsurf) {
  if (!(Tsurf > 0.0f)) StopOnSurfaceAtFreezing(Tsurf);
  return std::exp(2.3026f * (7.5f * Tsurf / (Tsurf + 237.3f) + 0.7858f));
}

float SpecHumid(float Patmos, float Pvap) {
  ASSERT(Patmos > 0.0f && Pvap >= 0.0f, "Patmos > 0.0  .AND.  Pvap >= 0.0",
         "LayerListClass.SpecHumid: Patmos must be positive and Pvap must be non-neg.", true);
  return kEpsilon * Pvap / Patmos;
}

float EmissivityAir(float Tair_K) {
  ASSERT(Tair_K > 0.0f, "Tair_K > 0.0", "LayerListClass.EmissivityAir: Tair_K must be above 0", true,
         {"Tair_K", Tair_K, "K"});
  const float emissivity = 9.37E-6f * Tair_K * Tair_K;
  if (emissivity > 1.0f) {
    zlt::RunLog() << " ***! EmissivityAir:  calculated emissivity = " << Sci13(emissivity) << " ; should be in [0,1]\n";
    return 1.0f;
  }
  return emissivity;
}

float QSENSBLHEAT(float CH, float rhoAir, float U, float Tair, float Tsurf) {
  return CH * kCpAir * rhoAir * U * (Tair - Tsurf);
}

namespace {
// The latent heat flux from the specific humidities of the air (qa) and of
// saturation at the surface (qs), which a step's iteration evaluates once.
float LatentHeatFlux(float CH, float rhoAir, float U, float qa, float qs) {
  return CH * kLatentHeatEvap * rhoAir * U * (qa - qs);
}
}  // namespace

float QLATENTHEAT(float CH, float rhoAir, float U, float Patmos, float Pvap, float Tsurf) {
  return LatentHeatFlux(CH, rhoAir, U, SpecHumid(Patmos, Pvap), SpecHumid(Patmos, SatnVapourPressure(Tsurf)));
}

namespace {
// An unknown kind of long-wave data stops the run; kept out of line, so that
// the flux of the usual kinds is worked out in line with the step.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnLongWaveType(int longWaveType) {
  zlt::StopReport report;
  report << " Qlongwave:  invalid met data info type value:  LongWaveInfoType() = " << ffmt::I0(longWaveType) << '\n';
  report.Stop("Qlongwave:  invalid met data info type value");
}
}  // namespace

float Qlongwave(int longWaveType, float emissivityH2O, int timeStep_s, float Tsurf_K, float Tair_K, float LW) {
  const float dt = static_cast<float>(timeStep_s);
  const float Ts4 = Tsurf_K * Tsurf_K * Tsurf_K * Tsurf_K;
  switch (longWaveType) {
    case 1:  // incident energy of the step
      return kIncomingLWFactor * LW / dt - emissivityH2O * kStefanBoltzmann * Ts4;
    case 2:  // net energy of the step
      return LW / dt;
    case 3: {  // cloud cover
      const float Ta4 = Tair_K * Tair_K * Tair_K * Tair_K;
      return kStefanBoltzmann *
             (kIncomingLWFactor * EmissivityAir(Tair_K) * (1.0f + 0.17f * LW * LW) * Ta4 - emissivityH2O * Ts4);
    }
    default:
      StopOnLongWaveType(longWaveType);
  }
}

namespace {
// The neutral coefficients with the parts of the stability correction that
// depend on them alone, taken once per step for the iteration's calls.
struct NeutralTerms {
  float CDN;
  float CHN;
  float sqrtCDN;
  float CDNperKappaSq;
  float CHNperKappaSq;
};
NeutralTerms NeutralTermsOf(float CDN, float CHN) {
  return {CDN, CHN, std::sqrt(CDN), CDN / kKappaSq, CHN / kKappaSq};
}

// Inline into the stability iteration, which calls it several times a step.
[[gnu::always_inline]] inline void TransferCoeffs(float z, float L, const NeutralTerms& n, float& CD, float& CH) {
  if (std::fabs(z / L) >= kMaxAbsZoverL) L = SignOf(L) * z / kMaxAbsZoverL;
  const float zeta = z / L;
  float psiM = 0.0f;
  float psiH = 0.0f;
  if (zeta < 0.0f) {
    const float x = std::pow(1.0f - 16.0f * zeta, 0.25f);
    // Both functions take the same logarithm; it is evaluated once.
    const float logX2 = std::log((1.0f + x * x) / 2.0f);
    psiM = 2.0f * std::log((1.0f + x) / 2.0f) + logX2 - 2.0f * std::atan(x) + kHalfPi;
    psiH = 2.0f * logX2;
  } else {
    float psi = 0.0f;
    if (zeta < 0.5f) {
      psi = -5.0f * zeta;
    } else if (zeta < 10.0f) {
      psi = 0.5f / (zeta * zeta) - 4.25f / zeta - 7.0f * std::log(zeta) - 0.852f;
    } else {
      psi = std::log(zeta) - 0.76f * zeta - 12.093f;
    }
    psiM = psi;
    psiH = psi;
  }
  const float sqrtCDN = n.sqrtCDN;
  CD = n.CDN / (1.0f + n.CDNperKappaSq * (psiM * psiM - 2.0f * kKappa * psiM / sqrtCDN));
  CH = n.CHN / (1.0f + n.CHNperKappaSq * (psiM * psiH - kKappa * psiH / sqrtCDN - kKappa * psiM * sqrtCDN / n.CHN));
}
}  // namespace

void CALCTRANSFERCOEFFS(float z, float L, float CDN, float CHN, float& CD, float& CH) {
  TransferCoeffs(z, L, NeutralTermsOf(CDN, CHN), CD, CH);
}

namespace {
// A flux out of bounds in the stability iteration stops the run, naming it;
// kept out of line, so that the value is put together only then.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnIteratedFlux(std::string_view condition,
                                                               const trutilities::AssertedValue& flux) {
  trutilities::AssertionFailedStop(condition, "In interative loop of CalcHeatFluxesAndDragCoeff", flux);
}
// The stability iteration's rare outcomes, kept out of line: a run of
// steps without convergence, reported and left to the neutral values, and a
// denominator of zero, which stops the run.
[[gnu::cold, gnu::noinline]] void LogLmonNotConverged(std::ostream& log, const StepContext& ctx, float Lmon,
                                                     float prevLmon) {
  log << " *** CalcHeatFluxesAndDragCoeff:  loop count limit (= " << ffmt::I0(kMaxLmonCount)
      << ") exceeded in transfer coefficients\n"
      << "    iteration loop.\n"
      << "    CONV_RATIO = " << Sci13(kConvRatio) << '\n'
      << "    Lmon_ob = " << Sci13(Lmon) << "   prevLmon_ob = " << Sci13(prevLmon) << '\n'
      << "    ordinal date = " << ffmt::I0(timemodule::CurrentDate(ctx.clock))
      << "   t = " << ffmt::I(timemodule::TimeOfDay(ctx.clock), 5) << "  [s]\n"
      << "    Using neutral atmosphere values instead for this time step.\n";
}
[[noreturn, gnu::cold, gnu::noinline]] void StopOnZeroLmonDenominator(float numerator) {
  zlt::StopReport report;
  report << " ***! CalcHeatFluxesAndDragCoeff:  expression for Monin-Obukhov length has a\n"
         << "    zero value denominator.\n"
         << "    numerator = " << Sci13(numerator) << '\n';
  report.Stop("CalcHeatFluxesAndDragCoeff:  Lmon_ob expression has denominator = 0");
}
}  // namespace

namespace {
// A line of the run log, written straight to the log's buffer while the log
// is in a state where its stream would do nothing more: good, tied to no
// other stream, flushing only when told and throwing on no failure. A buffer
// that takes less than the whole line, or that throws, fails the log as the
// stream's write does. Any other log takes the line through the stream.
void WriteLine(std::ostream& log, const std::string& line) {
  const auto size = static_cast<std::streamsize>(line.size());
  if (log.good() && log.tie() == nullptr && (log.flags() & std::ios_base::unitbuf) == 0 &&
      log.exceptions() == std::ios_base::goodbit) [[likely]] {
    try {
      if (log.rdbuf()->sputn(line.data(), size) != size) log.setstate(std::ios_base::badbit);
    } catch (...) {
      log.setstate(std::ios_base::badbit);
    }
    return;
  }
  log.write(line.data(), size);
}
}  // namespace

void CalcHeatFluxesAndDragCoeff(const StepContext& ctx, LayerList& thisLL, float Tair, float Tsurf, float Pvap,
                                float Patmos, float U, float z, float& dragCoeff, float& sensHeatFlux,
                                float& latentHeatFlux) {
  auto& log = zlt::RunLog();
  // Room for the log line of any step, taken on the list's first step.
  constexpr std::size_t kLogLineRoom = 128;
  if (thisLL.surfaceLogLine.capacity() < kLogLineRoom) thisLL.surfaceLogLine.reserve(kLogLineRoom);
  const float qa = SpecHumid(Patmos, Pvap);
  const float TaK = Kelvins(Tair);
  const float Tv = (1.0f + kInvEpsilonLessOne * qa) * TaK;

  // Neutral coefficients at the sensor height, evaluated again only when the
  // drag coefficient at 10 m or the sensor height moves.
  const float CD10 = pseudoconsts::AERODRAGCOEFF_10M(ctx.consts);
  LayerList::NeutralCoeffs& neutral = thisLL.neutralCoeffs;
  if (!(neutral.CD10 == CD10 && neutral.z == z)) {
    const float z0 = 10.0f / std::exp(kKappa / std::sqrt(CD10));
    const float zT = 10.0f / std::exp(kKappaSq / (CD10 * std::log(10.0f / z0)));
    const float lnRatio = std::log(10.0f / z0) / std::log(z / z0);
    neutral.CDN = CD10 * lnRatio * lnRatio;
    neutral.CHN =
        kCHN10 * std::log(10.0f / z0) * std::log(10.0f / zT) / (std::log(z / z0) * std::log(z / zT));
    neutral.CD10 = CD10;
    neutral.z = z;
  }
  const float CDN = neutral.CDN;
  const float CHN = neutral.CHN;

  const float rhoAir = trutilities::AirDensity(Tv, Patmos);
  thisLL.AirDensity = rhoAir;

  const float QsN = QSENSBLHEAT(CHN, rhoAir, U, Tair, Tsurf);
  const float qs = SpecHumid(Patmos, SatnVapourPressure(Tsurf));
  const float QLN = LatentHeatFlux(CHN, rhoAir, U, qa, qs);
  dragCoeff = CDN;
  sensHeatFlux = QsN;
  latentHeatFlux = std::min(QLN, 0.0f);
  if (trsetupdata::DoNeutralAtmosCalc(ctx.setup) || U == 0.0f) return;

  float ustar = std::sqrt(CDN * rhoAir * U * U / rhoAir);
  float D = LmonDenominator(QsN, latentHeatFlux, TaK);
  float Lmon = D == 0.0f ? z / kMaxAbsZoverL : ustar * ustar * ustar * rhoAir * Tv / D;

  float prevLmon = 0.0f;
  int count = 0;
  float CD = CDN;
  float CH = CHN;
  const NeutralTerms neutralTerms = NeutralTermsOf(CDN, CHN);
  for (;;) {
    TransferCoeffs(z, Lmon, neutralTerms, CD, CH);
    const float conv = Lmon == prevLmon ? 0.0f
                       : Lmon != 0.0f  ? std::fabs(Lmon - prevLmon) / std::fabs(Lmon)
                                       : std::fabs(Lmon - prevLmon) / std::fabs(prevLmon);
    if (conv <= kConvRatio) break;
    ++count;
    if (count > kMaxLmonCount) {
      LogLmonNotConverged(log, ctx, Lmon, prevLmon);
      thisLL.Lmon_ob = Lmon;
      dragCoeff = CDN;
      sensHeatFlux = QsN;
      latentHeatFlux = QLN;  // before its limit to at most 0
      return;
    }
    prevLmon = Lmon;
    ustar = U * std::sqrt(CD);
    const float Qs = QSENSBLHEAT(CH, rhoAir, U, Tair, Tsurf);
    const float QL = LatentHeatFlux(CH, rhoAir, U, qa, qs);
    if (!(std::fabs(Qs) < kMaxIteratedFlux)) {
      StopOnIteratedFlux("ABS(sensHeatFlux) < 5.0E3", {"sensHeatFlux", Qs, "W m-2"});
    }
    if (!(std::fabs(QL) < kMaxIteratedFlux)) {
      StopOnIteratedFlux("ABS(latentHeatFlux) < 5.0E3", {"latentHeatFlux", QL, "W m-2"});
    }
    D = LmonDenominator(Qs, QL, TaK);
    const float numerator = ustar * ustar * ustar * rhoAir * Tv;
    if (D == 0.0f) StopOnZeroLmonDenominator(numerator);
    Lmon = numerator / D;
  }

  if (std::fabs(z / Lmon) >= kMaxAbsZoverL) Lmon = SignOf(Lmon) * z / kMaxAbsZoverL;
  thisLL.Lmon_ob = Lmon;
  thisLL.DragCoeff = CD;
  thisLL.HeatTransferCoeff = CH;
  dragCoeff = CD;
  sensHeatFlux = QSENSBLHEAT(CH, rhoAir, U, Tair, Tsurf);
  latentHeatFlux = std::min(LatentHeatFlux(CH, rhoAir, U, qa, qs), 0.0f);
  // Written in one piece: the line goes out every step. Its text is laid
  // out on the first step; later steps put their two values in its fields.
  constexpr std::string_view kHead = "    End of CalcHeatFluxesAndDragCoeff:  sensHeatFlux = ";
  constexpr std::string_view kMiddle = "   latentHeatFlux = ";
  constexpr std::size_t kLatentAt = kHead.size() + 13 + kMiddle.size();
  std::string& line = thisLL.surfaceLogLine;
  if (line.size() != kLatentAt + 14) {
    line.assign(kHead).append(13, ' ').append(kMiddle).append(13, ' ').push_back('\n');
  }
  ffmt::PutES(line.data() + kHead.size(), sensHeatFlux, 13, 6);
  ffmt::PutES(line.data() + kLatentAt, latentHeatFlux, 13, 6);
  WriteLine(log, line);
}

namespace {

// A layer of mass m [kg] takes the heat of the step [J]; its density and
// volume follow at its pressure. Its water-quality constituents keep their
// amounts: their concentrations follow the water's expansion or contraction.
// Most layers below the light keep their volume to the last bit from one
// step to the next: their factor is exactly 1 and their concentrations are
// left as they are. Returns whether the volume moved at all (a value that is
// not a number counts as moved). Inline into its callers: it runs for every
// layer and partner of every step. The densities come through the list's
// memo, whose slots the pass keeps at hand (kMemo), starting from the entry
// the layer's slot found in the last step (its hint), or, while the memo is
// empty, by the plain form, as the memo's own form would give them. The
// caller's test of the pressure (check) is made before the plain form, and
// with the memo wherever a pressure out of range may have to be reported.
// The water-quality switch (kWQ) is the list's, taken once per step. A slot
// known to take no heat (kNoHeat), whose mass the caller knows to be
// positive, gains the +0 that zero energy over its heat capacity is.
template <bool kMemo, bool kNoHeat = false, typename Check>
[[gnu::always_inline]] inline bool HeatRow(float* values, trutilities::DensityTerms* slots,
                                           trutilities::DensityTerms*& hint, float energy, Check check,
                                           float& oldVolume, float& newVolume) {
  constexpr auto at = [](int attribute) { return attribute - kHeight; };
  const float m = values[at(kMass)];
  if constexpr (kNoHeat) {
    values[at(kTemp)] += 0.0f;
  } else {
    values[at(kTemp)] += energy / (m * kSpecificHeatH2O);
  }
  const float P = values[at(kPressure)];
  float density = 0.0f;
  if constexpr (kMemo) {
    static_assert(kSalinity == kTemp + 1, "a row holds its water as temperature, then salinity");
    density = trutilities::DensityFromHint(slots, hint, values + at(kTemp), P, check);
  } else {
    check();
    density = trutilities::Density(values[at(kSalinity)], values[at(kTemp)], P);
  }
  // The volume is read only now, as the step found it, so that it need not
  // be kept across a memo's miss.
  oldVolume = values[at(kVolume)];
  values[at(kDensity)] = density;
  newVolume = m / density;
  values[at(kVolume)] = newVolume;
  return !(newVolume == oldVolume);
}

// The columns mixed by volume concentration as ForEachVolConcBlock finds
// them in a row of numWQ columns when the list is one run (the usual list):
// one block, offset first, of count columns (none when count is 0). Worked
// out once per step rather than for each layer that expands or contracts;
// held is false for a list of several runs.
struct VolConcBlock {
  bool held = false;
  int numWQ = 0;
  int first = 0;
  int count = 0;
};
VolConcBlock VolConcBlockOf(const VolConcCols& volConc, int numWQ) {
  if (!volConc.oneRun()) return {};
  const VolConcCols::Block b = volConc.oneRunBlock(numWQ);
  return {true, numWQ, b.first, b.count};
}
// MultiplyValue(layer, kVolConcWQ, factor, volConc), through the step's
// block where the layer's row has its width; any other row as
// MultiplyValue works it.
[[gnu::always_inline]] inline void ScaleVolConc(Layer& layer, float factor, const VolConcCols& volConc,
                                                const VolConcBlock& block) {
  if (layer.WQAttrib == nullptr) return;
  if (!block.held || layer.numWQ != block.numWQ) {
    MultiplyValue(layer, kVolConcWQ, factor, volConc);
    return;
  }
  float* const c = layer.WQAttrib + block.first;
  for (int k = 0; k < block.count; ++k) c[k] *= factor;
}

template <bool kMemo, bool kWQ, bool kNoHeat, typename Check>
[[gnu::always_inline]] inline bool HeatLayer(const VolConcCols& volConc, const VolConcBlock& block,
                                             trutilities::DensityTerms* slots, trutilities::DensityTerms*& hint,
                                             Layer& layer, float energy, Check check) {
  float oldVolume = 0.0f;
  float newVolume = 0.0f;
  const bool moved = HeatRow<kMemo, kNoHeat>(layer.PhysAttrib, slots, hint, energy, check, oldVolume, newVolume);
  if constexpr (kWQ) {
    if (oldVolume > 0.0f) {
      const float factor = oldVolume / newVolume;
      if (factor != 1.0f) ScaleVolConc(layer, factor, volConc, block);
    }
  }
  return moved;
}

// The slots of a list, reached through each slot's views, or as
// consecutive rows of their store when they view them so.
using detail::RowBlock;
using detail::SlotViews;
using detail::WQRowBlock;

// The rows a column's heating reads and writes, taken at hand once per step:
// the pass writes floats, which the compiler cannot tell from the list's own.
template <typename Slots>
struct ColumnRows {
  Slots means;
  Slots bbls;
  Slots internals;
  const float* heat;
  const float* bblHeat;
  const float* internalHeat;
  // Per slot, the memo entries last found for its mean layer, boundary
  // layer and interior (three in a row).
  trutilities::DensityTerms** hints;
  const VolConcCols& volConc;
};

// The same rows seen as blocks of the three stores, each block starting at
// its list's slot `first`.
template <typename Block>
ColumnRows<Block> InBlocks(const ColumnRows<SlotViews>& rows, int first) {
  return {Block(rows.means.Slot(first)),
          Block(rows.bbls.Slot(first)),
          Block(rows.internals.Slot(first)),
          rows.heat,
          rows.bblHeat,
          rows.internalHeat,
          rows.hints,
          rows.volConc};
}

// The lists whose slots view blocks of their stores' rows: all three.
constexpr int kAllInBlock = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;

// Partners have no pressure test of their own.
constexpr auto kNoCheck = [] {};

// Slot i of a list (its values, and with water quality its constituents)
// takes the step's heat; returns whether its volume moved. Slots that view
// no water-quality values (every slot of a row block) have only their row.
template <bool kMemo, bool kWQ, bool kNoHeat = false, typename Slots, typename Check>
[[gnu::always_inline]] inline bool HeatSlot(const ColumnRows<Slots>& rows, const VolConcBlock& block, const Slots& list,
                                            std::size_t i, trutilities::DensityTerms* slots,
                                            trutilities::DensityTerms*& hint, float energy, Check check) {
  if constexpr (kWQ && std::is_same_v<Slots, WQRowBlock>) {
    // HeatLayer on the rows: every row has the block's width.
    float oldVolume = 0.0f;
    float newVolume = 0.0f;
    const bool moved = HeatRow<kMemo, kNoHeat>(list.Row(i), slots, hint, energy, check, oldVolume, newVolume);
    if (oldVolume > 0.0f) {
      const float factor = oldVolume / newVolume;
      if (factor != 1.0f) {
        float* const c = list.WQ(i) + block.first;
        for (int k = 0; k < block.count; ++k) c[k] *= factor;
      }
    }
    return moved;
  } else if constexpr (kWQ) {
    return HeatLayer<kMemo, true, kNoHeat>(rows.volConc, block, slots, hint, list.Slot(i), energy, check);
  } else {
    float oldVolume = 0.0f;
    float newVolume = 0.0f;
    return HeatRow<kMemo, kNoHeat>(list.Row(i), slots, hint, energy, check, oldVolume, newVolume);
  }
}

// A band starts again: its boundary layer emptied, its interior a copy of
// the mean layer. Slots that view no water-quality values (kBare) have only
// their physical values and absorption coefficient to set, in the same order.
template <bool kBare, typename Slots>
[[gnu::always_inline]] inline void StartBandAgain(const ColumnRows<Slots>& rows, std::size_t i) {
  if constexpr (std::is_same_v<Slots, WQRowBlock>) {
    // Rows of one width without totals: the absorption coefficients go
    // with the water-quality rows.
    const auto numWQ = static_cast<std::size_t>(rows.means.numWQ);
    std::fill_n(rows.bbls.Row(i), kNumPhysAttribs, 0.0f);
    std::fill_n(rows.bbls.WQ(i), numWQ, 0.0f);
    std::memcpy(rows.internals.Row(i), rows.means.Row(i), sizeof(float) * kNumPhysAttribs);
    std::memcpy(rows.internals.WQ(i), rows.means.WQ(i), sizeof(float) * numWQ);
  } else if constexpr (kBare) {
    std::fill_n(rows.bbls.Row(i), kNumPhysAttribs, 0.0f);
    *rows.bbls.Mu(i) = 0.0f;
    // A mean layer and its interior are rows of different lists.
    std::memcpy(rows.internals.Row(i), rows.means.Row(i), sizeof(float) * kNumPhysAttribs);
    *rows.internals.Mu(i) = *rows.means.Mu(i);
  } else {
    INITIALISELAYEROBJ(rows.bbls.Slot(i), 0.0f);
    CopyLayerObj(rows.means.Slot(i), rows.internals.Slot(i));  // overwrites every value it has
  }
}

// The partners of band k after its mean layer was heated: each partner that
// holds water takes its own share. A band without boundary-layer water (and
// with interior water, unless it is the surface band) starts again as
// interior water equal to the heated mean layer. By night (kDark) no
// partner takes heat (one that is heated holds water, of a positive mass).
template <bool kMemo, bool kWQ, bool kBare, bool kDark, typename Slots>
[[gnu::always_inline]] inline void HeatPartners(const ColumnRows<Slots>& rows, const VolConcBlock& block,
                                                trutilities::DensityTerms* slots, int k, bool surfaceBand) {
  constexpr int kMassAt = kMass - kHeight;
  const auto i = static_cast<std::size_t>(k);
  const float mB = rows.bbls.Row(i)[kMassAt];
  const float mI = rows.internals.Row(i)[kMassAt];
  trutilities::DensityTerms** const hints = rows.hints + 3 * i;
  if (mB > 0.0f && mI > 0.0f) {
    HeatSlot<kMemo, kWQ, kDark>(rows, block, rows.bbls, i, slots, hints[1], rows.bblHeat[i], kNoCheck);
    HeatSlot<kMemo, kWQ, kDark>(rows, block, rows.internals, i, slots, hints[2], rows.internalHeat[i], kNoCheck);
  } else if (mB > 0.0f && mI == 0.0f) {
    HeatSlot<kMemo, kWQ, kDark>(rows, block, rows.bbls, i, slots, hints[1], rows.bblHeat[i], kNoCheck);
  } else if ((mB == 0.0f && mI > 0.0f) || surfaceBand) {
    StartBandAgain<kBare>(rows, i);
  }
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnNonPositiveMass(int k, float m) {
  zlt::StopReport report;
  report << " *** Heater:  Layer number " << ffmt::I0(k) << " has non-positive mass of  " << Sci13(m) << '\n';
  report.Stop("Heater:  layer has non-positive mass");
}

// A mean layer that takes no heat but whose mass is not positive: one at or
// below zero stops the run, and one that is not a number gains what zero
// energy over its heat capacity then is (not a number).
[[gnu::cold, gnu::noinline]] void TakeNoHeatWithoutMass(int k, float* values) {
  const float m = values[kMass - kHeight];
  if (m <= 0.0f) StopOnNonPositiveMass(k, m);
  values[kTemp - kHeight] += 0.0f / (m * kSpecificHeatH2O);
}

// Band k takes its heat: its mean layer by its row of the step's heat (none
// with kNoHeat), then its partners (kBBL), which read no layer but their
// own and, when they start again, their heated mean layer. Returns whether
// the mean layer's volume moved.
template <bool kMemo, bool kBBL, bool kWQ, bool kDark, bool kBare, bool kNoHeat, typename Slots>
[[gnu::always_inline]] inline bool HeatBand(const ColumnRows<Slots>& rows, const VolConcBlock& block,
                                            trutilities::DensityTerms* slots, int k, bool surfaceBand) {
  const auto i = static_cast<std::size_t>(k);
  float* const values = rows.means.Row(i);
  const float m = values[kMass - kHeight];
  if constexpr (kNoHeat) {
    if (!(m > 0.0f)) TakeNoHeatWithoutMass(k, values);
  } else {
    if (m <= 0.0f) StopOnNonPositiveMass(k, m);
  }
  // Reported (once) before the layer's density, where the pressure may lie
  // out of range.
  const auto check = [values] {
    ASSERT(values[kPressure - kHeight] >= 0.0f, "LayerPressure(thisLayer) >= 0", "Heater -- [1]");
  };
  const bool moved =
      HeatSlot<kMemo, kWQ, kNoHeat>(rows, block, rows.means, i, slots, rows.hints[3 * i], rows.heat[k], check);
  if constexpr (kBBL) HeatPartners<kMemo, kWQ, kBare, kDark>(rows, block, slots, k, surfaceBand);
  return moved;
}

// Heats every mean layer of the list (1..n) by its row of the step's heat,
// each band's partners (kBBL) right after their mean layer; by night (kDark)
// the layers below the surface layer take none. Returns the lowest layer
// whose volume moved, n + 1 when none did.
template <bool kMemo, bool kBBL, bool kWQ, bool kDark, bool kBare = false, typename Slots = SlotViews>
int HeatColumn(const ColumnRows<Slots> rows, trutilities::DensityTerms* slots, int n) {
  if (n < BOTTOM_LAYER_NUM) return n + 1;
  // The bands below the surface band (none heated by night), then the
  // surface band. The pass goes up the column, so the first layer whose
  // volume moves is the lowest: the bands above it heat without the test.
  constexpr bool kNoHeatBelow = kDark;
  // With water quality the constituents' block, as the surface layer's row holds it.
  VolConcBlock block;
  if constexpr (kWQ && std::is_same_v<Slots, WQRowBlock>) {
    block = VolConcBlockOf(rows.volConc, static_cast<int>(rows.means.numWQ));
  } else if constexpr (kWQ) {
    block = VolConcBlockOf(rows.volConc, rows.means.Slot(static_cast<std::size_t>(n)).numWQ);
  }
  int k = BOTTOM_LAYER_NUM;
  for (; k < n; ++k) {
    if (HeatBand<kMemo, kBBL, kWQ, kDark, kBare, kNoHeatBelow>(rows, block, slots, k, false)) break;
  }
  const int lowestMoved = k;
  if (k < n) {
    for (++k; k < n; ++k) HeatBand<kMemo, kBBL, kWQ, kDark, kBare, kNoHeatBelow>(rows, block, slots, k, false);
  }
  const bool surfaceMoved = HeatBand<kMemo, kBBL, kWQ, kDark, kBare, false>(rows, block, slots, n, true);
  return lowestMoved < n || surfaceMoved ? lowestMoved : n + 1;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define ZLT_WIDE_HEAT 1
// The heating of a column on water-quality rows built a second time for the
// wide vector instructions, every call in it taken in line (flatten): the
// constituents' rescaling then goes eight columns at a time. The values and
// their rounding are those of the plain build (the wide instructions bring
// no fused multiply-add).
template <bool kMemo, bool kDark>
[[gnu::target("avx2"), gnu::flatten, gnu::noinline]] int HeatWQRowsWide(const ColumnRows<WQRowBlock> rows,
                                                                       trutilities::DensityTerms* slots, int n) {
  return HeatColumn<kMemo, true, true, kDark, false, WQRowBlock>(rows, slots, n);
}
// Whether the processor has them, asked once.
const bool kWideHeat = zlt::HasWideVectors();
#else
#define ZLT_WIDE_HEAT 0
#endif

// Whether the heating of a list with water quality and bottom-boundary-layer
// mixing walks its rows (WQRowBlock): the three lists' slots from 1 up view
// blocks of physical and water-quality rows of one width, without totals,
// and the constituents mixed by volume concentration are one run.
bool HeatsWQRows(LayerList& thisLL) {
  if (!thisLL.doBBL || !thisLL.doWQ || !thisLL.volConc.oneRun()) return false;
  if (detail::RowsInBlock(thisLL) < 0 || thisLL.wqRowsInBlock != kAllInBlock) return false;
  const Layer& mean = thisLL.Layer[1];
  const Layer& bbl = thisLL.BBL[1];
  const Layer& internal = thisLL.Internal[1];
  return bbl.numWQ == mean.numWQ && internal.numWQ == mean.numWQ && mean.numTots == 0 && bbl.numTots == 0 &&
         internal.numTots == 0;
}

// The column's heating with the step's switches taken once; the bare
// restart (bare) only without water quality, whose values every slot views,
// and over the rows themselves where the three lists' slots view blocks of
// rows (inRows: with water quality, blocks of physical and water-quality
// rows of one width, no totals and the constituents mixed by volume
// concentration one run). By night (dark) only the surface layer takes heat.
template <bool kMemo, bool kDark>
int HeatColumnWith(const ColumnRows<SlotViews>& rows, trutilities::DensityTerms* slots, int n, bool doBBL,
                   bool doWQ, bool bare, bool inRows) {
  if (doBBL) {
    if (doWQ) {
      if (!inRows || n < BOTTOM_LAYER_NUM) return HeatColumn<kMemo, true, true, kDark>(rows, slots, n);
      const auto block = InBlocks<WQRowBlock>(rows, 1);
#if ZLT_WIDE_HEAT
      if (kWideHeat) return HeatWQRowsWide<kMemo, kDark>(block, slots, n);
#endif
      return HeatColumn<kMemo, true, true, kDark, false, WQRowBlock>(block, slots, n);
    }
    if (bare && inRows) {
      const auto block = InBlocks<RowBlock>(rows, 0);
      return HeatColumn<kMemo, true, false, kDark, true>(block, slots, n);
    }
    return bare ? HeatColumn<kMemo, true, false, kDark, true>(rows, slots, n)
                : HeatColumn<kMemo, true, false, kDark>(rows, slots, n);
  }
  return doWQ ? HeatColumn<kMemo, false, true, kDark>(rows, slots, n)
              : HeatColumn<kMemo, false, false, kDark>(rows, slots, n);
}
template <bool kMemo>
int HeatColumnWith(const ColumnRows<SlotViews>& rows, trutilities::DensityTerms* slots, int n, bool dark, bool doBBL,
                   bool doWQ, bool bare, bool inRows) {
  return dark ? HeatColumnWith<kMemo, true>(rows, slots, n, doBBL, doWQ, bare, inRows)
              : HeatColumnWith<kMemo, false>(rows, slots, n, doBBL, doWQ, bare, inRows);
}

}  // namespace

void Heater(const StepContext& ctx, LayerList& thisLL, float albedo, float SW, float LW, float Tair, float Pvap,
            float Rain, float Uwind, float& dragCoeff) {
  const int n = thisLL.NumWetLayers;
  const float dt = static_cast<float>(thisLL.timeStep_s);
  // The step gathers heat in the rows of the wet layers only (1 to n), each
  // from zero (a row above is cleared when the list grows to it, at the
  // start of that step). By day the short wave's pass down the column
  // writes every row between the bottom and the surface layer whole, as zero
  // plus what the layer absorbs. By night no row takes heat but the surface
  // layer's: the rows a night step left at zero below its surface layer
  // (zeroHeatRows, in every list's row of heat) are zero still.
  const bool light = SW != 0.0f;
  auto& heat = thisLL.LayerHeat_V;
  auto heatOf = [&heat](int k) -> float& { return heat[static_cast<std::size_t>(k)]; };
  const int zeroRows = thisLL.zeroHeatRows;
  const auto startFromZero = [light, n, zeroRows](std::vector<float>& rows) {
    if (light) {
      rows[BOTTOM_LAYER_NUM] = 0.0f;
      rows[static_cast<std::size_t>(n)] = 0.0f;
    } else if (zeroRows < n) {
      std::fill(rows.begin() + zeroRows + 1, rows.begin() + n + 1, 0.0f);
    }
  };
  startFromZero(heat);
  if (thisLL.doBBL) {
    startFromZero(thisLL.BBLHeat_V);
    startFromZero(thisLL.InternalHeat_V);
  }
  thisLL.zeroHeatRows = light ? 0 : n - 1;
  // With bottom-boundary-layer mixing the short wave absorbed in a band is
  // shared between its partners by their masses. The rows and the switch are
  // taken at hand: the pass writes floats, which the compiler cannot tell
  // from the list's own.
  const bool doBBL = thisLL.doBBL;
  float* const bblHeat = thisLL.BBLHeat_V.data();
  float* const internalHeat = thisLL.InternalHeat_V.data();
  const layerclass::Layer* const bbls = thisLL.BBL.data();
  const layerclass::Layer* const internals = thisLL.Internal.data();
  auto sharePartnerHeat = [=](int k, float energy) {
    const auto i = static_cast<std::size_t>(k);
    const float mB = LAYERMASS(bbls[i]);
    const float mI = LAYERMASS(internals[i]);
    // A band whose partners hold no water has nothing to heat.
    const float f = mB + mI > 0.0f ? mB / (mB + mI) : 0.0f;
    bblHeat[i] += f * energy;
    internalHeat[i] += (1.0f - f) * energy;
  };

  // The kept decay factors are set up on the list's first step, by night or
  // by day.
  if (thisLL.swDecay_V.size() != thisLL.Layer.size()) {
    thisLL.swDecay_V.assign(thisLL.Layer.size(), LayerList::Decay{});
    const auto bare = [](const std::vector<Layer>& slots) {
      return std::all_of(slots.begin(), slots.end(), [](const Layer& l) {
        return l.WQAttrib == nullptr && l.TotsAttrib == nullptr && l.numTots <= 0;
      });
    };
    thisLL.slotsWithoutWQ = bare(thisLL.Layer) && bare(thisLL.BBL) && bare(thisLL.Internal);
  }

  Layer& surf = L(thisLL, n);
  const float Ts = LAYERTEMPTURE(surf);
  const float An = LAYERAREA(surf);
  const float Qlw = Qlongwave(trsetupdata::LongWaveInfoType(ctx.setup), ctx.consts.EmissivityOfWater,
                              thisLL.timeStep_s, Kelvins(Ts), Kelvins(Tair), LW);

  const float z = CurrentLLWindSpSnsrHt(thisLL);
  float Qs = 0.0f;
  float QL = 0.0f;
  CalcHeatFluxesAndDragCoeff(ctx, thisLL, Tair, Ts, Pvap, thisLL.AtmosPressure, Uwind, z, dragCoeff, Qs, QL);

  heatOf(n) += An * dt * (Qlw + Qs + QL);

  // Rain and evaporation change the surface layer's water, not its salt.
  // Rain takes the air's temperature, which holds through a day of steps
  // with daily weather: a density inside the formula's range (which is
  // never reported) is kept with its temperature's bits.
  const float rainTemp = std::max(Tair, 0.0f);
  LayerList::RainDensity& rain = thisLL.rainDensity;
  if (std::bit_cast<std::uint32_t>(rain.temp) != std::bit_cast<std::uint32_t>(rainTemp)) {
    rain.density = trutilities::Density(0.0f, rainTemp);
    rain.temp = std::bit_cast<std::uint32_t>(rainTemp) <= std::bit_cast<std::uint32_t>(trutilities::kMaxTemperature)
                    ? rainTemp
                    : LayerList::RainDensity::kNone;
  }
  const float rainDensity = rain.density;
  const float rainMass = rainDensity * An * Rain;
  const float evapMassPerArea = -dt * QL / kLatentHeatEvap;
  const float evapMass = An * evapMassPerArea;
  const float M = LAYERMASS(surf);
  const float S = LAYERSALINITY(surf);
  const float V = LAYERVOLUME(surf);
  const float newMass = M + rainMass - evapMass;
  ASSERT(newMass > 0.0f, "newLayerMass > 0", "Heater:  Surface Mass Fluxes");
  Set(surf, kMass, newMass);
  Set(surf, kSalinity, M * S / newMass);
  const float newDensity = trutilities::Density(thisLL.densityMemo, LAYERSALINITY(surf), LAYERTEMPTURE(surf), LAYERPRESSURE(surf));
  Set(surf, kDensity, newDensity);
  Set(surf, kVolume, newMass / newDensity);
  if (thisLL.doWQ) MultiplyValue(surf, kVolConcWQ, V / LAYERVOLUME(surf), thisLL.volConc);
  thisLL.StepRainMass = rainMass;
  thisLL.StepEvapMass = evapMass;

  const float evapHt = evapMassPerArea / newDensity;
  thisLL.StepEvap = evapHt;
  thisLL.DailyEvap += evapHt;
  const bool neutral = trsetupdata::DoNeutralAtmosCalc(ctx.setup);
  if (ctx.sim != nullptr) {
    // A usual step's values join their series' blocks here; the writers
    // take the others, and report what fails.
    trsimio::SimFile& sim = *ctx.sim;
    if (!trsimio::HoldFollowingTimeStepEvap(sim, evapHt)) troutput::OutputTimeStepEvap(sim, evapHt);
    if (!neutral && !trsimio::HoldFollowingLmon_ob(sim, thisLL.Lmon_ob)) troutput::OutputLmon_ob(sim, thisLL.Lmon_ob);
  }

  if (light) {
    const float q0 = (1.0f - albedo) * SW;
    heatOf(n) += An * kSurfaceSWShare * q0;
    // The penetrating share enters at the top of layer n - 1 and is
    // absorbed down the column; the bottom layer takes what is left.
    float q = kPenetratingSWShare * q0;
    // A layer that kept its thickness and absorption coefficient keeps its
    // decay factor. The partner switch is taken once, outside the pass, which
    // walks the store rows of lists whose slots view blocks of them.
    LayerList::Decay* const decay = thisLL.swDecay_V.data();
    float* const heatRow = heat.data();
    auto absorbDown = [&](auto share, const auto& means, const auto& bblList, const auto& internalList) {
      constexpr int kThickAt = kThickness - kHeight;
      constexpr int kAreaAt = kArea - kHeight;
      constexpr int kMassAt = kMass - kHeight;
      for (int k = n - 1; k >= 2; --k) {
        const auto i = static_cast<std::size_t>(k);
        const float* const row = means.Row(i);
        // The factor exp(-mu h) is kept by the optical depth mu h, negated
        // only for a new factor: -(mu h) is the same float as (-mu) h.
        const float depth = *means.Mu(i) * row[kThickAt];
        LayerList::Decay& d = decay[i];
        if (!(d.depth == depth)) {
          d.factor = std::exp(-depth);
          d.depth = depth;
        }
        const float qb = q * d.factor;
        const float absorbed = row[kAreaAt] * q - means.Row(i - 1)[kAreaAt] * qb;
        if constexpr (decltype(share)::value) {
          const float mB = bblList.Row(i)[kMassAt];
          const float mI = internalList.Row(i)[kMassAt];
          // A band whose partners hold no water has nothing to heat.
          const float f = mB + mI > 0.0f ? mB / (mB + mI) : 0.0f;
          bblHeat[i] = 0.0f + f * absorbed;
          internalHeat[i] = 0.0f + (1.0f - f) * absorbed;
        }
        heatRow[i] = 0.0f + absorbed;
        q = qb;
      }
    };
    const SlotViews meanViews{thisLL.Layer.data()};
    const SlotViews bblViews{thisLL.BBL.data()};
    const SlotViews internalViews{thisLL.Internal.data()};
    const int inBlock = detail::SlotsInBlock(thisLL);
    if (doBBL && inBlock == kAllInBlock) {
      absorbDown(std::true_type{}, RowBlock(thisLL.Layer[0]), RowBlock(thisLL.BBL[0]), RowBlock(thisLL.Internal[0]));
    } else if (HeatsWQRows(thisLL)) {
      absorbDown(std::true_type{}, WQRowBlock(thisLL.Layer[1]), WQRowBlock(thisLL.BBL[1]),
                 WQRowBlock(thisLL.Internal[1]));
    } else if (doBBL) {
      absorbDown(std::true_type{}, meanViews, bblViews, internalViews);
    } else if ((inBlock & detail::kMeanSlotsInBlock) != 0) {
      absorbDown(std::false_type{}, RowBlock(thisLL.Layer[0]), meanViews, meanViews);
    } else {
      absorbDown(std::false_type{}, meanViews, meanViews, meanViews);
    }
    const float rest = LAYERAREA(L(thisLL, BOTTOM_LAYER_NUM)) * q;
    heatOf(BOTTOM_LAYER_NUM) += rest;
    if (doBBL) sharePartnerHeat(BOTTOM_LAYER_NUM, rest);
  }

  auto& slots = thisLL.densityMemo.slots;
  // Each slot's hints start at the memo's first entry (none while the memo
  // is empty), and again whenever the memo's entries moved (a list given a
  // memo anew): taken on the list's first step.
  auto& hints = thisLL.densityHint_V;
  if (thisLL.densityHintSlots != slots.data() || hints.size() != 3 * thisLL.Layer.size()) {
    hints.assign(3 * thisLL.Layer.size(), slots.data());
    thisLL.densityHintSlots = slots.data();
  }
  const ColumnRows<SlotViews> column{{thisLL.Layer.data()}, {thisLL.BBL.data()},  {thisLL.Internal.data()},
                                     heat.data(),           bblHeat,               internalHeat,
                                     hints.data(),          thisLL.volConc};
  const bool bare = thisLL.slotsWithoutWQ;
  const bool inRows =
      doBBL && (thisLL.doWQ ? HeatsWQRows(thisLL) : bare && detail::SlotsInBlock(thisLL) == kAllInBlock);
  // The lowest layer whose volume moved this step.
  int lowestMoved =
      slots.empty() ? HeatColumnWith<false>(column, nullptr, n, !light, doBBL, thisLL.doWQ, bare, inRows)
                    : HeatColumnWith<true>(column, slots.data(), n, !light, doBBL, thisLL.doWQ, bare, inRows);
  // The surface layer's volume also moved with its rain and evaporation.
  if (!(LAYERVOLUME(surf) == V) && lowestMoved > n) lowestMoved = n;

  // Every layer's geometry is up to date with its volume when the step heats
  // the list. The layers below the lowest one whose volume moved keep their
  // cumulative volumes to the last bit, so their heights, areas and
  // thicknesses would be recomputed to the same values. Centres of mass and
  // pressures are refreshed all the way down: the pressures build on the
  // densities above, and a centre of mass may have been placed otherwise
  // since (a split or a combination places its own).
  if (lowestMoved <= n) UpdateMorphAttribs(thisLL, lowestMoved);
  UpdateCofMassHtsAndPressures(thisLL, BOTTOM_LAYER_NUM);
}

namespace {
// The sensor height's reports, kept out of line: each stops the run.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnSensorType(int sensorType) {
  zlt::StopReport report;
  report << " ***!  CurrentLLWindSpSnsrHt:  Invalid wind speed sensor type.\n"
         << "    Enumeration value of this sensor type:  thisLL%WindSpeedSensorHtType = " << ffmt::I0(sensorType)
         << '\n';
  report.Stop("CurrentLLWindSpSnsrHt:  invalid wind speed sensor height type");
}
[[noreturn, gnu::cold, gnu::noinline]] void StopOnSensorHeight(float height) {
  zlt::StopReport report;
  report << " **! CurrentLLWindSpSnsrHt:  height above surface must be positive.\n"
         << "    CurrentLLWindSpSnsrHt = " << Sci13(height) << '\n';
  report.Stop("CurrentLLWindSpSnsrHt:  height value must be positive.");
}
}  // namespace

float CurrentLLWindSpSnsrHt(const LayerList& thisLL) {
  float height = 0.0f;
  if (thisLL.WindSpeedSensorHtType == kFloatingSensor) {
    height = thisLL.WindSpeedSensorHt;
  } else if (thisLL.WindSpeedSensorHtType == kFixedHtSensor) {
    height = thisLL.WindSpeedSensorHt - CurrentLayerListSurfHeight(thisLL);
  } else {
    StopOnSensorType(thisLL.WindSpeedSensorHtType);
  }
  if (!(height > 0.0f)) StopOnSensorHeight(height);
  return height;
}

float TauWind(float U, float dragCoeff, float airDensity) {
  const float tau = airDensity * dragCoeff * U * U;
  ASSERT(tau >= 0.0f, "TauWind >= 0.0", "TauWind:  wind stress must be non-negative");
  return tau;
}

float USTARWATER(const LayerList& thisLL, float U, float dragCoeff) {
  const float rhoSurf = LAYERDENSITY(L(thisLL, thisLL.NumWetLayers));
  return U * std::sqrt(dragCoeff * thisLL.AirDensity / rhoSurf);
}

}  // namespace layerlistclass
