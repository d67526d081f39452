// Bottom shear stress at the sediment points: a steady-current part plus a
// wind-wave part.
//
// The waves are a shallow-water wind-wave hindcast: significant height and
// period from wind speed W, fetch F and depth d,
//   H = W^2/g 0.283 tanh(0.53 (g d/W^2)^0.75) tanh(0.0125 (g F/W^2)^0.42 / tanh(...)),
//   T = 1.2 2 pi W/g tanh(0.833 (g d/W^2)^0.375) tanh(0.077 (g F/W^2)^0.25 / tanh(...)),
// the wave length from an explicit dispersion approximation, the near-bed
// orbital velocity U = pi H / (T sinh(2 pi d/L)) and the wave friction factor
// fw = exp(5.213 (ks/Ab)^0.194 - 5.977) with grain roughness ks = 2.5 D50 and
// orbital amplitude Ab. The stress is rho (u*^2 + fw U^2 / 2). All arithmetic
// is single precision; points where the wind, the wave or the near-bed motion
// vanish get no wave part.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_utilities_math.hpp"
#include "wq/core/peluna_utilities_work.hpp"
#include "wq/tracers/peluna_misc.hpp"

namespace peluna_misc {

namespace {

constexpr float kG = 9.81f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPiSq = 39.47842f;
constexpr int kSectors = 8;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

using peluna_utilities::WorkSpan;

// A power of a base that repeats from point to point, computed again only
// when the base changed: the fetch term g F / W^2 is the same at every point
// of the lake, which has one fetch and one wind.
template <class Power>
class RepeatedPower {
 public:
  float operator()(float base) {
    const auto key = std::bit_cast<std::uint32_t>(base);
    if (!set_ || key != key_) {
      set_ = true;
      key_ = key;
      value_ = Power{}(base);
    }
    return value_;
  }

 private:
  bool set_ = false;
  std::uint32_t key_ = 0;
  float value_ = 0.0f;
};

void MeanVar(std::span<const float> x, float& mean, float& var) {
  const float n = static_cast<float>(x.size());
  float sum = 0.0f;
  for (float v : x) sum += v;
  mean = sum / n;
  float s2 = 0.0f;
  for (float v : x) s2 += (v - mean) * (v - mean);
  var = s2 / n;
}

// "  <label>" and the extremes over the active points (all points when
// active is empty).
void DebugExtremes(std::ostream* out, const char* label, std::span<const float> x, std::span<const int> active,
                   bool blankAfter) {
  if (!out) return;
  float lo = 0.0f, hi = 0.0f;
  bool any = false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!active.empty() && active[i] == 0) continue;
    lo = any ? std::min(lo, x[i]) : x[i];
    hi = any ? std::max(hi, x[i]) : x[i];
    any = true;
  }
  std::string line = "  ";
  line += label;
  ffmt::AppendE(line, lo, 10, 3);
  if (blankAfter) line += ' ';
  ffmt::AppendE(line, hi, 10, 3);
  if (blankAfter) line += ' ';
  *out << line << '\n';
}

}  // namespace

