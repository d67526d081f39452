// Fitting of the temperature functions and their report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/coupling/peluna_initial.hpp"

using testsupport::Lines;

namespace {

struct Slot {
  int slot;  // 0-based temperature slot
  float vT, Tsta, Topt, Tmax;
};

// A model with the given phytoplankton groups, the listed slots set and
// every other slot left at 0; TEMPC run on it.
struct Fitted {
  wqconfig::Configured run;
  testsupport::Outcome outcome;
  std::vector<std::string> report;  // the configuration report from the section on

  Fitted(std::vector<int> phyto, std::initializer_list<Slot> slots) : run(Config(std::move(phyto))) {
    auto& t = run.model.params.temperature;
    for (const auto& s : slots) {
      const auto i = static_cast<std::size_t>(s.slot);
      t.vT[i] = s.vT;
      t.Tsta[i] = s.Tsta;
      t.Topt[i] = s.Topt;
      t.Tmax[i] = s.Tmax;
    }
    outcome = testsupport::Capture([&] { peluna_initial::TEMPC(run.model); });
    const auto all = Lines(run.report("peluna_confg.out"));
    const auto start = std::find(all.begin(), all.end(), "TEMPERATURE REPRESENTATION");
    if (start != all.end()) report.assign(start, all.end());
  }
  static pnlayout::ConfigValues Config(std::vector<int> phyto) {
    auto config = wqconfig::Config();
    wqconfig::Phyto(config, std::move(phyto));
    return config;
  }
  bool Has(const std::string& line) const { return std::find(report.begin(), report.end(), line) != report.end(); }
};

}  // namespace

TEST(TemperatureFunctions, FittedCoefficientsAndTheirTable) {
  Fitted f({1, 4}, {{0, 1.06f, 20, 27, 35}, {3, 1.06f, -1, -25, -0.5f}});
  ASSERT_TRUE(f.run.ok()) << f.run.outcome.stopMessage;
  EXPECT_FALSE(f.outcome.stopped) << f.outcome.out;
  EXPECT_TRUE(f.outcome.out.empty()) << f.outcome.out;  // unconfigured slots are fitted silently

  EXPECT_TRUE(f.Has("Group " + std::string("Algae 1: eg. dinoflagellates") + std::string(22, ' ') + " :"));
  EXPECT_TRUE(f.Has("Ts=20.00 Topt=27.00 Tmax=35.00v (theta) =  1.06"));
  EXPECT_TRUE(f.Has("k =  4.076 a =     31.199 b =    0.070"));
  // Given directly: the coefficients as given, the temperatures read off the curve.
  EXPECT_TRUE(f.Has("Ts=14.70 Topt=40.00 Tmax=40.00v (theta) =  1.06"));
  EXPECT_TRUE(f.Has("k =  1.000 a =     25.000 b =    0.500"));

  const auto table = std::find(f.report.begin(), f.report.end(), "Temperature functions");
  ASSERT_NE(table, f.report.end());
  EXPECT_EQ(*(table + 1), "    TEMP    DINOF   CHLOR   ");
  const std::vector<std::string> rows(table + 2, f.report.end());
  ASSERT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows[0].substr(0, 8), "    0.00");
  EXPECT_EQ(rows[40].substr(0, 8), "   40.00");
  // The fitted curve: 1 at 20 degC, its peak of about 1.2 at 27 degC, 0 at 35 degC.
  EXPECT_EQ(rows[20].substr(8, 8), "    1.00");
  EXPECT_EQ(rows[27].substr(8, 8), "    1.20");
  EXPECT_EQ(rows[35].substr(8, 8), "    0.00");

  const auto& t = f.run.model.params.temperature;
  EXPECT_NEAR(t.k[0], 4.076f, 5e-4f);
  EXPECT_FLOAT_EQ(t.Tsta[3], 14.7f);
}

TEST(TemperatureFunctions, SeagrassCoefficientAndUnitTheta) {
  Fitted f({1}, {{0, 1.0f, 20, 27, 35}, {20, 1.25f, 20, 27, 35}});
  EXPECT_FLOAT_EQ(f.run.model.params.temperature.c, 1.2425375f / 1.25f);  // seagrass not configured
  EXPECT_EQ(f.outcome.out, "\n  WARNING : vT for group  1 = 1.0\n\n");
  EXPECT_TRUE(f.Has("k =  0.000 a =      0.000 b =    0.000"));
}

TEST(TemperatureFunctions, ACurveThatCannotBeFittedStops) {
  const std::string lines = "\n  ERROR : Cannot solve temperature equation for : CYANO  \n"
                            "            (Try : Tmax > Topt + 6)\n\n\n"
                            "  STOP : Unable to solve temperature equation : CYANO  \n"
                            " INCOMPLETE RUN\n";
  // No room between the optimum and the maximum; and a theta of 0, whose
  // coefficients have no value.
  for (const Slot s : {Slot{1, 1.06f, 20, 27, 28}, Slot{1, 0.0f, 20, 27, 35}}) {
    Fitted f({2}, {s});
    EXPECT_TRUE(f.outcome.stopped) << s.vT;
    EXPECT_EQ(f.outcome.stopMessage, zlt::kPlainStopText);
    EXPECT_EQ(f.outcome.out, lines) << s.vT;
  }
}
