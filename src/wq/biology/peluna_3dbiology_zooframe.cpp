// The zooplankton step: each configured group respires, is eaten by fish and
// other zooplankton, grazes detritus, bacteria, phytoplankton and
// zooplankton, loses part of its food to messy feeding and faecal pellets,
// dies and excretes, and ends the step at its fixed nitrogen and phosphorus
// contents per unit carbon by excreting the surplus nutrient (or the carbon
// a short nutrient cannot hold). Carbon, nitrogen and phosphorus leave the
// prey and reach the organic pools, the sediment pellet buffer and the
// inorganic carbon in equal amounts, so that the step conserves them except
// at the minimum biomass.
//
// Rates into WQ3F are per day (the chemistry applies them over the step);
// the group's own column ends with the change of its biomass over the step.
//
// Each group takes one pass over the listed cells. Every stage of a cell
// touches that cell's rows only (and the pellet buffer of its sediment
// point, in the order of the list), so the stages run cell by cell in their
// order and give, bit for bit, what a pass per stage gives. A cell's row of
// the state and of the step record is found once, its columns read at fixed
// places in it, and its running values kept in locals: stage by stage every
// column cost a pass over the cells, and each value a store and a load again.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_responses.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/biology/peluna_3dbiology_zooseries.hpp"
#include "wq/core/peluna_temperature_cache.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_3dbiology {

using stages::DebugText;
using stages::First;
using stages::StageLine;

namespace {

// Carbon per unit phosphorus and per unit nitrogen of grazed bacteria.
constexpr float kBacteriaCtoP = 17.41f;
constexpr float kBacteriaCtoN = 7.714f;
constexpr std::size_t kGroupNameWidth = 50;

// One group's pass: its position, number and the arrays of the pass.
struct Pass {
  int i = 0;    // position in azoo, 0-based
  int g = 1;    // group number
  int col = 0;  // state column
  std::size_t slot() const { return static_cast<std::size_t>(g - 1); }
};

void ClearZooTotals(peluna::StepFluxTotals& t) {
  t.zooPOCGrazCell = {0.0f, 0.0f};
  t.zooO2Cell = t.zooO2Mean = t.zooDICCell = t.zooDICMean = 0.0f;
  t.zooNCell = t.zooNMean = t.zooPCell = t.zooPMean = 0.0f;
  t.zooBacGrazCell = t.zooBacGrazMean = 0.0f;
  t.zooFaecalNCell = t.zooFaecalPCell = t.zooPOCCell = t.zooNSpareCell = 0.0f;
}

// The place of column col in a row of table t.
std::size_t At(const peluna::StateTable& t, int col) { return static_cast<std::size_t>(col - t.firstCol()); }

// The prey and predators of the group in pass p, in the order of the food
// sums, into the work arrays (within the capacity set up for them).
void TakePreyOf(peluna::Model& m, const Pass& p) {
  auto& w = m.zoo.work;
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto& ph = m.params.phyto;
  const auto& A = m.WQ3D.a3d;
  w.phytoPrey.clear();
  for (std::size_t q = 0; q < cols.colPhyto.size(); ++q) {
    const int pg = m.config.aphy[q];
    const auto ps = static_cast<std::size_t>(pg - 1);
    peluna::ZooPhytoPrey prey;
    prey.at = At(A, cols.colPhyto[q]);
    prey.pref = z.PzPHY(pg - 1, p.g - 1);
    prey.Ycc = m.params.biocon.Ycc[ps];
    const int IPstore = m.phyto.IP.of(pg), INstore = m.phyto.IN.of(pg);
    prey.storedP = IPstore != 0;
    prey.storedN = INstore != 0;
    if (prey.storedP) prey.storeP = At(A, cols.colIP[static_cast<std::size_t>(IPstore - 1)]);
    if (prey.storedN) prey.storeN = At(A, cols.colIN[static_cast<std::size_t>(INstore - 1)]);
    prey.fixedP = ph.IPcon[ps];
    prey.fixedN = ph.INcon[ps];
    w.phytoPrey.push_back(prey);
  }
  w.zooPrey.clear();
  for (std::size_t q = 0; q < cols.colZoop.size(); ++q) {
    const int gq = m.config.azoo[q];
    const auto qs = static_cast<std::size_t>(gq - 1);
    peluna::ZooZooPrey prey;
    prey.at = At(A, cols.colZoop[q]);
    prey.rateAt = At(m.WQ3F.a3d, cols.colZoop[q]);
    prey.pref = z.PzZOO(gq - 1, p.g - 1);
    prey.IP = z.IPZcon[qs];
    prey.IN = z.INZcon[qs];
    prey.eatsPref = z.PzZOO(p.g - 1, gq - 1);
    w.zooPrey.push_back(prey);
  }
  w.fishAt.clear();
  w.fishPref.clear();
  for (std::size_t j = 0; j < cols.colFish.size(); ++j) {
    w.fishAt.push_back(At(m.WQ3F.a3d, cols.colFish[j]));
    w.fishPref.push_back(m.params.fish.PfZOO(p.g - 1, m.config.afsh[j] - 1));
  }
}

// One group over every listed cell, in one pass: each cell's stages read
// and write that cell's rows only (and the pellet buffer of its sediment
// point, in the order of the list), in the order of the stages:
//  1. respiration, with the oxygen it uses and the inorganic carbon it
//     releases;
//  2. what fish and zooplankton eat of the group, by the grazing rates they
//     had before the zooplankton step began;
//  3. grazing on the particulate organic pools and on bacteria, which no
//     other process charges, with the nutrients of what is grazed (each
//     particulate pool gives nutrients in proportion to its share of the
//     particulate nutrient, scaled by the carbon grazed from both pools);
//  4. the nitrogen and phosphorus of grazed phytoplankton and zooplankton,
//     whose carbon their own steps take away;
//  5. the total grazing rate (the rate per weighted food times the weighted
//     food), the assimilated growth and the nutrient to carbon ratios of the
//     assimilated food;
//  6. the food that is never assimilated and the faecal pellets, partly kept
//     in the water and partly laid on the sediment;
//  7. mortality into the labile particulate pools at the group's fixed
//     contents, and excretion of dissolved organic carbon;
//  8. the new biomass, then the excretion that keeps the group at its fixed
//     nitrogen and phosphorus contents.
// The per-cell values the series and the totals of print steps read are
// kept in the work arrays.
void GroupPass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto& cols = m.cols;
  const auto& z = m.params.zoop;
  const auto s = p.slot();
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioZ;
  const auto& A = m.WQ3D.a3d;
  auto& F = m.WQ3F.a3d;
  auto Z = First(w.Z, n);

