// The consumers of the water column in a lake driven through the model's own
// entry operations: the water-quality inputs are text files (the Lough
// Feeagh constants, with the jellyfish, fish and pathogen sections of
// data/consumerConstants.txt), built into a simulation file by createTRsim,
// configured, initialised on a lake of one layer list and stepped as the
// lake model does. The static sediment releases nothing, nothing settles and
// the air is calm, so the water and the settled store hold all the carbon,
// nitrogen, phosphorus and silica, apart from what denitrification takes and
// what the floors add (the floor ledger).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driven_lake.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_main_frame.hpp"

namespace {

using drivenlake::Read;
using drivenlake::SetLine;
const std::string kFeeagh = drivenlake::kWaterQuality;

// The organisms of a run; every list a list of group numbers.
struct Groups {
  std::vector<int> phyto{4, 7};  // chlorophytes and freshwater diatoms
  std::vector<int> zoo{1};
  std::vector<int> fish;
  std::vector<int> path;
  bool jelly = false;
  bool bacteria = false;
  bool integrated = false;  // the domain means of the time series (itsf)
};

std::string Listed(const std::vector<int>& groups, bool alwaysList = false) {
  std::string t = std::to_string(groups.size()) + "\n";
  if (groups.empty() && !alwaysList) return t;
  for (int g : groups) t += std::to_string(g) + " ";
  return t + "\n";
}

std::string ConfigText(const Groups& g) {
  std::string t = "Consumers of a small lake\n1.0\n!---- io\nfiles and output\n";
  t += "pelunaConst.txt\npelunaGeochem.txt\npelunaSediment.txt\npelunaInit.txt\nNULL\nNULL\nF\nF\n";
  t += std::string("60.0\n60.0\n1 1 1.0\n") + (g.integrated ? "T" : "F") + "\n";
  t += "!---- bio\ngroups of organisms\n-- phytoplankton --\n" + Listed(g.phyto, true);
  t += "0\n0\n0\n0\n0\n0\n0.001\nF\nF\nF\n0\n";
  t += "-- zooplankton --\n" + Listed(g.zoo) + "0.01\n0\n";
  t += "-- fish --\n" + Listed(g.fish) + "0\n0\n";
  t += "-- other groups --\n" + Listed(g.path) + (g.jelly ? "1\n1\n" : "0\n") + "0\n0\n0\n0\n0.0001\n";
  // Nutrients with the inorganic carbon of the geochemistry (DIC alone).
  t += std::string("!---- chem\nnutrients and chemistry\n0\nF\n") + (g.bacteria ? "T" : "F") +
       "\n0\nF\nT\n1.0\n1\nDIC\n0\n";
  t += "!---- misc\nmiscellaneous\nF\nF\nF\n0\n0\nF\nF\n0\n0\n";
  return t;
}

// One entry of the initialisation file: a uniform water value and an empty
// settled store.
using Start = std::vector<std::pair<std::string, float>>;

std::string InitText(const Start& start) {
  std::string t = "3D DATA\n";
  for (const auto& [name, value] : start) {
    std::ostringstream v;
    v << value;
    t += name + "\nCO_I\n" + v.str() + "\n0.0\n";
  }
  return t + "EOF\n";
}

// The chemistry of an oligotrophic lake in spring, the algae and the
// zooplankton; what a test starts otherwise comes after and wins.
Start LakeStart(const Groups& g) {
  Start s{{"DO", 10.5f},  {"PO4", 0.006f}, {"NH4", 0.02f},  {"NO3", 0.25f}, {"SiO2", 1.5f},
          {"DIC", 1.9f},  {"pH", 6.7f},    {"pe", 12.0f},   {"CHGBAL", 0.0f}, {"DOCL", 1.0f},
          {"POCL", 0.3f}, {"DOPL", 0.003f}, {"POPL", 0.002f}, {"DONL", 0.05f}, {"PONL", 0.03f}};
  const char* algae[] = {"", "DINOF", "CYANO", "NODUL", "CHLOR", "CRYPT", "MDIAT", "FDIAT"};
  for (int p : g.phyto) s.emplace_back(algae[p], 3.0f);
  for (int z : g.zoo) s.emplace_back("ZOOP" + std::to_string(z), 0.05f);
  for (int f : g.fish) {
    s.emplace_back("FISH" + std::to_string(f), 0.02f);
    s.emplace_back("NFSH" + std::to_string(f), 10.0f);
  }
  for (int p : g.path) {
    s.emplace_back("PATH" + std::to_string(p) + "_VI", 1.0e4f);
    s.emplace_back("PATH" + std::to_string(p) + "_DD", 100.0f);
  }
  if (g.jelly) s.emplace_back("JELY1", 0.01f);
  if (g.bacteria) s.emplace_back("BAC", 0.05f);
  return s;
}

// The text inputs of a run: the Feeagh constants with the consumers'
// sections, zooplankton laying a third of their pellets on the bed; the
// Feeagh chemistry; a sediment that releases nothing and uses no oxygen.
struct Inputs {
  std::string config, constants, geochem, sediment, init;

