// The time step of a layer list and its surface mixing.
//
// Mixing is an energy budget: wind stirring, convective overturn and the
// energy left over from the previous step are spent, layer by layer from the
// surface down, on the potential energy needed to entrain the next layer.
// When the budget runs short, the kinetic energy the column lost by the
// combinations of the step (and from then on the shear between each pair)
// is released once; whatever is not spent is carried to the next step.
// Combining two layers conserves mass, heat, salt and momentum.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;
using detail::L;

namespace {

constexpr float kDensityTolerance = 1.1920929E-6f;  // kg m-3: closer densities cost nothing to mix
constexpr float kCofMLowerTolerance = 0.9999988f;
constexpr float kCofMUpperTolerance = 1.0000012f;
constexpr float kZeroMuRegridCoeff = 0.2f;          // m-1, used when the surface layer absorbs nothing
constexpr float kRegridSteps = 5.0f;                // cuts within the regridding depth
constexpr float kMinRegridStep_m = 0.01f;
constexpr float kBoundarySnap_m = 0.0098807905f;    // a cut this close to a boundary moves onto it
constexpr int kMaxRegridCount = 5000;

std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

// Work vectors are created with the list; a list built otherwise gets them
// on first use.
void EnsureWorkVector(std::vector<float>& v, std::size_t size, const char* stopText) {
  if (v.size() >= size) return;
  try {
    v.resize(size, 0.0f);
  } catch (const std::bad_alloc&) {
    zlt::Stop(stopText);
  }
}

void OutputDiagnosticInfo(const LayerList& thisLL, int upperLayerNum, std::optional<float> centroidHt,
                          float mixedCofMHeight) {
  const Layer& upper = L(thisLL, upperLayerNum);
  const Layer& lower = L(thisLL, upperLayerNum - 1);
  auto& log = zlt::RunLog();
  log << "    lowerLayerNum = " << ffmt::I0(upperLayerNum - 1) << "   upperLayerNum = " << ffmt::I0(upperLayerNum)
      << '\n';
  if (centroidHt) {
    log << "    centroidHt (def= mixedCofMHeight = " << Sci13(*centroidHt) << ") was passed into this routine\n";
  }
  log << "      lowerLayerCofMHeight = " << Sci13(LAYERCOFMHT(lower))
      << "   upperLayerCofMHeight = " << Sci13(LAYERCOFMHT(upper)) << '\n'
      << "    mixedCofMHeight = " << Sci13(mixedCofMHeight) << '\n'
      << "    lowerLayerVol = " << Sci13(LAYERVOLUME(lower)) << "   upperLayerVol = " << Sci13(LAYERVOLUME(upper))
      << '\n'
      << " -------\n";
}

}  // namespace

void DOLAYERLISTHEATANDMIX(const StepContext& ctx, LayerList& thisLL, float albedo, const trtypes::MetVals& met) {
  // Stops the run when the sensor is not above the water.
  (void)CurrentLLWindSpSnsrHt(thisLL);
  StabiliseLayers(thisLL);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  RegridSurfLayers(thisLL);
  float dragCoeff = 0.0f;
  Heater(ctx, thisLL, albedo, met.SW, met.LW, met.Tair, met.Pvap, met.Rain, met.Uwind, dragCoeff);
  MIXERV2(ctx.consts, thisLL, dragCoeff, met.Uwind);
  StoreEpilimnAndHypolimnInfo(thisLL);
  EnforceLayerLimits(thisLL, BOTTOM_LAYER_NUM);
  if (thisLL.doWQ || thisLL.doBBL) CalcBottomStressMagnitudes(thisLL);
  if (!thisLL.FullyMixed) UpdateParamAvsForLakeNumber(ctx, thisLL, met.Uwind, dragCoeff);
}

void CalcAndSetLayerSpeeds(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float U, float dragCoeff) {
  Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float tau = TauWind(U, dragCoeff, thisLL.AirDensity);
  const float du = static_cast<float>(thisLL.timeStep_s) *
                   trutilities::EffectiveSurfArea(consts.EffectiveSurfAreaCoeff, LAYERAREA(surf)) * tau /
                   LAYERMASS(surf);
  if (U < consts.CriticalWindSpeed || thisLL.FullyMixed) {
    ZeroiseAllLayerSpeeds(thisLL);
  } else if (U >= consts.CriticalWindSpeed) {
    Set(surf, kSpeed, du);
  } else {
    zlt::StopReport report;
    report << " CalcAndSetLayerSpeeds: reached invalid location in IF-ELSEIF selection block.\n"
           << "    Bad logic in determining shear production status. The\n"
           << "    functions TurnOffShear, TurnOnShear and ContinueShear\n"
           << "    must be checked.\n";
    report.Stop("CalcAndSetLayerSpeeds:  Bad logic in determining shear production status");
  }
}

