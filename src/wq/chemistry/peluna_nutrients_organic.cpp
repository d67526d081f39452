// Organic phosphorus and nitrogen: particulate matter decomposes into the
// dissolved pool of the same pool number and is resuspended from the
// sediment; dissolved matter mineralises into phosphate and ammonium. The
// breakdown is bacterial (temperature, oxygen and, with bacteria, biomass),
// computed from the start-of-step state and limited to what the closed value
// holds. P and N are twins that differ only in their columns and constants.
#include <algorithm>
#include <string_view>

#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_nutrients {

namespace {

using namespace detail;

struct OrganicElement {
  const std::vector<int>& particulate;  // colPOP or colPON
  const std::vector<int>& dissolved;    // colDOP or colDON
  int mineral;                          // colPO4 or colNH4
  const peluna_params::PoolArray& particulateRate;  // per day
  const peluna_params::PoolArray& dissolvedRate;    // per day
  peluna::TsPair& decomp;
  peluna::TsPair& resus;
  std::array<float, 2>& resusMass;
  peluna::TsPair& mineralised;
  // Debug lines.
  std::string_view startPOM, decompOK, resusOK, pomOK, startDOM, minOK, domOK;
};

OrganicElement Phosphorus(peluna::Model& m) {
  auto& s = m.nutrients.nut;
  return {m.cols.colPOP, m.cols.colDOP, m.cols.colPO4, m.params.cnp.POPmax, m.params.cnp.DOPmax,
          s.POPDecomp,   s.POPResus,    s.POPResusMass,  s.DOPMin,
          "Start POP updates", "     POP decomposition OK", "    POP resuspension OK", "    POP update OK",
          "Start DOP updates", "     DOP->PO4 mineralization OK", "DOP update OK"};
}

OrganicElement Nitrogen(peluna::Model& m) {
  auto& s = m.nutrients.nut;
  return {m.cols.colPON, m.cols.colDON, m.cols.colNH4, m.params.cnp.PONmax, m.params.cnp.DONmax,
          s.PONDecomp,   s.PONResus,    s.PONResusMass,  s.DONMin,
          "Start PON updates", "     PON decomposition OK", "    PON resuspension OK", "    PON update OK",
          "Start DON updates", "     DON->NH4 mineralization OK", "DON update OK"};
}

void Particulate(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                 std::span<const int> sedPoints, const OrganicElement& el, const OrganicFactors& factors,
                 float stressBound) {
  auto& w = m.nutrients.work;
  const std::size_t n = cells.size();
  Debug(m, el.startPOM);
  const auto& rp = m.resuspension;
  for (int p = 0; p < m.cols.nPOM; ++p) {
    const auto pool = static_cast<std::size_t>(p);
    const int col = el.particulate[pool];
    const float sc = m.params.cnp.tcPOM[pool];
    // Below the critical stress, as the bottom is most of the time, or
    // without a rate, the bed lifts nothing and the breakdown adds its +0.
    const bool quiet = SettledStaysPut(m, col, rp.alpPOM[pool], sc, rp.KTPOM[pool], stressBound);
    auto D = Unfilled(w.c, n);  // every entry set by the breakdown
    Breakdown(m, cells, col, el.dissolved[pool], el.particulateRate[pool], factors.Particulate(pool), quiet, D);
    if (ph.printStep) {
      auto neg = WorkSpan(w.d, n);
      for (std::size_t i = 0; i < n; ++i) neg[i] = -D[i];
      Record(el.decomp[pool], m, cells, neg, ph.tsPos);
    }
    Debug(m, el.decompOK);

    // Resuspension of the settled matter into the bottom cells.
    auto added = Unfilled(w.d, n);
    if (!quiet) {
      ResuspendSettled(m, ph, cells, sedPoints, col, rp.alpPOM[pool], sc, rp.KTPOM[pool], stressBound, added);
    } else if (ph.printStep) {
      std::fill(added.begin(), added.end(), 0.0f);  // the quiet bed lifts nothing
    }
    if (ph.printStep) {
      Record(el.resus[pool], m, cells, added, ph.tsBotPos);
      const auto b = static_cast<std::size_t>(cells[static_cast<std::size_t>(ph.tsBotPos)]);
      const int point = ph.BOT2SED[b];
      el.resusMass[pool] = point >= 0 ? added[static_cast<std::size_t>(ph.tsBotPos)] *
                                            ph.sedArea[static_cast<std::size_t>(point)] * ph.DZ[b]
                                      : 0.0f;
    }
    Debug(m, el.resusOK);
  }
  Debug(m, el.pomOK);
}

void Dissolved(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, const OrganicElement& el,
               const OrganicFactors& factors) {
  auto& w = m.nutrients.work;
  const std::size_t n = cells.size();
  Debug(m, el.startDOM);
  for (int p = 0; p < m.cols.nDOM; ++p) {
    const auto pool = static_cast<std::size_t>(p);
    const int col = el.dissolved[pool];
    auto M = Unfilled(w.c, n);  // every entry set by the breakdown
    Breakdown(m, cells, col, el.mineral, el.dissolvedRate[pool], factors.Dissolved(pool), false, M);
    if (ph.printStep) Record(el.mineralised[pool], m, cells, M, ph.tsPos);
  }
  Debug(m, el.minOK);
  Debug(m, el.domOK);
  Debug(m, "");
}

}  // namespace

