// Bottom stresses under the wind-driven circulation and the day's running
// averages behind the lake number.
//
// The stresses follow a two-layer return-flow picture: the epilimnion moves
// with the surface layer's speed, the hypolimnion returns the same volume
// flux through its own thickness. The averages describe the steps of the
// current day and are read by the next day's bottom-boundary-layer pumping.
#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;

namespace {

constexpr float kBottomDragCoeff = 0.002f;
constexpr float kThermoSearchDepth_m = 30.0f;
constexpr float kThermoBandFraction = 0.1f;
constexpr float kMinThermoGradient = 0.35f;  // deg C m-1
constexpr float kCoriolisConst = 12.566368f;  // 4 x 3.141592, per day
constexpr float kMaxBurgerNum = 10.0f;
constexpr float kMinCoriolisParam = 1.1920929E-6f;  // s-1

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// Running average of x over count earlier samples.
void Accumulate(float& average, int count, float x) {
  average = (static_cast<float>(count) * average + x) / static_cast<float>(count + 1);
}

}  // namespace

void CalcBottomStressMagnitudes(LayerList& thisLL) {
  auto& log = zlt::RunLog();
  const int n = thisLL.NumWetLayers;
  const float he = thisLL.EpilimnHeight - thisLL.HypolimnHeight;
  const Layer& surf = L(thisLL, n);
  const float us = LAYERSPEED(surf);
  const float rhoS = LAYERDENSITY(surf);
  const float rho1 = LAYERDENSITY(L(thisLL, BOTTOM_LAYER_NUM));
  trutilities::ASSERT(he > 0.0f, "epilimnThickness > 0",
                      "CalcBottomStressMagnitudes:  epilimnion thickness is non-positive", true,
                      {"epilimnThickness", he, "m"});

  int t = 0;
  if (thisLL.FullyMixed) {
    log << " CalcBottomStressMagnitudes:  Fully mixed;   hypolimnion height = " << Sci13(thisLL.HypolimnHeight) << '\n';
  } else {
    // The layer that held the height in the last step mostly holds it again.
    const int found = thisLL.hypolimnLayerHint =
        detail::LayerNumberFrom(thisLL, thisLL.HypolimnHeight, thisLL.hypolimnLayerHint);
    t = found;
    if (t == n) {
      log << " ***!  CalcBottomStressMagnitudes:  topHypolimnLayerNum has the value of surface layer, which = "
          << ffmt::I(n, 6) << '\n'
          << "    Reset to layer below.\n";
      t = n - 1;
    } else if (t < BOTTOM_LAYER_NUM || t > n) {
      log << " ***!  CalcBottomStressMagnitudes:  range error for calculated topHypolimnLayerNum\n"
          << "    thisLL%HypolimnHeight = " << Sci13(thisLL.HypolimnHeight)
          << "   LayerNumber(thisLL,thisLL%HypolimnHeight) = " << ffmt::I(found, 6) << '\n'
          << "    BOTTOM_LAYER_NUM = " << ffmt::I(BOTTOM_LAYER_NUM, 4) << "   surfLayerNum = " << ffmt::I(n, 6) << '\n'
          << "    topHypolimnLayerNum = " << ffmt::I(t, 6)
          << "   (topHypolimnLayerNum must be between above two limits\n"
          << "    excluding surface layer number).\n";
      t = t < BOTTOM_LAYER_NUM ? BOTTOM_LAYER_NUM : n - 1;
      log << "    topHypolimnLayerNum reset to " << ffmt::I(t, 6) << '\n';
    }
  }

  int b = t + 1;
  if (b < BOTTOM_LAYER_NUM || b > n) {
    log << " ***!  CalcBottomStressMagnitudes:  Out of range error:\n"
        << "    BOTTOM_LAYER_NUM = " << ffmt::I(BOTTOM_LAYER_NUM, 3) << "   surfLayerNum = " << ffmt::I(n, 6) << '\n'
        << "    bottomEpilimnLayerNum = " << ffmt::I(b, 6)
        << "   bottomEpilimnLayerNummust be between above two limits (inclusive).\n";
    b = b > n ? n : BOTTOM_LAYER_NUM;
    log << "    bottomEpilimnLayerNum reset to " << ffmt::I(b, 6) << '\n';
  }

  // Return flow of the hypolimnion.
  const float uh = he >= thisLL.HypolimnHeight ? us : us * he / thisLL.HypolimnHeight;
  // The slots written below, and zero elsewhere: between the two ranges and
  // above them up to the highest slot the last step left a stress in.
  auto& stress = thisLL.BottomStressMags_V;
  const int size = static_cast<int>(stress.size());
  const auto zero = [&stress](int from, int to) {
    if (from < to) std::fill(stress.begin() + from, stress.begin() + to, 0.0f);
  };
  const int top = std::max(n, t);
  zero(0, std::min(BOTTOM_LAYER_NUM, size));
  zero(std::max(t + 1, BOTTOM_LAYER_NUM), std::min(b, size));
  zero(top + 1, static_cast<int>(std::min<long long>(thisLL.bottomStressTop, size - 1LL)) + 1);
  thisLL.bottomStressTop = top;
  for (int i = b; i <= n; ++i) stress[static_cast<std::size_t>(i)] = kBottomDragCoeff * rhoS * us * us;
  for (int i = BOTTOM_LAYER_NUM; i <= t; ++i) stress[static_cast<std::size_t>(i)] = kBottomDragCoeff * rho1 * uh * uh;
}

