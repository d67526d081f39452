// Growth of a phytoplankton group in one step: the temperature factor, the
// carbon to chlorophyll-a ratio, the limitation by nitrogen (external
// dissolved nitrogen or the internal store ratio), phosphorus, silica,
// light (or the internal carbon store) and geochemical components, and the
// gross growth rate [1/day] that the later stages read.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_phytoresponses.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_limits.hpp"
#include "wq/core/peluna_utilities_math.hpp"

namespace peluna_3dbiology {

using stages::First;
using stages::ListMean;

namespace pu = peluna_utilities;

namespace {

constexpr int kSaturating = 2;  // light-limitation types
constexpr int kInhibited = 3;
constexpr float kDarkLimit = 5e-05f;  // light and factor below which the saturating response is 0
constexpr int kChlorophyllCurrency = 1;
constexpr float kYccFloor = 15.0f;
constexpr float kYccCeiling = 120.0f;

// The gross growth rate of n cells, Pmax fT lim (x fLight where light acts
// outside the minimum) (x fChem with geochemical components), lim the
// minimum of the limitations taken in the order N, P, Si (and light where it
// acts inside). Built into the stage it serves, for the stage's
// instructions; the rates share no storage with the factors, so the cells
// go several at a time.
template <bool kLightOutside, bool kChemistry>
[[gnu::always_inline]] inline void GrowthRates(float* __restrict growth, const float* __restrict fT,
                                               const float* __restrict fN, const float* __restrict fP,
                                               const float* __restrict fSi, const float* __restrict fLight,
                                               const float* __restrict fChem, std::size_t n, float Pmax) {
  for (std::size_t k = 0; k < n; ++k) {
    float lim = fN[k];
    lim = std::min(lim, fP[k]);
    lim = std::min(lim, fSi[k]);
    if constexpr (!kLightOutside) lim = std::min(lim, fLight[k]);
    float r = kLightOutside ? Pmax * fT[k] * lim * fLight[k] : Pmax * fT[k] * lim;
    if constexpr (kChemistry) r = r * fChem[k];
    growth[k] = r;
  }
}

}  // namespace

PhytoGroup GroupAt(const peluna::Model& m, int i) {
  PhytoGroup grp;
  grp.i = i;
  grp.g = m.config.aphy[static_cast<std::size_t>(i)];
  const auto& p = m.phyto;
  grp.IN = p.IN.of(grp.g);
  grp.IP = p.IP.of(grp.g);
  grp.IC = p.IC.of(grp.g);
  grp.TX = p.TX.of(grp.g);
  grp.NF = p.NF.of(grp.g);
  grp.DN = p.DN.of(grp.g);
  return grp;
}

void stages::WriteDebugLine(const peluna::Model& m, std::string_view indent, std::string_view text) {
  auto& out = *m.debug.file;
  if (!indent.empty()) out << indent;
  out << text << '\n';
}

void PHYTOLIGHT(std::span<float> out, const peluna::Model& m, const peluna::BioStepInputs& in, int g, Cells cells) {
  const auto s = static_cast<std::size_t>(g - 1);
  const auto& bc = m.params.biocon;
  const std::size_t n = cells.size();
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  const int algt = bc.algt[s];
  if (algt == kSaturating) {
    if (in.surfaceShortwave == 0.0f) return;
    const float IK = bc.IK[s];
    // EIB of the last two arguments: the light at the lower face of a cell is
    // mostly exactly that at the upper face of its neighbour in the list, and
    // EIB depends on its argument alone (+0 and -0 both give 0).
    float x1 = std::numeric_limits<float>::quiet_NaN(), e1 = 0.0f, x2 = x1, e2 = 0.0f;
    const auto eib = [&](float x) {
      if (x == x1) return e1;
      if (x == x2) return e2;
      x2 = x1;
      e2 = e1;
      x1 = x;
      e1 = pu::EIB(x);
      return e1;
    };
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(cells[i]);
      const float top = in.parTop[k];
      // Light below the dark limit at the top face leaves the factor 0,
      // whatever the integral would give: no integral to take.
      if (top < kDarkLimit) continue;
      const float xt = -top / IK;
      const float xb = -in.parBot[k] / IK;
      const float depth = in.parKd[k] * in.DZ[k];
      // A cell without thickness or extinction sees the light of its top face.
      float f;
      if (depth > 0.0f) {
        const float et = eib(xt);
        f = (eib(xb) - et) / depth + 1.0f;
      } else {
        f = static_cast<float>(1.0 - std::exp(static_cast<double>(xt)));
      }
      if (f < kDarkLimit) f = 0.0f;
      out[i] = f;
    }
  } else if (algt == kInhibited) {
    const double Ist = bc.Ist[s];
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(cells[i]);
      const float depth = in.parKd[k] * in.DZ[k];
      const float eb = static_cast<float>(std::exp(1.0 - in.parBot[k] / Ist));
      const double et = std::exp(1.0 - in.parTop[k] / Ist);
      out[i] = depth > 0.0f ? static_cast<float>((eb - et) / depth) : static_cast<float>(in.parTop[k] / Ist * et);
    }
    // Only this response can fall below 0: the saturating one is 0 or at
    // least the dark limit.
    for (std::size_t i = 0; i < n; ++i) {
      if (out[i] < 0.0f) out[i] = 0.0f;
    }
  }
}