void ZeroiseAllLayerSpeeds(LayerList& thisLL) {
  for (int i = BOTTOM_LAYER_NUM; i <= thisLL.NumWetLayers; ++i) Set(L(thisLL, i), kSpeed, 0.0f);
}

void RegridSurfLayers(LayerList& thisLL) {
  auto& log = zlt::RunLog();
  const Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float hs = LAYERHEIGHT(surf);
  float mu = LAYERSW_ABSRPCOEFF(surf);
  if (mu < 0.0f) {
    zlt::StopReport report;
    report << " RegridSurfLayers:  Invalid absorp. coeff. value:  surfMu = " << Sci13(mu) << '\n';
    report.Stop("RegridSurfLayers:  Invalid absorption coefficient value");
  }
  if (mu == 0.0f) {
    log << " *** RegridSurfLayers:  absorption coeff. of surf. layer is 0.\n"
        << "        Set to " << Sci13(kZeroMuRegridCoeff) << " for surface re-gridding purposes, only.\n";
    mu = kZeroMuRegridCoeff;  // for this call only; the layer keeps its value
  }
  const float D = std::min(1.0f / mu, hs);
  const float step = std::max(D / kRegridSteps, kMinRegridStep_m);
  float z = 0.0f;
  int count = 0;
  detail::KeptBottom keptBottom;
  while (D > 0.0f && z < D) {
    ++count;
    if (count > kMaxRegridCount) {
      zlt::StopReport report;
      report << " RegridSurfLayers:  count = " << ffmt::I0(count)
             << "   Max. number iterations allowed = " << ffmt::I0(kMaxRegridCount) << '\n';
      report.Stop("RegridSurfLayers:  max. allowed number of iterations exceeded.");
    }
    const float zPrev = z;
    z += step;
    if (z > D) {
      z = D;
      if (std::fabs(D - zPrev) < kMinRegridStep_m) break;
    }
    const float h = hs - z;
    if (h <= kMinRegridStep_m) break;
    const int k = LayerNumber(thisLL, h);
    const float Hk = LAYERHEIGHT(L(thisLL, k));
    const float Hbelow = LAYERHEIGHT(L(thisLL, k - 1));
    if (std::fabs(h - Hk) < kBoundarySnap_m) {
      z = hs - Hk;
    } else if (std::fabs(h - Hbelow) < kBoundarySnap_m) {
      z = hs - Hbelow;
    } else {
      detail::SplitHeldLayer(thisLL, k, h, &keptBottom);
    }
  }
}

void MIXERV2(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL, float dragCoeff, float U) {
  // Both sources are taken before the speeds change.
  const float Ew = EnergyFromWindStirring(consts, thisLL, dragCoeff, U);
  const float Ec = EnergyFromConvection(consts, thisLL);
  CalcAndSetLayerSpeeds(consts, thisLL, U, dragCoeff);
  const float KE0 = KE_WaterColumn(thisLL);

  float E = Ec + Ew + thisLL.StoredMixingEnergy;
  int k = thisLL.NumWetLayers;
  int lowest = k;
  bool shear = false;
  while (k > BOTTOM_LAYER_NUM) {
    float centroidHt = 0.0f;
    const float Ereq = CalcRequiredEnergyToMixV2(thisLL, k, centroidHt);
    if (shear) E += CalcShearEnergy(consts, thisLL, k);
    if (E >= Ereq) {
      detail::CombineLayerAndPartners(thisLL, k, centroidHt);
      UpdateMorphAttribs(thisLL, k - 1);
      E -= Ereq;
      --k;
      lowest = k;
    } else if (shear) {
      break;
    } else {
      // The kinetic energy lost by this step's combinations is released
      // once; from now on each pair adds its shear energy.
      shear = true;
      E += consts.ShearProdEffic * std::max(0.0f, KE0 - KE_WaterColumn(thisLL));
    }
  }
  thisLL.StoredMixingEnergy = E;

  if (LAYERVOLUME(L(thisLL, lowest)) <= 0.0f) {
    zlt::RunLog() << " Mixer: before UpdateMorphAttribs: lowestLayerMixedTo = " << ffmt::I0(lowest) << '\n';
    OutputGroupOfLayers(thisLL, lowest);
  }
  UpdateMorphAttribs(thisLL, lowest);
}

