// Fish eggs and larvae. Every sediment point keeps a running mean of the
// temperature of the water above it; the first time the mean (over a full
// window) exceeds the critical spawning temperature, the point's spawning
// clock starts at 1 day, and egg group g is spawned on the point in the
// first step in which the clock reaches g. Eggs develop at a rate growing
// with the temperature and all eggs of a group on a point hatch together
// when their development is complete; until then the bottom shear stress
// kills a share of them (one threshold while they are sticky, another
// afterwards). Hatched larvae enter the cell above with a full yolk reserve,
// use it at a rate growing with the temperature, are eaten at a fixed rate
// and leave the model as matured larvae once their yolk is spent.
//
// Eggs are amounts per sediment point (not per m2); the egg columns of
// WQ3F.sed take their change over the step, the larvae and yolk columns of
// WQ3F.a3d the change of the larvae and of the yolk. Larvae are
// concentrations: a hatch enters the cell above its point as its amount
// over the cell's volume, so every hatched egg becomes one larva.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"

namespace peluna_3dbiology {

using stages::DebugText;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The point of a bottom cell, or -1 for a cell that is not the bottom cell
// of its column's point.
int BottomPointOf(const peluna::BioStepInputs& in, int cell) {
  const auto c = At(cell);
  if (c >= in.bot2sed.size()) return -1;
  const int s = in.bot2sed[c];
  if (s < 0 || At(s) >= in.sed2bot.size() || in.sed2bot[At(s)] != cell) return -1;
  return s;
}

}  // namespace

void SETUPEGGSANDLARVAE(peluna::Model& m, const peluna::BioStepInputs& in) {
  auto& e = m.fish.eggs;
  const std::size_t sgrids = in.sed2bot.size();
  const std::size_t ngrids = in.temperature.size();
  const std::size_t negg = m.cols.colEgg.size();
  e.development.assign(negg * sgrids, 0.0f);
  e.tempAvg.assign(sgrids, 0.0f);
  for (std::size_t s = 0; s < sgrids; ++s) e.tempAvg[s] = in.temperature[At(in.sed2bot[s])];
  e.avgTime = m.run.DTday;
  e.spawnClock.assign(sgrids, -1.0f);
  e.active.assign(sgrids, 0);
  for (auto* v : {&e.Tpoint, &e.spawned, &e.hatched, &e.shear}) v->assign(sgrids, 0.0f);
  e.lost.assign(ngrids, 0.0f);
}

