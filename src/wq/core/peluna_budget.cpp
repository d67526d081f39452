#include "wq/core/peluna_budget.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "wq/core/peluna_columnsums.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_budget {

namespace {

using peluna::ElementAmounts;

std::size_t At(int i) { return static_cast<std::size_t>(std::max(i, 0)); }
std::uint32_t Index(int i) { return static_cast<std::uint32_t>(std::max(i, 0)); }

// Bacteria hold one unit of nitrogen per 7.714 of carbon and one of
// phosphorus per 17.41, as every bacterial flow trades them.
constexpr double kBacteriaCtoN = 7.714;
constexpr double kBacteriaCtoP = 17.41;
// g of carbon per mole.
constexpr double kCarbonMolarMass = 12.011;
// Phytoplankton groups from this number on are diatoms, which hold silica.
constexpr int kFirstDiatom = 6;

// Sets the contents and marks, per column, the elements it may carry.
class Contents {
 public:
  Contents(peluna::MassBudget& b, std::vector<unsigned char>& carries) : b_(b), carries_(carries) {}
  // False where the column is not one of the state's.
  bool Set(int column, peluna::BudgetElement e, double grams) {
    if (column < 1 || At(column) > b_.content.size()) return false;
    b_.content[At(column - 1)][At(e)] = grams;
    carries_[At(column - 1)] |= static_cast<unsigned char>(1u << At(e));
    return true;
  }
  void SetAll(const std::vector<int>& columns, peluna::BudgetElement e, double grams) {
    for (int c : columns) Set(c, e, grams);
  }

