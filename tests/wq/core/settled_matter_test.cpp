// Settled matter through the model's own set-up and steps: a small lake of
// six layers of 1 m, configured from text inputs (createTRsim), initialised,
// packed and re-initialised as the lake model does, then stepped. The
// phytoplankton constants are those of the Lough Feeagh example
// (chlorophytes and freshwater diatoms sinking at 0.1 and 0.5 m/day, fixed
// nitrogen, phosphorus and silica contents); where asked, two groups of
// suspended solids carry particulate inorganic phosphorus and nitrogen. The
// lake with the diagenesis model as its sediment takes the inputs of
// examples/wq-full with the components the diagenesis model needs.
//
// What the lake holds is counted over the water (concentration x layer
// volume) and the settled stores of every sediment point (amounts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driven_lake.hpp"
#include "wq/core/peluna_derived.hpp"

namespace {

using drivenlake::kExamples;

struct Inputs {
  float DTphy = 0.0f;         // survival of settled phytoplankton, days; 0: for ever
  bool resuspension = false;  // resuf
  bool solids = false;        // two groups of suspended solids, with PIP and PIN
  bool diagenesis = false;    // the inputs of examples/wq-full with the diagenesis model
};

std::string ConfigText(const Inputs& s) {
  std::string t = "Settled matter of a small lake\n1.0 ! version\n!---- io\nfiles and output\n";
  t += "pelunaConst.txt\npelunaGeochem.txt\npelunaSediment.txt\npelunaInit.txt\nNULL\nNULL\nF\nF\n";
  t += "60.0\n1440.0\n1 1 1.0\nF\n";
  // Chlorophytes and freshwater diatoms at fixed ratios.
  t += "!---- bio\ngroups of organisms\n-- phytoplankton --\n2\n4 7\n";
  t += "0\n0\n0\n0\n0\n0\n0.001\nF\nF\nF\n0\n-- zooplankton --\n0\n0.01\n0\n-- fish --\n0\n0\n0\n";
  t += "-- other groups --\n0\n0\n0\n0\n0\n0\n0.0001\n";
  t += "!---- chem\nnutrients and chemistry\n" + std::string(s.solids ? "2" : "0") + "\nF\nF\n0\nF\nF\n60.0\n0\n0\n";
  t += "!---- misc\nmiscellaneous\nT\n" + std::string(s.resuspension ? "T" : "F") + "\nF\n0\n0\nF\nF\n0\n0\n";
  return t;
}

// Water and (second value) sediment: the particulate sediment values are
// fractions of the sediment's dry mass; no dissolved matter in the bed, so
// that the static sediment releases nothing.
std::string InitText(const Inputs& s) {
  struct Value {
    const char* name;
    float water, bed;
  };
  const Value values[] = {{"DO", 10.5f, 0.0f},   {"PO4", 0.010f, 0.0f},  {"NH4", 0.020f, 0.0f},
                          {"NO3", 0.30f, 0.0f},  {"SiO2", 1.5f, 0.0f},   {"CHLOR", 2.0f, 0.0f},
                          {"FDIAT", 3.0f, 0.0f}, {"DOCL", 1.0f, 0.0f},   {"POCL", 0.2f, 0.05f},
                          {"DOPL", 0.003f, 0.0f}, {"POPL", 0.002f, 0.0f}, {"DONL", 0.05f, 0.0f},
                          {"PONL", 0.03f, 0.0f}};
  const Value solids[] = {{"SSOL1", 2.0f, 0.7f}, {"SSOL2", 1.0f, 0.2f}, {"PIP", 0.005f, 0.0f}, {"PIN", 0.010f, 0.0f}};
  std::ostringstream t;
  t << "3D DATA\n";
  for (const auto& v : values) t << v.name << "\nCO_I\n" << v.water << "\n" << v.bed << "\n";
  if (s.solids) {
    for (const auto& v : solids) t << v.name << "\nCO_I\n" << v.water << "\n" << v.bed << "\n";
  }
  t << "EOF\n";
  return t.str();
}

// A constants file with the survival time of every group replaced, and the
// silica content of the diatoms where given.
std::string ConstantsText(const std::string& path, float DTphy, float diatomSilica = -1.0f) {
  std::ifstream in(path);
  std::string text, line;
  while (std::getline(in, line)) {
    for (const char* name : {"DTphy(", "Sicon(7)"}) {
      const auto at = line.find(name);
      if (at == std::string::npos || line.find_first_not_of(" 0.") != at) continue;
      const bool silica = name[0] == 'S';
      if (silica && diatomSilica < 0.0f) continue;
      line = std::to_string(silica ? diatomSilica : DTphy) + "   " + line.substr(at);
    }
    text += line + "\n";
  }
  return text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
// text with `from` (which it holds) replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The inputs of examples/wq-full with the diagenesis model as the sediment:
// sulfate, methane and sulfide among the components, bacteria and a third
// group of solids (the model addresses 38 columns), no forcing, no
// resuspension.
void WriteDiagenesisInputs(const testsupport::TempDir& dir, const Inputs& s) {
  const std::filesystem::path full = kExamples + "/wq-full";
  for (const auto& e : std::filesystem::directory_iterator(full)) {
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  }
  std::string config = ReadText(full / "pelunaConfig.txt");
  const std::pair<const char*, const char*> switches[] = {
      {"pelunaInflow.txt            ! boundary", "NULL                        ! boundary"},
      {"pelunaForcing3D.txt         ! 3-D", "NULL                        ! 3-D"},
      {"2                           ! nsol", "3                           ! nsol"},
      {"F                           ! bacf", "T                           ! bacf"},
      {"F                           ! osedm", "T                           ! osedm"},
      {"2                           ! ngch\nDIC Ca", "5                           ! ngch\nDIC Ca SO4 CH4 H2S"},
      {"T                           ! resuf", "F                           ! resuf"}};
  for (const auto& [from, to] : switches) config = Replaced(config, from, to);
  dir.Write("pelunaConfig.txt", config);
  std::string chemistry = ReadText(full / "pelunaGeochem.txt");
  chemistry = Replaced(chemistry, "  Ca     Ca+2     2   40.08\n",
                       "  Ca     Ca+2     2   40.08\n  SO4    SO4-2   -2   96.06\n  CH4    CH4      0   16.04\n"
                       "  H2S    H2S      0   34.08\n");
  chemistry = Replaced(chemistry, "Ca+2      [ Ca+2 = Ca+2 ]                              0.0       0.0\n",
                       "Ca+2      [ Ca+2 = Ca+2 ]                              0.0       0.0\n"
                       "SO4-2     [ SO4-2 = SO4-2 ]                            0.0       0.0\n"
                       "CH4       [ CH4 = CH4 ]                                0.0       0.0\n"
                       "H2S       [ H2S = H2S ]                                0.0       0.0\n");
  dir.Write("pelunaGeochem.txt", chemistry);
  std::string init = ReadText(full / "pelunaInit.txt");
  init = Replaced(init, "Ca\nCO_I\n2.5\n2.5\n",
                  "Ca\nCO_I\n2.5\n2.5\nSO4\nCO_I\n5.0\n5.0\nCH4\nCO_I\n0.0\n0.0\nH2S\nCO_I\n0.0\n0.0\n"
                  "SSOL3\nCO_I\n0.5\n0.05\nBAC\nCO_I\n0.05\n0.0\n");
  init = Replaced(init, "SSOL1\nCO_I\n2.0\n0.70\n", "SSOL1\nCO_I\n2.0\n0.60\n");
  dir.Write("pelunaInit.txt", init);
  dir.Write("pelunaConst.txt", ConstantsText((full / "pelunaConst.txt").string(), s.DTphy, 25.0f));
}

// The lake: six layers of 1 m, areas shrinking with depth, under 250 W/m2.
struct Lake : drivenlake::Lake {
  Lake(const Inputs& s, float DT) {
    const auto& d = dir.path();
    if (s.diagenesis) {
      WriteDiagenesisInputs(dir, s);
    } else {
      std::filesystem::copy_file(kExamples + "/wq-minimal/pelunaGeochem.txt", d / "pelunaGeochem.txt");
      std::filesystem::copy_file(kExamples + "/wq-full/pelunaSediment.txt", d / "pelunaSediment.txt");
      dir.Write("pelunaConst.txt", ConstantsText(kExamples + "/feeagh/water-quality/pelunaConst.txt", s.DTphy));
      dir.Write("pelunaConfig.txt", ConfigText(s));
      dir.Write("pelunaInit.txt", InitText(s));
    }
    winds = {3.0f};
    temperature = [](int row) { return 15.0f - static_cast<float>(row); };
    salinity = 0.1f;
    stepSeconds = DT;
    Start(2000100.0f, {"DENIT"});
  }

  // Steps first to last with the lake's bottom stress (N/m2) at every layer.
  void Steps(int first, int last, float bottomStress = 0.0f) {
    std::fill(stress.begin(), stress.end(), bottomStress);
    const auto o = drivenlake::Lake::Steps(first, last);
    ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  }

  float SettledAt(int p, int col) const { return m.WQ3D.sed(p, m.cols.SedColumnOf(col)); }

  // Phosphorus, nitrogen or silica per unit of each column that carries it.
  enum Element { kP, kN, kSi };
  std::vector<std::pair<int, double>> Carriers(Element e) const {
    const auto& c = m.cols;
    std::vector<std::pair<int, double>> list;
    if (e == kP) {
      for (int col : {c.colPO4, c.colDOP[0], c.colPOP[0], c.colPIP}) {
        if (col > 0) list.emplace_back(col, 1.0);
      }
    } else if (e == kN) {
      for (int col : {c.colNH4, c.colNO3, c.colDON[0], c.colPON[0], c.colPIN}) {
        if (col > 0) list.emplace_back(col, 1.0);
      }
    } else {
      list.emplace_back(c.colSiO2, 1.0);
    }
    const auto& ph = m.params.phyto;
    for (std::size_t i = 0; i < c.colPhyto.size(); ++i) {
      const auto s = static_cast<std::size_t>(m.config.aphy[i] - 1);
      const float ratio = e == kP ? ph.IPcon[s] : e == kN ? ph.INcon[s] : (s >= 5 ? ph.Sicon[s] : 0.0f);
      list.emplace_back(c.colPhyto[i], ratio / m.phyto.phytoUnitFactor);
    }
    return list;
  }
  // Water and settled stores, less what the floors added.
  double Total(Element e) const {
    double t = 0.0;
    for (const auto& [col, ratio] : Carriers(e)) {
      t += ratio * (Water(col) + Settled(col) - m.WQ3D.floorAdded[static_cast<std::size_t>(col - 1)]);
    }
    return t;
  }
  // The nitrogen denitrification took since the start.
  double Denitrified() {
    peluna_derived::CALCDERIVEDVALUES(m);
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      const auto i = static_cast<std::size_t>(c);
      mass += static_cast<double>(m.WQ3D.tot(c, m.cols.na3d + 1)) * m.grid.DWQ.DZ[i] * m.grid.DWQ.AREA[i];
    }
    return mass;
  }
};

}  // namespace