float EnergyFromWindStirring(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, float dragCoeff,
                             float U) {
  const Layer& surf = L(thisLL, thisLL.NumWetLayers);
  const float ustar = USTARWATER(thisLL, U, dragCoeff);
  return consts.WindStirringEffic * LAYERDENSITY(surf) *
         trutilities::EffectiveSurfArea(consts.EffectiveSurfAreaCoeff, LAYERAREA(surf)) * ustar * ustar * ustar *
         static_cast<float>(thisLL.timeStep_s);
}

float EnergyFromConvection(const pseudoconsts::PseudoConsts& consts, LayerList& thisLL) {
  if (thisLL.FullyMixed) return 0.0f;
  const int n1 = thisLL.NumWetLayers;
  const auto size = static_cast<std::size_t>(n1) + 1;
  EnsureWorkVector(thisLL.convRho_V, size, "EnergyFromConvection:  allocation error for initRho_V");
  EnsureWorkVector(thisLL.convHt_V, size, "EnergyFromConvection:  allocation error for initHt_V");
  auto& rho = thisLL.convRho_V;
  auto& ht = thisLL.convHt_V;
  // Entry 0 is the basin bottom, the lower boundary of former layer 1.
  rho[0] = 0.0f;
  ht[0] = 0.0f;
  for (int i = BOTTOM_LAYER_NUM; i <= n1; ++i) {
    rho[static_cast<std::size_t>(i)] = LAYERDENSITY(L(thisLL, i));
    ht[static_cast<std::size_t>(i)] = LAYERHEIGHT(L(thisLL, i));
  }

  // StabiliseLayers, with the geometry refreshed only from the lowest layer
  // it changed: the heating just before brought every layer's geometry up
  // to date, so the layers below that one would be recomputed to the same
  // values.
  const int lowestChanged = detail::CombineUnstableLayers(thisLL);
  if (lowestChanged <= thisLL.NumWetLayers) UpdateMorphAttribs(thisLL, lowestChanged);
  const int n2 = thisLL.NumWetLayers;  // the new surface layer holds former layers n2..n1

  float S1 = 0.0f;
  float S0 = 0.0f;
  for (int i = n2; i <= n1; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float dz = ht[k] - ht[k - 1];
    S1 += rho[k] * dz * 0.5f * (ht[k] + ht[k - 1]);
    S0 += rho[k] * dz;
  }
  const Layer& surf = L(thisLL, n2);
  const Layer& base = L(thisLL, n2 - 1);
  const float rhoS = LAYERDENSITY(surf);
  const float dt = static_cast<float>(thisLL.timeStep_s);
  const float w3 =
      std::max(0.0f, (S1 - 0.5f * (LAYERHEIGHT(surf) + LAYERHEIGHT(base)) * S0) * kGravity / (dt * rhoS));
  return consts.PotEnMixingEffic * rhoS * LAYERAREA(base) * w3 * dt;
}

float KE_WaterColumn(const LayerList& thisLL) {
  float ke = 0.0f;
  for (int i = BOTTOM_LAYER_NUM; i <= thisLL.NumWetLayers; ++i) {
    const Layer& l = L(thisLL, i);
    ke += 0.5f * LAYERMASS(l) * LAYERSPEED(l) * LAYERSPEED(l);
  }
  return ke;
}

float CalcRequiredEnergyToMixV2(LayerList& thisLL, int k, float& centroidHt) {
  Layer& P = thisLL.ThisLayer;
  Layer& Lo = thisLL.LowerLayer;
  // Only the physical attributes of the two work layers are read.
  CopyPhysAttribs(L(thisLL, k), P);
  CopyPhysAttribs(L(thisLL, k - 1), Lo);

  // The upper layer taken down to the pressure of the lower one.
  Set(P, kPressure, LAYERPRESSURE(Lo));
  const float rhoP = trutilities::Density(thisLL.densityMemo, LAYERSALINITY(P), LAYERTEMPTURE(P), LAYERPRESSURE(P));
  Set(P, kDensity, rhoP);
  Set(P, kVolume, LAYERMASS(P) / rhoP);
  Set(P, kCumulVol, LAYERCUMULVOL(Lo) + LAYERVOLUME(P));
  float height = 0.0f;
  float area = 0.0f;
  morphclass::CalcHtAreaFromCumulVol(thisLL.Morph, LAYERCUMULVOL(P), height, area);
  Set(P, kHeight, height);
  Set(P, kArea, area);
  const float cmP = morphclass::CofMassHt(thisLL.Morph, LAYERHEIGHT(Lo), LAYERHEIGHT(P));
  Set(P, kCofMHt, cmP);
  Set(P, kThickness, LAYERHEIGHT(P) - LAYERHEIGHT(Lo));

  const float VP = LAYERVOLUME(P);
  const float VL = LAYERVOLUME(Lo);
  const float cmL = LAYERCOFMHT(Lo);
  centroidHt = (VP * cmP + VL * cmL) / (VP + VL);
  LayerAssert(thisLL, centroidHt < cmP, "centroidHt < potThisLayerCofMHt", "In CalcRequiredEnergyToMix -- [1a]", k,
              kCofMHt);
  LayerAssert(thisLL, centroidHt > cmL, "centroidHt > lowerLayerCofMHt", "In CalcRequiredEnergyToMix -- [1b]", k,
              kCofMHt);

  if (std::fabs(rhoP - LAYERDENSITY(Lo)) < kDensityTolerance) return 0.0f;
  return std::max(0.0f, kGravity * ((centroidHt - cmP) * LAYERMASS(P) + (centroidHt - cmL) * LAYERMASS(Lo)));
}