 private:
  peluna::MassBudget& b_;
  std::vector<unsigned char>& carries_;
};

void Clear(ElementAmounts& a) { a.fill(0.0); }

// The carbon of a phytoplankton group held as its biomass times its carbon
// to chlorophyll ratio (1 in carbon units).
double RatioCarbon(const peluna::Model& m, std::size_t slot) {
  const float f = m.phyto.phytoUnitFactor > 0.0f ? m.phyto.phytoUnitFactor : 1.0f;
  return m.params.biocon.Ycc[slot] / f;
}

#define BUDGET_INLINE_LAMBDA __attribute__((always_inline))
#if defined(__GNUC__) && defined(__x86_64__)
#define BUDGET_X86_VECTORS 1
#endif

// Where the tallies find each carried element's sums: the stretches of the
// state's and the settled store's columns that hold the carrying columns,
// for the tables as they are. carries: per column, a bit for each element.
void LayOut(peluna::Model& m, const std::vector<unsigned char>& carries) {
  using peluna::MassBudget;
  auto& b = m.budget;
  const auto& a3d = m.WQ3D.a3d;
  const auto& sed = m.WQ3D.sed;
  const int na3d = std::min(m.cols.na3d, a3d.cols());
  const int columns = std::min(static_cast<int>(carries.size()), m.cols.na3d + m.cols.na2d);
  // The settled store's column of column c (0-based within its rows), or -1.
  auto sedColumn = [&](int c) {
    const int sc = m.cols.SedColumnOf(c + 1);
    return sc < 1 || sc > sed.cols() ? -1 : sc - sed.firstCol();
  };
  int waterEnd = 0, sedEnd = 0;
  b.waterFirst = na3d;
  b.sedFirst = sed.cols();
  b.perAreaSums.clear();
  for (int c = 0; c < columns; ++c) {
    if (carries[At(c)] == 0) continue;
    if (c < na3d) {
      b.waterFirst = std::min(b.waterFirst, c);
      waterEnd = c + 1;
    }
    const int sc = sedColumn(c);
    if (sc < 0 || b.perArea[At(c)] != 0) continue;
    b.sedFirst = std::min(b.sedFirst, sc);
    sedEnd = std::max(sedEnd, sc + 1);
  }
  b.waterWidth = std::max(waterEnd - b.waterFirst, 0);
  b.sedWidth = std::max(sedEnd - b.sedFirst, 0);
  // After each stretch's sums, one that stays 0; the per-area sums after it.
  const int noWater = b.waterWidth, noSettled = b.sedWidth;
  // Each carrying column's sum on the bed.
  std::vector<int> settledOf(At(columns), noSettled);
  for (int c = 0; c < columns; ++c) {
    if (carries[At(c)] == 0) continue;
    const int sc = sedColumn(c);
    if (sc < 0) continue;
    if (b.perArea[At(c)] != 0) {
      settledOf[At(c)] = noSettled + 1 + static_cast<int>(b.perAreaSums.size());
      b.perAreaSums.push_back({c, settledOf[At(c)]});
    } else {
      settledOf[At(c)] = sc - b.sedFirst;
    }
  }
  // Element by element, each element's shares in the order of their
  // columns: the benthic columns, which follow the water's, last.
  b.shares.clear();
  for (int e = 0; e < peluna::kNumBudgetElements; ++e) {
    b.shareFrom[At(e)] = static_cast<std::uint32_t>(b.shares.size());
    b.benthicFrom[At(e)] = b.shareFrom[At(e)];
    for (int c = 0; c < columns; ++c) {
      if ((carries[At(c)] >> e & 1u) == 0) continue;
      const bool benthic = c >= m.cols.na3d;
      b.shares.push_back({.column = Index(c),
                          .water = Index(c < na3d ? c - b.waterFirst : noWater),
                          .settled = Index(settledOf[At(c)])});
      if (!benthic) b.benthicFrom[At(e)] = static_cast<std::uint32_t>(b.shares.size());
    }
  }
  b.shareFrom[peluna::kNumBudgetElements] = static_cast<std::uint32_t>(b.shares.size());
  b.waterSums.assign(At(b.waterWidth + 1), 0.0);
  b.sedSums.assign(At(b.sedWidth + 1) + b.perAreaSums.size(), 0.0);
  b.wetRowStart.assign(At(a3d.rows()), 0);
  b.wetVolume.assign(At(a3d.rows()), 0.0);
  b.wetKnown = false;
  b.laidA3dCols = a3d.cols();
  b.laidSedCols = sed.cols();
  b.laidSedFirstCol = sed.firstCol();
  b.laidNa3d = m.cols.na3d;
}

// The cells of cells[0, n) with water (a thickness above 0): their first
// values in a table of rows `stride` values long and their volumes, m^3; how
// many. In a lake most rows of the grid lie above the water, at a
// thickness of 0: the thicknesses are compared 8 at a time and only the
// cells with water among them visited.
std::size_t WetCells(const peluna::Model& m, int n, std::size_t stride, std::size_t* start, double* volume) {
  const auto& DWQ = m.grid.DWQ;
  const float* const dz = DWQ.DZ.data();
  const float* const area = DWQ.AREA.data();
  const int driver = m.run.DriverID;
  const bool lake = driver == peluna::kDriverTOVRAL;
  std::size_t wet = 0;
  auto take = [&](int cell) BUDGET_INLINE_LAMBDA {
    const auto c = At(cell);
    start[wet] = c * stride;
    volume[wet] = lake ? static_cast<double>(dz[c]) * area[c] : peluna_utilities::CellVolume(DWQ, driver, cell);
    ++wet;
  };
  int from = 0;
#ifdef BUDGET_X86_VECTORS
  // Ordered comparisons: a thickness that is not a number has no water.
  // Under the lake the cells with water lie together, most in groups of 8
  // that all hold water: their volumes are worked out two at a time.
  const __m128 zero = _mm_setzero_ps();
  for (; from + 8 <= n; from += 8) {
    const __m128 low = _mm_loadu_ps(dz + from), high = _mm_loadu_ps(dz + from + 4);
    auto bits = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(low, zero)) |
                                      _mm_movemask_ps(_mm_cmpgt_ps(high, zero)) << 4);
    if (bits == 0xFFu && lake) {
      auto volumes = [&](__m128 thick, const float* at, double* out) BUDGET_INLINE_LAMBDA {
        const __m128 plan = _mm_loadu_ps(at);
        _mm_storeu_pd(out, _mm_mul_pd(_mm_cvtps_pd(thick), _mm_cvtps_pd(plan)));
        _mm_storeu_pd(out + 2,
                      _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(thick, thick)), _mm_cvtps_pd(_mm_movehl_ps(plan, plan))));
      };
      volumes(low, area + from, volume + wet);
      volumes(high, area + from + 4, volume + wet + 4);
      for (std::size_t k = 0; k < 8; ++k) start[wet + k] = (At(from) + k) * stride;
      wet += 8;
      continue;
    }
    for (; bits != 0; bits &= bits - 1) take(from + std::countr_zero(bits));
  }
