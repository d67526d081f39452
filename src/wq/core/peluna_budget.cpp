#include "wq/core/peluna_budget.hpp"

#include <algorithm>

#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_utilities_integrals.hpp"

namespace peluna_budget {

namespace {

using peluna::ElementAmounts;

std::size_t At(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

// Bacteria hold one unit of nitrogen per 7.714 of carbon and one of
// phosphorus per 17.41, as every bacterial flow trades them.
constexpr double kBacteriaCtoN = 7.714;
constexpr double kBacteriaCtoP = 17.41;
// g of carbon per mole.
constexpr double kCarbonMolarMass = 12.011;
// Phytoplankton groups from this number on are diatoms, which hold silica.
constexpr int kFirstDiatom = 6;

class Contents {
 public:
  explicit Contents(peluna::MassBudget& b) : b_(b) {}
  void Set(int column, peluna::BudgetElement e, double grams) {
    if (column >= 1 && At(column) <= b_.content.size()) b_.content[At(column - 1)][At(e)] = grams;
  }
  void SetAll(const std::vector<int>& columns, peluna::BudgetElement e, double grams) {
    for (int c : columns) Set(c, e, grams);
  }

 private:
  peluna::MassBudget& b_;
};

void Clear(ElementAmounts& a) { a.fill(0.0); }

}  // namespace

void SetUpBudget(peluna::Model& m) {
  auto& b = m.budget;
  const std::size_t columns = At(m.cols.na3d + m.cols.na2d);
  b.content.assign(columns, ElementAmounts{});
  b.perArea.assign(columns, 0);
  b.waterOf.assign(columns, 0.0);
  b.settledOf.assign(columns, 0.0);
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
  const auto& cols = m.cols;
  const auto& sw = m.sw;
  Contents set(b);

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
    } else {
      set.Set(column, kBudgetC, m.params.biocon.Ycc[s] / f);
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
}

ElementAmounts Tally(peluna::Model& m) {
  using namespace peluna;
  auto& b = m.budget;
  UpdateContents(m);
  const auto& a3d = m.WQ3D.a3d;
  const auto& sed = m.WQ3D.sed;
  const auto& DWQ = m.grid.DWQ;
  const int na3d = std::min(m.cols.na3d, a3d.cols());
  const std::size_t columns = b.content.size();
  std::fill(b.waterOf.begin(), b.waterOf.end(), 0.0);
  std::fill(b.settledOf.begin(), b.settledOf.end(), 0.0);

  // The water: each wet cell's concentrations times its volume.
  const int cells = std::min<int>(a3d.rows(), static_cast<int>(DWQ.DZ.size()));
  for (int cell = 0; cell < cells; ++cell) {
    if (!(DWQ.DZ[At(cell)] > 0.0f)) continue;
    const double volume = peluna_utilities::CellVolume(DWQ, m.run.DriverID, cell);
    const float* row = a3d.data() + At(cell) * At(a3d.cols());
    for (int c = 0; c < na3d && At(c) < columns; ++c) b.waterOf[At(c)] += static_cast<double>(row[c]) * volume;
  }
  // The settled store and the benthic state, at every point, with or
  // without water above: the bed keeps what lies on it.
  const int na = std::min(m.cols.na3d + m.cols.na2d, static_cast<int>(columns));
  for (int column = 1; column <= na; ++column) {
    const int sc = m.cols.SedColumnOf(column);
    if (sc < 1 || sc > sed.cols()) continue;
    const bool perArea = b.perArea[At(column - 1)] != 0;
    double sum = 0.0;
    for (int p = 0; p < sed.rows(); ++p) {
      const double v = sed(p, sc);
      sum += perArea && At(p) < DWQ.SEDAREA.size() ? v * DWQ.SEDAREA[At(p)] : v;
    }
    b.settledOf[At(column - 1)] = sum;
  }

  Clear(b.water);
  Clear(b.settled);
  Clear(b.benthic);
  for (std::size_t c = 0; c < columns; ++c) {
    const auto& content = b.content[c];
    auto& store = static_cast<int>(c) < m.cols.na3d ? b.settled : b.benthic;
    for (std::size_t e = 0; e < content.size(); ++e) {
      if (content[e] == 0.0) continue;
      b.water[e] += content[e] * b.waterOf[c];
      store[e] += content[e] * b.settledOf[c];
    }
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
