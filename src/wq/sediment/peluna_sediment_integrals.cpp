// Fecal pellets on the sediment: what the consumers of the water column laid
// on the bed in the step joins the settled labile organic matter.
#include <cstddef>
#include <span>
#include <vector>

#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

constexpr float kMissing = -99.9f;

int Labile(const std::vector<int>& pair) { return pair.empty() ? 0 : pair[peluna::kLabile]; }

}  // namespace

void SEDINTEGRALS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> points) {
  auto& s = m.sediment;
  const auto& cols = m.cols;
  peluna::DebugLine(m.debug, "Start sediment vertical integrals update");
  // The pellet slots of the step buffer follow one slot per fish group:
  // carbon, nitrogen, phosphorus.
  const int first = peluna::Columns::FirstStepBufSlot(static_cast<int>(cols.colFish.size()));
  struct Pair {
    int column, slot;
    float* deposit;  // the time-series value, P and N only
    float* integrated;
    const char* done;
  };
  const Pair pairs[] = {
      {Labile(cols.colPOP), first + 2, &s.fecalSedP, &s.fecalSedPi, "  POP integral update OK"},
      {Labile(cols.colPON), first + 1, &s.fecalSedN, &s.fecalSedNi, "  PON integral update OK"},
      {Labile(cols.colPOC), first, nullptr, nullptr, "  POC integral update OK"},
  };
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  const int rows = m.WQ3D.sed.rows();
  auto& sed = m.WQ3D.sed;
  const auto& buf = m.WQ3F.buf;
  for (const Pair& x : pairs) {
    if (x.column <= 0) continue;
    const int sc = cols.SedColumnOf(x.column);
    // Each point gains only its own deposit, so the points can be updated in
    // turn.
    auto deposit = [&](int p) { sed(p, sc) += buf(p, x.slot) * ph.sedArea[static_cast<std::size_t>(p)]; };
    if (lake) {
      for (int p = 0; p < rows; ++p) deposit(p);
    } else {
      for (const int p : points) deposit(p);
    }
    if (x.deposit != nullptr && ph.printStep) {
      const int ts = ph.tsSedPoint;
      *x.deposit = buf(ts, x.slot) * ph.sedArea[static_cast<std::size_t>(ts)];
      if (m.config.itsf) *x.integrated = kMissing;
    }
    peluna::DebugLine(m.debug, x.done);
  }
  UPDATESEDIMENTDATAARRAY(m, !m.hw.settf);
  peluna::DebugLine(m.debug, "Sediment (vertical integrals) fecal pellet update OK");
  peluna::DebugLine(m.debug, "");
}

}  // namespace peluna_sediment
