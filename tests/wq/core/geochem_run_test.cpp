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

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

using testsupport::Capture;
namespace pm = peluna_main;

namespace {

const std::string kExamples = ZLT_EXAMPLES_DIR;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

// A closed lake of one layer list, zn rows of 2 m, areas shrinking with depth.
struct GeochemLake {
  testsupport::TempDir dir;
  peluna::Model m;
  nc::File file;
  int zn = 6;
  float airTemp = 4.0f, vapPres = 7.0f, shortwave = 150.0f;
  std::vector<float> thick, area, temp, sal, winds{4.0f}, depths;
  testsupport::Outcome out;

  float Area(int k) const { return 1.0e5f * static_cast<float>(zn - k) / static_cast<float>(zn); }

  explicit GeochemLake(const std::string& uptake) {
    WriteInputs(dir.path(), uptake);
    const std::string feeagh = kExamples + "/feeagh/";
    const auto made = testsupport::RunProgram(
        "createTRsim", {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"}, dir.path());
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    file = pnsimiotest::Open(dir.file("TRsim.nc"));
    m.run.driverSimFileId = file.id();
    m.reports.dir = dir.path();
    out = Capture([&] { pm::WQ_configuration(m, peluna::kDriverTOVRAL, {}, false); });
    if (out.stopped) return;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
    pm::XZArray geometry(1, zn), fetch(1, zn), areas(1, zn), DZ(1, zn, 2.0f);
    for (int k = 0; k < zn; ++k) {
      geometry(1, k + 1) = 2.0f * static_cast<float>(k) + 1.0f;
      areas(1, k + 1) = Area(k);
      fetch(1, k + 1) = 2.0f * std::sqrt(Area(k) / 3.1415927f);
      depths.push_back(geometry(1, k + 1));
    }
    out = Capture([&] {
      pm::WQ_initial(m, 1, 1, zn, 3600.0f, 2005001.0f, 53.9f, 10.0f, geometry, fetch, areas, DZ);
      Pack();
      peluna_initial::REINITIALISEPELUNA(m, depths);
    });
  }

  void Pack() {
    thick.assign(static_cast<std::size_t>(zn + 1), 0.0f);
    area = temp = sal = thick;
    for (int k = 0; k < zn; ++k) {
      const auto i = static_cast<std::size_t>(k);
      thick[i] = 2.0f;
      area[i] = Area(k);
      temp[i] = 6.0f - 0.2f * static_cast<float>(k);
    }
    auto view = [&](const std::vector<float>& v) { return peluna_physical::LakeLayerValues{v, 1, zn + 1}; };
    peluna_physical::Pack_TOVRAL(m, view(temp), view(sal), view(thick), view(area), winds);
  }

  testsupport::Outcome Steps(int first, int last) {
    std::vector<float> ext(static_cast<std::size_t>(zn), 0.0f), stress(ext.size(), 0.0f);
    return Capture([&] {
      for (int step = first; step <= last; ++step) {
        Pack();
        pm::WQ_do(m, step, 10.0f, ext, stress, stress);
      }
    });
  }

  int Column(const std::string& name) const {
    const int col = peluna_utilities::GetPELUNAColNum(m, name);
    EXPECT_GT(col, 0) << name;
    return col;
  }
  // Mass in the water (concentration times layer volume) and in the
  // sediment store (amounts per sediment point), in the column's unit times
  // m^3.
  double WaterMass(int col) const {
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      mass += static_cast<double>(m.WQ3D.a3d(c, col)) * m.grid.DWQ.DZ[static_cast<std::size_t>(c)] *
              m.grid.DWQ.AREA[static_cast<std::size_t>(c)];
    }
    return mass;
  }
  double SettledMass(int col) const {
    double mass = 0.0;
    for (int p = 0; p < m.grid.sgrids; ++p) mass += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
    return mass;
  }
  // Water and settled mass of the named columns, each times its factor.
  double Total(const std::vector<std::pair<std::string, double>>& forms, bool water = true, bool settled = true) const {
    double total = 0.0;
    for (const auto& [name, factor] : forms) {
      const int col = Column(name);
      total += factor * ((water ? WaterMass(col) : 0.0) + (settled ? SettledMass(col) : 0.0));
    }
    return total;
  }
  // Every value of the state finite and none below 0, apart from pH, pe and
  // the charge imbalance, which may be.
  std::string Unsound() const {
    const std::vector<int> signedColumns{Column("pH"), Column("pe"), Column("CHGBAL")};
    for (int col = 1; col <= m.cols.na3d; ++col) {
      const bool anySign = std::find(signedColumns.begin(), signedColumns.end(), col) != signedColumns.end();
      for (int c = 0; c < m.grid.ngrids; ++c) {
        const float v = m.WQ3D.a3d(c, col);
        if (!std::isfinite(v) || (!anySign && v < 0.0f)) return "cell " + std::to_string(c) + " column " + std::to_string(col) + ": " + std::to_string(v);
      }
      for (int p = 0; p < m.grid.sgrids; ++p) {
        const float v = m.WQ3D.sed(p, m.cols.SedColumnOf(col));
        if (!std::isfinite(v) || (!anySign && v < 0.0f)) return "point " + std::to_string(p) + " column " + std::to_string(col) + ": " + std::to_string(v);
      }
    }
    return {};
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
  const double FeII = lake.WaterMass(lake.Column("FeII"));
  const double algal = lake.Total({{"IZn_4", 1.0}, {"IZn_7", 1.0}});
  const auto o = lake.Steps(1, 48);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  EXPECT_EQ(lake.Unsound(), "");
  // The processes ran: iron was oxidised, ferrihydrite formed and settled,
  // the algae and their grazers moved zinc out of the algal stores.
  EXPECT_LT(lake.WaterMass(lake.Column("FeII")), 0.5 * FeII);
  EXPECT_GT(lake.WaterMass(lake.Column("Fe(OH)3_a")), 0.0);
  EXPECT_GT(lake.SettledMass(lake.Column("Fe(OH)3_a")), 0.0);
  EXPECT_LT(lake.Total({{"IZn_4", 1.0}, {"IZn_7", 1.0}}), 0.95 * algal);
  for (const auto& [X, forms] : components) {
    // The sediment's stores are single precision and large beside the
    // water's content: their rounding bounds the agreement.
    EXPECT_NEAR(lake.Total(forms), start[X], 1.0e-5 * water[X] + 1.0e-6 * start[X]) << X;
  }
}