void UpdateParamAvsForLakeNumber(const StepContext& ctx, LayerList& thisLL, float U, float dragCoeff) {
  if (timemodule::ISNEWDAY(ctx.clock)) {
    zlt::RunLog() << " UpdateParamAvsForLakeNumber:  NewDay() = T, so re-initialised running averages.\n\n";
    thisLL.lakeNumSamples = 0;
    thisLL.thermoSamples = 0;
    thisLL.AvCofMassHt = 0.0f;
    thisLL.AvCofVolHt = 0.0f;
    thisLL.AvThermoHt = 0.0f;
    thisLL.AvWindImpulse = 0.0f;
    thisLL.AvBurgerNum = 0.0f;
    thisLL.AvBottomStress = 0.0f;
    thisLL.ThermoclineFound = false;
  }
  const int n = thisLL.NumWetLayers;
  if (n <= 2) return;
  const int N = thisLL.lakeNumSamples;

  // Centres of mass and of volume of the water column. The totals are
  // summed in the same sweep, in double as CurrentLayerListMass and
  // CurrentLayerListVolume sum them.
#if defined(__SSE2__)
  // A row's volume and mass are neighbours: both moments, and both totals,
  // are summed side by side, each lane with its own sum's arithmetic.
  static_assert(kVolume + 1 == kMass, "the volume and the mass are neighbours in a row");
  __m128 moments = _mm_setzero_ps();  // volume's moment, mass's moment
  __m128d totals = _mm_setzero_pd();  // volume, mass
  auto addLayer = [&](const float* attribs) {
    const __m128 volMass =
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(attribs + (kVolume - kHeight))));
    const __m128 cofM = _mm_load_ss(attribs + (kCofMHt - kHeight));
    moments = _mm_add_ps(moments, _mm_mul_ps(_mm_unpacklo_ps(cofM, cofM), volMass));
    totals = _mm_add_pd(totals, _mm_cvtps_pd(volMass));
  };
#else
  float massMoment = 0.0f;
  float volMoment = 0.0f;
  double mass = 0.0;
  double volume = 0.0;
  auto addLayer = [&](const float* attribs) {
    const float cofM = attribs[kCofMHt - kHeight];
    massMoment += cofM * attribs[kMass - kHeight];
    volMoment += cofM * attribs[kVolume - kHeight];
    mass += attribs[kMass - kHeight];
    volume += attribs[kVolume - kHeight];
  };