  // The respiration rate, kept per cell while its temperature stays, shared
  // down a run of cells at one temperature; a group near its minimum biomass
  // respires nothing: no rate to take.
  auto resp = First(w.respLoss, n);
  {
    const std::array<std::uint32_t, 2> key{std::bit_cast<std::uint32_t>(z.krz[s]),
                                           std::bit_cast<std::uint32_t>(z.vZ[s])};
    const double krz = z.krz[s];
    const peluna_utilities::ThetaPower vZ(z.vZ[s]);
    ListedResponses(resp, m.zoo.temperatureFactors.respiration[s], key, cells, in.temperature,
                    [krz, &vZ](float T) { return ZooRespirationRate(krz, vZ, T); },
                    [&](std::size_t k) { return Z[k] > 2.0f * minbio; });
  }
  // The mortality's vZ^(T-20) in single precision, kept per cell while its
  // temperature stays.
  const float vZ = z.vZ[s];
  auto& power = m.zoo.temperatureFactors.mortality[s];
  power.Rekey(std::bit_cast<std::uint32_t>(vZ));
  peluna_utilities::CacheLookup<std::uint32_t> mortalityPower(power);
  const auto powerOf = [vZ](float t) { return std::pow(vZ, t - 20.0f); };

  TakePreyOf(m, p);
  const std::span<const peluna::ZooPhytoPrey> phytoPrey = w.phytoPrey;
  const std::span<const peluna::ZooZooPrey> zooPrey = w.zooPrey;
  const std::span<const std::size_t> fishAt = w.fishAt;
  const std::span<const float> fishPref = w.fishPref;