#endif
  for (int cell = from; cell < n; ++cell) {
    if (dz[cell] > 0.0f) take(cell);
  }
  return wet;
}

// WetCells into the budget's work arrays; under the lake, the cells and
// volumes of the last tally where the thicknesses and areas (the first n of
// each) are still the same, bit for bit, as is the row length.
std::size_t WetCellsOnce(peluna::Model& m, int n, std::size_t stride) {
  auto& b = m.budget;
  const auto& DWQ = m.grid.DWQ;
  const bool lake = m.run.DriverID == peluna::kDriverTOVRAL;
  const auto count = At(n);
  if (!lake || DWQ.AREA.size() < count) {
    b.wetKnown = false;
    return WetCells(m, n, stride, b.wetRowStart.data(), b.wetVolume.data());
  }
  const std::size_t bytes = count * sizeof(float);
  if (b.wetKnown && b.wetStride == stride && b.wetFromDZ.size() == count &&
      std::memcmp(b.wetFromDZ.data(), DWQ.DZ.data(), bytes) == 0 &&
      std::memcmp(b.wetFromArea.data(), DWQ.AREA.data(), bytes) == 0) {
    return b.wetCount;
  }
  b.wetCount = WetCells(m, n, stride, b.wetRowStart.data(), b.wetVolume.data());
  b.wetFromDZ.assign(DWQ.DZ.begin(), DWQ.DZ.begin() + static_cast<std::ptrdiff_t>(count));
  b.wetFromArea.assign(DWQ.AREA.begin(), DWQ.AREA.begin() + static_cast<std::ptrdiff_t>(count));
  b.wetStride = stride;
  b.wetKnown = true;
  return b.wetCount;
}

}  // namespace

void SetUpBudget(peluna::Model& m) {
  auto& b = m.budget;
  const std::size_t columns = At(m.cols.na3d + m.cols.na2d);
  b.content.assign(columns, ElementAmounts{});
  b.perArea.assign(columns, 0);
  for (auto& t : b.crossed) Clear(t);
  Clear(b.water);
  Clear(b.settled);
  Clear(b.benthic);
  Clear(b.heldAtStepEnd);
  Clear(b.heldAtStepStart);
  b.stepEnded = false;
  b.floorsAtFirstStep.clear();
  UpdateContents(m);
}

