// Coefficients are single-precision constants; the arithmetic runs in double
// precision and the result is stored in single precision.
#include "wq/core/peluna_utilities_water.hpp"

#include <cmath>
#include <ostream>

#include "common/console.hpp"
#include "common/widevectors.hpp"

#if defined(__GNUC__) && defined(__x86_64__)
#define PELUNA_VISCOSITY_WIDE 1
#include <immintrin.h>
#endif

namespace peluna_utilities {

double SalinityPower(float S) { return std::pow(static_cast<double>(S), 1.5f); }

double SurfaceDensity(float T, float S) { return SurfaceDensity(T, S, SalinityPower(S)); }

float DENS(float T, float S, float z) { return DensityAtDepth(T, S, z, SurfaceDensity(T, S)); }

namespace {

// mu(T) of a temperature (mPa s, returned in Pa s).
float Viscosity(float T32) {
  const double t = T32;
  double m;  // mPa s
  if (t <= 20.0) {
    m = 1.7789f - 0.0556f * t + 0.0008f * t * t;
  } else if (t <= 60.0) {
    m = 1.5471f - 0.0323f * t + 0.0002f * t * t;
  } else {
    m = 1.1026f - 0.0141f * t + 0.00006f * t * t;
  }
  return static_cast<float>(m / 1000.0);
}

// mu(T) of every temperature; whether one lies out of 0 .. 100 degC.
bool Viscosities(std::span<float> mu, std::span<const float> T) {
  bool outOfRange = false;
  for (std::size_t i = 0; i < T.size(); ++i) {
    const float T32 = T[i];
    outOfRange |= (T32 < 0.0f) | (T32 > 100.0f);
    mu[i] = Viscosity(T32);
  }
  return outOfRange;
}

#ifdef PELUNA_VISCOSITY_WIDE
// (c0 - c1 t) + (c2 t) t of four temperatures in double precision, as
// Viscosity takes each branch's polynomial.
__attribute__((target("avx2"))) inline __m256d ViscosityPolynomial4(__m256d t, float c0, float c1, float c2) {
  const __m256d lead = _mm256_sub_pd(_mm256_set1_pd(c0), _mm256_mul_pd(_mm256_set1_pd(c1), t));
  return _mm256_add_pd(lead, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(c2), t), t));
}

// Viscosity of four temperatures: every branch's polynomial, the branch of
// each temperature chosen as Viscosity chooses it (no number takes the last).
__attribute__((target("avx2"))) inline __m128 Viscosity4(__m128 T32) {
  const __m256d t = _mm256_cvtps_pd(T32);
  const __m256d cold = ViscosityPolynomial4(t, 1.7789f, 0.0556f, 0.0008f);
  const __m256d mild = ViscosityPolynomial4(t, 1.5471f, 0.0323f, 0.0002f);
  const __m256d warm = ViscosityPolynomial4(t, 1.1026f, 0.0141f, 0.00006f);
  __m256d m = _mm256_blendv_pd(warm, mild, _mm256_cmp_pd(t, _mm256_set1_pd(60.0), _CMP_LE_OQ));
  m = _mm256_blendv_pd(m, cold, _mm256_cmp_pd(t, _mm256_set1_pd(20.0), _CMP_LE_OQ));
  return _mm256_cvtpd_ps(_mm256_div_pd(m, _mm256_set1_pd(1000.0)));
}

// ViscositiesOfCells eight cells at a time (every cell index within int):
// the count of cells done; inRange cleared where one lies out of 0 .. 100.
__attribute__((target("avx2"))) std::size_t ViscositiesOfCellsWide(float* mu, const float* temp, const int* cells,
                                                                   std::size_t n, bool& inRange) {
  __m256 inside = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
    const __m256 T = _mm256_i32gather_ps(temp, c, 4);
    inside = _mm256_and_ps(inside, _mm256_and_ps(_mm256_cmp_ps(T, _mm256_setzero_ps(), _CMP_GE_OQ),
                                                 _mm256_cmp_ps(T, _mm256_set1_ps(100.0f), _CMP_LE_OQ)));
    _mm_storeu_ps(mu + i, Viscosity4(_mm256_castps256_ps128(T)));
    _mm_storeu_ps(mu + i + 4, Viscosity4(_mm256_extractf128_ps(T, 1)));
  }
  if (_mm256_movemask_ps(inside) != 0xFF) inRange = false;
  return i;
}
#endif

}  // namespace

bool ViscositiesOfCells(std::span<float> mu, std::span<const float> temp, std::span<const int> cells) {
  bool inRange = true;
  std::size_t i = 0;
#ifdef PELUNA_VISCOSITY_WIDE
  if (cells.size() >= 8 && zlt::HasWideVectors()) i = ViscositiesOfCellsWide(mu.data(), temp.data(), cells.data(), cells.size(), inRange);
#endif
  for (; i < cells.size(); ++i) {
    const float T32 = temp[static_cast<std::size_t>(cells[i])];
    inRange &= (T32 >= 0.0f) & (T32 <= 100.0f);
    mu[i] = Viscosity(T32);
  }
  return inRange;
}

void CALCVISCOSITY(std::span<float> mu, std::span<float> T, const DebugReport& debug) {
  detail::RequireLength("CALCVISCOSITY", T, mu.size());
  T = T.first(mu.size());
  // One pass as a rule: temperatures out of range are clamped and every
  // value is worked out again from the clamped ones.
  if (!Viscosities(mu, T)) return;
  constexpr const char* kLines = " FUNCTION mu_T: a temperature is out of range,\n      assuming the limit (0 or 100),\n";
  zlt::Out() << kLines;
  if (debug.file) *debug.file << kLines;
  for (float& t : T) {
    if (t < 0.0f) t = 0.0f;
    if (t > 100.0f) t = 100.0f;
  }
  (void)Viscosities(mu, T);
}

}  // namespace peluna_utilities
