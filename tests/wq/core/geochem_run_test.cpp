// The geochemistry family stepped through the entry operations on a closed
// synthetic lake: components, species and two mineral phases in
// equilibrium, the iron and manganese redox pairs, the static release of the
// metals from their sediment stores, and zinc and cadmium taken up by the
// algae into their organic forms. The inputs are those of the wq-full
// example with the family added; the simulation file is built by
// createTRsim, the lake packed and re-initialised as the lake model does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driven_lake.hpp"

namespace {

using drivenlake::kExamples;
using drivenlake::Read;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// `text` with `from` replaced by `to`, which must be there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The organic components section: zinc and cadmium taken up by both groups
// at `uptake` mg per mg chlorophyll a per day at most.
std::string OrganicComponents(const std::string& uptake) {
  std::string block = "0.001   1.0e-5\n" + uptake + " " + uptake +
                      "\n0.003   5.0e-5\n0.0003  5.0e-6\n0.0     0.0\n";
  return "ORGANIC COMPONENTS\n---\nBiologically active chemical components\n2\nZn Cd\n2\n4 7\n"
         "Limitation models\nGroup Zn Cd\n4 0 3\n7 0 0\nUptake\n4\n" +
         block + "7\n" + block + "\n";
}

constexpr const char* kComponents =
    "  FeII   Fe+2     2   55.845\n  FeIII  Fe+3     3   55.845\n  MnII   Mn+2     2   54.938\n"
    "  MnIV   MnO2     0   54.938\n  Zn     Zn+2     2   65.38\n  Cd     Cd+2     2  112.41\n";

constexpr const char* kSpecies =
    "Fe+2      [ Fe+2 = Fe+2 ]                  0.0     0.0\n"
    "FeOH+     [ FeOH+ = Fe+2 + H2O - H+ ]     -9.5    55.2\n"
    "FeHCO3+   [ FeHCO3+ = Fe+2 + H+ + CO3-2 ] 11.429   0.0\n"
    "Fe+3      [ Fe+3 = Fe+3 ]                  0.0     0.0\n"
    "FeOH+2    [ FeOH+2 = Fe+3 + H2O - H+ ]    -2.19   43.5\n"
    "Fe(OH)2+  [ Fe(OH)2+ = Fe+3 + 2H2O - 2H+ ] -5.67  71.5\n"
    "Fe(OH)3   [ Fe(OH)3 = Fe+3 + 3H2O - 3H+ ] -12.56 103.8\n"
    "Fe(OH)4-  [ Fe(OH)4- = Fe+3 + 4H2O - 4H+ ] -21.6 133.5\n"
    "Mn+2      [ Mn+2 = Mn+2 ]                  0.0     0.0\n"
    "MnOH+     [ MnOH+ = Mn+2 + H2O - H+ ]    -10.59   60.3\n"
    "MnO2      [ MnO2 = MnO2 ]                  0.0     0.0\n"
    "Zn+2      [ Zn+2 = Zn+2 ]                  0.0     0.0\n"
    "ZnOH+     [ ZnOH+ = Zn+2 + H2O - H+ ]     -8.96   55.9\n"
    "ZnCO3     [ ZnCO3 = Zn+2 + CO3-2 ]         5.3     0.0\n"
    "Cd+2      [ Cd+2 = Cd+2 ]                  0.0     0.0\n"
    "CdOH+     [ CdOH+ = Cd+2 + H2O - H+ ]    -10.08   54.8\n"
    "CdCO3     [ CdCO3 = Cd+2 + CO3-2 ]         2.9     0.0\n";

// Initial water (first value) and sediment store per unit area (second).
const std::map<std::string, std::pair<float, float>> kInitial{
    {"FeII", {0.02f, 5.0f}},      {"FeIII", {0.15f, 0.0f}},   {"MnII", {0.02f, 1.0f}},
    {"MnIV", {0.01f, 0.0f}},      {"Zn", {0.005f, 0.05f}},    {"Cd", {5.0e-5f, 5.0e-4f}},
    {"Fe(OH)3_a", {0.0f, 0.0f}},  {"DOZnL", {0.001f, 0.0f}},  {"POZnL", {0.0005f, 0.0f}},
    {"DOCdL", {1.0e-5f, 0.0f}},   {"POCdL", {5.0e-6f, 0.0f}}, {"IZn_4", {2.0e-6f, 0.0f}},
    {"IZn_7", {2.0e-6f, 0.0f}},   {"ICd_4", {4.0e-8f, 0.0f}}, {"ICd_7", {4.0e-8f, 0.0f}},
};

// The wq-full inputs with the family added, in `dir`; `uptake` is the
// algae's maximum uptake of both components.
void WriteInputs(const std::filesystem::path& dir, const std::string& uptake) {
  const std::string full = kExamples + "/wq-full/";
  for (const char* name : {"pelunaConst.txt", "diatomProfile.txt"}) {
    std::filesystem::copy_file(full + name, dir / name);
  }
  std::string config = Read(full + "pelunaConfig.txt");
  config = Replaced(config, "pelunaInflow.txt ", "NULL             ");
  config = Replaced(config, "pelunaForcing3D.txt ", "NULL                ");
  config = Replaced(config, "0                           ! sednf", "1                           ! sednf");
  config = Replaced(config, "2                           ! ngch\nDIC Ca\n1                           ! npps\nCalcite",
                    "8 ! ngch\nDIC Ca FeII FeIII MnII MnIV Zn Cd\n2 ! npps\nCalcite Fe(OH)3_a");
  Write(dir / "pelunaConfig.txt", config);

  std::string geochem = Read(full + "pelunaGeochem.txt");
  geochem = Replaced(geochem, "GEOCHEMISTRY DATABASE", OrganicComponents(uptake) + "GEOCHEMISTRY DATABASE");
  geochem = Replaced(geochem, "  H      H+ ", std::string(kComponents) + "  H      H+ ");
  geochem = Replaced(geochem, "PHASES\n", std::string(kSpecies) + "PHASES\n");
  // Ferrihydrite sinks (a negative velocity).
  geochem = Replaced(geochem, "ENDFILE", "Fe(OH)3_a [ Fe(OH)3 = Fe+3 + 3H2O - 3H+ ] 4.891 0.0 -2.0e-6\nENDFILE");
  Write(dir / "pelunaGeochem.txt", geochem);

  std::string sediment = Read(full + "pelunaSediment.txt");
  sediment = Replaced(sediment, "!--- SEDIMENT",
                      "Fe release\n0.02 SFe\n0.5 KDOFe\nMn release\n0.005 SMn\n0.5 KDOMn\n"
                      "Zn release\n0.0005 SZn\n1.0 KDOZn\nCd release\n5.0e-6 SCd\n1.0 KDOCd\n!--- SEDIMENT");
  Write(dir / "pelunaSediment.txt", sediment);

  std::ostringstream added;
  for (const auto& [name, values] : kInitial) added << name << "\nCO_I\n" << values.first << '\n' << values.second << '\n';
  Write(dir / "pelunaInit.txt", Replaced(Read(full + "pelunaInit.txt"), "EOF", added.str() + "EOF"));
}

// A closed lake of one layer list, six rows of 2 m, 6 degC at the top and
// cooling a little with depth, fresh, under a wind of 4 m/s.
struct GeochemLake : drivenlake::Lake {
  explicit GeochemLake(const std::string& uptake) {
    WriteInputs(dir.path(), uptake);
    thickness = 2.0f;
    topArea = 1.0e5f;
    airTemp = 4.0f;
    vapPres = 7.0f;
    shortwave = 150.0f;
    winds = {4.0f};
    temperature = [](int row) { return 6.0f - 0.2f * static_cast<float>(row); };
    salinity = 0.0f;
    Start(2005001.0f);
  }