void UpdateContents(peluna::Model& m) {
  using namespace peluna;
  auto& b = m.budget;
  for (auto& c : b.content) Clear(c);
  b.ratioCarbon.clear();
  const auto& cols = m.cols;
  const auto& sw = m.sw;
  b.carries.assign(b.content.size(), 0);
  Contents set(b, b.carries);

  // Organic matter, nutrients, inorganic carbon and particles.
  set.SetAll(cols.colDOC, kBudgetC, 1.0);
  set.SetAll(cols.colPOC, kBudgetC, 1.0);
  set.SetAll(cols.colDON, kBudgetN, 1.0);
  set.SetAll(cols.colPON, kBudgetN, 1.0);
  set.SetAll(cols.colDOP, kBudgetP, 1.0);
  set.SetAll(cols.colPOP, kBudgetP, 1.0);
  set.Set(cols.colNH4, kBudgetN, 1.0);
  set.Set(cols.colNO3, kBudgetN, 1.0);
  set.Set(cols.colPO4, kBudgetP, 1.0);
  set.Set(cols.colSiO2, kBudgetSi, 1.0);
  set.Set(cols.colPIP, kBudgetP, 1.0);
  set.Set(cols.colPIN, kBudgetN, 1.0);
  set.Set(cols.colDIC, kBudgetC, 1.0);
  // Methane in the unit of its molar mass in the chemical database (mg C
  // L^-1 at 12.011 g mol^-1).
  if (cols.colCH4 >= 1 && At(cols.colCH4) <= m.ident.iden3D.size()) {
    const double M = m.ident.iden3D[At(cols.colCH4 - 1)].MolWeight;
    if (M > 0.0) set.Set(cols.colCH4, kBudgetC, kCarbonMolarMass / M);
  }
  set.SetAll(cols.colSSOL, kBudgetSolids, 1.0);
  // The charge balance of the geochemistry carries acidity.
  if (sw.simGeochem) {
    const int position = m.geochem.gc.colCHGBAL;
    if (position >= 1 && At(position) <= cols.colDICHM.size()) {
      set.Set(cols.colDICHM[At(position - 1)], kBudgetH, kGramsHPerCharge);
    }
  }
  if (sw.simBacteria) {
    set.Set(cols.colBAC, kBudgetC, 1.0);
    set.Set(cols.colBAC, kBudgetN, 1.0 / kBacteriaCtoN);
    set.Set(cols.colBAC, kBudgetP, 1.0 / kBacteriaCtoP);
  }

  // Phytoplankton: the biomass carries carbon, nitrogen, phosphorus and (in
  // diatoms) silica at the group's fixed contents, except an element that an
  // internal store of the group holds in a column of its own.
  // In carbon units the configuration sets Ycc to 1 and the unit factor to 1.
  const float f = m.phyto.phytoUnitFactor > 0.0f ? m.phyto.phytoUnitFactor : 1.0f;
  for (std::size_t k = 0; k < cols.colPhyto.size() && k < m.config.aphy.size(); ++k) {
    const int g = m.config.aphy[k];
    if (g < 1 || g > kNumPhytoGroupNumbers) continue;
    const auto s = static_cast<std::size_t>(GroupSlot(g));
    const int column = cols.colPhyto[k];
    const int inStore = m.phyto.IN.of(g), ipStore = m.phyto.IP.of(g), icStore = m.phyto.IC.of(g);
    if (icStore != 0) {
      set.Set(cols.colIC[At(icStore - 1)], kBudgetC, 1.0);
    } else if (set.Set(column, kBudgetC, RatioCarbon(m, s))) {
      b.ratioCarbon.push_back({column - 1, static_cast<int>(s)});
    }
    if (inStore != 0) {
      set.Set(cols.colIN[At(inStore - 1)], kBudgetN, 1.0);
    } else {
      set.Set(column, kBudgetN, m.params.phyto.INcon[s] / f);
    }
    if (ipStore != 0) {
      set.Set(cols.colIP[At(ipStore - 1)], kBudgetP, 1.0);
    } else {
      set.Set(column, kBudgetP, m.params.phyto.IPcon[s] / f);
    }
    if (g >= kFirstDiatom && sw.simSilica) set.Set(column, kBudgetSi, m.params.phyto.Sicon[s] / f);
  }

  // Fish, in carbon, with fixed nitrogen and phosphorus contents.
  for (std::size_t k = 0; k < cols.colFish.size() && k < m.config.afsh.size(); ++k) {
    const int g = m.config.afsh[k];
    if (g < 1 || At(g) > m.params.fish.INFcon.size()) continue;
    set.Set(cols.colFish[k], kBudgetC, 1.0);
    set.Set(cols.colFish[k], kBudgetN, m.params.fish.INFcon[At(g - 1)]);
    set.Set(cols.colFish[k], kBudgetP, m.params.fish.IPFcon[At(g - 1)]);
  }
  // Jellyfish hold carbon at their medusae's content; pathogens the carbon
  // of their cells, which they take from the dissolved organic carbon.
  for (const int column : cols.colJelly) {
    if (!m.params.jf.Ycj.empty()) set.Set(column, kBudgetC, m.params.jf.Ycj[0]);
  }
  for (int i = 0; i < cols.colPath.rows && At(i) < m.config.apth.size(); ++i) {
    const int g = m.config.apth[At(i)];
    if (g < 1 || At(g) > m.params.path.PathGthCellsToC.size()) continue;
    const double carbon = m.params.path.PathGthCellsToC[At(g - 1)];
    set.Set(cols.colPath.at(i, kPathViable), kBudgetC, carbon);
    set.Set(cols.colPath.at(i, kPathInactivated), kBudgetC, carbon);
  }
  // Sloughed vegetation with its nitrogen and phosphorus; the benthic
  // groups in carbon, the macroalgae with internal nitrogen and phosphorus.
  set.Set(cols.colSLOUGH, kBudgetC, 1.0);
  set.Set(cols.colINSLH, kBudgetN, 1.0);
  set.Set(cols.colIPSLH, kBudgetP, 1.0);
  for (const auto* list : {&cols.colMacro, &cols.colSeagrass, &cols.colInvert, &cols.colClam}) {
    set.SetAll(*list, kBudgetC, 1.0);
  }
  set.SetAll(cols.colINMac, kBudgetN, 1.0);
  set.SetAll(cols.colIPMac, kBudgetP, 1.0);

  // Zooplankton, in carbon, with fixed nitrogen and phosphorus contents.
  for (std::size_t k = 0; k < cols.colZoop.size() && k < m.config.azoo.size(); ++k) {
    const int z = m.config.azoo[k];
    if (z < 1 || At(z) > m.params.zoop.INZcon.size()) continue;
    const int column = cols.colZoop[k];
    set.Set(column, kBudgetC, 1.0);
    set.Set(column, kBudgetN, m.params.zoop.INZcon[At(z - 1)]);
    set.Set(column, kBudgetP, m.params.zoop.IPZcon[At(z - 1)]);
  }

  LayOut(m, b.carries);
}