void PHYTOYCC(peluna::Model& m, int g, std::span<const float> fT, std::span<const float> B,
              std::optional<std::span<const float>> IC) {
  // In carbon units the biomass is carbon: its ratio stays 1.
  if (m.config.CorChla > kChlorophyllCurrency) return;
  const auto s = static_cast<std::size_t>(g - 1);
  const auto& bc = m.params.biocon;
  const auto& ph = m.params.phyto;
  float& Ycc = m.params.biocon.Ycc[s];
  const std::size_t n = B.size();
  if (IC) {
    float sum = 0.0f;
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (B[i] != 0.0f) {
        sum += (*IC)[i] * m.phyto.phytoUnitFactor / B[i];
        ++count;
      }
    }
    // No cell with biomass: the ratio of the previous step stands.
    if (count > 0) Ycc = sum / static_cast<float>(count);
  } else if (!m.phyto.fixedYcc[s]) {
    float S = 0.0f;
    for (std::size_t i = 0; i < n; ++i) S += fT[i];
    const auto cellCount = static_cast<float>(n);
    const float denominator = S * ph.Pmax[s] * 2.7183f;
    // Without any temperature response or growth the model has no value:
    // the ratio of the previous step stands.
    if (denominator != 0.0f && std::isfinite(denominator)) {
      if (bc.algt[s] == kSaturating) {
        Ycc = (ph.KCa[s] * 0.001f * 720.0f * 2.5f * bc.IK[s] * 0.9642f * cellCount) / denominator;
      } else if (bc.algt[s] == kInhibited) {
        Ycc = (ph.KCa[s] * 0.001f * 720.0f * bc.Ist[s] * 0.9642f * cellCount) / denominator;
      }
    }
  }
  if (m.config.CorChla == kChlorophyllCurrency) {
    if (Ycc < kYccFloor) Ycc = kYccFloor;
    if (Ycc > kYccCeiling) Ycc = kYccCeiling;
  }
}