  // Constants of the group and of the step.
  const float IP = z.IPZcon[s], IN = z.INZcon[s];
  const float az = z.az[s], unassimilated = 1.0f - az;
  const float kfz = z.kfz[s], kez = z.kez[s], kmz = z.kmz[s], DOmz = z.DOmz[s];
  const float fsed = z.PzBOD[s];  // share of the pellets laid on the sediment
  const float kept = 1.0f - fsed;
  const float YOC = m.params.oxygen.YOC;
  const float f = m.phyto.phytoUnitFactor;
  const float minZ = m.zoo.minPrey[peluna::kPreyZoop], minPOC = m.zoo.minPrey[peluna::kPreyPOC];
  const float minBac = m.zoo.minPrey[peluna::kPreyBac], minPhy = m.zoo.minPrey[peluna::kPreyPhyto];
  const bool dic = m.sw.simInorganicC, bacteria = m.sw.simBacteria;
  const bool refractory = m.sw.simRefractory && cols.colPOC.size() > peluna::kRefractory;
  // Without the grazing step (no phytoplankton or nutrients) the group's
  // column holds its total grazing rate already.
  const bool weighs = m.sw.simPhyto && m.sw.simNutrients;
  const bool salinityLimited = p.g >= 3 && p.g <= 5;

  // Places in a row of the state table (a) and of the step record (r).
  const std::size_t rOwn = At(F, p.col);
  const std::size_t rDO = At(F, cols.colDO), rDIC = dic ? At(F, cols.colDIC) : 0;
  const std::size_t aDO = At(A, cols.colDO);
  const std::size_t pools = cols.colPOC.size();
  std::array<std::size_t, peluna_params::kNumOrganicPools> aPOC{}, rPOC{};
  std::array<float, peluna_params::kNumOrganicPools> prefPOC{};
  if (pools > aPOC.size()) zlt::Stop("ZOOPLANKTON:  more particulate organic pools than the grazing knows");
  for (std::size_t pool = 0; pool < pools; ++pool) {
    aPOC[pool] = At(A, cols.colPOC[pool]);
    rPOC[pool] = At(F, cols.colPOC[pool]);
    prefPOC[pool] = z.PzPOC(static_cast<int>(pool), p.g - 1);
  }
  // The nutrient pools grazed with the detritus: labile, then refractory
  // (the labile one again when refractory matter is off, never read then).
  const auto second = [&](const std::vector<int>& c) { return refractory ? c[peluna::kRefractory] : c[peluna::kLabile]; };
  const std::size_t aPOC0 = At(A, cols.colPOC[peluna::kLabile]), aPOC1 = At(A, second(cols.colPOC));
  const std::size_t aPOP0 = At(A, cols.colPOP[peluna::kLabile]), aPOP1 = At(A, second(cols.colPOP));
  const std::size_t aPON0 = At(A, cols.colPON[peluna::kLabile]), aPON1 = At(A, second(cols.colPON));
  const std::size_t rPOP1 = At(F, second(cols.colPOP)), rPON1 = At(F, second(cols.colPON));
  // The labile pools that take the losses.
  const std::size_t rPOC0 = At(F, cols.colPOC[peluna::kLabile]), rPOP0 = At(F, cols.colPOP[peluna::kLabile]);
  const std::size_t rPON0 = At(F, cols.colPON[peluna::kLabile]);
  const std::size_t rDOC = At(F, cols.colDOC[peluna::kLabile]), rDON = At(F, cols.colDON[peluna::kLabile]);
  const std::size_t rDOP = At(F, cols.colDOP[peluna::kLabile]);
  const std::size_t aBAC = bacteria ? At(A, cols.colBAC) : 0, rBAC = bacteria ? At(F, cols.colBAC) : 0;
  const float prefBac = z.PzBAC[s];

  const float* const state = A.data();
  const std::size_t aw = static_cast<std::size_t>(A.cols());
  float* const record = F.data();
  const std::size_t rw = static_cast<std::size_t>(F.cols());
  float* const saved = w.savedPressure.data();
  const std::size_t own = static_cast<std::size_t>(p.i);