ElementAmounts Tally(peluna::Model& m) {
  using namespace peluna;
  auto& b = m.budget;
  const auto& a3d = m.WQ3D.a3d;
  const auto& sed = m.WQ3D.sed;
  if (b.laidA3dCols != a3d.cols() || b.laidSedCols != sed.cols() || b.laidSedFirstCol != sed.firstCol() ||
      b.laidNa3d != m.cols.na3d || b.wetRowStart.size() < At(a3d.rows())) {
    LayOut(m, b.carries);
  }
  for (const auto& [column, slot] : b.ratioCarbon) b.content[At(column)][kBudgetC] = RatioCarbon(m, At(slot));

  // The water: each wet cell's concentrations times its volume.
  const int cells = std::min<int>(a3d.rows(), static_cast<int>(m.grid.DWQ.DZ.size()));
  const std::size_t wet = WetCellsOnce(m, cells, At(a3d.cols()));
  if (b.waterWidth > 0) {
    peluna_sums::WeightedSum(a3d.data() + b.waterFirst, At(a3d.cols()), b.wetRowStart.data(), b.wetVolume.data(), wet,
                At(b.waterWidth), b.waterSums.data());
  }
  // The settled store and the benthic state, at every point, with or
  // without water above: the bed keeps what lies on it.
  if (b.sedWidth > 0) {
    peluna_sums::SumRows(sed.data() + b.sedFirst, At(sed.cols()), At(sed.rows()), At(b.sedWidth), b.sedSums.data());
  }
  const auto& area = m.grid.DWQ.SEDAREA;
  for (const auto& [column, slot] : b.perAreaSums) {
    const int sc = m.cols.SedColumnOf(column + 1);
    double sum = 0.0;
    for (int p = 0; p < sed.rows(); ++p) {
      const double v = sed(p, sc);
      sum += At(p) < area.size() ? v * area[At(p)] : v;
    }
    b.sedSums[At(slot)] = sum;
  }

  // Element by element, each of its sums taken in the order of the columns.
  const ElementAmounts* const contents = b.content.data();
  const double* const inWater = b.waterSums.data();
  const double* const onBed = b.sedSums.data();
  const MassBudget::Share* const shares = b.shares.data();
  for (std::size_t e = 0; e < kNumBudgetElements; ++e) {
    double water = 0.0;
    auto sum = [&](std::uint32_t from, std::uint32_t to) BUDGET_INLINE_LAMBDA {
      double bed = 0.0;
      for (std::uint32_t i = from; i < to; ++i) {
        const MassBudget::Share& share = shares[i];
        const double content = contents[share.column][e];
        if (content == 0.0) continue;
        water += content * inWater[share.water];
        bed += content * onBed[share.settled];
      }
      return bed;
    };
    b.settled[e] = sum(b.shareFrom[e], b.benthicFrom[e]);
    b.benthic[e] = sum(b.benthicFrom[e], b.shareFrom[e + 1]);
    b.water[e] = water;
  }
  // What the benthic groups left in their exchange buffer for the water of
  // the next step belongs to them until the water takes it: phosphate as
  // the step's amount, ammonium and nitrate per day, the animals' carbon
  // for the organic carbon per day; and the net production whose carbon the
  // inorganic carbon gives up next step (the macroalgae's oxygen over YOC
  // and the seagrass's carbon, per day) is already in their biomass.
  const auto& buf = m.WQ3D.buf;
  if (m.cols.na2d > 0 && buf.cols() >= kBufBivLoss && buf.firstCol() == 1) {
    const double dt = m.run.DTday;
    const double YOC = m.params.oxygen.YOC;
    for (int p = 0; p < buf.rows(); ++p) {
      b.benthic[kBudgetP] += buf(p, kBufMacPO4);
      b.benthic[kBudgetN] += dt * (static_cast<double>(buf(p, kBufMacNO3)) + buf(p, kBufMacNH4));
      b.benthic[kBudgetC] += dt * (static_cast<double>(buf(p, kBufBivLossDO)) + buf(p, kBufBivLoss) -
                                   (YOC > 0.0 ? buf(p, kBufMacO2) / YOC : 0.0) - buf(p, kBufSgO2));
    }
  }
  ElementAmounts held{};
  for (std::size_t e = 0; e < held.size(); ++e) held[e] = b.water[e] + b.settled[e] + b.benthic[e];
  return held;
}

