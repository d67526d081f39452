// Temperature response (an exponential in theta with a fitted
// high-temperature branch) and the Monod, internal-store and bounded-store
// forms of the nutrient limitations. The per-cell limitation loops are
// also built for the wide vector instructions (the same operations on each
// cell, so the same values).
#include "wq/core/peluna_utilities_limits.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/widevectors.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

namespace pp = peluna_params;
using detail::RequireLength;
using detail::RequireSlot;

namespace {

// Reference temperature [degC] of the response: the jellyfish rates are
// given at 25 degC, every other group's at 20 degC.
double ReferenceTemperature(int g) { return g == pp::kTempSlotJellyfish ? 25.0 : 20.0; }

// power(v, x) is pow(v, x): the plain call or a memo of it.
template <class Power>
double Response(const pp::TemperatureParams& p, int g, double T, Power power) {
  const double v = p.vT[g];
  const double dT = T - ReferenceTemperature(g);
  double fT;
  if (g == pp::kTempSlotSeagrass && T < p.Topt[g]) {
    fT = std::pow(static_cast<double>(p.c) * v, dT);
  } else if (g != pp::kTempSlotSeagrass && T < p.Tsta[g]) {
    fT = power(v, dT);
  } else {
    fT = power(v, dT) - std::pow(v, static_cast<double>(p.k[g]) * (T - p.a[g])) + p.b[g];
  }
  if (T > p.Tmax[g]) fT = 0.0;
  return fT;
}

double Response(const pp::TemperatureParams& p, int g, double T) {
  return Response(p, g, T, [](double v, double x) { return std::pow(v, x); });
}

// pow(v, x), kept for the arguments of recent calls: an entry is replaced by
// a later pair of arguments that falls on its place.
class PowerMemo {
 public:
  double operator()(double v, double x) {
    const auto vb = std::bit_cast<std::uint64_t>(v);
    const auto xb = std::bit_cast<std::uint64_t>(x);
    // Theta and a temperature come in single precision: as doubles their
    // lowest 29 bits are clear. The place is taken from the bits above them,
    // mixed by a multiplication.
    Entry& e = entries_[((xb ^ vb) >> 29) * 0x9E3779B97F4A7C15ull >> (64 - kPlaceBits)];
    if (e.x != xb || e.v != vb || !e.held) {
      e.v = vb;
      e.x = xb;
      e.value = std::pow(v, x);
      e.held = true;
    }
    return e.value;
  }

 private:
  static constexpr int kPlaceBits = 8;
  struct Entry {
    std::uint64_t v = 0, x = 0;  // the arguments, as bits
    double value = 0.0;
    bool held = false;
  };
  std::array<Entry, std::size_t{1} << kPlaceBits> entries_{};
};

// One memo for every caller of the thread: it holds nothing but values of
// pow, so no caller's result depends on what another asked before.
thread_local PowerMemo keptPowers;

// Internal-store form: (1 - Xmin/X) Xmax / (Xmax - Xmin) for a store of at
// least its minimum, 0 for an empty store or one below the minimum.
// Both forms are taken unconditionally and the branch is a select, so that
// the per-cell loops run on vectors (a discarded quotient may be Inf or NaN).
double StoreForm(double X, double Xmin, double Xmax) {
  const double f = (1.0 - Xmin / X) * Xmax / (Xmax - Xmin);
  return (X > 0.0 && X >= Xmin) ? f : 0.0;
}

double AtLeastZero(double f) { return f < 0.0 ? 0.0 : f; }

// FiniteOrZero as a select in double precision before the one conversion
// (the same values: a finite double within float range, else 0).
float FiniteOrZeroSelect(double value) {
  const double kept = std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()) ? value : 0.0;
  return static_cast<float>(kept);
}

}  // namespace

float FTN(const pp::TemperatureParams& p, int g, float T) {
  RequireSlot("FTN", g, pp::kNumTempSlots);
  return static_cast<float>(Response(p, g, T));
}

float FTNKept(const pp::TemperatureParams& p, int g, float T) {
  RequireSlot("FTN", g, pp::kNumTempSlots);
  return static_cast<float>(Response(p, g, T, [](double v, double x) { return keptPowers(v, x); }));
}

void FTN(std::span<float> fT, const pp::TemperatureParams& p, int g, CellValues T) {
  RequireSlot("FTN", g, pp::kNumTempSlots);
  RequireLength("FTN", T, fT.size());
  for (std::size_t i = 0; i < fT.size(); ++i) fT[i] = static_cast<float>(Response(p, g, T[i]));
}

ZLT_WIDE_VECTORS void FN(std::span<float> fN, const pp::NutrientParams& p, int g, OptionalCellValues IN,
                         OptionalCellValues A, OptionalCellValues B) {
  RequireSlot("FN", g, pp::kNumNutrientSlots);
  const std::size_t n = fN.size();
  if (A.has_value() != B.has_value()) detail::MissingArgument("FN", A ? "B" : "A");
  if (A) {
    RequireLength("FN", *A, n);
    RequireLength("FN", *B, n);
    const double No = p.No[g];
    const double KN = p.KN[g];
    for (std::size_t i = 0; i < n; ++i) {
      const double N = static_cast<double>((*A)[i]) + (*B)[i];
      fN[i] = FiniteOrZeroSelect(AtLeastZero((N - No) / (N - No + KN)));
    }
    return;
  }
  if (!IN) detail::MissingArgument("FN", "IN");
  RequireLength("FN", *IN, n);
  const double INmin = p.INmin[g];
  const double INmax = p.INmax[g];
  const float* in = IN->data();
  for (std::size_t i = 0; i < n; ++i) {
    fN[i] = FiniteOrZeroSelect(AtLeastZero(StoreForm(in[i], INmin, INmax)));
  }
}

