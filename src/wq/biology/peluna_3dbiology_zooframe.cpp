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
#include <cstring>
#include <limits>
#include <ostream>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "wq/biology/peluna_3dbiology_consumers.hpp"
#include "wq/biology/peluna_3dbiology_phytoresponses.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/biology/peluna_3dbiology_zoowide.hpp"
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

// The named lanes of a pass (see ZooWork::lanes): gathered values of the
// state and the step record (Rec...), running sums and per-cell factors.
enum Lane : std::size_t {
  kLaneW, kLaneDO, kLaneBAC, kLanePOP0, kLanePOP1, kLanePON0, kLanePON1, kLaneHeldP, kLaneHeldN, kLaneFoodP,
  kLaneFoodN, kLaneDetrital, kLaneWeighted, kLanePerArea, kLanePower, kLaneSalinity, kLaneRecDO, kLaneRecDIC,
  kLaneRecBAC, kLaneRecPOP0, kLaneRecPOP1, kLaneRecPON0, kLaneRecPON1, kLaneRecDOC, kLaneRecDON, kLaneRecDOP,
  kLaneDOC, kLaneDON, kLaneDOP, kLaneZn, kLaneUnfloored, kLaneCount
};
static_assert(kLaneCount <= peluna::ZooWork::kFixedLanes);
static_assert(peluna::ZooWork::kPoolLanes >= static_cast<std::size_t>(peluna_params::kNumOrganicPools));

// The blocks below never cross a function boundary that is not inlined (the
// pass's helpers are all inlined into it), so the calling convention of wide
// vectors on processors without them does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

// A block of cells' values of a lane, and a mask over them (all bits set
// where true): eight cells where the processor has wide vectors, where a
// block is one register, four on others.
typedef float Block8 __attribute__((vector_size(32)));
typedef std::int32_t BlockMask8 __attribute__((vector_size(32)));
typedef float Block4 __attribute__((vector_size(16)));
typedef std::int32_t BlockMask4 __attribute__((vector_size(16)));
static_assert(peluna::ZooWork::kLaneBlock % (sizeof(Block8) / sizeof(float)) == 0);

// The group's temperature responses are taken only where it lives above
// twice its minimum biomass: whether it does at a listed cell, and at eight
// listed cells from k as bit j for k + j.
struct Living {
  const float* Z;
  float live;
  bool operator()(std::size_t k) const { return Z[k] > live; }
};

#ifdef PELUNA_PHYTO_WIDE_RESPONSES
__attribute__((target("avx2"))) inline unsigned LivingEight(const float* Z, float live) {
  return static_cast<unsigned>(
      _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(Z), _mm256_set1_ps(live), _CMP_GT_OQ)));
}
#endif