  // Water and settled mass of the named columns, each times its factor.
  double Total(const std::vector<std::pair<std::string, double>>& forms, bool water = true, bool settled = true) const {
    double total = 0.0;
    for (const auto& [name, factor] : forms) {
      const int col = Column(name);
      total += factor * ((water ? Water(col) : 0.0) + (settled ? Settled(col) : 0.0));
    }
    return total;
  }
};

// The forms of a biologically active component X.
std::vector<std::pair<std::string, double>> OrganicForms(const std::string& X) {
  return {{"DO" + X + "L", 1.0}, {"PO" + X + "L", 1.0}, {"I" + X + "_4", 1.0}, {"I" + X + "_7", 1.0}};
}
std::vector<std::pair<std::string, double>> AllForms(const std::string& X) {
  auto forms = OrganicForms(X);
  forms.emplace_back(X, 1.0);
  return forms;
}

}  // namespace

// Without uptake nothing feeds the organic forms: they only decompose and
// mineralise into the inorganic component, so their amount never grows from
// one step to the next, and the component's total (every form, in the water
// and settled) stays as it was.
TEST(GeochemRun, OrganicFormsDoNotGrowWithoutASource) {
  GeochemLake lake("0.0");
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  for (const std::string X : {"Zn", "Cd"}) {
    const double organic0 = lake.Total(OrganicForms(X));
    ASSERT_GT(organic0, 0.0) << X;
  }
  std::map<std::string, double> organic, total;
  for (const std::string X : {"Zn", "Cd"}) {
    organic[X] = lake.Total(OrganicForms(X));
    total[X] = lake.Total(AllForms(X));
  }
  for (int step = 1; step <= 36; ++step) {
    const auto o = lake.Steps(step, step);
    ASSERT_FALSE(o.stopped) << "step " << step << ": " << o.stopMessage << o.out;
    for (const std::string X : {"Zn", "Cd"}) {
      const double now = lake.Total(OrganicForms(X));
      EXPECT_LE(now, organic[X] * (1.0 + 1.0e-6)) << X << " at step " << step;
      organic[X] = now;
    }
  }
  EXPECT_EQ(lake.Unsound(), "");
  for (const std::string X : {"Zn", "Cd"}) {
    // The static release draws from the component's own store: the water
    // and the sediment together hold what they held.
    EXPECT_NEAR(lake.Total(AllForms(X)), total[X], 1.0e-4 * total[X]) << X;
  }
}