// Particulate inorganic phosphorus and nitrogen sit on the solids and settle
// with them into their own settled stores: total phosphorus stays, total
// nitrogen leaves only by denitrification; with the bed stirred, the
// resuspension of the solids lifts part of them back.
TEST(SettledMatter, ParticulateInorganicNutrientsSettleWithTheSolids) {
  double storedCalm = 0.0;
  for (const bool stirred : {false, true}) {
    SCOPED_TRACE(stirred ? "bed stirred" : "calm bed");
    Lake lake(Inputs{.resuspension = stirred, .solids = true}, 3600.0f);
    ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
    const auto& c = lake.m.cols;
    ASSERT_GT(c.colPIP, 0);
    const double P0 = lake.Total(Lake::kP), N0 = lake.Total(Lake::kN);
    const double pip0 = lake.Water(c.colPIP), pipStored0 = lake.Settled(c.colPIP);
    const double pinStored0 = lake.Settled(c.colPIN);
    lake.Steps(1, 48, stirred ? 200.0f : 0.0f);
    // The particles carried their nutrients down and onto the bed.
    const double pipStored = lake.Settled(c.colPIP) - pipStored0;
    EXPECT_GT(pipStored, 0.01 * pip0);
    EXPECT_GT(lake.Settled(c.colPIN), pinStored0);
    EXPECT_NEAR(lake.Total(Lake::kP), P0, 1.0e-5 * P0);
    EXPECT_NEAR(lake.Total(Lake::kN) + lake.Denitrified(), N0, 1.0e-5 * N0);
    if (!stirred) {
      storedCalm = pipStored;
    } else {
      EXPECT_LT(pipStored, storedCalm);
    }
  }
}