void BOTTOMSHEARSTRESS(std::span<float> S, float D50, std::span<const int> c, const peluna::Model& m,
                       const CellData& cell, int vs2, peluna::TracerState& state,
                       std::optional<std::span<const float>> tau1, std::optional<std::span<const float>> tau2) {
  std::ostream* dbg = m.debug.file;
  if (dbg) *dbg << "Start bottom stress calculation...\n";
  const std::size_t n = c.size();
  const bool tovral = m.run.DriverID == peluna::kDriverTOVRAL;
  const bool itsf = m.config.itsf;
  auto& w = state.work;
  std::fill(S.begin(), S.end(), 0.0f);
  auto d = WorkSpan(w.d, n, 0.0f);
  auto H = WorkSpan(w.H, n, 0.0f);
  auto T = WorkSpan(w.T, n, 1.0f);
  auto L = WorkSpan(w.L, n, 0.0f);
  auto Wsp = WorkSpan(w.W, n, 0.0f);
  auto F = WorkSpan(w.F, n, 0.0f);
  auto U2 = WorkSpan(w.U2, n, 0.0f);
  auto fw = WorkSpan(w.fw, n, 0.0f);
  auto rho = WorkSpan(w.rho, n, 0.0f);
  auto scratch = WorkSpan(w.scratch, n, 0.0f);
  auto A = WorkSpan(w.active, n, 1);
  state.tsWaveHeight = state.tsWavePeriod = state.tsWaveLength = state.tsOrbitalVelocity = 0.0f;
  state.tsFetch = 0.0f;
  const std::size_t rep = n == 0 ? 0 : std::min(n - 1, At(std::max(vs2, 0)));

  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t ci = At(c[i]);
    d[i] = cell.LZ[At(cell.KM1[ci])];
    rho[i] = cell.density[ci];
    if (tau1 && tau2) {
      S[i] = std::sqrt((*tau1)[i] * (*tau1)[i] + (*tau2)[i] * (*tau2)[i]) / rho[i];
    } else {
      const float U = cell.uVel[ci] * cell.uVel[ci] + cell.vVel[ci] * cell.vVel[ci];
      S[i] = U;
      if (cell.DZ[ci] != 0.0f) {
        const float lg = std::log10(12.0f * cell.DZ[ci] / (2.5f * D50));
        S[i] = 0.24f * U / (8.0f * lg * lg);
      }
    }
    scratch[i] = S[i] * rho[i];
  }
  DebugExtremes(dbg, "Steady current stress OK : ", scratch, {}, true);

  // Fetch: under the lake model the diameter of a circle of the lake's
  // surface area, the same for every point; elsewhere the fetch table entry
  // of the sector the wind blows from.
  auto windX = [&](std::size_t i) { return cell.windX[At(cell.BOT2SED[At(c[i])])]; };
  auto windY = [&](std::size_t i) { return cell.windY[At(cell.BOT2SED[At(c[i])])]; };
  auto sectorOf = [&](std::size_t i) {
    const float wx = windX(i), wy = windY(i);
    const float theta = (wx == 0.0f && wy == 0.0f) ? 1.0f : std::atan2(wy, wx) + kPi;
    int k = static_cast<int>(std::floor(4.0f * theta / kPi)) + 1;
    if (k > kSectors) k -= kSectors;
    return k;
  };
  if (tovral) {
    double surfaceArea = 0.0;
    for (std::size_t j = 0; j < cell.surfCell.size(); ++j) {
      if (cell.surfCell[j] >= 0) surfaceArea += cell.PlanArea(At(cell.surfCell[j]));
    }
    const float fetch = 2.0f * std::sqrt(static_cast<float>(surfaceArea) / kPi);
    for (std::size_t i = 0; i < n; ++i) F[i] = fetch;
    state.tsFetch = fetch / 1000.0f;
    if (dbg) *dbg << "  Fetch OK\n";
  } else {
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const int p = cell.BOT2SED[At(c[i])];
      F[i] = cell.fetch[At(p) * kSectors + At(sectorOf(i) - 1)];
      sum += F[i] / 1000.0f;
    }
    if (n > 0) state.tsFetch = F[rep] / 1000.0f;
    if (itsf && n > 0) {
      state.meanFetch = sum / static_cast<float>(n);
      state.varFetch = -999.9f;
    }
    if (dbg) *dbg << "  Wind direction & Fetch OK\n";
  }

  bool anyActive = false;
  for (std::size_t i = 0; i < n; ++i) {
    Wsp[i] = std::sqrt(windX(i) * windX(i) + windY(i) * windY(i));
    if (Wsp[i] == 0.0f) A[i] = 0;
    anyActive = anyActive || A[i] != 0;
  }
  if (anyActive) {
    DebugExtremes(dbg, "Wind speed OK : ", Wsp, A, true);
    // Height.
    RepeatedPower<decltype([](float x) { return std::pow(x, 0.42f); })> fetchPower42;
    for (std::size_t i = 0; i < n; ++i) {
      if (!A[i]) continue;
      const float W2 = Wsp[i] * Wsp[i];
      const float Dstar = 0.53f * std::pow(kG * d[i] / W2, 0.75f);
      const float td = std::tanh(Dstar);
      if (tovral || td > 1.0e-4f) {
        H[i] = W2 / kG * 0.283f * td * std::tanh(0.0125f * fetchPower42(kG * F[i] / W2) / td);
      } else {
        H[i] = Dstar;
      }
      if (!(H[i] != 0.0f) || !std::isfinite(H[i])) {
        H[i] = 0.0f;
        A[i] = 0;
      }
    }
    DebugExtremes(dbg, "Wave height OK : ", H, A, false);
    state.tsWaveHeight = H[rep];
    if (itsf) MeanVar(H, state.meanWaveHeight, state.varWaveHeight);
    // Period.
    RepeatedPower<decltype([](float x) { return std::pow(x, 0.25f); })> fetchPower25;
    for (std::size_t i = 0; i < n; ++i) {
      if (!A[i]) {
        T[i] = 0.0f;
        continue;
      }
      const float W2 = Wsp[i] * Wsp[i];
      const float tt = std::tanh(0.833f * std::pow(kG * d[i] / W2, 0.375f));
      T[i] = 1.2f * kTwoPi * Wsp[i] / kG * tt * std::tanh(0.077f * fetchPower25(kG * F[i] / W2) / tt);
      if (!(T[i] != 0.0f) || !std::isfinite(T[i])) {
        T[i] = 0.0f;
        A[i] = 0;
      }
    }
    DebugExtremes(dbg, "Wave period OK : ", T, A, true);
    state.tsWavePeriod = T[rep];
    if (itsf) MeanVar(T, state.meanWavePeriod, state.varWavePeriod);
    // Length.
    for (std::size_t i = 0; i < n; ++i) {
      if (!A[i]) continue;
      const float y = kFourPiSq * d[i] / (kG * T[i] * T[i]);
      L[i] = y > 0.0f ? kTwoPi * d[i] * std::sqrt(std::tanh(y)) / y : 0.0f;
      if (L[i] == 0.0f) A[i] = 0;
    }
    DebugExtremes(dbg, "Wave length OK : ", L, A, false);
    state.tsWaveLength = L[rep];
    if (itsf) MeanVar(L, state.meanWaveLength, state.varWaveLength);
    // Deep water: no near-bed motion above 1e-6 m/s.
    for (std::size_t i = 0; i < n; ++i) scratch[i] = A[i] ? kPi * H[i] / (1.0e-6f * T[i]) : 0.0f;
    peluna_utilities::ASINH(scratch, scratch);
    for (std::size_t i = 0; i < n; ++i) {
      if (!A[i]) continue;
      const float Z = scratch[i] == 0.0f ? 1.0f : scratch[i];
      if (kTwoPi * d[i] / Z > L[i]) A[i] = 0;
    }
    // Near-bed motion.
    bool anyLeft = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!A[i]) continue;
      anyLeft = true;
      const float kd = kTwoPi * d[i] / L[i];
      const float sh = std::sinh(kd);
      const float Ab = H[i] / (2.0f * sh);
      fw[i] = std::exp(5.213f * std::pow(2.5f * D50 / Ab, 0.194f) - 5.977f);
      const float U = kPi * H[i] / (T[i] * sh);
      U2[i] = U * U;
    }
    if (anyLeft) DebugExtremes(dbg, "Orbital velocity OK : ", U2, A, true);
    state.tsOrbitalVelocity = std::sqrt(U2[rep]);
    if (itsf) MeanVar(U2, state.meanOrbitalVelSq, state.varOrbitalVelSq);
  }

  for (std::size_t i = 0; i < n; ++i) S[i] = rho[i] * (S[i] + 0.5f * fw[i] * U2[i]);
  if (n > 0) state.tsBottomStress = S[rep];
  if (itsf && n > 0) MeanVar(S.first(n), state.meanBottomStress, state.varBottomStress);
  if (dbg) {
    float lo = n > 0 ? *std::min_element(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(n)) : 0.0f;
    float hi = n > 0 ? *std::max_element(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(n)) : 0.0f;
    *dbg << "  Minimum bottom stress = " << ffmt::E(lo, 10, 3) << '\n'
         << "  Maximum bottom stress = " << ffmt::E(hi, 10, 3) << '\n'
         << "Shear stress calculated OK\n\n";
  }
}

}  // namespace peluna_misc