void EGGSANDLARVAE(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells points) {
  auto& e = m.fish.eggs;
  const auto& cols = m.cols;
  const auto& f = m.params.fish;
  const std::size_t negg = cols.colEgg.size();
  const std::size_t sgrids = e.tempAvg.size();
  if (e.development.size() < negg * sgrids || e.lost.size() < in.temperature.size() || points.size() > sgrids) {
    zlt::Stop("EGGSANDLARVAE:  the egg memory is not set up for " + std::to_string(sgrids) + " sediment points");
  }
  const float dt = m.run.DTday;
  DebugText(m, "Start Fish Eggs & Larvae calculation");

  // The listed points on the egg substrate, with the temperature above each.
  const auto& substrate = m.sediment.SubstrateType;
  std::size_t na = 0;
  for (int s : points) {
    if (At(s) < substrate.size() && substrate[At(s)] == 0) {
      e.active[na] = s;
      e.Tpoint[na] = in.temperature[At(in.sed2bot[At(s)])];
      ++na;
    }
  }
  if (m.debug.file != nullptr && m.debug.currentStep > 0) {
    *m.debug.file << "  Active sediment cells: " << ffmt::I(static_cast<long long>(na), 4) << "...OK\n";
  }

  // The running mean: a plain mean while the window grows, then exponential.
  const float A = e.avgTime;
  for (std::size_t i = 0; i < na; ++i) {
    float& avg = e.tempAvg[At(e.active[i])];
    avg = avg * (1.0f - dt / A) + e.Tpoint[i] * dt / A;
  }
  e.avgTime = std::min(e.avgTime + dt, f.MaxEggAvgTime);
  float warmest = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < na; ++i) warmest = std::max(warmest, e.tempAvg[At(e.active[i])]);
  zlt::Out() << " AvgTime, T5" << ffmt::ListReal(e.avgTime) << ffmt::ListReal(warmest) << '\n';

  const bool windowFull = e.avgTime >= f.MaxEggAvgTime;
  if (windowFull) {
    for (std::size_t i = 0; i < na; ++i) {
      float& clock = e.spawnClock[At(e.active[i])];
      if (clock > 0.0f) clock += dt;
    }
    for (std::size_t i = 0; i < na; ++i) {
      const auto s = At(e.active[i]);
      if (e.tempAvg[s] > f.CritSpawnTemp && e.spawnClock[s] < 0.0f) e.spawnClock[s] = 1.0f;
    }
  }

  auto& F = m.WQ3F.a3d;
  const auto& a3d = m.WQ3D.a3d;
  const int bufTaub = peluna::Columns::FirstStepBufSlot(static_cast<int>(cols.colFish.size())) + 3;
  for (std::size_t gi = 0; gi < negg; ++gi) {
    const int g = static_cast<int>(gi) + 1;
    if (m.debug.file != nullptr && m.debug.currentStep > 0) *m.debug.file << "  Egg/Larvae Group: " << ffmt::I(g, 2) << '\n';
    const int sedEgg = cols.SedColumnOf(cols.colEgg[gi]);
    const int colL = cols.colLarvae[gi], colY = cols.colYolk[gi];
    float* dev = e.development.data() + gi * sgrids;
    for (auto* v : {&e.spawned, &e.hatched, &e.shear}) std::fill(v->begin(), v->end(), 0.0f);
    double sumSpawned = 0.0, sumHatched = 0.0, sumShear = 0.0;
    for (std::size_t i = 0; i < na; ++i) {
      const int s = e.active[i];
      const float clock = e.spawnClock[At(s)];
      const float whole = std::trunc(clock);
      if (windowFull && static_cast<int>(whole) == g && clock - whole < dt) {
        e.spawned[At(s)] = f.fSpawn[gi] * f.TotalEggsSpawned * in.sedArea[At(s)];
      }
      const float E = m.WQ3D.sed(s, sedEgg);
      if (E > 0.0f) {
        dev[At(s)] += std::max(0.0f, (f.LarvalHatchCoef1 + f.LarvalHatchCoef2 * e.Tpoint[i]) * dt / 100.0f);
        if (dev[At(s)] >= 1.0f) {
          e.hatched[At(s)] = E;
          dev[At(s)] = 0.0f;
        }
      }
      // A share of the eggs per step, not per day.
      const float tau = m.WQ3F.buf(s, bufTaub);
      float kill = 0.0f;
      if (clock <= f.EggStickyTime && tau > f.EggCritShear1) {
        kill = f.EggMortCoef1 * tau;
      } else if (clock > f.EggStickyTime && tau > f.EggCritShear2) {
        kill = f.EggMortCoef2 * tau;
      }
      kill = std::min(kill, 1.0f);
      if (e.hatched[At(s)] > 0.0f) kill = 0.0f;
      e.shear[At(s)] = kill * E;
      m.WQ3F.sed(s, sedEgg) += e.spawned[At(s)] - e.hatched[At(s)] - e.shear[At(s)];
      sumSpawned += e.spawned[At(s)];
      sumHatched += e.hatched[At(s)];
      sumShear += e.shear[At(s)];
    }

    // Larvae: predation, the hatch of the point below, the yolk of the
    // hatch weighted by numbers, yolk use and maturation.
    double sumLost = 0.0, sumLarvae = 0.0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const int q = cells[k];
      const float L = a3d(q, colL), Y = a3d(q, colY);
      float lost = f.LarvalMortPred * L * dt;
      float Ln = L - lost;
      float Yn = Y;
      const int s = BottomPointOf(in, q);
      // The hatch is an amount of the point: the cell above takes it over
      // its volume (none where the cell holds no water).
      float hatched = s >= 0 ? e.hatched[At(s)] : 0.0f;
      if (hatched > 0.0f) {
        const double volume = m.run.DriverID == peluna::kDriverTOVRAL
                                  ? static_cast<double>(in.DZ[At(q)]) * in.layerArea[At(q)]
                                  : static_cast<double>(in.DZ[At(q)]) * in.sedArea[At(s)];
        hatched = volume > 0.0 ? static_cast<float>(hatched / volume) : 0.0f;
      }
      if (hatched > 0.0f) {
        Ln += hatched;
        Yn = (Y * L + f.LarvalMaxYolkConc * hatched) / (L + hatched);
      }
      if (Yn > 0.0f) {
        const float T = in.temperature[At(q)];
        Yn -= f.LarvalMaxYolkConc * std::max(0.0f, (f.LarvalMatnCoef1 + f.LarvalMatnCoef2 * T) * dt / 100.0f);
      }
      if (Yn < 0.0f) {
        auto& acc = m.zoo.acc;
        if (acc.larvae) acc.LARVMN[At(q)] += Ln;
        lost += Ln;
        Ln = 0.0f;
      }
      e.lost[At(q)] = lost;
      sumLost += lost;
      sumLarvae += Ln;
      const int r = static_cast<int>(k);
      F(r, colL) = Ln - L;
      F(r, colY) = Yn - Y;
    }

    std::ostream* out = e.files[gi];
    if (in.isPrintStep && out != nullptr) {
      double eggRows = 0.0, eggChange = 0.0;
      for (std::size_t k = 0; k < cells.size(); ++k) eggRows += F(static_cast<int>(k), cols.colEgg[gi]);
      for (int s : points) eggChange += m.WQ3F.sed(s, sedEgg);
      e.line.clear();
      ffmt::FormatWriter row(e.row, e.line);
      row << in.modelTime << static_cast<float>(eggRows) << static_cast<float>(eggChange)
          << static_cast<float>(sumLarvae) << static_cast<float>(sumSpawned) << static_cast<float>(sumHatched)
          << static_cast<float>(sumShear) << static_cast<float>(sumLost);
      row.End();
      *out << e.line;
    }
  }
  DebugText(m, "Fish Eggs & Larvae OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