  Inputs(const Groups& g, const Start& extra) {
    config = ConfigText(g);
    constants = Read(kFeeagh + "pelunaConst.txt");
    const std::string sections = Read(std::string(ZLT_CORE_TEST_DATA) + "/consumerConstants.txt");
    const auto end = constants.rfind("EOF");
    constants.insert(end, sections);
    SetLine(constants, "PzBOD(1)", "0.3");
    geochem = Read(kFeeagh + "pelunaGeochem.txt");
    sediment = Read(kFeeagh + "pelunaSediment.txt");
    for (const char* release : {"rSOs", "Smppo4", "Smpnh4", "SmpdocL", "SmpdocR"}) SetLine(sediment, release, "0.0");
    Start start = LakeStart(g);
    for (const auto& e : extra) {
      auto at = std::find_if(start.begin(), start.end(), [&](const auto& s) { return s.first == e.first; });
      if (at != start.end()) {
        at->second = e.second;
      } else {
        start.push_back(e);
      }
    }
    init = InitText(start);
  }
};

// A lake of one layer list with six rows of 1 m, 15 degC at the top and a
// degree colder every metre, stepped hourly under calm air.
struct LakeRun : drivenlake::Lake {
  explicit LakeRun(const Inputs& in, const std::vector<std::string>& symbols = {"DENIT"}) {
    dir.Write("pelunaConfig.txt", in.config);
    dir.Write("pelunaConst.txt", in.constants);
    dir.Write("pelunaGeochem.txt", in.geochem);
    dir.Write("pelunaSediment.txt", in.sediment);
    dir.Write("pelunaInit.txt", in.init);
    temperature = [](int row) { return 15.0f - static_cast<float>(row); };
    Start(2000100.0f, symbols);
  }

  double Floors(int col) const { return m.WQ3D.floorAdded[static_cast<std::size_t>(col - 1)]; }
  // What the processes account for of a column: the water and the settled
  // store less what the floors added.
  double Held(int col) const { return Water(col) + Settled(col) - Floors(col); }
  // The lowest value of a column in the water.
  float Lowest(int col) const {
    float low = m.WQ3D.a3d(0, col);
    for (int c = 1; c < m.grid.ngrids; ++c) low = std::min(low, m.WQ3D.a3d(c, col));
    return low;
  }