// The survival time of settled phytoplankton reaches the step through the
// set-up: with 30 days at 6-hour steps the settled algae live 120 steps
// exactly as under the default (for ever), then turn into the bed's organic
// matter at the start of a day: carbon by the group's ratio, nitrogen,
// phosphorus and silica by their fixed contents, each amount once, so that
// the lake keeps its phosphorus, nitrogen and silica.
TEST(SettledMatter, SettledPhytoplanktonSurviveTheirPeriodThenTurnIntoTheBed) {
  const float DT = 21600.0f;
  Lake lake(Inputs{.DTphy = 30.0f}, DT), forever(Inputs{}, DT);
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  ASSERT_FALSE(forever.out.stopped) << forever.out.stopMessage << forever.out.out;
  auto& m = lake.m;
  const auto& c = m.cols;
  ASSERT_EQ(c.colPhyto.size(), 2u);
  for (const int g : {4, 7}) {
    EXPECT_EQ(m.run.phytoSurvivalSteps[static_cast<std::size_t>(g - 1)], 120);
    EXPECT_GT(forever.m.run.phytoSurvivalSteps[static_cast<std::size_t>(g - 1)], 1000000);
  }
  const double P0 = lake.Total(Lake::kP), N0 = lake.Total(Lake::kN), Si0 = lake.Total(Lake::kSi);

  lake.Steps(1, 119);
  forever.Steps(1, 119);
  for (int p = 0; p < m.grid.sgrids; ++p) {
    for (const int col : c.colPhyto) {
      EXPECT_EQ(lake.SettledAt(p, col), forever.SettledAt(p, col)) << "point " << p << ", column " << col;
    }
  }
  const double alive = lake.Settled(c.colPhyto[0]) + lake.Settled(c.colPhyto[1]);
  EXPECT_GT(alive, 10.0 * m.grid.sgrids * m.phyto.phytoMinBiomass[3]);
  // What each point holds before the conversion, and what the bed's stores
  // hold under the run that keeps its algae.
  std::vector<std::vector<float>> algae(2);
  for (std::size_t i = 0; i < 2; ++i) {
    for (int p = 0; p < m.grid.sgrids; ++p) algae[i].push_back(lake.SettledAt(p, c.colPhyto[i]));
  }

  lake.Steps(120, 120);
  forever.Steps(120, 120);
  const float f = m.phyto.phytoUnitFactor;
  const auto& ph = m.params.phyto;
  struct Target {
    int column;
    float perBiomass[2];  // chlorophytes, diatoms
  } targets[] = {
      {c.colPOC[0], {m.params.biocon.Ycc[3] / f, m.params.biocon.Ycc[6] / f}},
      {c.colPON[0], {ph.INcon[3] / f, ph.INcon[6] / f}},
      {c.colPOP[0], {ph.IPcon[3] / f, ph.IPcon[6] / f}},
      {c.colSiO2, {0.0f, ph.Sicon[6] / f}},
  };
  int converted = 0;
  for (int p = 0; p < m.grid.sgrids; ++p) {
    if (!(m.grid.DWQ.SEDAREA[static_cast<std::size_t>(p)] > 0.0f)) continue;
    ++converted;
    for (std::size_t i = 0; i < 2; ++i) {
      // Only what settled in the step itself is left.
      EXPECT_LT(lake.SettledAt(p, c.colPhyto[i]), 0.1f * forever.SettledAt(p, c.colPhyto[i])) << "point " << p;
    }
    for (const auto& t : targets) {
      const double credit = t.perBiomass[0] * algae[0][static_cast<std::size_t>(p)] +
                            t.perBiomass[1] * algae[1][static_cast<std::size_t>(p)];
      const double gained = static_cast<double>(lake.SettledAt(p, t.column)) - forever.SettledAt(p, t.column);
      EXPECT_NEAR(gained, credit, 1.0e-5 * (forever.SettledAt(p, t.column) + credit))
          << "point " << p << ", column " << t.column;
    }
  }
  EXPECT_GT(converted, 0);
  lake.Steps(121, 124);
  EXPECT_NEAR(lake.Total(Lake::kP), P0, 1.0e-5 * P0);
  EXPECT_NEAR(lake.Total(Lake::kN) + lake.Denitrified(), N0, 1.0e-5 * N0);
  EXPECT_NEAR(lake.Total(Lake::kSi), Si0, 1.0e-5 * Si0);
}

