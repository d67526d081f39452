// Recruitment and spawning of the fish classes. The configured groups, in
// list order, form a chain of size or age classes: every step each class
// passes a share Krecruit dt of its biomass and numbers to the next, and
// inside the spawning window (days of the year, both ends included, never
// wrapping over the new year) the last class gives a share Kspawn dt of its
// biomass to the first, which gains fishletDensity new fish per unit of it.
// Both act on the new biomass and numbers that the fish step leaves in the
// fish columns of WQ3F.
#include <algorithm>

#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"

namespace peluna_3dbiology {

namespace {

// The groups whose rates apply: with three classes group 1 recruits and
// gives the fishlet density and group 3 spawns; with two, the smaller and
// the larger configured group number.
struct RateGroups {
  int recruit = 1, spawn = 3, fishlet = 1;
};

RateGroups RatesOf(const std::vector<int>& afsh) {
  if (afsh.size() != 2) return {};
  const int lo = std::min(afsh[0], afsh[1]), hi = std::max(afsh[0], afsh[1]);
  return {lo, hi, lo};
}

std::size_t Slot(int g) { return static_cast<std::size_t>(g - 1); }

void Line(const peluna::Model& m, std::string_view text) {
  if (m.debug.file == nullptr || m.debug.currentStep <= 0) return;
  *m.debug.file << "  " << text << '\n';
}

}  // namespace

void FISHRECRUITMENT(peluna::Model& m, Cells cells) {
  const auto& cols = m.cols;
  const std::size_t nfsh = cols.colFish.size();
  if (nfsh < 2) return;
  Line(m, " start fish recruitment");
  const float f = m.params.fish.Krecruit[Slot(RatesOf(m.config.afsh).recruit)] * m.run.DTday;
  auto& F = m.WQ3F.a3d;
  for (std::size_t k = 0; k + 1 < nfsh; ++k) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int r = static_cast<int>(i);
      const float recruit = f * F(r, cols.colFish[k]);
      const float moved = f * F(r, cols.colNFish[k]);
      F(r, cols.colNFish[k]) -= moved;
      F(r, cols.colNFish[k + 1]) += moved;
      F(r, cols.colFish[k]) -= recruit;
      F(r, cols.colFish[k + 1]) += recruit;
    }
  }
  Line(m, " fish recruitment OK");
}

void FISHSPAWNING(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  const auto& cols = m.cols;
  const std::size_t nfsh = cols.colFish.size();
  if (nfsh < 2) return;
  const auto& f = m.params.fish;
  const float day = in.wqDayOfYear;
  if (day < f.jdStartSpawning || day > f.jdEndSpawning) {
    Line(m, "not valid fish spawning period ");
    return;
  }
  Line(m, " start fish spawning");
  const RateGroups rates = RatesOf(m.config.afsh);
  const float k = f.Kspawn[Slot(rates.spawn)] * m.run.DTday;
  const float density = f.fishletDensity[Slot(rates.fishlet)];
  auto& F = m.WQ3F.a3d;
  const int first = cols.colFish.front(), last = cols.colFish.back();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int r = static_cast<int>(i);
    const float spawn = k * F(r, last);
    F(r, first) += spawn;
    F(r, last) -= spawn;
    F(r, cols.colNFish.front()) += spawn * density;
  }
  Line(m, " fish spawning OK");
}

}  // namespace peluna_3dbiology