  // Carbon, nitrogen, phosphorus and silica that the processes account for,
  // by the contents of every carrier.
  struct Elements {
    double C = 0, N = 0, P = 0, Si = 0;
  };
  Elements Sum() const {
    const auto& c = m.cols;
    const auto& p = m.params;
    Elements e;
    auto add = [&](int col, double C, double N, double P, double Si) {
      if (col <= 0) return;
      const double x = Held(col);
      e.C += C * x;
      e.N += N * x;
      e.P += P * x;
      e.Si += Si * x;
    };
    add(c.colDIC, 1, 0, 0, 0);
    add(c.colPO4, 0, 0, 1, 0);
    add(c.colNH4, 0, 1, 0, 0);
    add(c.colNO3, 0, 1, 0, 0);
    add(c.colSiO2, 0, 0, 0, 1);
    for (std::size_t k = 0; k < c.colDOC.size(); ++k) {
      add(c.colDOC[k], 1, 0, 0, 0);
      add(c.colPOC[k], 1, 0, 0, 0);
      add(c.colDON[k], 0, 1, 0, 0);
      add(c.colPON[k], 0, 1, 0, 0);
      add(c.colDOP[k], 0, 0, 1, 0);
      add(c.colPOP[k], 0, 0, 1, 0);
    }
    const double f = m.phyto.phytoUnitFactor;
    for (std::size_t i = 0; i < c.colPhyto.size(); ++i) {
      const auto g = static_cast<std::size_t>(m.config.aphy[i] - 1);
      add(c.colPhyto[i], p.biocon.Ycc[g] / f, p.phyto.INcon[g] / f, p.phyto.IPcon[g] / f, p.phyto.Sicon[g] / f);
    }
    for (std::size_t i = 0; i < c.colZoop.size(); ++i) {
      const auto g = static_cast<std::size_t>(m.config.azoo[i] - 1);
      add(c.colZoop[i], 1, p.zoop.INZcon[g], p.zoop.IPZcon[g], 0);
    }
    for (std::size_t i = 0; i < c.colFish.size(); ++i) {
      const auto g = static_cast<std::size_t>(m.config.afsh[i] - 1);
      add(c.colFish[i], 1, p.fish.INFcon[g], p.fish.IPFcon[g], 0);
    }
    for (std::size_t i = 0; i < c.colJelly.size(); ++i) add(c.colJelly[i], p.jf.Ycj[0], 0, 0, 0);
    for (int i = 0; i < c.colPath.rows; ++i) {
      const double C = p.path.PathGthCellsToC[static_cast<std::size_t>(m.config.apth[static_cast<std::size_t>(i)] - 1)];
      add(c.colPath.at(i, peluna::kPathViable), C, 0, 0, 0);
      add(c.colPath.at(i, peluna::kPathInactivated), C, 0, 0, 0);
    }
    return e;
  }

  // The volume of the water, m3.
  double Volume() const {
    double v = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      v += static_cast<double>(m.grid.DWQ.DZ[static_cast<std::size_t>(c)]) *
           m.grid.DWQ.AREA[static_cast<std::size_t>(c)];
    }
    return v;
  }

  // The nitrogen denitrified since the last call (the derived output).
  double Denitrified() {
    peluna_derived::CALCDERIVEDVALUES(m);
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      mass += static_cast<double>(m.WQ3D.tot(c, m.cols.na3d + 1)) * m.grid.DWQ.DZ[static_cast<std::size_t>(c)] *
              m.grid.DWQ.AREA[static_cast<std::size_t>(c)];
    }
    return mass;
  }
};

// Carbon, nitrogen (with what was denitrified), phosphorus and silica held
// at the start and after `steps` hourly steps agree to a part in 1e5.
void ExpectConserved(LakeRun& run, int steps) {
  const auto before = run.Sum();
  const auto out = run.Steps(1, steps);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  const auto after = run.Sum();
  const double denitrified = run.Denitrified();
  EXPECT_NEAR(after.C, before.C, 1e-5 * before.C);
  EXPECT_NEAR(after.N + denitrified, before.N, 1e-5 * before.N);
  EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
  EXPECT_NEAR(after.Si, before.Si, 1e-5 * before.Si);
}

}  // namespace

// Zooplankton grazing the diatoms of a calm lake for two days: the diatoms'
// silica goes to the settled store with their frustules whether the
// diatoms respire or are eaten, so silica is conserved with carbon,
// nitrogen and phosphorus; a third of the faecal pellets lies on the bed.
TEST(ConsumersLake, ZooplanktonGrazingDiatomsConserveSilicaCarbonNitrogenPhosphorus) {
  Groups g;
  LakeRun run(Inputs(g, {{"ZOOP1", 0.2f}}));
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& c = run.m.cols;
  const int diatoms = c.colPhyto[1];
  const double zoo = run.Water(c.colZoop[0]);
  const double silica = run.Settled(c.colSiO2);
  ExpectConserved(run, 48);
  EXPECT_NE(run.Water(c.colZoop[0]), zoo);
  EXPECT_GT(run.Settled(c.colSiO2), silica);
  EXPECT_GT(run.Settled(c.colPOC[0]), 0.0);  // the pellets on the bed
  // No floor raised the diatoms beyond a trace: the settled store keeps its
  // minimum biomass at the points without algae on them.
  EXPECT_LT(std::abs(run.Floors(diatoms)), 1e-6 * run.Water(diatoms));
}

