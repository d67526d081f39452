// The exchange of CO2 with the air on a synthetic lake run through the
// entry operations with the Lough Feeagh water quality (the carbonate system
// of its geochemistry, equilibrated once a day): the partial pressure of CO2
// that drives the exchange is that of the water the surface cell holds at
// the step, from the first step on and after the lake has moved its layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

using testsupport::Capture;
namespace pm = peluna_main;

namespace {

const std::string kFeeagh = std::string(ZLT_EXAMPLES_DIR) + "/feeagh/";
constexpr float kAirPCO2 = 0.00035f;  // atm

std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A lake of four rows of 1 m of water at one temperature under a dry row
// (the spare row the lake always keeps above its surface), with the Feeagh
// water quality: a row of Files/Carbon_Inorg.WC every step at the surface
// cell. The water is Feeagh's (DIC 1.9 mg/L) with pH falling with depth, so
// that the surface water is poorer in CO2 than the air and the bottom water
// richer.
struct Lake {
  testsupport::TempDir dir;
  peluna::Model m;
  nc::File file;
  static constexpr int zn = 5;  // row 0 dry
  float airTemp = 8.0f, vapPres = 9.0f, shortwave = 0.0f;
  std::vector<float> winds{6.0f}, depths;
  testsupport::Outcome out;

  static float Area(int k) { return 1.0e4f * static_cast<float>(zn - k) / zn; }

  Lake() {
    const auto wq = kFeeagh + "water-quality/";
    for (const char* name : {"pelunaConst.txt", "pelunaGeochem.txt", "pelunaSediment.txt"}) {
      std::filesystem::copy_file(wq + name, dir.path() / name);
    }
    std::string config = testsupport::ReadFile(wq + "pelunaConfig.txt");
    config = Edited(config, "1440.0                      ! DTtim", "60.0                        ! DTtim");
    config = Edited(config, "1 1 1.0                     ! is, js, ks", "1 1 0.5                     ! is, js, ks");
    std::ofstream(dir.path() / "pelunaConfig.txt") << config;
    std::ofstream(dir.path() / "pelunaInit.txt")
        << Edited(testsupport::ReadFile(wq + "pelunaInit.txt"), "pH\nCO_I\n6.7\n6.7\n", "pH\nLI_I\n7.9 6.3 0.0 5.0\n6.7\n");
    const auto made = testsupport::RunProgram(
        "createTRsim", {kFeeagh + "profile.txt", kFeeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"}, dir.path());
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    file = pnsimiotest::Open(dir.file("TRsim.nc"));
    m.run.driverSimFileId = file.id();
    m.reports.dir = dir.path();
    out = Capture([&] { pm::WQ_configuration(m, peluna::kDriverTOVRAL, {}, false); });
    if (out.stopped) return;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
    pm::XZArray geometry(1, zn), fetch(1, zn), areas(1, zn), DZ(1, zn, 1.0f);
    for (int k = 0; k < zn; ++k) {
      geometry(1, k + 1) = static_cast<float>(k) + 0.5f;
      areas(1, k + 1) = Area(k);
      fetch(1, k + 1) = 2.0f * std::sqrt(Area(k) / 3.1415927f);
      depths.push_back(geometry(1, k + 1));
    }
    out = Capture([&] {
      pm::WQ_initial(m, 1, 1, zn, 3600.0f, 2000010.0f, 53.9f, 10.0f, geometry, fetch, areas, DZ);
      Pack();
      peluna_initial::REINITIALISEPELUNA(m, depths);
    });
  }

  void Pack() {
    std::vector<float> thick(zn + 1, 0.0f), area(zn + 1, 0.0f), temp(zn + 1, 0.0f), sal(zn + 1, 0.0f);
    for (int k = 1; k < zn; ++k) {
      const auto i = static_cast<std::size_t>(k);
      thick[i] = 1.0f;
      area[i] = Area(k);
      temp[i] = 6.0f;
    }
    auto view = [](const std::vector<float>& v) { return peluna_physical::LakeLayerValues{v, 1, zn + 1}; };
    peluna_physical::Pack_TOVRAL(m, view(temp), view(sal), view(thick), view(area), winds);
  }

  testsupport::Outcome Step(int step) {
    std::vector<float> ext(zn, 0.0f), stress(zn, 0.0f);
    return Capture([&] {
      Pack();
      pm::WQ_do(m, step, 10.0f, ext, stress, stress);
    });
  }

  // The last row of Files/Carbon_Inorg.WC: the time, then its 12 values.
  std::vector<double> LastCarbonRow() {
    auto& units = m.frame->units;
    units.Flush(units.Id("Files/Carbon_Inorg.WC"));
    std::ifstream in(dir.path() / "Files/Carbon_Inorg.WC");
    std::string line, last;
    while (std::getline(in, line)) last = line.empty() ? last : line;
    std::istringstream fields(last);
    std::vector<double> v;
    for (double x = 0.0; fields >> x;) v.push_back(x);
    return v;
  }
};

constexpr std::size_t kExchanged = 7;  // DIC gained from the air over the step at the surface, g/m3
constexpr std::size_t kPCO2 = 11;      // the pCO2 the exchange read at the time-series cell, atm

}  // namespace

// On the first step the surface exchanges by the pCO2 of the initial
// equilibration of its water: CO2 enters the water poorer in it than the
// air. When the lake then moves the bottom water into the surface cell, the
// next step exchanges by the pCO2 of that water, between two daily
// equilibrations: CO2 leaves.
TEST(AirWaterCO2, TheExchangeReadsThePCO2OfTheWaterTheSurfaceHolds) {
  Lake lake;
  ASSERT_FALSE(lake.out.stopped) << lake.out.stopMessage << lake.out.out;
  auto& m = lake.m;
  ASSERT_TRUE(m.sw.simInorganicC);
  const int surface = 1, bottom = Lake::zn - 1;
  ASSERT_EQ(m.grid.ts.ts3D, surface);
  std::vector<float> initial(static_cast<std::size_t>(m.grid.ngrids));
  ASSERT_TRUE(peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, "pCO2", initial));
  const float waterA = initial[surface], waterB = initial[bottom];
  ASSERT_LT(waterA, 0.9f * kAirPCO2);
  ASSERT_GT(waterB, 1.5f * kAirPCO2);

  auto o = lake.Step(1);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  auto row = lake.LastCarbonRow();
  ASSERT_EQ(row.size(), 13u);
  EXPECT_NEAR(row[kPCO2], waterA, 0.01 * waterA);
  EXPECT_GT(row[kExchanged], 0.0);  // invasion

  // The lake's layers move: the surface cell now holds the bottom water
  // (everything it carries), the bottom cell the surface water.
  auto top = m.WQ3D.a3d.Row(surface), low = m.WQ3D.a3d.Row(bottom);
  std::swap_ranges(top.begin(), top.end(), low.begin());
  const int DIC = m.cols.colDIC;
  const double before = m.WQ3D.a3d(surface, DIC);
  o = lake.Step(2);
  ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  row = lake.LastCarbonRow();
  EXPECT_NEAR(row[kPCO2], waterB, 0.01 * waterB);
  EXPECT_LT(row[kExchanged], 0.0);  // outgassing
  EXPECT_LT(m.WQ3D.a3d(surface, DIC), before);
  for (int c = 0; c < m.grid.ngrids; ++c) {
    EXPECT_TRUE(std::isfinite(m.WQ3D.a3d(c, DIC)) && m.WQ3D.a3d(c, DIC) > 0.0f) << c;
  }
}