struct LivingBits {
  Living living;
  unsigned operator()(std::size_t k) const {
#ifdef PELUNA_PHYTO_WIDE_RESPONSES
    return LivingEight(living.Z + k, living.live);
#else
    unsigned bits = 0;
    for (std::size_t j = 0; j < 8; ++j) bits |= living(k + j) ? 1u << j : 0u;
    return bits;
#endif
  }
};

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
template <class Block, class BlockMask>
[[gnu::always_inline]] inline void GroupPassOf(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                               const Pass& p) {
  // Blocks loaded and stored at any alignment.
  constexpr std::size_t kBlock = sizeof(Block) / sizeof(float);
  const auto Load = [](const float* at) __attribute__((always_inline)) {
    Block v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  const auto Store = [](float* at, const Block& v) __attribute__((always_inline)) { std::memcpy(at, &v, sizeof v); };
  const auto Splat = [](float x) __attribute__((always_inline)) {
    Block v;
    for (std::size_t j = 0; j < kBlock; ++j) v[j] = x;
    return v;
  };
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

  // The respiration rate, kept per cell while its temperature stays (eight
  // cells at once where all of them that live kept it), shared down a run of
  // cells at one temperature; a group near its minimum biomass respires
  // nothing: no rate to take.
  const float live = 2.0f * minbio;
  const Living living{Z.data(), live};
  auto resp = First(w.respLoss, n);
  {
    const std::array<std::uint32_t, 2> key{std::bit_cast<std::uint32_t>(z.krz[s]),
                                           std::bit_cast<std::uint32_t>(z.vZ[s])};
    const double krz = z.krz[s];
    const peluna_utilities::ThetaPower vZ(z.vZ[s]);
    ListedResponsesByEight(
        resp, m.zoo.temperatureFactors.respiration[s], key, cells, in.temperature,
        [krz, &vZ](float T) { return ZooRespirationRate(krz, vZ, T); }, living, LivingBits{living});
  }
  // The mortality's vZ^(T-20) in single precision, kept per cell while its
  // temperature stays.
  const float vZ = z.vZ[s];
  auto& power = m.zoo.temperatureFactors.mortality[s];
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
  const std::size_t aPOP0 = At(A, cols.colPOP[peluna::kLabile]), aPOP1 = At(A, second(cols.colPOP));
  const std::size_t aPON0 = At(A, cols.colPON[peluna::kLabile]), aPON1 = At(A, second(cols.colPON));
  const std::size_t rPOP1 = At(F, second(cols.colPOP)), rPON1 = At(F, second(cols.colPON));
  // The labile pools that take the losses.
  const std::size_t rPOP0 = At(F, cols.colPOP[peluna::kLabile]);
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

  // The columns of the pass by listed cell: the state's and the step
  // record's values are gathered once, the stages run down the cells on
  // them, each cell's arithmetic as it was (same operations in the same
  // order, so the same values), with selects in place of branches, and the
  // record's columns are written back once.
  const std::size_t nphy = phytoPrey.size(), nzp = zooPrey.size(), nfish = fishAt.size();
  if (w.lanes.size() < w.laneStride * peluna::ZooWork::LaneCount(nzp, nphy, nfish) || w.laneStride < n) {
    zlt::Stop("ZOOPLANKTON:  the work lanes are not set up for the configured groups");
  }
  const auto lane = [&](std::size_t j) { return w.lanes.data() + j * w.laneStride; };
  float* const Wv = lane(kLaneW);
  float* const DOv = lane(kLaneDO);
  float* const BACv = lane(kLaneBAC);
  float* const POP0v = lane(kLanePOP0);
  float* const POP1v = lane(kLanePOP1);
  float* const PON0v = lane(kLanePON0);
  float* const PON1v = lane(kLanePON1);
  float* const heldPv = lane(kLaneHeldP);
  float* const heldNv = lane(kLaneHeldN);
  float* const foodPv = lane(kLaneFoodP);
  float* const foodNv = lane(kLaneFoodN);
  float* const detrv = lane(kLaneDetrital);
  float* const weightedv = lane(kLaneWeighted);
  float* const perAreav = lane(kLanePerArea);
  float* const powerv = lane(kLanePower);
  float* const fSv = lane(kLaneSalinity);
  float* const rDOv = lane(kLaneRecDO);
  float* const rDICv = lane(kLaneRecDIC);
  float* const rBACv = lane(kLaneRecBAC);
  float* const rPOP0v = lane(kLaneRecPOP0);
  float* const rPOP1v = lane(kLaneRecPOP1);
  float* const rPON0v = lane(kLaneRecPON0);
  float* const rPON1v = lane(kLaneRecPON1);
  float* const rDOCv = lane(kLaneRecDOC);
  float* const rDONv = lane(kLaneRecDON);
  float* const rDOPv = lane(kLaneRecDOP);
  float* const DOCv = lane(kLaneDOC);
  float* const DONv = lane(kLaneDON);
  float* const DOPv = lane(kLaneDOP);
  float* const Znv = lane(kLaneZn);
  float* const unflooredv = lane(kLaneUnfloored);
  // What the pellets lay per unit bed area: carbon, nitrogen, phosphorus
  // (lanes the stages are done with by then).
  float* const laidCv = detrv;
  float* const laidNv = foodNv;
  float* const laidPv = foodPv;
  const auto POCv = [&](std::size_t pool) { return lane(peluna::ZooWork::kFixedLanes + pool); };
  const auto rPOCv = [&](std::size_t pool) {
    return lane(peluna::ZooWork::kFixedLanes + peluna::ZooWork::kPoolLanes + pool);
  };
  const std::size_t preyLanes = peluna::ZooWork::kFixedLanes + 2 * peluna::ZooWork::kPoolLanes;
  const auto phyBv = [&](std::size_t q) { return lane(preyLanes + q); };
  const auto phySPv = [&](std::size_t q) { return lane(preyLanes + nphy + q); };
  const auto phySNv = [&](std::size_t q) { return lane(preyLanes + 2 * nphy + q); };
  // The group itself as prey: its biomass and rate are gathered already.
  const auto zooBv = [&](std::size_t q) { return q == own ? Z.data() : lane(preyLanes + 3 * nphy + q); };
  const auto zooRv = [&](std::size_t q) { return q == own ? Wv : lane(preyLanes + 3 * nphy + nzp + q); };
  const auto fishRv = [&](std::size_t j) { return lane(preyLanes + 3 * nphy + 2 * nzp + j); };
  float* const respv = resp.data();
  float* const Zv = Z.data();
  float* const predv = w.predLoss.data();
  float* const sv = w.s.data();
  float* const ggv = w.grossGrowth.data();
  float* const rPv = w.foodP.data();
  float* const rNv = w.foodN.data();
  float* const messyv = w.messyLoss.data();
  float* const faecalv = w.faecalLoss.data();
  float* const mortv = w.mortLoss.data();
  float* const excrv = w.excrLoss.data();
  float* const eNv = w.excessN.data();
  float* const ePv = w.excessP.data();

  // Gathers: a column of the state at the listed cells, of the step record
  // at the listed positions; the scatter writes a record column back.
  const std::size_t* const rowAt = w.rowAt.data();
  [[maybe_unused]] const bool wide = w.wideGathers;
  const auto gatherState = [&](float* out, std::size_t at) {
    const float* const column = state + at;
#ifdef PELUNA_ZOO_WIDE
    if (wide) return peluna_zoo_wide::GatherIndexed(out, column, w.rowIndex.data(), n);
#endif
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) out[k] = column[rowAt[k]];
  };
  const auto gatherRecord = [&](float* out, std::size_t at) {
#ifdef PELUNA_ZOO_WIDE
    if (wide) return peluna_zoo_wide::GatherStrided(out, record + at, static_cast<std::int32_t>(rw), n);
#endif
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) out[k] = record[k * rw + at];
  };
  const auto scatterRecord = [&](const float* in, std::size_t at) {
#ifdef PELUNA_ZOO_WIDE
    if (wide) return peluna_zoo_wide::ScatterStrided(record + at, rw, in, n);
#endif
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) record[k * rw + at] = in[k];
  };
  gatherRecord(Wv, rOwn);
  std::copy_n(Wv, n, saved + own * n);
  gatherState(DOv, aDO);
  gatherRecord(rDOv, rDO);
  if (dic) gatherRecord(rDICv, rDIC);
  if (bacteria) {
    gatherState(BACv, aBAC);
    gatherRecord(rBACv, rBAC);
  }
  for (std::size_t pool = 0; pool < pools; ++pool) {
    gatherState(POCv(pool), aPOC[pool]);
    gatherRecord(rPOCv(pool), rPOC[pool]);
  }
  gatherState(POP0v, aPOP0);
  gatherState(PON0v, aPON0);
  gatherRecord(rPOP0v, rPOP0);
  gatherRecord(rPON0v, rPON0);
  if (refractory) {
    gatherState(POP1v, aPOP1);
    gatherState(PON1v, aPON1);
    gatherRecord(rPOP1v, rPOP1);
    gatherRecord(rPON1v, rPON1);
  }
  gatherRecord(rDOCv, rDOC);
  gatherRecord(rDONv, rDON);
  gatherRecord(rDOPv, rDOP);
  for (std::size_t q = 0; q < nphy; ++q) {
    gatherState(phyBv(q), phytoPrey[q].at);
    if (phytoPrey[q].storedP) gatherState(phySPv(q), phytoPrey[q].storeP);
    if (phytoPrey[q].storedN) gatherState(phySNv(q), phytoPrey[q].storeN);
  }
  // Groups before this one in the list have written their change into
  // their column: their saved rate is taken.
  for (std::size_t q = 0; q < nzp; ++q) {
    if (q == own) continue;
    gatherState(zooBv(q), zooPrey[q].at);
    if (q < own) {
      std::copy_n(saved + q * n, n, zooRv(q));
    } else {
      gatherRecord(zooRv(q), zooPrey[q].rateAt);
    }
  }
  for (std::size_t j = 0; j < nfish; ++j) gatherRecord(fishRv(j), fishAt[j]);

  // What the stages take cell by cell from elsewhere: the mortality's
  // temperature power and salinity factor where the group lives, and the
  // depth its pellets are laid over.
  // The power taken from its cache and shared down a run of cells at one
  // temperature, as the respiration rate.
  ListedResponsesByEight(std::span<float>(powerv, n), power, std::bit_cast<std::uint32_t>(vZ), cells,
                         in.temperature, powerOf, living, LivingBits{living});
  if (salinityLimited) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      fSv[k] = Zv[k] > live ? ZooSalinityFactor(z, p.g, in.salinity[c]) : 1.0f;
    }
  } else {
    std::fill_n(fSv, n, 1.0f);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<std::size_t>(cells[k]);
    perAreav[k] = consumers::PelletDepth(m, in, c, static_cast<std::size_t>(in.bot2sed[c]));
  }

  // The stages a block of cells at a time; the lanes past the last listed cell
  // work on whatever their arrays hold and are never written back.
  // 1. Respiration; 2. predation.
  for (std::size_t k = 0; k < n; k += kBlock) {
    const Block B0 = Load(Zv + k);
    const Block product = Load(respv + k) * B0;
    const Block respired = B0 > live ? product : Block{};
    Store(respv + k, respired);
    Store(rDOv + k, Load(rDOv + k) - respired * YOC);
    if (dic) Store(rDICv + k, Load(rDICv + k) + respired);
    Store(predv + k, Block{});
  }
  const auto prey = [&](const float* rate, float pref) __attribute__((always_inline)) {
    for (std::size_t k = 0; k < n; k += kBlock) {
      Store(predv + k, (Load(Zv + k) - minZ) * Load(rate + k) * pref + Load(predv + k));
    }
  };
  for (std::size_t j = 0; j < nfish; ++j) prey(fishRv(j), fishPref[j]);
  for (std::size_t q = 0; q < nzp; ++q) prey(zooRv(q), zooPrey[q].eatsPref);
  for (std::size_t k = 0; k < n; k += kBlock) {
    const Block B0 = Load(Zv + k);
    const Block pred = B0 > minZ ? Load(predv + k) : Block{};
    Store(predv + k, pred);
    // mg P, mg N over the step
    Store(heldPv + k, IP * B0 - pred * dt * IP);
    Store(heldNv + k, IN * B0 - pred * dt * IN);
    Store(detrv + k, Block{});
    Store(foodPv + k, Block{});  // of the assimilated food
    Store(foodNv + k, Block{});
  }

  // 3. Detrital grazing.
  for (std::size_t pool = 0; pool < pools; ++pool) {
    const float* const poc = POCv(pool);
    float* const rate = rPOCv(pool);
    const float pref = prefPOC[pool];
    for (std::size_t k = 0; k < n; k += kBlock) {
      const Block x = (Load(poc + k) - minPOC) * Load(Wv + k) * pref;
      const Block grazed = x < 0.0f ? Block{} : x;
      Store(rate + k, Load(rate + k) - grazed);
      Store(detrv + k, Load(detrv + k) + grazed);
    }
  }
  if (bacteria) {
    for (std::size_t k = 0; k < n; k += kBlock) {
      const Block x = -((Load(BACv + k) - minBac) * Load(Wv + k) * prefBac);
      const Block grazed = 0.0f < x ? Block{} : x;
      Store(sv + k, grazed);
      Store(rBACv + k, Load(rBACv + k) + grazed);
      const Block gainedP = grazed * dt / kBacteriaCtoP * az, gainedN = grazed * dt / kBacteriaCtoN * az;
      Store(heldPv + k, Load(heldPv + k) - gainedP);
      Store(heldNv + k, Load(heldNv + k) - gainedN);
      Store(foodPv + k, Load(foodPv + k) - gainedP);
      Store(foodNv + k, Load(foodNv + k) - gainedN);
    }
  }
  {
    // Each particulate pool gives nutrients in proportion to its share of
    // the particulate nutrient, where there is particulate carbon.
    const float* const poc0 = POCv(peluna::kLabile);
    const float* const poc1 = refractory ? POCv(peluna::kRefractory) : poc0;
    const auto nutrient = [&](const float* labile, const float* refr, float* rate0, float* rate1, float* held,
                              float* food) __attribute__((always_inline)) {
      for (std::size_t k = 0; k < n; k += kBlock) {
        const Block l = Load(labile + k);
        Block pocSum = Load(poc0 + k), nutSum = l, r{};
        if (refractory) {
          r = Load(refr + k);
          pocSum += Load(poc1 + k);
          nutSum += r;
        }
        const BlockMask some = pocSum > 0.0f;
        const Block detrital = Load(detrv + k);
        const Block gained = nutSum / pocSum * detrital * dt * az;
        const Block h = Load(held + k), f0 = Load(food + k), r0 = Load(rate0 + k);
        const Block h1 = h + gained, f1 = f0 + gained, r01 = r0 - l / pocSum * detrital;
        Store(held + k, some ? h1 : h);
        Store(rate0 + k, some ? r01 : r0);
        Store(food + k, some ? f1 : f0);
        if (refractory) {
          const Block r1 = Load(rate1 + k), r11 = r1 - r / pocSum * detrital;
          Store(rate1 + k, some ? r11 : r1);
        }
      }
    };
    nutrient(POP0v, POP1v, rPOP0v, rPOP1v, heldPv, foodPv);
    nutrient(PON0v, PON1v, rPON0v, rPON1v, heldNv, foodNv);
  }

  // 4. The nutrients of grazed phytoplankton and zooplankton.
  const auto gain = [&](float* held, float* food, std::size_t k, const Block& taken) __attribute__((always_inline)) {
    Store(held + k, Load(held + k) + taken);
    Store(food + k, Load(food + k) + taken);
  };
  for (std::size_t q = 0; q < nphy; ++q) {
    const peluna::ZooPhytoPrey& phyto = phytoPrey[q];
    const float* const Bv = phyBv(q);
    const float pref = phyto.pref;
    const auto take = [&](bool stored, const float* store, float content, float* held,
                          float* food) __attribute__((always_inline)) {
      for (std::size_t k = 0; k < n; k += kBlock) {
        const Block B = Load(Bv + k), W = Load(Wv + k);
        Block taken;
        if (!stored) {
          // The head of the fixed-content product, the same for both nutrients.
          const Block head = dt * (B - minPhy) * W * pref;
          taken = head * content / f;
        } else {
          const Block some = pref * (B - minPhy) * W * (Load(store + k) / B) * dt;
          taken = B != 0.0f ? some : Block{};
        }
        gain(held, food, k, (taken < 0.0f ? Block{} : taken) * az);
      }
    };
    take(phyto.storedP, phySPv(q), phyto.fixedP, heldPv, foodPv);
    take(phyto.storedN, phySNv(q), phyto.fixedN, heldNv, foodNv);
  }
  for (std::size_t q = 0; q < nzp; ++q) {
    const peluna::ZooZooPrey& zoo = zooPrey[q];
    const float* const Zq = zooBv(q);
    for (std::size_t k = 0; k < n; k += kBlock) {
      const Block head = (Load(Zq + k) - minZ) * Load(Wv + k) * zoo.pref;
      const Block xP = head * zoo.IP * dt, xN = head * zoo.IN * dt;
      gain(heldPv, foodPv, k, (xP < 0.0f ? Block{} : xP) * az);
      gain(heldNv, foodNv, k, (xN < 0.0f ? Block{} : xN) * az);
    }
  }

  // 5. Production: the weighted food summed in the prey order of the
  // grazing step.
  if (weighs) {
    for (std::size_t k = 0; k < n; k += kBlock) Store(weightedv + k, Block{});
    const auto add = [&](const float* amount, float threshold, float pref, float carbon,
                         bool phyto) __attribute__((always_inline)) {
      for (std::size_t k = 0; k < n; k += kBlock) {
        const Block avail = Load(amount + k) - threshold;
        const Block term = phyto ? pref * avail * carbon / f : pref * avail;
        const Block sum0 = Load(weightedv + k), sum1 = sum0 + term;
        Store(weightedv + k, avail > 0.0f ? sum1 : sum0);
      }
    };
    for (std::size_t q = 0; q < nphy; ++q) add(phyBv(q), minPhy, phytoPrey[q].pref, phytoPrey[q].Ycc, true);
    for (std::size_t q = 0; q < nzp; ++q) add(zooBv(q), minZ, zooPrey[q].pref, 0.0f, false);
    if (bacteria) add(BACv, minBac, prefBac, 0.0f, false);
    for (std::size_t pool = 0; pool < pools; ++pool) add(POCv(pool), minPOC, prefPOC[pool], 0.0f, false);
  }
  float* const rPOC0v = rPOCv(peluna::kLabile);
  for (std::size_t k = 0; k < n; k += kBlock) {
    const Block W = Load(Wv + k);
    const Block G = weighs ? W * Load(weightedv + k) : W;
    const Block gg = G * az;
    Store(ggv + k, gg);
    const Block assimilated = gg * dt;
    const BlockMask grows = gg > 0.0f;
    const Block ratioP = Load(foodPv + k) / assimilated, ratioN = Load(foodNv + k) / assimilated;
    const Block rP = grows ? ratioP : Block{};
    const Block rN = grows ? ratioN : Block{};
    Store(rPv + k, rP);
    Store(rNv + k, rN);

    // 6. Messy feeding and faecal pellets; a point without bed takes no
    // pellets: they stay in the water.
    const Block messy = unassimilated * gg / az;
    Store(messyv + k, messy);
    Block poc = Load(rPOC0v + k), pop = Load(rPOP0v + k), pon = Load(rPON0v + k);
    poc += messy;
    pop += messy * rP;
    pon += messy * rN;
    const Block faecal = kfz * gg;
    Store(faecalv + k, faecal);
    poc += kept * faecal;
    pop += faecal * rP * kept;
    pon += faecal * rN * kept;
    Block heldP = Load(heldPv + k), heldN = Load(heldNv + k);
    heldP -= faecal * dt * rP;
    heldN -= faecal * dt * rN;
    const BlockMask bed = Load(perAreav + k) > 0.0f;
    const Block pocKept = poc + fsed * faecal, popKept = pop + fsed * faecal * rP, ponKept = pon + fsed * faecal * rN;
    poc = bed ? poc : pocKept;
    pop = bed ? pop : popKept;
    pon = bed ? pon : ponKept;
    const Block laid = fsed * faecal * dt * Load(perAreav + k);
    Store(laidCv + k, laid);
    Store(laidNv + k, laid * rN);
    Store(laidPv + k, laid * rP);

    // 7. Mortality and excretion of dissolved organic carbon.
    const Block B0 = Load(Zv + k);
    const Block dying = Load(powerv + k) * kmz * B0 * Load(fSv + k);
    const Block mort = B0 > live ? dying : Block{};
    Store(mortv + k, mort);
    poc += mort;
    pop += mort * IP;
    pon += mort * IN;
    heldP -= mort * dt * IP;
    heldN -= mort * dt * IN;
    Store(rPOC0v + k, poc);
    Store(rPOP0v + k, pop);
    Store(rPON0v + k, pon);
    Store(heldPv + k, heldP);
    Store(heldNv + k, heldN);
    const Block excr = kez * gg;
    Store(excrv + k, excr);
    Store(rDOCv + k, Load(rDOCv + k) + excr);

    // 8. The new biomass, before any floor. The minimum biomass stands for
    // death by lack of oxygen too.
    const Block unfloored = B0 + (gg - faecal - excr - Load(respv + k) - mort - Load(predv + k)) * dt;
    Store(unflooredv + k, unfloored);
    const BlockMask floored = (unfloored < minbio) | (Load(DOv + k) <= DOmz);
    Store(Znv + k, floored ? Splat(minbio) : unfloored);
  }
  if (production) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      const float gg = ggv[k];
      acc.GZP[c] += dt * gg;
      acc.NZP[c] += (gg - faecalv[k] - excrv[k] - respv[k] - mortv[k]) * dt;
    }
  }
  if (respirationAcc) {
    for (std::size_t k = 0; k < n; ++k) phytoAcc.CMR[static_cast<std::size_t>(cells[k])] += respv[k] * dt;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!(perAreav[k] > 0.0f)) continue;
    const auto sp = static_cast<std::size_t>(in.bot2sed[static_cast<std::size_t>(cells[k])]);
    toC[sp] += laidCv[k];
    toN[sp] += laidNv[k];
    toP[sp] += laidPv[k];
  }

  // The new biomass at the fixed contents: the surplus nutrient is
  // excreted, or the carbon a short nutrient cannot hold (the four cases of
  // the excretion worked out and the cell's taken). Noted: whether a listed
  // cell has the group at or near its minimum.
  BlockMask near{};
  BlockMask first;
  for (std::size_t j = 0; j < kBlock; ++j) first[j] = static_cast<std::int32_t>(j);
  for (std::size_t k = 0; k < n; k += kBlock) {
    const Block heldN = Load(heldNv + k), heldP = Load(heldPv + k), B = Load(Znv + k);
    const Block DOC = Load(rDOCv + k), DON = Load(rDONv + k), DOP = Load(rDOPv + k);
    const Block eN = (heldN - IN * B) / dt;
    const Block eP = (heldP - IP * B) / dt;
    const BlockMask both = (eN >= 0.0f) & (eP >= 0.0f);
    const BlockMask shortN = ~both & (eN < 0.0f) & (eP >= 0.0f);
    const BlockMask shortP = ~both & ~shortN & (eN >= 0.0f) & (eP < 0.0f);
    const BlockMask pairs = both | shortN | shortP;
    // Both short, as biomass equivalents: the more limiting one decides.
    const Block bN = eN / IN, bP = eP / IP;
    const BlockMask byP = bP < bN;
    // Short of nitrogen, of phosphorus, both short.
    const Block BN = B + eN * dt / IN, BP = B + eP * dt / IP;
    const Block B4P = B + bP * dt, B4N = B + bN * dt;
    const Block B4 = byP ? B4P : B4N;
    const Block Bn = both ? B : shortN ? BN : shortP ? BP : B4;
    const Block DOCN = DOC - eN / IN, DOCP = DOC - eP / IP, DOC4P = DOC - bP, DOC4N = DOC - bN;
    const Block DOC4 = byP ? DOC4P : DOC4N;
    const Block DONboth = DON + eN, DONheld = DON + (heldN - IN * Bn) / dt;
    const Block DOPboth = DOP + eP, DOPheld = DOP + (heldP - IP * Bn) / dt;
    const Block DONn = both ? DONboth : shortN ? DON : DONheld;
    const Block DOPn = both ? DOPboth : shortP ? DOP : DOPheld;
    Store(DOCv + k, both ? DOC : shortN ? DOCN : shortP ? DOCP : DOC4);
    // Both short and cut by nitrogen: the nitrogen is left as it was; by
    // phosphorus, the phosphorus.
    Store(DONv + k, ~pairs & ~byP ? DON : DONn);
    Store(DOPv + k, ~pairs & byP ? DOP : DOPn);
    Store(eNv + k, pairs ? eN : bN);
    Store(ePv + k, pairs ? eP : bP);
    const BlockMask keeps = B > live;
    Store(Znv + k, keeps ? Bn : B);
    near |= ~keeps & (first + static_cast<std::int32_t>(k) < static_cast<std::int32_t>(n));
  }
  // A group at or near its minimum biomass keeps what its nitrogen and
  // phosphorus in hand can hold and hands the rest back; then the minimum,
  // where it applies, makes up the difference.
  std::int32_t nearAny = 0;
  for (std::size_t j = 0; j < kBlock; ++j) nearAny |= near[j];
  const bool anyNear = nearAny != 0;
  for (std::size_t k = 0; anyNear && k < n; ++k) {
    const float unfloored = unflooredv[k];
    const bool floored = unfloored < minbio || DOv[k] <= DOmz;
    if ((floored ? minbio : unfloored) > live) continue;
    float DOC = rDOCv[k], DON = rDONv[k], DOP = rDOPv[k];
    const float held = consumers::HandBackNearMinimum(DOC, DON, DOP, fixed, heldNv[k], heldPv[k], unfloored);
    const float ends = floored || held < minbio ? minbio : held;
    if (ends != held) ledger.Count(cells[k], ends - held);
    Znv[k] = ends;
    DOCv[k] = DOC;
    DONv[k] = DON;
    DOPv[k] = DOP;
    eNv[k] = 0.0f;
    ePv[k] = 0.0f;
  }
  ledger.Close();
  for (std::size_t k = 0; k < n; k += kBlock) {
    Store(w.excretedN.data() + k, (Load(DONv + k) - Load(rDONv + k)) * dt);
    Store(w.excretedP.data() + k, (Load(DOPv + k) - Load(rDOPv + k)) * dt);
    Store(w.excretedC.data() + k, (Load(DOCv + k) - Load(rDOCv + k)) * dt + Load(excrv + k) * dt);
    const Block Zn = Load(Znv + k);
    Store(w.Znew.data() + k, Zn);
    // The step record takes the change of the biomass over the step.
    Store(Znv + k, Zn - Load(Zv + k));
  }
  if (excretion) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<std::size_t>(cells[k]);
      acc.ZOONEX[c] += w.excretedN[k];
      acc.ZOOPEX[c] += w.excretedP[k];
      acc.ZOOCEX[c] += w.excretedC[k];
    }
  }

  scatterRecord(rDOv, rDO);
  if (dic) scatterRecord(rDICv, rDIC);
  if (bacteria) scatterRecord(rBACv, rBAC);
  for (std::size_t pool = 0; pool < pools; ++pool) scatterRecord(rPOCv(pool), rPOC[pool]);
  scatterRecord(rPOP0v, rPOP0);
  scatterRecord(rPON0v, rPON0);
  if (refractory) {
    scatterRecord(rPOP1v, rPOP1);
    scatterRecord(rPON1v, rPON1);
  }
  scatterRecord(DOCv, rDOC);
  scatterRecord(DONv, rDON);
  scatterRecord(DOPv, rDOP);
  scatterRecord(Znv, rOwn);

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