// Zooplankton and fish at their minimum biomass on detritus poor in
// nitrogen and phosphorus, in water with hardly any dissolved organic
// nitrogen and phosphorus: what their food lacks they do not draw from the
// water. The biomass their food cannot hold goes back as carbon, the floors
// make up the minimum and the ledger holds it, so every element closes; the
// dissolved organic pools never go below zero.
TEST(ConsumersLake, ConsumersAtTheirMinimumNeverDrawOnTheDissolvedNutrients) {
  Groups g;
  g.phyto = {4};
  g.fish = {1};
  const Start poor{{"CHLOR", 0.001f}, {"ZOOP1", 0.01f}, {"FISH1", 0.0001f}, {"POCL", 2.0f}, {"PONL", 0.002f},
                   {"POPL", 0.0002f}, {"DONL", 1.0e-6f}, {"DOPL", 1.0e-7f}, {"PO4", 1.0e-6f}};
  LakeRun run(Inputs(g, poor), {"DENIT", "ZOONEX", "ZOOPEX"});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& c = run.m.cols;
  const auto before = run.Sum();
  double denitrified = 0.0;
  for (int step = 1; step <= 24; ++step) {
    const auto out = run.Steps(step, step);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    ASSERT_GE(run.Lowest(c.colDON[0]), 0.0f) << "step " << step;
    ASSERT_GE(run.Lowest(c.colDOP[0]), 0.0f) << "step " << step;
    // What the zooplankton excreted of nitrogen and phosphorus in the step.
    denitrified += run.Denitrified();
    for (int k = 0; k < run.m.grid.ngrids; ++k) {
      ASSERT_GE(run.m.WQ3D.tot(k, c.na3d + 2), 0.0f) << "nitrogen, cell " << k << ", step " << step;
      ASSERT_GE(run.m.WQ3D.tot(k, c.na3d + 3), 0.0f) << "phosphorus, cell " << k << ", step " << step;
    }
  }
  const auto after = run.Sum();
  EXPECT_NEAR(after.C, before.C, 1e-5 * before.C);
  EXPECT_NEAR(after.N + denitrified, before.N, 1e-5 * before.N);
  EXPECT_NEAR(after.P, before.P, 1e-5 * before.P);
  // Both groups stayed near their minimum, where they keep only what their
  // nitrogen and phosphorus in hand can hold.
  for (const int col : {c.colZoop[0], c.colFish[0]}) {
    for (int k = 0; k < run.m.grid.ngrids; ++k) EXPECT_LE(run.m.WQ3D.a3d(k, col), 0.02f) << "column " << col;
  }
}

// Every floor that adds matter lands in the ledger: diatoms absent at the
// start (the phytoplankton's start-of-pass minimum), fish classes and
// jellyfish absent (their minimum biomass) and zooplankton in water without
// oxygen (their minimum stands for death). Carbon (the jellyfish's
// included), nitrogen, phosphorus and silica close with the ledger; the
// jellyfish grow in the light.
TEST(ConsumersLake, EveryFloorIsInTheLedger) {
  Groups g;
  g.fish = {1, 2, 3};
  g.jelly = true;
  LakeRun run(Inputs(g, {{"FDIAT", 0.0f}, {"FISH2", 0.0f}, {"JELY1", 0.0f}, {"DO", 1.5f}}));
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& c = run.m.cols;
  ExpectConserved(run, 48);
  for (const int col : {c.colPhyto[1], c.colFish[1], c.colJelly[0], c.colZoop[0]}) {
    EXPECT_NE(run.Floors(col), 0.0) << "column " << col;
  }
  EXPECT_GT(run.Water(c.colJelly[0]), 0.0);
}

// Two pathogen groups that could eat several times the labile DOC of the
// lake in an hour: together they take 90 % of it in the step, as a rate the
// carbon step integrates; what the water loses the organisms gain (at their
// carbon per organism), so carbon closes.
TEST(ConsumersLake, PathogensTakeAtMostNinetyPercentOfTheLabileCarbonInAStep) {
  Groups g;
  g.phyto = {4};
  g.zoo = {};
  g.path = {1, 3};
  Inputs in(g, {{"CHLOR", 0.01f}, {"DOCL", 0.1f}});
  for (const char* group : {"group 1", "group 3"}) {
    SetLine(in.constants, std::string("Path.PathGthMaxRate ") + group, "200.0");
    SetLine(in.constants, std::string("Path.PathGthCellsToC ") + group, "1.0e-4");
  }
  SetLine(in.geochem, "DOCmax", "0.0");  // no mineralisation and no breakdown beside
  SetLine(in.geochem, "POCmax", "0.0");
  SetLine(in.geochem, "koN2", "0.0");  // nor denitrification, which oxidises labile DOC
  LakeRun run(in);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto& c = run.m.cols;
  const int DOCL = c.colDOC[0];
  std::vector<float> start;
  for (int k = 0; k < run.m.grid.ngrids; ++k) start.push_back(run.m.WQ3D.a3d(k, DOCL));
  const auto before = run.Sum();
  const auto out = run.Steps(1, 1);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  for (int k = 0; k < run.m.grid.ngrids; ++k) {
    const float left = run.m.WQ3D.a3d(k, DOCL), had = start[static_cast<std::size_t>(k)];
    EXPECT_GE(left, 0.1f * had * (1.0f - 1e-4f)) << "cell " << k;
    EXPECT_LT(left, 0.1f * had + 1e-4f) << "cell " << k;  // the algae's release beside
  }
  EXPECT_NEAR(run.Sum().C, before.C, 1e-5 * before.C);
}