// With the bed stirred above the algae's critical stress, the settled algae
// that survive are lifted back into the bottom water between conversions.
TEST(SettledMatter, ResuspensionLiftsTheSurvivingAlgae) {
  const float DT = 21600.0f;
  Lake calm(Inputs{.DTphy = 30.0f}, DT), stirred(Inputs{.DTphy = 30.0f, .resuspension = true}, DT);
  ASSERT_FALSE(calm.out.stopped) << calm.out.stopMessage << calm.out.out;
  ASSERT_FALSE(stirred.out.stopped) << stirred.out.stopMessage << stirred.out.out;
  const double P0 = stirred.Total(Lake::kP);
  calm.Steps(1, 60);
  stirred.Steps(1, 60, 200.0f);
  const auto& c = calm.m.cols;
  for (const int col : c.colPhyto) {
    EXPECT_LT(stirred.Settled(col), 0.5 * calm.Settled(col)) << col;
  }
  EXPECT_GT(stirred.m.phyto.series.resuspension, 0.0f);
  EXPECT_NEAR(stirred.Total(Lake::kP), P0, 1.0e-5 * P0);
}

// With the diagenesis model as the sediment, the settled algae turn into the
// bed's stores all the same at the end of their survival (a day here): the
// carbon, nitrogen, phosphorus and silica of the converted biomass arrive
// in the settled organic matter and silica, each amount once.
TEST(SettledMatter, WithDiagenesisTheConvertedAlgaeReachTheBed) {
  const float DT = 21600.0f;
  Lake lake(Inputs{.DTphy = 1.0f, .diagenesis = true}, DT), forever(Inputs{.diagenesis = true}, DT);
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  ASSERT_FALSE(forever.out.stopped) << forever.out.stopMessage << forever.out.out;
  auto& m = lake.m;
  const auto& c = m.cols;
  ASSERT_TRUE(m.sw.simCANDI);
  ASSERT_EQ(c.colPhyto.size(), 2u);
  EXPECT_EQ(m.run.phytoSurvivalSteps[3], 4);
  lake.Steps(1, 3);
  forever.Steps(1, 3);
  std::vector<std::vector<float>> algae(2);
  for (std::size_t i = 0; i < 2; ++i) {
    for (int p = 0; p < m.grid.sgrids; ++p) {
      ASSERT_EQ(lake.SettledAt(p, c.colPhyto[i]), forever.SettledAt(p, c.colPhyto[i]));
      algae[i].push_back(lake.SettledAt(p, c.colPhyto[i]));
    }
  }
  lake.Steps(4, 4);
  forever.Steps(4, 4);
  const float f = m.phyto.phytoUnitFactor;
  const auto& ph = m.params.phyto;
  struct Target {
    int column;
    float perBiomass[2];  // chlorophytes, diatoms
  } targets[] = {
      {c.colPOC[0], {m.params.biocon.Ycc[3] / f, m.params.biocon.Ycc[6] / f}},
      {c.colPON[0], {ph.INcon[3] / f, ph.INcon[6] / f}},
      {c.colPOP[0], {ph.IPcon[3] / f, ph.IPcon[6] / f}},
      {c.colSiO2, {0.0f, ph.Sicon[6] / f}},
  };
  ASSERT_GT(ph.Sicon[6], 0.0f);
  double converted = 0.0;
  for (int p = 0; p < m.grid.sgrids; ++p) {
    if (!(m.grid.DWQ.SEDAREA[static_cast<std::size_t>(p)] > 0.0f)) continue;
    converted += algae[1][static_cast<std::size_t>(p)];
    for (const auto& t : targets) {
      const double credit = t.perBiomass[0] * algae[0][static_cast<std::size_t>(p)] +
                            t.perBiomass[1] * algae[1][static_cast<std::size_t>(p)];
      const double gained = static_cast<double>(lake.SettledAt(p, t.column)) - forever.SettledAt(p, t.column);
      EXPECT_NEAR(gained, credit, 1.0e-5 * (forever.SettledAt(p, t.column) + credit))
          << "point " << p << ", column " << t.column;
    }
  }
  EXPECT_GT(converted, 0.0);
}