  // Pellet buffer: carbon, nitrogen and phosphorus laid over the step, per
  // unit bed area of the sediment point (the sediment integrals take the
  // buffer times that area into the settled store).
  auto& buf = m.WQ3F.buf;
  const int nfsh = static_cast<int>(cols.colFish.size());
  const peluna::StridedView toC = buf.Column(nfsh + 1), toN = buf.Column(nfsh + 2), toP = buf.Column(nfsh + 3);

  const consumers::FixedContents fixed{0, 0, 0, IN, IP, dt};
  // What the minimum adds or removes comes from and goes to no other pool:
  // it goes into the floor ledger of the group's column (the nitrogen and
  // phosphorus with it at the group's contents), the entry held over the loop.
  peluna_utilities::ColumnFloorLedger ledger(m.WQ3D, m.grid.DWQ, m.run.DriverID, p.col);
  auto& phytoAcc = m.phyto.acc;
  auto& acc = m.zoo.acc;
  const bool respirationAcc = phytoAcc.respiration, production = acc.production, excretion = acc.excretion;

  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(cells[k]);
    const float* const a = state + c * aw;
    float* const r = record + k * rw;
    const float B0 = Z[k];
    // The group's rate per weighted food, as the step found it.
    const float W = r[rOwn];
    saved[own * n + k] = W;

    // 1. Respiration.
    const float respired = B0 > 2.0f * minbio ? resp[k] * B0 : 0.0f;
    resp[k] = respired;
    r[rDO] -= respired * YOC;
    if (dic) r[rDIC] += respired;
    if (respirationAcc) phytoAcc.CMR[c] += respired * dt;

    // 2. Predation; groups before this one in the list have written their
    // change into their column, so their saved rate is taken.
    float pred = 0.0f;
    if (B0 > minZ) {
      for (std::size_t j = 0; j < fishAt.size(); ++j) pred = (B0 - minZ) * r[fishAt[j]] * fishPref[j] + pred;
      for (std::size_t q = 0; q < zooPrey.size(); ++q) {
        const float rate = q < own ? saved[q * n + k] : r[zooPrey[q].rateAt];
        pred = (B0 - minZ) * rate * zooPrey[q].eatsPref + pred;
      }
    }
    w.predLoss[k] = pred;
    float heldP = IP * B0, heldN = IN * B0;  // mg P, mg N over the step
    heldP -= pred * dt * IP;
    heldN -= pred * dt * IN;

    // 3. Detrital grazing.
    float detrital = 0.0f;
    for (std::size_t pool = 0; pool < pools; ++pool) {
      const float grazed = std::max((a[aPOC[pool]] - minPOC) * W * prefPOC[pool], 0.0f);
      r[rPOC[pool]] -= grazed;
      detrital += grazed;
    }
    float foodP = 0.0f, foodN = 0.0f;  // of the assimilated food
    if (bacteria) {
      const float grazed = std::min(-((a[aBAC] - minBac) * W * prefBac), 0.0f);
      w.s[k] = grazed;
      r[rBAC] += grazed;
      const float gainedP = grazed * dt / kBacteriaCtoP * az, gainedN = grazed * dt / kBacteriaCtoN * az;
      heldP -= gainedP;
      heldN -= gainedN;
      foodP -= gainedP;
      foodN -= gainedN;
    }
    {
      float pocSum = a[aPOC0];
      if (refractory) pocSum += a[aPOC1];
      if (pocSum > 0.0f) {
        auto nutrient = [&](std::size_t at0, std::size_t at1, std::size_t rAt0, std::size_t rAt1, float& held,
                            float& food) {
          const float labile = a[at0];
          float nutSum = labile;
          float refr = 0.0f;
          if (refractory) {
            refr = a[at1];
            nutSum += refr;
          }
          const float gained = nutSum / pocSum * detrital * dt * az;
          held += gained;
          r[rAt0] -= labile / pocSum * detrital;
          if (refractory) r[rAt1] -= refr / pocSum * detrital;
          food += gained;
        };
        nutrient(aPOP0, aPOP1, rPOP0, rPOP1, heldP, foodP);
        nutrient(aPON0, aPON1, rPON0, rPON1, heldN, foodN);
      }
    }