ZLT_WIDE_VECTORS void FP(std::span<float> fP, const pp::NutrientParams& p, int g, OptionalCellValues IP,
                         OptionalCellValues PO4) {
  RequireSlot("FP", g, pp::kNumNutrientSlots);
  const std::size_t n = fP.size();
  if (PO4) {
    RequireLength("FP", *PO4, n);
    const double Po = p.Po[g];
    const double KP = p.KP[g];
    for (std::size_t i = 0; i < n; ++i) {
      const double P = (*PO4)[i];
      fP[i] = FiniteOrZeroSelect(P / (P - Po + KP));
    }
    return;
  }
  if (!IP) detail::MissingArgument("FP", "IP");
  RequireLength("FP", *IP, n);
  const double IPmin = p.IPmin[g];
  const double IPmax = p.IPmax[g];
  const float* ip = IP->data();
  for (std::size_t i = 0; i < n; ++i) fP[i] = FiniteOrZeroSelect(StoreForm(ip[i], IPmin, IPmax));
}

ZLT_WIDE_VECTORS void FSI(std::span<float> fSi, const pp::NutrientParams& p, int g, CellValues Si) {
  RequireSlot("FSI", g, pp::kNumPhytoGroups);
  RequireLength("FSI", Si, fSi.size());
  if (g < pp::kFirstDiatomGroup) {
    for (float& f : fSi) f = 1.0f;
    return;
  }
  const double Sio = p.Sio[g];
  const double KSi = p.KSi[g];
  for (std::size_t i = 0; i < fSi.size(); ++i) {
    const double S = Si[i];
    fSi[i] = FiniteOrZeroSelect((S - Sio) / (S - Sio + KSi));
  }
}

void FCHLA(std::span<float> f, CellValues X, CellValues Xmin, CellValues Xmax) {
  const std::size_t n = f.size();
  RequireLength("FCHLA", X, n);
  RequireLength("FCHLA", Xmin, n);
  RequireLength("FCHLA", Xmax, n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = X[i];
    const double lo = Xmin[i];
    double hi = Xmax[i];
    if (lo < hi && hi < x) hi = x;  // a store above its upper bound is fully replete
    double v = 0.0;
    if (x != 0.0 && hi != lo) v = (1.0 - lo / x) * hi / (hi - lo);
    if (v < 0.0) v = 0.0;
    if (v > 1.0) v = 1.0;
    f[i] = static_cast<float>(v);
  }
}

ZLT_WIDE_VECTORS void PN(std::span<float> pNH4, const pp::NutrientParams& p, int g, CellValues NH4,
                         CellValues NO3) {
  RequireSlot("PN", g, pp::kNumNutrientSlots);
  const std::size_t n = pNH4.size();
  RequireLength("PN", NH4, n);
  RequireLength("PN", NO3, n);
  const double K = p.KN[g];
  for (std::size_t i = 0; i < n; ++i) {
    const double a = NH4[i];
    const double b = NO3[i];
    // Without nitrate (and no half-saturation constant to keep the
    // denominators apart) ammonium is the only nitrogen on offer: 1, the
    // value the formula gives without nitrate whenever K > 0. The formula is
    // taken in every cell and then selected, so that the loop runs on vectors.
    const double f = a * b / ((a + K) * (b + K)) + a * K / ((a + b) * (b + K));
    const double v = (b + K == 0.0) ? 1.0 : f;
    pNH4[i] = FiniteOrZeroSelect(a > 0.0 ? v : 0.0);
  }
}

namespace {

// Element-wise minimum of the vectors of `in`, taken in order. The count is
// a template argument so that the inner loop unrolls and the cells run on
// vectors.
template <std::size_t M>
void RunningMin(std::string_view routine, std::span<float> out, const CellValues (&in)[M]) {
  for (CellValues v : in) RequireLength(routine, v, out.size());
  const float* src[M];
  for (std::size_t j = 0; j < M; ++j) src[j] = in[j].data();
  float* dst = out.data();
  const std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    float m = src[0][i];
    for (std::size_t j = 1; j < M; ++j) m = src[j][i] < m ? src[j][i] : m;
    dst[i] = m;
  }
}

}  // namespace

void MIN2(std::span<float> out, CellValues a, CellValues b) {
  const CellValues in[] = {a, b};
  RunningMin("MIN2", out, in);
}

void MIN3(std::span<float> out, CellValues a, CellValues b, CellValues c) {
  const CellValues in[] = {a, b, c};
  RunningMin("MIN3", out, in);
}

void MIN4(std::span<float> out, CellValues a, CellValues b, CellValues c, CellValues d) {
  const CellValues in[] = {a, b, c, d};
  RunningMin("MIN4", out, in);
}

}  // namespace peluna_utilities
