// Fecal pellets on the sediment: what the consumers of the water column laid
// on the bed in the step joins the settled labile organic matter.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

constexpr float kMissing = -99.9f;

int Labile(const std::vector<int>& pair) { return pair.empty() ? 0 : pair[peluna::kLabile]; }

// A labile pool and its pellet slot.
struct Pair {
  int column, slot;
  float* deposit;  // the time-series value, P and N only
  float* integrated;
  const char* done;
};

constexpr std::size_t kLook = 8;

// The three pools' columns of the settled store and their pellet slots of
// the step buffer, each from point 0, with the strides of the two tables.
struct DepositWalk {
  double* to[3];
  const float* from[3];
  std::size_t sedStride, bufStride;
};

// Whether the areas from first to last are all +0, every bit clear.
inline __attribute__((always_inline)) bool NoBed(const float* areas, std::size_t first, std::size_t last) {
  std::uint32_t bits = 0;
  for (std::size_t p = first; p < last; ++p) bits |= std::bit_cast<std::uint32_t>(areas[p]);
  return bits == 0;
}

// The deposits of the points from first to last.
inline __attribute__((always_inline)) void Deposit(const DepositWalk& w, const float* areas, std::size_t first,
                                                   std::size_t last) {
  double* const to0 = w.to[0];
  double* const to1 = w.to[1];
  double* const to2 = w.to[2];
  const float* const from0 = w.from[0];
  const float* const from1 = w.from[1];
  const float* const from2 = w.from[2];
  const std::size_t sedStride = w.sedStride, bufStride = w.bufStride;
  for (std::size_t p = first; p < last; ++p) {
    const float area = areas[p];
    to0[p * sedStride] += static_cast<double>(from0[p * bufStride]) * area;
    to1[p * sedStride] += static_cast<double>(from1[p * bufStride]) * area;
    to2[p * sedStride] += static_cast<double>(from2[p * bufStride]) * area;
  }
}

// Every point's deposits of three pools, in one walk over the points: each
// entry gains the same product, in the same order, as in a walk per pool,
// since the deposits are read from the step buffer alone. A point without
// bed (an area of +0) gains its deposit times +0, which leaves its store as
// it is: only the water above a point lays pellets on it, and the step
// starts with none. Most of a lake's points lie above the water, in
// stretches: kLook of them at a time are passed over when all their areas
// are +0.
void DepositPlain(const DepositWalk& w, const float* areas, std::size_t n) {
  for (std::size_t first = 0; first < n; first += kLook) {
    const std::size_t last = std::min(first + kLook, n);
    if (!NoBed(areas, first, last)) Deposit(w, areas, first, last);
  }
}
#if defined(__GNUC__) && defined(__x86_64__)
#define INTEGRALS_WIDE_LOOK 1
// The same walk, whose look at kLook areas is one load of the wide vector
// instructions: the deposits take the same arithmetic in the same order (no
// fused multiply-add).
[[gnu::target("avx2")]] void DepositWide(const DepositWalk& w, const float* areas, std::size_t n) {
  for (std::size_t first = 0; first < n; first += kLook) {
    const std::size_t last = std::min(first + kLook, n);
    if (last - first == kLook) {
      const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(areas + first));
      if (_mm256_testz_si256(bits, bits) != 0) continue;
    } else if (NoBed(areas, first, last)) {
      continue;
    }
    Deposit(w, areas, first, last);
  }
}
#endif

void DepositAtEveryPoint(peluna::SedTable& sed, peluna::StateTable& buf, std::span<const float> sedArea,
                         const peluna::Columns& cols, const Pair (&pairs)[3]) {
  const int rows = std::min(sed.rows(), static_cast<int>(sedArea.size()));
  if (rows <= 0) return;
  DepositWalk w{};
  for (std::size_t i = 0; i < 3; ++i) {
    w.to[i] = &sed(0, cols.SedColumnOf(pairs[i].column));
    w.from[i] = &buf(0, pairs[i].slot);
  }
  w.sedStride = static_cast<std::size_t>(sed.cols());
  w.bufStride = static_cast<std::size_t>(buf.cols());
  const auto n = static_cast<std::size_t>(rows);
#ifdef INTEGRALS_WIDE_LOOK
  if (zlt::HasWideVectors()) {
    DepositWide(w, sedArea.data(), n);
    return;
  }
#endif
  DepositPlain(w, sedArea.data(), n);
}

}  // namespace

void SEDINTEGRALS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> points) {
  auto& s = m.sediment;
  const auto& cols = m.cols;
  peluna::DebugLine(m.debug, "Start sediment vertical integrals update");
  // The pellet slots of the step buffer follow one slot per fish group:
  // carbon, nitrogen, phosphorus.
  const int first = peluna::Columns::FirstStepBufSlot(static_cast<int>(cols.colFish.size()));
  const Pair pairs[3] = {
      {Labile(cols.colPOP), first + 2, &s.fecalSedP, &s.fecalSedPi, "  POP integral update OK"},
      {Labile(cols.colPON), first + 1, &s.fecalSedN, &s.fecalSedNi, "  PON integral update OK"},
      {Labile(cols.colPOC), first, nullptr, nullptr, "  POC integral update OK"},
  };
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  const int rows = m.WQ3D.sed.rows();
  auto& sed = m.WQ3D.sed;
  auto& buf = m.WQ3F.buf;
  // Under the lake model with all three pools, one walk over the points.
  const bool oneWalk = lake && pairs[0].column > 0 && pairs[1].column > 0 && pairs[2].column > 0;
  if (oneWalk) DepositAtEveryPoint(sed, buf, ph.sedArea, cols, pairs);
  for (const Pair& x : pairs) {
    if (x.column <= 0) continue;
    const int sc = cols.SedColumnOf(x.column);
    // Each point gains only its own deposit, so the points can be updated in
    // turn.
    auto deposit = [&](int p) {
      sed(p, sc) += static_cast<double>(buf(p, x.slot)) * ph.sedArea[static_cast<std::size_t>(p)];
    };
    if (lake && !oneWalk) {
      for (int p = 0; p < rows; ++p) deposit(p);
    } else if (!lake) {
      for (const int p : points) deposit(p);
    }
    if (x.deposit != nullptr && ph.printStep) {
      const int ts = ph.tsSedPoint;
      *x.deposit = buf(ts, x.slot) * ph.sedArea[static_cast<std::size_t>(ts)];
      if (m.config.itsf) *x.integrated = kMissing;
    }
    peluna::DebugLine(m.debug, x.done);
  }
  UPDATESEDIMENTDATAARRAY(m);
  peluna::DebugLine(m.debug, "Sediment (vertical integrals) fecal pellet update OK");
  peluna::DebugLine(m.debug, "");
}

}  // namespace peluna_sediment