    // 4. The nutrients of grazed phytoplankton and zooplankton.
    for (const peluna::ZooPhytoPrey& q : phytoPrey) {
      const float B = a[q.at];
      // The head of the fixed-content product, the same for both nutrients.
      const float head = dt * (B - minPhy) * W * q.pref;
      auto take = [&](bool stored, std::size_t store, float content) {
        float taken;
        if (!stored) {
          taken = head * content / f;
        } else {
          taken = B != 0.0f ? q.pref * (B - minPhy) * W * (a[store] / B) * dt : 0.0f;
        }
        return std::max(taken, 0.0f) * az;
      };
      const float takenP = take(q.storedP, q.storeP, q.fixedP), takenN = take(q.storedN, q.storeN, q.fixedN);
      heldP += takenP;
      foodP += takenP;
      heldN += takenN;
      foodN += takenN;
    }
    for (const peluna::ZooZooPrey& q : zooPrey) {
      const float Zq = a[q.at];
      const float takenP = std::max((Zq - minZ) * W * q.pref * q.IP * dt, 0.0f) * az;
      const float takenN = std::max((Zq - minZ) * W * q.pref * q.IN * dt, 0.0f) * az;
      heldP += takenP;
      foodP += takenP;
      heldN += takenN;
      foodN += takenN;
    }

    // 5. Production: the weighted food summed in the prey order of the
    // grazing step.
    float G = W;
    if (weighs) {
      float weighted = 0.0f;
      for (const peluna::ZooPhytoPrey& q : phytoPrey) {
        const float avail = a[q.at] - minPhy;
        if (avail > 0.0f) weighted += q.pref * avail * q.Ycc / f;
      }
      for (const peluna::ZooZooPrey& q : zooPrey) {
        const float avail = a[q.at] - minZ;
        if (avail > 0.0f) weighted += q.pref * avail;
      }
      if (bacteria) {
        const float avail = a[aBAC] - minBac;
        if (avail > 0.0f) weighted += prefBac * avail;
      }
      for (std::size_t pool = 0; pool < pools; ++pool) {
        const float avail = a[aPOC[pool]] - minPOC;
        if (avail > 0.0f) weighted += prefPOC[pool] * avail;
      }
      G = W * weighted;
    }
    const float gg = G * az;
    w.grossGrowth[k] = gg;
    float rP = 0.0f, rN = 0.0f;
    if (gg > 0.0f) {
      const float assimilated = gg * dt;
      rP = foodP / assimilated;
      rN = foodN / assimilated;
    }
    w.foodP[k] = rP;
    w.foodN[k] = rN;

    // 6. Messy feeding and faecal pellets.
    const float messy = unassimilated * gg / az;
    w.messyLoss[k] = messy;
    r[rPOC0] += messy;
    r[rPOP0] += messy * rP;
    r[rPON0] += messy * rN;
    const float faecal = kfz * gg;
    w.faecalLoss[k] = faecal;
    r[rPOC0] += kept * faecal;
    r[rPOP0] += faecal * rP * kept;
    r[rPON0] += faecal * rN * kept;
    heldP -= faecal * dt * rP;
    heldN -= faecal * dt * rN;
    {
      const auto sp = static_cast<std::size_t>(in.bot2sed[c]);
      const float perArea = consumers::PelletDepth(m, in, c, sp);
      if (perArea > 0.0f) {
        const float laid = fsed * faecal * dt * perArea;
        toC[sp] += laid;
        toN[sp] += laid * rN;
        toP[sp] += laid * rP;
      } else {
        // A point without bed takes nothing: the pellets stay in the water.
        r[rPOC0] += fsed * faecal;
        r[rPOP0] += fsed * faecal * rP;
        r[rPON0] += fsed * faecal * rN;
      }
    }