#endif

  // Thermocline: the steepest temperature step within the band that leaves
  // out a tenth of the range at each end, searched over the upper 30 m. Its
  // layers are looked at in the same sweep as the moments.
  const float hs = CurrentLayerListSurfHeight(thisLL);
  thisLL.thermoSearchLayerHint =
      detail::LayerNumberFrom(thisLL, std::max(hs - kThermoSearchDepth_m, 0.0f), thisLL.thermoSearchLayerHint);
  const int k0 = std::max(thisLL.thermoSearchLayerHint, 2);
  const float Tsub = LAYERTEMPTURE(L(thisLL, n - 1));
  const float T2 = LAYERTEMPTURE(L(thisLL, 2));
  const float delta = (Tsub - T2) * kThermoBandFraction;
  const float Tlo = T2 + delta;
  const float Thi = Tsub - delta;
  float Gmax = 0.0f;
  float zT = -9999.0f;
  // The step between a layer and the one below it (their physical values).
  auto step = [&](const float* l, const float* below) {
    const float Tm = 0.5f * (l[kTemp - kHeight] + below[kTemp - kHeight]);
    if (Tlo <= Tm && Tm <= Thi) {
      const float G = (l[kTemp - kHeight] - below[kTemp - kHeight]) /
                      (0.5f * (l[kThickness - kHeight] + below[kThickness - kHeight]));
      if (G > Gmax) {
        Gmax = G;
        zT = below[kHeight - kHeight] + 0.25f * (l[kThickness - kHeight] - below[kThickness - kHeight]);
      }
    }
  };

  // A band whose low end lies above its high end (as when the layer below
  // the surface is colder than layer 2) holds no mean temperature: then
  // every layer is only summed.
  const int firstSearched = Tlo <= Thi ? k0 : n + 1;
  const int belowSearch = std::min(firstSearched - 1, n);
  // Each sum and the search in its order; the layers below the search
  // first. Mean layers that view consecutive rows of the store (slot i + 1
  // the row just before slot i's) are walked row by row, without each
  // slot's view. Unrolled: several layers share one count test.
  if ((detail::SlotsInBlock(thisLL) & detail::kMeanSlotsInBlock) != 0) {
    const float* const slot0Row = thisLL.Layer[0].PhysAttrib;
    auto row = [slot0Row](int i) { return slot0Row - static_cast<std::ptrdiff_t>(i) * kNumPhysAttribs; };
#pragma GCC unroll 8
    for (int i = BOTTOM_LAYER_NUM; i <= belowSearch; ++i) addLayer(row(i));
#pragma GCC unroll 8
    for (int k = firstSearched; k <= n; ++k) {
      const float* const l = row(k);
      addLayer(l);
      step(l, l + kNumPhysAttribs);
    }
  } else {
#pragma GCC unroll 8
    for (int i = BOTTOM_LAYER_NUM; i <= belowSearch; ++i) addLayer(L(thisLL, i).PhysAttrib);
#pragma GCC unroll 8
    for (int k = firstSearched; k <= n; ++k) {
      const float* const l = L(thisLL, k).PhysAttrib;
      addLayer(l);
      step(l, L(thisLL, k - 1).PhysAttrib);
    }
  }
#if defined(__SSE2__)
  const float volMoment = _mm_cvtss_f32(moments);
  const float massMoment = _mm_cvtss_f32(_mm_shuffle_ps(moments, moments, _MM_SHUFFLE(1, 1, 1, 1)));
  const double volume = _mm_cvtsd_f64(totals);
  const double mass = _mm_cvtsd_f64(_mm_unpackhi_pd(totals, totals));
#endif
  Accumulate(thisLL.AvCofMassHt, N, massMoment / static_cast<float>(mass));
  Accumulate(thisLL.AvCofVolHt, N, volMoment / static_cast<float>(volume));
  if (Gmax >= kMinThermoGradient) {
    Accumulate(thisLL.AvThermoHt, thisLL.thermoSamples, zT);
    thisLL.ThermoclineFound = true;
    ++thisLL.thermoSamples;
  }

  // Wind impulse on the water surface.
  const Layer& surf = L(thisLL, n);
  const float ustar = USTARWATER(thisLL, U, dragCoeff);
  Accumulate(thisLL.AvWindImpulse, N, LAYERDENSITY(surf) * ustar * ustar);

  // Burger number of the two-layer column.
  {
    const float latitude = trsetupdata::LAKELATITUDE_RAD(ctx.setup);
    if (!(latitude == thisLL.coriolisLatitude_rad)) {
      thisLL.coriolisLatitude_rad = latitude;
      thisLL.coriolisParam = kCoriolisConst * std::sin(std::fabs(latitude)) / 86400.0f;
    }
    const float f = thisLL.coriolisParam;
    float gPrime = kGravity * (thisLL.HypolimnDensity - thisLL.EpilimnDensity) / thisLL.HypolimnDensity;
    if (gPrime > 0.0f) {
      thisLL.lastReducedGravity = gPrime;
    } else {
      gPrime = thisLL.lastReducedGravity;
    }
    const float length = std::sqrt(LAYERAREA(surf));
    const float c = std::sqrt(gPrime * (thisLL.EpilimnHeight - thisLL.HypolimnHeight) * thisLL.HypolimnHeight /
                              thisLL.EpilimnHeight);
    const float Bu = f <= kMinCoriolisParam ? kMaxBurgerNum : std::min(c / (length * f), kMaxBurgerNum);
    Accumulate(thisLL.AvBurgerNum, N, Bu);
  }

  // The stress under the bottom layer drives the next day's boundary layer.
  if (thisLL.doBBL) Accumulate(thisLL.AvBottomStress, N, thisLL.BottomStressMags_V[BOTTOM_LAYER_NUM]);
  thisLL.lakeNumSamples = N + 1;
}

}  // namespace layerlistclass