#ifdef PELUNA_ZOO_WIDE
__attribute__((target("avx2"))) void GroupPassWide(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells,
                                                   const Pass& p) {
  GroupPassOf<Block8, BlockMask8>(m, in, cells, p);
}
#endif

void GroupPass(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, const Pass& p) {
#ifdef PELUNA_ZOO_WIDE
  if (zlt::HasWideVectors()) return GroupPassWide(m, in, cells, p);
#endif
  GroupPassOf<Block4, BlockMask4>(m, in, cells, p);
}

}  // namespace

void SETUP_ZOOPLANKTON(peluna::Model& m) {
  const auto rows = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0));
  m.zoo.work.Resize(rows, m.cols.colZoop.size(), m.cols.colPhyto.size(), m.cols.colFish.size());
  m.zoo.temperatureFactors.Size(rows);
}

bool ListRows(peluna::Model& m, Cells cells) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const auto rowLength = static_cast<std::size_t>(std::max(m.WQ3D.a3d.cols(), 0));
  // The wide gathers take the places as 32-bit indices, the others as
  // offsets.
  constexpr auto kIndexLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const auto stateSize = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0)) * rowLength;
  const auto recordSize = n * static_cast<std::size_t>(std::max(m.WQ3F.a3d.cols(), 0));
  w.wideGathers = zlt::HasWideVectors() && stateSize <= kIndexLimit && recordSize <= kIndexLimit &&
                  w.rowIndex.size() >= n && w.laneStride >= n;