float CalcShearEnergy(const pseudoconsts::PseudoConsts& consts, const LayerList& thisLL, int k) {
  const Layer& upper = L(thisLL, k);
  const Layer& lower = L(thisLL, k - 1);
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float du = LAYERSPEED(upper) - LAYERSPEED(lower);
  return 0.5f * consts.ShearProdEffic * (mu * ml / (mu + ml)) * du * du;
}

void CombineTwoLayers(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt) {
  auto& log = zlt::RunLog();
  const int u = upperLayerNum;
  if (u == BOTTOM_LAYER_NUM) {
    log << " ***  CombineTwoLayers:  upper layer is the water body bottom layer\n"
        << "      Immediately exit this procedure.\n";
    return;
  }
  if (u < BOTTOM_LAYER_NUM) {
    zlt::StopReport report;
    report << " ***!  CombineTwoLayers:  upperLayerNum = " << ffmt::I0(u)
           << "   BOTTOM_LAYER_NUM = " << ffmt::I0(BOTTOM_LAYER_NUM) << '\n'
           << "       upperLayerNum must be above the Bottom layer.\n";
    report.Stop("CombineTwoLayers:  upper layer must be above the bottom layer");
  }
  Layer& upper = L(thisLL, u);
  Layer& lower = L(thisLL, u - 1);
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float Vu = LAYERVOLUME(upper);
  const float Vl = LAYERVOLUME(lower);
  const float cmu = LAYERCOFMHT(upper);
  const float cml = LAYERCOFMHT(lower);
  const float Hu = LAYERHEIGHT(upper);
  const float M = mu + ml;
  float T = 0.0f;
  float S = 0.0f;
  CalcMixedTempAndSalinity(lower, upper, T, S);

  auto plausible = [&](float c) { return cml * kCofMLowerTolerance <= c && c <= cmu * kCofMUpperTolerance; };
  float c = centroidHt ? *centroidHt
                       : morphclass::CofMassHt(thisLL.Morph, LAYERHEIGHT(L(thisLL, u - 2)), LAYERHEIGHT(upper));
  if (!plausible(c)) {
    c = (ml * cml + mu * cmu) / M;  // the barycentre of the two layers
    if (!plausible(c)) {
      log << " ***!  CombineTwoLayers -- [2];  mixed CofMass height out of range.\n";
      OutputDiagnosticInfo(thisLL, u, centroidHt, c);
      log << "    The Water Body:---\n";
      OutputLayerList(thisLL);
      zlt::Stop("CombineTwoLayers:  unable to correct poor CofMass ht result");
    }
  }

  const float pressAbove = PressureAbove(thisLL, u);
  const float massAveragedDensity = M / (Vu + Vl);
  const float P = pressAbove + (Hu - c) * massAveragedDensity * kGravity;
  if (P <= 0.0f) {
    zlt::StopReport report;
    report << " ***!  CombineTwoLayers -- [3];  Assertion Failure:  mixedPressure > 0\n"
           << "    upperLayerNum = " << ffmt::I0(u) << "   mixedPressure = " << Sci13(P) << '\n'
           << "    PressureAbove(thisLL,upperLayerNum) = " << Sci13(pressAbove)
           << "   massAveragedDensity = " << Sci13(massAveragedDensity) << '\n'
           << "    LayerHeight(theUpperLayer) = " << Sci13(Hu) << "   mixedCofMHeight = " << Sci13(c) << '\n';
    report.WriteToRunLog();
    log << "    The Water Body:---\n";
    OutputLayerList(thisLL);
    report.Stop("CombineTwoLayers:  hydrostatic pressure of the combined layers is non-positive");
  }

  const float rho = trutilities::Density(thisLL.densityMemo, S, T, P);
  const float speed = (LAYERSPEED(upper) * mu + LAYERSPEED(lower) * ml) / M;
  Set(lower, kMass, M);
  Set(lower, kTemp, T);
  Set(lower, kSalinity, S);
  Set(lower, kCofMHt, c);
  Set(lower, kPressure, P);
  Set(lower, kDensity, rho);
  Set(lower, kSigmaT, rho - 1000.0f);
  Set(lower, kSpeed, speed);
  Set(lower, kVolume, M / rho);
  Set(lower, kHeight, Hu);
  if (thisLL.doWQ) COMBINEWQATTRIBS(M / rho, Vu, upper, Vl, lower, thisLL.volConc);
  DeleteMeanLayer(thisLL, u);
}