    // 7. Mortality and excretion of dissolved organic carbon.
    float mort = 0.0f;
    if (B0 > 2.0f * minbio) {
      const float fS = salinityLimited ? ZooSalinityFactor(z, p.g, in.salinity[c]) : 1.0f;
      mort = static_cast<float>(mortalityPower.At(c, in.temperature[c], powerOf)) * kmz * B0 * fS;
    }
    w.mortLoss[k] = mort;
    r[rPOC0] += mort;
    r[rPOP0] += mort * IP;
    r[rPON0] += mort * IN;
    heldP -= mort * dt * IP;
    heldN -= mort * dt * IN;
    const float excr = kez * gg;
    w.excrLoss[k] = excr;
    r[rDOC] += excr;

    // 8. The new biomass, before any floor, then at the fixed contents. The
    // minimum biomass stands for death by lack of oxygen too.
    const float unfloored = B0 + (gg - faecal - excr - respired - mort - pred) * dt;
    if (production) {
      acc.GZP[c] += dt * gg;
      acc.NZP[c] += (gg - faecal - excr - respired - mort) * dt;
    }
    const bool floored = unfloored < minbio || a[aDO] <= DOmz;
    float Zn = floored ? minbio : unfloored;
    const float DON0 = r[rDON], DOP0 = r[rDOP], DOC0 = r[rDOC];
    float DON = DON0, DOP = DOP0, DOC = DOC0;
    if (Zn > 2.0f * minbio) {
      float eN = 0.0f, eP = 0.0f;
      consumers::KeepFixedContents(DOC, DON, DOP, fixed, heldN, heldP, Zn, eN, eP);
      w.excessN[k] = eN;
      w.excessP[k] = eP;
    } else {
      // A group at or near its minimum biomass keeps what its nitrogen and
      // phosphorus in hand can hold and hands the rest back; then the
      // minimum, where it applies, makes up the difference.
      const float held = consumers::HandBackNearMinimum(DOC, DON, DOP, fixed, heldN, heldP, unfloored);
      const float ends = floored || held < minbio ? minbio : held;
      if (ends != held) ledger.Count(cells[k], ends - held);
      Zn = ends;
      w.excessN[k] = 0.0f;
      w.excessP[k] = 0.0f;
    }
    r[rDOC] = DOC;
    r[rDON] = DON;
    r[rDOP] = DOP;
    const float exN = (DON - DON0) * dt, exP = (DOP - DOP0) * dt, exC = (DOC - DOC0) * dt + excr * dt;
    w.excretedN[k] = exN;
    w.excretedP[k] = exP;
    w.excretedC[k] = exC;
    if (excretion) {
      acc.ZOONEX[c] += exN;
      acc.ZOOPEX[c] += exP;
      acc.ZOOCEX[c] += exC;
    }
    w.Znew[k] = Zn;
    // The step record takes the change of the biomass over the step.
    r[rOwn] = Zn - B0;
  }
  ledger.Close();

  // The totals of print steps at the time-series cell and over the cells,
  // in the order of the stages.
  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n) {
    auto& flux = m.phyto.flux;
    // The respiration loss is already carbon per day: the totals take it
    // over the step, not once more times the biomass. Every group adds to
    // them, the one of the series or not.
    const float x = resp[ts] * dt;
    flux.zooO2Cell -= x * YOC;
    flux.zooDICCell += x;
    if (m.config.itsf) {
      const float mean = zooseries::ListMean(m, resp, cells) * dt;
      flux.zooO2Mean -= mean * YOC;
      flux.zooDICMean += mean;
    }
    const float* const a = state + static_cast<std::size_t>(cells[ts]) * aw;
    const float W = saved[own * n + ts];
    for (std::size_t pool = 0; pool < pools; ++pool) {
      flux.zooPOCGrazCell[pool] -= dt * std::max((a[aPOC[pool]] - minPOC) * W * prefPOC[pool], 0.0f);
    }
    if (bacteria) {
      // The bacteria the group takes (negative), as a rate per day: the
      // bacteria's series print the grazing as a rate, unlike the
      // particulate carbon grazed over the step.
      flux.zooBacGrazCell += w.s[ts];
      if (m.config.itsf) flux.zooBacGrazMean += zooseries::ListMean(m, First(w.s, n), cells);
    }
    m.zoo.series.grossGrowth = w.grossGrowth[ts];
    flux.zooPOCCell += dt * w.messyLoss[ts];
    const float faecal = w.faecalLoss[ts];
    flux.zooPOCCell += kept * faecal * dt;
    const float d = dt * fsed * faecal * in.DZ[static_cast<std::size_t>(cells[ts])];
    flux.zooFaecalNCell += d * w.foodN[ts];
    flux.zooFaecalPCell += d * w.foodP[ts];
    flux.zooPOCCell += w.mortLoss[ts] * dt;
  }
  StageLine(m, "respiration/salinity and O2/CO2 increment OK");
  StageLine(m, "predation by fish and other zooplankton OK");
  StageLine(m, "detrital grazing OK");
  StageLine(m, "phytoplankton grazing OK");
  StageLine(m, "zooplankton grazing OK");
  StageLine(m, "production/grazing OK");
  StageLine(m, "messy feeding OK");
  StageLine(m, "zoop poopy-doop OK");
  StageLine(m, "zoop mortality & POM contribution OK");
  StageLine(m, "zoop excretion & DOC contribution OK");
  StageLine(m, "biomass change OK");
  StageLine(m, "zoop nutrient excretion: IN and IP maintained OK");
}

}  // namespace

