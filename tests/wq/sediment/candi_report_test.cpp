// The diagenesis report, the rate profile and the integrator failure report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "candi_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"

using namespace candifixture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// Runs one diagenesis period on a fixture column and pins the layout of what it prints, down to
// line counts, labels and field widths. RunOnce gathers the report and the rate profile as
// separate lists of lines, which the first two tests examine. The last test needs no column: it
// hands codes straight to MYERROR and checks the text and whether the run stops.
struct Written {
  std::vector<std::string> report, rates;
};

Written RunOnce(bool mnFe, bool feS) {
  auto m = Configure(MakeConstants(), MakeColumns(true, mnFe, feS));
  m.temperature = 10.0;
  m.pressure = 1.0;
  std::vector<double> top(38, 0.0), sed(38, 0.0);
  top[m.ixDO] = 0.3;
  sed[m.ixPOCL] = 50.0;
  sed[m.ixDOCL] = 1.0;
  Initialise(m, top, sed);
  // Must follow Initialise, which resets the three fluxes to zero; the 0.2500000000 in the report
  // is this value plus two zeros.
  m.fg0 = 0.25;
  std::ostringstream report, rates;
  auto o = Capture([&] { pc::doCANDI(m, report, rates); });
  // A non-fatal check, because the ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_FALSE(o.stopped) << o.out;
  return {Lines(report.str()), Lines(rates.str())};
}

}  // namespace

TEST(CandiReport, RowsFollowTheSwitches) {
  const auto plain = RunOnce(false, false);
  const auto full = RunOnce(true, true);
  EXPECT_EQ(plain.report.size(), 50u);
  // Nine rows more than the plain report, so a row's index depends on the switches: index 7 is
  // SO-POC-flux in one and Mn-POC-flux in the other.
  EXPECT_EQ(full.report.size(), 59u);
  const std::string rule = "     =============================================";
  EXPECT_EQ(plain.report[0], rule);
  EXPECT_EQ(plain.report[1], "         Results from Corg-mass conservation check");
  EXPECT_EQ(plain.report[2], " Flux in (fg0+fg1+fg2) :         0.2500000000");
  EXPECT_EQ(plain.report[5].substr(0, 25), " O2-POC-flux           : ");
  EXPECT_EQ(plain.report[7].substr(0, 25), " SO-POC-flux           : ");  // no Mn or Fe rows
  EXPECT_EQ(full.report[7].substr(0, 25), " Mn-POC-flux           : ");
  EXPECT_EQ(plain.report[11], "   Definition of the fluxes: out of sediment (-) into it (+)");
  EXPECT_EQ(plain.report[12], "    Units: [umol/cm**2/a]");
  EXPECT_EQ(plain.report[13].substr(0, 20), "   Flux O2         :");
  EXPECT_EQ(plain.report[13].size(), 40u);
  EXPECT_EQ(full.report[23].substr(0, 20), "   Flux FeII       :");
  EXPECT_EQ(plain.report.back(), rule);
  EXPECT_EQ(plain.report[plain.report.size() - 4], "  RDCO2                :         0.0000000000");
  int feSRows = 0;
  // The comparison adds 1 per matching line, however often the text occurs in it.
  for (const auto& line : full.report) feSRows += line.find("RFES") != std::string::npos;
  EXPECT_EQ(feSRows, 3);
  for (const auto& line : plain.report) EXPECT_EQ(line.find("RFES"), std::string::npos);
  // RFENO3 is never computed.
  for (const auto& line : full.report) {
    if (line.find("RFENO3") != std::string::npos) {
      EXPECT_EQ(line, " RFENO3                :         0.0000000000");
    }
  }
}

TEST(CandiReport, RateProfileHasOneLinePerNode) {
  const auto w = RunOnce(false, false);
  ASSERT_EQ(w.rates.size(), 10u);
  for (const auto& line : w.rates) EXPECT_EQ(line.size(), 18u * 30u);
  EXPECT_EQ(w.rates[0].substr(0, 30), "             0.000000000000000");
  for (const auto& line : w.rates) {
    // Each field has 14 characters before the point and 15 after it, 30 in all, so the points sit
    // at 14, 44, 74 and so on; a shifted field shows even if the line length is right.
    for (std::size_t field = 0; field < 18; ++field) EXPECT_EQ(line[field * 30 + 14], '.');  // 15 decimals
  }
}

TEST(CandiReport, IntegratorFailures) {
  struct Case {
    int num;
    std::vector<std::string> lines;  // after the first two
  } cases[] = {
      {-1, {" VODE excess work done on this call. Perhaps ", " wrong MF."}},
      {-2, {" VODE excess accuracy requested.", "  Tolerances too small."}},
      {-3, {" VODE illegal input detected. ", " (See printed message.)"}},
      {-4, {" VODE repeated error test failures.", "  (Check all input.)"}},
      {-5,
       {" VODE repeated convergence failures.", " (Perhaps bad Jacobian supplied or wrong choice ",
        " of MF or tolerances.)"}},
      {-6,
       {" VODE error weight became zero during problem.", " (Solution component i vanished, and ATOL or ",
        " ATOL(i) = 0.0"}},
  };
  for (const auto& c : cases) {
    auto o = Capture([&] { pc::MYERROR(c.num); });
    ASSERT_TRUE(o.stopped);
    EXPECT_NE(o.exitStatus, 0);
    auto lines = Lines(o.out);
    // Fatal on a mismatch, since the slice from begin() + 2 below needs at least two lines.
    ASSERT_EQ(lines.size(), 2 + c.lines.size()) << c.num;
    EXPECT_EQ(lines[0], " ERROR occured during execution, number:" + std::string(10, ' ') + std::to_string(c.num));
    EXPECT_EQ(lines[1], " Program aborded, reason : ");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.lines) << c.num;
  }
  // Codes that are no failure, such as VODE's 2 for success, must return silently.
  for (int num : {0, 2}) {
    auto o = Capture([&] { pc::MYERROR(num); });
    EXPECT_FALSE(o.stopped);
    EXPECT_TRUE(o.out.empty());
  }
}