// With uptake, redox, release, settling and the equilibria all at work, each
// component's total over its forms, in the water and the sediment store,
// stays what it was in the closed lake; nothing runs negative or non-finite.
TEST(GeochemRun, ComponentTotalsHoldInAClosedLake) {
  GeochemLake lake("0.003");
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  const std::map<std::string, std::vector<std::pair<std::string, double>>> components{
      {"Fe", {{"FeII", 1.0}, {"FeIII", 1.0}, {"Fe(OH)3_a", 55.845e3}}},
      {"Mn", {{"MnII", 1.0}, {"MnIV", 1.0}}},
      {"Ca", {{"Ca", 1.0}, {"Calcite", 40.08e3}}},
      {"Zn", AllForms("Zn")},
      {"Cd", AllForms("Cd")},
  };
  std::map<std::string, double> start, water;
  for (const auto& [X, forms] : components) {
    start[X] = lake.Total(forms);
    water[X] = lake.Total(forms, true, false);
  }
  const double FeII = lake.Water(lake.Column("FeII"));
  const double algal = lake.Total({{"IZn_4", 1.0}, {"IZn_7", 1.0}});
  const auto o = lake.Steps(1, 48);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  EXPECT_EQ(lake.Unsound(), "");
  // The processes ran: iron was oxidised, ferrihydrite formed and settled,
  // the algae and their grazers moved zinc out of the algal stores.
  EXPECT_LT(lake.Water(lake.Column("FeII")), 0.5 * FeII);
  EXPECT_GT(lake.Water(lake.Column("Fe(OH)3_a")), 0.0);
  EXPECT_GT(lake.Settled(lake.Column("Fe(OH)3_a")), 0.0);
  EXPECT_LT(lake.Total({{"IZn_4", 1.0}, {"IZn_7", 1.0}}), 0.95 * algal);
  for (const auto& [X, forms] : components) {
    // The sediment's stores are single precision and large beside the
    // water's content: their rounding bounds the agreement.
    EXPECT_NEAR(lake.Total(forms), start[X], 1.0e-5 * water[X] + 1.0e-6 * start[X]) << X;
  }
}