namespace {

// Partner u of a list is combined into partner u - 1, right after the mean
// layers u and u - 1 were combined: the pair keeps its mass, heat and salt
// and sits at the combined mean layer's centre of mass and pressure.
void CombineTwoPartners(LayerList& thisLL, std::vector<Layer>& partners, int& numOfWetPartners, int u) {
  Layer& upper = partners[static_cast<std::size_t>(u)];
  Layer& lower = partners[static_cast<std::size_t>(u) - 1];
  const Layer& mean = L(thisLL, u - 1);
  const float mu = LAYERMASS(upper);
  const float ml = LAYERMASS(lower);
  const float Vu = LAYERVOLUME(upper);
  const float Vl = LAYERVOLUME(lower);
  const float M = mu + ml;
  const float P = LAYERPRESSURE(mean);
  float T = 0.0f;
  float S = 0.0f;
  float rho = 0.0f;
  float speed = 0.0f;
  float volume = 0.0f;
  if (M > 0.0f) {
    CalcMixedTempAndSalinity(upper, lower, T, S);
    rho = trutilities::Density(thisLL.densityMemo, S, T, P);
    volume = M / rho;
    speed = (LAYERSPEED(upper) * mu + LAYERSPEED(lower) * ml) / M;
  }
  Set(lower, kMass, M);
  Set(lower, kTemp, T);
  Set(lower, kSalinity, S);
  Set(lower, kCofMHt, LAYERCOFMHT(mean));
  Set(lower, kPressure, P);
  Set(lower, kDensity, rho);
  Set(lower, kSigmaT, M > 0.0f ? rho - 1000.0f : 0.0f);
  Set(lower, kSpeed, speed);
  Set(lower, kVolume, volume);
  if (thisLL.doWQ) COMBINEWQATTRIBS(volume, Vu, upper, Vl, lower, thisLL.volConc);
  DeleteAncilliaryLayer(partners, numOfWetPartners, u);
}

}  // namespace

void CombineTwoBBLs(LayerList& thisLL, int upperLayerNum) {
  CombineTwoPartners(thisLL, thisLL.BBL, thisLL.NumWetBBLs, upperLayerNum);
}

void CombineTwoInternals(LayerList& thisLL, int upperLayerNum) {
  CombineTwoPartners(thisLL, thisLL.Internal, thisLL.NumWetInternals, upperLayerNum);
}

void detail::CombineLayerAndPartners(LayerList& thisLL, int upperLayerNum, const std::optional<float>& centroidHt) {
  CombineTwoLayers(thisLL, upperLayerNum, centroidHt);
  // The bottom layer has nothing below to combine with: CombineTwoLayers
  // reports it and leaves the lists as they are.
  if (thisLL.doBBL && upperLayerNum > BOTTOM_LAYER_NUM) {
    CombineTwoBBLs(thisLL, upperLayerNum);
    CombineTwoInternals(thisLL, upperLayerNum);
  }
  CheckPartnerCounts(thisLL, "CombineLayerAndPartners");
}

void UpdateCofMassHtsAndPressures(LayerList& thisLL, int k) {
  // From the surface down: each pressure is built on the layers above.
  for (int i = thisLL.NumWetLayers; i >= k; --i) {
    Set(L(thisLL, i), kCofMHt, LayerCofMassHt(thisLL, i));
    Set(L(thisLL, i), kPressure, PressureAtCofM(thisLL, i));
  }
}

}  // namespace layerlistclass
