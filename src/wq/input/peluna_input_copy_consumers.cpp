// Copies of the zooplankton, jellyfish and fish constants into the
// parameter store, with the spawning fractions that the number of spawning
// days selects.
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/console.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// Every slot of every array and table, whatever groups the configuration
// simulates; the two detritus classes of PzBOD go to PzBOD and PzBOD2, fzz
// is left behind.
bool Zoop(const ConstantsTarget& t) {
  const pnlayout::ZoopConsts& r = t.constants.zoopFish.zoop;
  pp::ZoopParams& p = t.params.zoop;
  p.az = r.az;
  p.krz = r.krz;
  p.kmz = r.kmz;
  p.kez = r.kez;
  p.kfz = r.kfz;
  p.IPZcon = r.IPZcon;
  p.INZcon = r.INZcon;
  p.Smxz = r.Smxz;
  p.Smnz = r.Smnz;
  p.Bez = r.Bez;
  p.DOmz = r.DOmz;
  p.ki = r.ki;
  p.vZ = r.vZ;
  Place(r.PzPHY, p.PzPHY.values);
  Place(r.PzZOO, p.PzZOO.values);
  p.PzBAC = r.PzBAC;
  TakeRow(r.PzBOD, pp::kNumOrganicPools, 0, p.PzBOD);
  TakeRow(r.PzBOD, pp::kNumOrganicPools, 1, p.PzBOD2);
  Place(r.PzPOC, p.PzPOC.values);
  p.Kj = r.Kj;
  return true;
}

// Seven of the eight values: ke goes to kej (the benthic ke is another
// constant), fres is left behind.
bool JF(const ConstantsTarget& t) {
  const pnlayout::JFConsts& r = t.constants.lightPhytoJF.jf;
  pp::JellyfishParams& p = t.params.jf;
  p.Jmax = r.Jmax;
  p.Ycj = r.Ycj;
  p.krj = r.krj;
  p.kej = r.ke;
  p.KBODj = r.KBODj;
  p.vuk = r.vuk;
  p.vdk = r.vdk;
  return true;
}

// Every array and table, row 1 of PfAUX, and the spawning fractions that
// Nspawn selects (noting a number of spawning days other than the
// configuration's negg); row 2 of PfAUX and EggMortPred are left behind.
bool Fish(const ConstantsTarget& t) {
  const pnlayout::FishConsts& r = t.constants.zoopFish.fish;
  pp::FishParams& p = t.params.fish;
  p.aF = r.aF;
  p.krF = r.krF;
  p.kmF = r.kmF;
  p.keF = r.keF;
  p.kfF = r.kfF;
  p.IPFcon = r.IPFcon;
  p.INFcon = r.INFcon;
  p.SmxF = r.SmxF;
  p.SmnF = r.SmnF;
  p.BeF = r.BeF;
  p.DOmF = r.DOmF;
  p.kiF = r.kiF;
  p.vF = r.vF;
  TakeRow(r.PfAUX, pp::kNumOrganicPools, 0, p.PfAUX);
  Place(r.PfPHY, p.PfPHY.values);
  Place(r.PfZOO, p.PfZOO.values);
  Place(r.PfFSH, p.PfFSH.values);
  Place(r.PfPOC, p.PfPOC.values);
  Place(r.PfINV, p.PfINV.values);
  Place(r.PfMAC, p.PfMAC.values);
  p.PfBAC = r.PfBAC;
  p.PfSEA = r.PfSEA;
  p.KjF = r.KjF;
  p.Krecruit = r.Krecruit;
  p.Kspawn = r.Kspawn;
  p.fishletDensity = r.fishletDensity;
  p.jdStartSpawning = r.jdStartSpawning;
  p.jdEndSpawning = r.jdEndSpawning;
  p.IkF = r.IkF;
  p.KDOF = r.KDOF;
  p.MaxEggAvgTime = r.MaxEggAvgTime;
  p.CritSpawnTemp = r.CritSpawnTemp;
  p.TotalEggsSpawned = r.TotalEggsSpawned;
  SpawningFractions(r.Nspawn, t.config.negg, r.fSpawn, p.fSpawn);
  p.EggStickyTime = r.EggStickyTime;
  p.EggCritShear1 = r.EggCritShear1;
  p.EggCritShear2 = r.EggCritShear2;
  p.EggMortCoef1 = r.EggMortCoef1;
  p.EggMortCoef2 = r.EggMortCoef2;
  p.LarvalHatchCoef1 = r.LarvalHatchCoef1;
  p.LarvalHatchCoef2 = r.LarvalHatchCoef2;
  p.LarvalMaxYolkConc = r.LarvalMaxYolkConc;
  p.LarvalMortPred = r.LarvalMortPred;
  p.LarvalMatnCoef1 = r.LarvalMatnCoef1;
  p.LarvalMatnCoef2 = r.LarvalMatnCoef2;
  p.LarvalMigVel = r.LarvalMigVel;
  p.LarvalMigIk = r.LarvalMigIk;
  p.LarvalMigIs = r.LarvalMigIs;
  p.LarvalMigMin = r.LarvalMigMin;
  p.LarvalMigMax = r.LarvalMigMax;
  return true;
}

int SpawningDays(float Nspawn) {
  const double t = std::trunc(static_cast<double>(Nspawn));
  if (!std::isfinite(t) || t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) return INT_MIN;
  return static_cast<int>(t);
}

void SpawningFractions(float Nspawn, int negg, std::span<const float> stored,
                       std::array<float, pp::kNumEggGroups>& fSpawn) {
  const int days = SpawningDays(Nspawn);
  if (days != negg) zlt::Out() << "        NOTE: Nspawn /= negg\n";
  fSpawn.fill(0.0f);
  const auto n = std::min({static_cast<std::size_t>(std::max(days, 0)), fSpawn.size(), stored.size()});
  std::copy_n(stored.begin(), n, fSpawn.begin());
}

}  // namespace peluna_input::copy