ElementAmounts FloorAmounts(const peluna::Model& m) {
  const auto& b = m.budget;
  ElementAmounts added{};
  const auto& floors = m.WQ3D.floorAdded;
  for (std::size_t c = 0; c < floors.size() && c < b.content.size(); ++c) {
    const double since = floors[c] - (c < b.floorsAtFirstStep.size() ? b.floorsAtFirstStep[c] : 0.0);
    for (std::size_t e = 0; e < added.size(); ++e) added[e] += b.content[c][e] * since;
  }
  return added;
}

void StepStarts(peluna::Model& m) {
  auto& b = m.budget;
  if (b.content.empty()) return;
  // What the set-up configured after the budget was sized counts from here.
  if (!b.stepEnded) UpdateContents(m);
  b.heldAtStepStart = Tally(m);
  if (!b.stepEnded) {
    b.floorsAtFirstStep = m.WQ3D.floorAdded;
    return;
  }
  for (std::size_t e = 0; e < b.heldAtStepStart.size(); ++e) {
    b.crossed[peluna::kTermLake][e] += b.heldAtStepStart[e] - b.heldAtStepEnd[e];
  }
}

void ForcingImposed(peluna::Model& m) {
  auto& b = m.budget;
  if (b.content.empty()) return;
  const ElementAmounts before = b.heldAtStepStart;
  b.heldAtStepStart = Tally(m);
  for (std::size_t e = 0; e < before.size(); ++e) {
    b.crossed[peluna::kTermForcing][e] += b.heldAtStepStart[e] - before[e];
  }
}

void StepEnds(peluna::Model& m) {
  auto& b = m.budget;
  if (b.content.empty()) return;
  b.heldAtStepEnd = Tally(m);
  b.stepEnded = true;
}

}  // namespace peluna_budget