void SETUP_ZOOPLANKTON(peluna::Model& m) {
  const auto rows = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0));
  m.zoo.work.Resize(rows, m.cols.colZoop.size(), m.cols.colPhyto.size(), m.cols.colFish.size());
  m.zoo.temperatureFactors.Size(rows);
}

void ZOOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const std::size_t nzoo = m.cols.colZoop.size();
  if (w.Z.size() < n || w.savedPressure.size() < n * nzoo) {
    zlt::Stop("ZOOPLANKTON:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.Z.size()));
  }
  DebugText(m, "Start zooplankton calculation");
  ClearZooTotals(m.phyto.flux);
  const auto ts = static_cast<std::size_t>(in.tsPos);
  const bool print = in.isPrintStep && ts < n;
  if (in.isPrintStep) {
    // The temperature and salinity the series rows take their factors at.
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      w.T[k] = in.temperature[c];
      w.S[k] = in.salinity[c];
    }
  }
  for (std::size_t i = 0; i < nzoo; ++i) {
    Pass p;
    p.i = static_cast<int>(i);
    p.g = m.config.azoo[i];
    p.col = m.cols.colZoop[i];
    const auto s = p.slot();
    const auto& z = m.params.zoop;
    // The biomass column taken once, each cell's biomass read once.
    {
      const peluna::StridedView biomass = m.WQ3D.a3d.Column(p.col);
      auto Z = First(w.Z, n);
#pragma GCC unroll 4
      for (std::size_t k = 0; k < n; ++k) Z[k] = biomass[static_cast<std::size_t>(cells[k])];
    }
    if (print && (m.zoo.zsDefaulted || p.g == m.config.zs)) {
      auto& flux = m.phyto.flux;
      const float Zts = w.Z[ts];
      flux.zooNCell += z.INZcon[s] * Zts;
      flux.zooPCell += z.IPZcon[s] * Zts;
      if (m.config.itsf) {
        auto content = First(w.a, n);
        for (std::size_t k = 0; k < n; ++k) content[k] = z.INZcon[s] * w.Z[k];
        flux.zooNMean += zooseries::ListMean(m, content, cells);
        for (std::size_t k = 0; k < n; ++k) content[k] = z.IPZcon[s] * w.Z[k];
        flux.zooPMean += zooseries::ListMean(m, content, cells);
      }
    }
    if (m.debug.file != nullptr && m.debug.currentStep > 0) {
      std::string_view name = m.zoo.groupNames[s];
      name = name.substr(0, std::min(name.size(), kGroupNameWidth));
      auto& out = *m.debug.file;
      out << "  start group " << ffmt::I(p.g, 2) << " : " << name;
      for (std::size_t k = name.size(); k < kGroupNameWidth; ++k) out << ' ';
      out << '\n';
    }
    GroupPass(m, in, cells, p);
    zooseries::GroupRows(m, in, cells, i);
  }
  zooseries::BiomassRow(m, in, cells);
  DebugText(m, "Zooplankton OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