ZLT_WIDE_VECTORS
void stages::LimitationAndGrowth(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                 const PhytoGroup& grp) {
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  const std::size_t s = grp.slot();
  const auto& cols = m.cols;
  const auto& a3d = m.WQ3D.a3d;
  const float f = m.phyto.phytoUnitFactor;
  const float minB = m.phyto.phytoMinBiomass[s];
  const int nutSlot = peluna_params::kNutSlotPhyto + grp.g - 1;
  auto fT = First(w.fT, n), fN = First(w.fN, n), fP = First(w.fP, n), fSi = First(w.fSi, n);
  auto fLight = First(w.fLight, n), fChem = First(w.fChem, n), fNfix = First(w.fNfix, n);
  auto growth = First(w.growthRate, n), B = First(w.B, n);
  auto a = First(w.a, n), b = First(w.b, n), c = First(w.c, n);
  const int colB = cols.colPhyto[static_cast<std::size_t>(grp.i)];
  // The state columns the stages read per listed cell.
  auto gather = [&](std::span<float> out, int column) { stages::GatherColumn(out, m.WQ3D.a3d, column, cells); };
  gather(B, colB);
  // The internal forms read the store ratio where the biomass is above its
  // minimum; at or below it the external form (in c) stands, and no form
  // without biomass.
  auto storeRatio = [&](int column) {
    for (std::size_t k = 0; k < n; ++k) a[k] = B[k] > minB ? a3d(cells[k], column) * f / B[k] : 0.0f;
  };
  auto externalAtMinimum = [&](std::span<float> limit) {
    for (std::size_t k = 0; k < n; ++k) {
      if (!(B[k] > minB)) limit[k] = B[k] > 0.0f ? c[k] : 0.0f;
    }
  };

  // Stage 1: temperature, kept per cell while its temperature stays, shared
  // down a run of cells at one temperature.
  const auto& tp = m.params.temperature;
  const int tSlot = peluna_params::kTempSlotPhyto + grp.g - 1;
  ListedResponsesByEight(fT, m.phyto.temperatureFactors.growth[s], pu::TemperatureKeyOf(tp, tSlot), cells,
                         in.temperature, [&](float T) { return pu::FTNKept(tp, tSlot, T); });
  StageLine(m, "temperature limitation OK");

  // Stage 2: the carbon to chlorophyll-a ratio, which every later stage reads.
  const int icCol = grp.IC != 0 ? cols.colIC[static_cast<std::size_t>(grp.IC - 1)] : 0;
  if (icCol != 0) {
    gather(a, icCol);
    PHYTOYCC(m, grp.g, fT, B, std::span<const float>(a));
  } else {
    PHYTOYCC(m, grp.g, fT, B, std::nullopt);
  }

  // Stages 3 and 5: nitrogen and phosphorus, from the internal ratio where
  // the biomass is above its minimum, else from the water.
  const auto NH4 = First(w.NH4, n), NO3 = First(w.NO3, n), PO4 = First(w.PO4, n);
  if (grp.IN == 0) {
    pu::FN(fN, m.params.nutrient, nutSlot, std::nullopt, NH4, NO3);
  } else {
    pu::FN(c, m.params.nutrient, nutSlot, std::nullopt, NH4, NO3);
    storeRatio(cols.colIN[static_cast<std::size_t>(grp.IN - 1)]);
    pu::FN(fN, m.params.nutrient, nutSlot, std::span<const float>(a));
    externalAtMinimum(fN);
  }
  StageLine(m, "nitrogen limitation OK");

  // Stage 4: a nitrogen fixer is free of nitrogen limitation; what it lacked
  // is its ability to fix.
  if (grp.NF != 0) {
    StageLine(m, "no nitrogen limitation (nitrogen fixer)");
    for (std::size_t k = 0; k < n; ++k) {
      fNfix[k] = 1.0f - fN[k];
      fN[k] = 1.0f;
    }
    StageLine(m, "nitrogen fixation ability calculated OK");
  }

  if (grp.IP == 0) {
    pu::FP(fP, m.params.nutrient, nutSlot, std::nullopt, PO4);
  } else {
    pu::FP(c, m.params.nutrient, nutSlot, std::nullopt, PO4);
    storeRatio(cols.colIP[static_cast<std::size_t>(grp.IP - 1)]);
    pu::FP(fP, m.params.nutrient, nutSlot, std::span<const float>(a));
    externalAtMinimum(fP);
  }
  StageLine(m, "phosphorus limitation OK");

  // Stage 6: silica.
  if (m.sw.simSilica) {
    pu::FSI(fSi, m.params.nutrient, grp.g - 1, First(w.SiO2, n));
    StageLine(m, "silica limitation OK");
  } else {
    std::fill(fSi.begin(), fSi.end(), 1.0f);
  }

  // Stage 7: light, or the internal carbon between its daily bounds.
  if (icCol == 0) {
    PHYTOLIGHT(fLight, m, in, grp.g, cells);
    StageLine(m, "light limitation OK");
  } else {
    MINMAX_IC(m, in, cells, grp, fT);
    StageLine(m, "Diurnal carbon set OK");
    const auto t = static_cast<std::size_t>(grp.IC - 1);
    gather(a, icCol);
    gather(b, cols.colCN[t]);
    gather(c, cols.colCX[t]);
    pu::FCHLA(fLight, a, b, c);
    StageLine(m, "carbon limitation OK");
  }

  // Stage 8: geochemical components; without them the factor is 1, which
  // leaves the growth rate as it is: no factor to take.
  const bool chemistry = m.sw.simOrgChm;
  if (chemistry) peluna_geochem::CALCPHYTOCHMLIMITATION(fChem, m, cells, grp.g);

  // Stage 9: the series values of the group selected for the series.
  auto& series = m.phyto.series;
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool selected = m.phyto.gsDefaulted || grp.g == m.config.gs;
  if (selected && in.isPrintStep && ts < n) {
    series.fN = fN[ts];
    series.fP = fP[ts];
    series.fLight = fLight[ts];
    series.fT = fT[ts];
    series.fSi = fSi[ts];
    if (m.config.itsf) {
      series.fNMean = ListMean(m, cells, [&](std::size_t k) { return fN[k]; });
      series.fPMean = ListMean(m, cells, [&](std::size_t k) { return fP[k]; });
      series.fLightMean = ListMean(m, cells, [&](std::size_t k) { return fLight[k]; });
      series.fTMean = ListMean(m, cells, [&](std::size_t k) { return fT[k]; });
      series.fSiMean = ListMean(m, cells, [&](std::size_t k) { return fSi[k]; });
    }
    if (icCol != 0) {
      const auto t = static_cast<std::size_t>(grp.IC - 1);
      series.CX = a3d(cells[ts], cols.colCX[t]);
      series.CN = a3d(cells[ts], cols.colCN[t]);
    }
  }

  // Stage 10: the gross growth rate, with the minimum of the limitations
  // taken in the order N, P, Si (and light, where it acts inside the
  // minimum) in the same sweep.
  const float Pmax = m.params.phyto.Pmax[s];
  const bool lightOutside = icCol == 0 && m.phyto.lightOutsideMin[s] == 1;
  const float* const x[] = {fT.data(), fN.data(), fP.data(), fSi.data(), fLight.data(), fChem.data()};
  float* const r = growth.data();
  if (lightOutside) {
    chemistry ? GrowthRates<true, true>(r, x[0], x[1], x[2], x[3], x[4], x[5], n, Pmax)
              : GrowthRates<true, false>(r, x[0], x[1], x[2], x[3], x[4], x[5], n, Pmax);
  } else {
    chemistry ? GrowthRates<false, true>(r, x[0], x[1], x[2], x[3], x[4], x[5], n, Pmax)
              : GrowthRates<false, false>(r, x[0], x[1], x[2], x[3], x[4], x[5], n, Pmax);
  }
  if (grp.NF != 0) {
    const float red = m.params.phyto.gthRedNFix[s];
    for (std::size_t k = 0; k < n; ++k) growth[k] = ((1.0f - fNfix[k]) * (1.0f - red) + red) * growth[k];
  }
  auto& acc = m.phyto.acc;
  if (acc.production) {
    const float Ycc = m.params.biocon.Ycc[s];
    for (std::size_t k = 0; k < n; ++k) {
      const float gpp = growth[k] * B[k] * Ycc / f;
      acc.NPP[static_cast<std::size_t>(cells[k])] += gpp;
      acc.GPP[static_cast<std::size_t>(cells[k])] += gpp;
    }
  }
  if (ts < n) series.growth = growth[ts];
  if (m.config.itsf) series.growthMean = ListMean(m, cells, [&](std::size_t k) { return growth[k]; });
  StageLine(m, "growth rate OK");
}

}  // namespace peluna_3dbiology
