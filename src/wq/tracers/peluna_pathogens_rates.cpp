// Rate coefficients of a pathogen group, per day, for a list of cells:
// growth on organic carbon with a temperature response normalised at 20 degC,
//   mu = maxRate g(T)/g(20) DOC/(KDOC + DOC),  g(T) = [c1 (T - Tmin)(1 - exp(c2 (T - Tmax)))]^2;
// dark mortality with salinity, carbon and pH terms,
//   kd = (kd20 + cS S^alpha (1 - fDOC)^beta fpH) theta^(T - 20);
// and sunlight inactivation summed over UVA, UVB and PAR with the light
// averaged over the cell, 0.0864 (kL + cS S) I fpH fDO per band.
// Single precision throughout. A quotient whose denominator vanishes gives
// the value of the empty case (no growth, no carbon effect, no oxygen
// effect, the light at the top of the cell), never NaN or infinity.
#include <cmath>

#include "wq/tracers/peluna_pathogens.hpp"

namespace peluna_pathogens {

namespace {

float TemperatureCurve(float c1, float c2, float Tmin, float Tmax, float T) {
  const float g = c1 * (T - Tmin) * (1.0f - std::exp(c2 * (T - Tmax)));
  return g * g;
}

float PHFactor(float cpH, float KpHdelta, float pHdev, float delta) {
  const float p = std::pow(pHdev, delta);
  const float denominator = KpHdelta + p;
  return denominator != 0.0f ? 1.0f + cpH * p / denominator : 1.0f;
}

}  // namespace

void CALCPATHGROWTHRATE(std::span<float> rate, float maxRate, float c1, float c2, float Tmin, float Tmax, float KDOC,
                        std::span<const float> T, std::span<const float> DOC) {
  const float g20 = TemperatureCurve(c1, c2, Tmin, Tmax, 20.0f);
  for (std::size_t i = 0; i < rate.size(); ++i) {
    rate[i] = 0.0f;
    const float fDOC = DOC[i] > 0.0f ? DOC[i] / (KDOC + DOC[i]) : 0.0f;
    const float fT = Tmin < T[i] && T[i] < Tmax && g20 != 0.0f ? TemperatureCurve(c1, c2, Tmin, Tmax, T[i]) / g20
                                                                : 0.0f;
    rate[i] = maxRate * fT * fDOC;
  }
}

void CALCPATHMORTALITYRATE(std::span<float> rate, float kd20, float cS, float cpH, float KpH, float KDOC,
                           float alpha, float beta, float delta, float theta, std::span<const float> T,
                           std::span<const float> S, std::span<const float> pHdev, std::span<const float> DOC) {
  const float KpHdelta = std::pow(KpH, delta);
  for (std::size_t i = 0; i < rate.size(); ++i) {
    const float fDOC = KDOC + DOC[i] > 0.0f ? DOC[i] / (KDOC + DOC[i]) : 0.0f;
    const float fpH = PHFactor(cpH, KpHdelta, pHdev[i], delta);
    const float kd = kd20 + cS * std::pow(S[i], alpha) * std::pow(1.0f - fDOC, beta) * fpH;
    float r = kd;
    if (T[i] - 20.0f > -61.0f) r = std::pow(theta, T[i] - 20.0f) * kd;
    rate[i] = r < 0.0f ? 0.0f : r;
  }
}

void CALCPATHLIGHTINVRATE(std::span<float> rate, const std::array<float, 3>& kL, const std::array<float, 3>& cS,
                          const std::array<float, 3>& cpH, const std::array<float, 3>& KpH,
                          const std::array<float, 3>& KDO, const std::array<float, 3>& delta,
                          std::span<const float> DO, std::span<const float> S, std::span<const float> pHdev,
                          std::span<const int> cells, const BandLight& light, std::span<const float> DZ) {
  std::fill(rate.begin(), rate.end(), 0.0f);
  for (std::size_t b = 0; b < 3; ++b) {
    const float KpHdelta = std::pow(KpH[b], delta[b]);
    for (std::size_t i = 0; i < rate.size(); ++i) {
      const std::size_t c = static_cast<std::size_t>(cells[i]);
      const float k = 0.0864f * (kL[b] + cS[b] * S[i]);
      const float I = light.light[b][c];
      const float kh = light.extinction[b][c] * DZ[c];
      // Mean light over the cell; a cell without extinction or thickness
      // keeps the light at its top (the limit of the mean).
      const float Imean = kh != 0.0f ? I * (1.0f - std::exp(-kh)) / kh : I;
      const float fDO = KDO[b] + DO[i] != 0.0f ? DO[i] / (KDO[b] + DO[i]) : 0.0f;
      rate[i] += k * Imean * PHFactor(cpH[b], KpHdelta, pHdev[i], delta[b]) * fDO;
    }
  }
  for (float& r : rate) {
    if (r < 0.0f) r = 0.0f;
  }
}

}  // namespace peluna_pathogens