#ifdef PELUNA_ZOO_WIDE
  if (w.wideGathers) {
    peluna_zoo_wide::RowIndex(w.rowIndex.data(), cells.data(), static_cast<std::int32_t>(rowLength), n);
    return true;
  }
#else
  w.wideGathers = false;
#endif
  for (std::size_t k = 0; k < n; ++k) w.rowAt[k] = static_cast<std::size_t>(cells[k]) * rowLength;
  return false;
}

void ZOOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  auto& w = m.zoo.work;
  const std::size_t n = cells.size();
  const std::size_t nzoo = m.cols.colZoop.size();
  if (w.Z.size() < n || w.rowAt.size() < n || w.savedPressure.size() < n * nzoo) {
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
  // Where each listed cell's row of the state begins, for every group's pass.
  ListRows(m, cells);
  for (std::size_t i = 0; i < nzoo; ++i) {
    Pass p;
    p.i = static_cast<int>(i);
    p.g = m.config.azoo[i];
    p.col = m.cols.colZoop[i];
    const auto s = p.slot();
    const auto& z = m.params.zoop;
    // The biomass column taken once, each cell's biomass read once.
    {
      const float* const biomass = m.WQ3D.a3d.data() + At(m.WQ3D.a3d, p.col);
      float* const Z = w.Z.data();
      const std::size_t* const rowAt = w.rowAt.data();
#ifdef PELUNA_ZOO_WIDE
      if (w.wideGathers) {
        peluna_zoo_wide::GatherIndexed(Z, biomass, w.rowIndex.data(), n);
      } else
#endif
      {
#pragma GCC unroll 4
        for (std::size_t k = 0; k < n; ++k) Z[k] = biomass[rowAt[k]];
      }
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