void CALCPOP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints) {
  Particulate(m, ph, cells, sedPoints, Phosphorus(m), OrganicBreakdownFactors(m, ph, cells),
              QuietStressBound(m, ph, sedPoints));
}

void CALCPON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints) {
  Particulate(m, ph, cells, sedPoints, Nitrogen(m), OrganicBreakdownFactors(m, ph, cells),
              QuietStressBound(m, ph, sedPoints));
}

void CALCDOP(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  Dissolved(m, ph, cells, Phosphorus(m), OrganicBreakdownFactors(m, ph, cells));
}

void CALCDON(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  Dissolved(m, ph, cells, Nitrogen(m), OrganicBreakdownFactors(m, ph, cells));
}

namespace {

// The particulate and then the dissolved pools of one element, with the
// bacterial factors of their breakdowns taken once for both.
void Organic(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints, const OrganicElement& el, float stressBound,
             const OrganicFactors& factors) {
  Particulate(m, ph, cells, sedPoints, el, factors, stressBound);
  Dissolved(m, ph, cells, el, factors);
}

void Organic(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
             std::span<const int> sedPoints, const OrganicElement& el, float stressBound) {
  Organic(m, ph, cells, sedPoints, el, stressBound, OrganicBreakdownFactors(m, ph, cells));
}

}  // namespace

namespace detail {

void OrganicPhosphorusWith(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound, const OrganicFactors& factors) {
  Organic(m, ph, cells, sedPoints, Phosphorus(m), stressBound, factors);
}

void OrganicNitrogenWith(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                         std::span<const int> sedPoints, float stressBound, const OrganicFactors& factors) {
  Organic(m, ph, cells, sedPoints, Nitrogen(m), stressBound, factors);
}

}  // namespace detail

void OrganicPhosphorus(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints) {
  Organic(m, ph, cells, sedPoints, Phosphorus(m), QuietStressBound(m, ph, sedPoints));
}

void OrganicNitrogen(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     std::span<const int> sedPoints) {
  Organic(m, ph, cells, sedPoints, Nitrogen(m), QuietStressBound(m, ph, sedPoints));
}

void OrganicPhosphorus(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       std::span<const int> sedPoints, float stressBound) {
  Organic(m, ph, cells, sedPoints, Phosphorus(m), stressBound);
}

void OrganicNitrogen(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     std::span<const int> sedPoints, float stressBound) {
  Organic(m, ph, cells, sedPoints, Nitrogen(m), stressBound);
}

}  // namespace peluna_nutrients