// On a print step the zooplankton and the fish report, at the time-series
// cell and as the mean over the water, what they exchanged with it over the
// step: the oxygen their respiration used (negative), the inorganic carbon
// it released and the bacteria the zooplankton grazed (negative, as a rate
// per day). Each is the difference the process makes to the state after one
// step of the model, against the same lake with that process off; the
// time-series files carry the same values.
TEST(ConsumersLake, StepTotalsAreWhatTheConsumersExchangedOverTheStep) {
  Groups g;
  g.phyto = {4};
  g.fish = {1};
  g.bacteria = true;
  g.integrated = true;
  auto inputs = [&](const std::vector<std::string>& off) {
    Inputs in(g, {{"ZOOP1", 0.5f}, {"FISH1", 0.5f}});
    // Without excretion the bacteria lose to grazing exactly what is grazed.
    SetLine(in.geochem, "kexB", "0.0");
    for (const auto& label : off) SetLine(in.constants, label, "0.0");
    return in;
  };
  LakeRun run(inputs({}));
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  const auto stepped = run.Steps(1, 1);
  ASSERT_FALSE(stepped.stopped) << stepped.stopMessage << stepped.out;
  const auto& c = run.m.cols;
  const int ts = run.m.grid.ts.ts3D;
  ASSERT_GE(ts, 0);
  const auto& flux = run.m.phyto.flux;
  using T = peluna::StepFluxTotals;
  struct Exchange {
    int col;
    float T::*cell;
    float T::*mean;
    int sign;        // of the exchange
    bool perDay = false;  // a rate per day rather than the step's amount
  };
  struct Case {
    const char* name;
    std::vector<std::string> off;  // constants set to 0 in the lake without the process
    std::vector<Exchange> exchanges;
  };
  const Case cases[] = {
      {"zooplankton",
       {"krz(1)", "PzBAC(1)"},
       {{c.colDO, &T::zooO2Cell, &T::zooO2Mean, -1},
        {c.colDIC, &T::zooDICCell, &T::zooDICMean, 1},
        {c.colBAC, &T::zooBacGrazCell, &T::zooBacGrazMean, -1, true}}},
      {"fish",
       {"krF(1)"},
       {{c.colDO, &T::fishO2Cell, &T::fishO2Mean, -1}, {c.colDIC, &T::fishDICCell, &T::fishDICMean, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LakeRun without(inputs(k.off));
    ASSERT_FALSE(without.out.stopped) << without.out.stopMessage << without.out.out;
    const auto out = without.Steps(1, 1);
    ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    for (const Exchange& e : k.exchanges) {
      SCOPED_TRACE("column " + std::to_string(e.col));
      const float at = run.m.WQ3D.a3d(ts, e.col);
      // The states differ by what the process did; they are single
      // precision, so the difference is known to a few units in their last
      // place.
      const double rounding = 4.0 * std::abs(at) * 6e-8;
      const double point = static_cast<double>(at) - without.m.WQ3D.a3d(ts, e.col);
      const double domain = (run.Water(e.col) - without.Water(e.col)) / run.Volume();
      EXPECT_GT(e.sign * point, 100.0 * rounding);
      const double days = e.perDay ? run.stepSeconds / 86400.0 : 1.0;
      EXPECT_NEAR(flux.*e.cell * days, point, 1e-3 * std::abs(point) + rounding);
      EXPECT_NEAR(flux.*e.mean * days, domain, 1e-3 * std::abs(domain) + rounding);
    }
  }
  // The rows of the integrated series (the time first, then the domain
  // mean, the phytoplankton's exchange, ...), printed to three digits.
  const auto oxygen = run.LastRow("Files/Oxygen.ITS");
  const auto carbon = run.LastRow("Files/Carbon_Inorg.ITS");
  const auto bacteria = run.LastRow("Files/Bacteria.ITS");
  ASSERT_EQ(oxygen.size(), 15u);
  ASSERT_EQ(carbon.size(), 12u);
  ASSERT_EQ(bacteria.size(), 15u);
  auto printed = [](double row, float value) { EXPECT_NEAR(row, value, 6e-3 * std::abs(value)); };
  printed(oxygen[3], flux.zooO2Mean);
  printed(oxygen[4], flux.fishO2Mean);
  printed(carbon[4], flux.zooDICMean);
  printed(carbon[5], flux.fishDICMean);
  printed(bacteria[13], flux.zooBacGrazMean);
}

// Phytoplankton in chlorophyll units (CorChla 0, as in every example): the
// total chlorophyll of the derived output is the sum of the groups'
// columns, at the start and after a day of growth and grazing.
TEST(ConsumersLake, TotalChlorophyllIsTheSumOfTheGroups) {
  Groups g;
  LakeRun run(Inputs(g, {{"FDIAT", 1.0f}}), {"TCHLA"});
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  ASSERT_LE(run.m.config.CorChla, 0);
  const auto& c = run.m.cols;
  for (int day = 0; day < 2; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    if (day > 0) {
      const auto out = run.Steps(1, 24);
      ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
    }
    peluna_derived::CALCDERIVEDVALUES(run.m);
    for (int k = 0; k < run.m.grid.ngrids; ++k) {
      const float sum = run.m.WQ3D.a3d(k, c.colPhyto[0]) + run.m.WQ3D.a3d(k, c.colPhyto[1]);
      EXPECT_GT(sum, 0.0f);
      EXPECT_FLOAT_EQ(run.m.WQ3D.tot(k, c.na3d + 1), sum) << "cell " << k;
    }
  }
}

// The configuration names the groups: with debug on, the line that starts
// each group of a step names it, the phytoplankton, zooplankton, fish and
// jellyfish by their group numbers (a diatom listed before a chlorophyte,
// the third fish size class alone), each name padded to 50 characters.
TEST(ConsumersLake, DebugLinesNameEveryGroupAsTheConfigurationNamesThem) {
  Groups g;
  g.phyto = {7, 4};
  g.fish = {3};
  g.jelly = true;
  Inputs in(g, {});
  const std::string quiet = "NULL\nNULL\nF\nF\n";
  ASSERT_NE(in.config.find(quiet), std::string::npos);
  in.config.replace(in.config.find(quiet), quiet.size(), "NULL\nNULL\nF\nT\n");
  LakeRun run(in);
  ASSERT_FALSE(run.out.stopped) << run.out.stopMessage << run.out.out;
  ASSERT_TRUE(run.m.config.debug);
  ASSERT_NE(run.m.debug.file, nullptr);
  const auto out = run.Steps(1, 1);
  ASSERT_FALSE(out.stopped) << out.stopMessage << out.out;
  if (run.m.debug.file != nullptr) run.m.debug.file->flush();  // the step may have closed it
  const auto lines = testsupport::Lines(Read(run.dir.file("peluna_debug.out")));
  auto named = [](const std::string& lead, const std::string& name) {
    return lead + " : " + name + std::string(50 - name.size(), ' ');
  };
  for (const auto& expected : {named("  start algal group  7", "Algae 7: eg. f'water diatoms"),
                               named("  start algal group  4", "Algae 4: eg. chlorophytes"),
                               named("  start group  1", "Zooplankton 1: eg. microbial grazers"),
                               named("  start group  3", "Fish size/age group 3"),
                               named("  start group  1", "Jellyfish 1")}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << "no line \"" << expected << "\"";
  }
  // No group line of the step goes without its name.
  for (const auto& line : lines) {
    if (line.find("start") == std::string::npos || line.find(" group ") == std::string::npos) continue;
    if (line.find(" : ") == std::string::npos) continue;
    EXPECT_NE(line.find_first_not_of(' ', line.find(" : ") + 3), std::string::npos) << line;
  }
}
