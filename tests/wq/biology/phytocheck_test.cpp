/*
 * Feeds PHYTOCHECK small hand-built group configurations and checks what it writes back, reports
 * or refuses. Groups owns the constant arrays and lends them through view(), so changes made by
 * the call are read from the same object afterwards. Stores builds the hardwired store lists, and
 * CheckGroups runs the call inside Capture, so that a program stop becomes an outcome to inspect
 * next to the configuration report.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/biology/peluna_3dbiology.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace bio = peluna_3dbiology;

namespace {

// Constants of the seven groups: every group settling at a constant
// velocity, freshwater, Bep 0.5, Ycc 40.
struct Groups {
  std::array<int, 7> phsal{};
  std::array<int, 7> phvel{1, 1, 1, 1, 1, 1, 1};
  std::array<float, 24> Bep{};
  std::array<float, 11> Ycc{};
  Groups() {
    Bep.fill(0.5f);
    Ycc.fill(40.0f);
  }
  bio::PhytoCheckConstants view() { return {phsal, phvel, Bep, Ycc}; }
  // Groups count from 1 and the array from 0, so g must lie in 1 to 7; the index is not checked.
  int& vel(int g) { return phvel[static_cast<std::size_t>(g - 1)]; }
};

struct Check {
  peluna::PhytoState phyto;
  std::ostringstream confg;
  testsupport::Outcome outcome;
};

// hw is a copy, so a caller can't see here what the call does to the store lists; groups is a
// reference, so its changed constants stay visible.
Check CheckGroups(const std::vector<int>& aphy, pnlayout::HardwireValues hw, Groups& groups,
          const std::vector<int>& densityGroups = {}) {
  Check c;
  c.outcome = Capture([&] { bio::PHYTOCHECK(c.phyto, aphy, hw, densityGroups, groups.view(), c.confg); });
  return c;
}

// The counts are taken from the lists so that the two agree. Phosphorus stores have no argument: a
// test sets nipg and pgip itself.
pnlayout::HardwireValues Stores(std::vector<int> pgin, std::vector<int> pgic = {}) {
  pnlayout::HardwireValues hw;
  hw.wmode = 2;
  hw.ning = static_cast<int>(pgin.size());
  hw.pgin = std::move(pgin);
  hw.nicg = static_cast<int>(pgic.size());
  hw.pgic = std::move(pgic);
  return hw;
}

}  // namespace

// Ordinals follow the configured groups {5, 2}, not the store list {2, 5, 7}: group 5 gets 1 and
// group 2 gets 2. An ordinal of 0 means no store. PHYTOCHECK is called directly because the
// released lists must be seen in this hw.
TEST(PhytoCheck, StoreOrdinalsFollowTheConfiguredOrder) {
  Groups groups;
  pnlayout::HardwireValues hw = Stores({2, 5, 7}, {7});
  hw.nipg = 1;
  hw.pgip = {5};
  peluna::PhytoState phyto;
  std::ostringstream confg;
  auto o = Capture([&] { bio::PHYTOCHECK(phyto, std::vector<int>{5, 2}, hw, std::vector<int>{2}, groups.view(), confg); });
  ASSERT_FALSE(o.stopped) << o.out;
  EXPECT_EQ(phyto.IN.of(5), 1);
  EXPECT_EQ(phyto.IN.of(2), 2);
  EXPECT_EQ(phyto.IN.of(7), 0);  // listed, but not configured
  EXPECT_EQ(phyto.IN.count, 2);
  EXPECT_EQ(phyto.IP.of(5), 1);
  EXPECT_EQ(phyto.IP.of(2), 0);
  EXPECT_EQ(phyto.IC.count, 0);
  EXPECT_EQ(phyto.DN.of(2), 1);
  EXPECT_EQ(phyto.DN.count, 1);
  // The lists are released; the counts keep the values read.
  EXPECT_TRUE(hw.pgin.empty());
  EXPECT_TRUE(hw.pgic.empty());
  EXPECT_EQ(hw.ning, 3);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(confg.str(), "");
}

TEST(PhytoCheck, MotileGroupsNeedTheirStores) {
  // A carbon-motile group without an internal carbon store becomes
  // non-photo motile with a warning; it still needs its nitrogen store.
  {
    Groups groups;
    groups.vel(3) = bio::CARBA_V;
    auto c = CheckGroups({3}, Stores({3}), groups);
    ASSERT_FALSE(c.outcome.stopped);
    EXPECT_EQ(groups.vel(3), bio::NONPI_V);
    EXPECT_EQ(Lines(c.confg.str()),
              (std::vector<std::string>{"** WARNING **", "Attemped to simulate algal group  3 with no internal",
                                        " carbon stores specified, but vertical velocity flag = CARBA_V.",
                                        "Vertical velocity flag set to NONPI_V for this group.", ""}));
  }
  {
    Groups groups;
    groups.vel(4) = bio::CARBA_V;
    auto c = CheckGroups({1, 4}, Stores({1}), groups);
    ASSERT_TRUE(c.outcome.stopped);
    EXPECT_EQ(c.outcome.stopMessage, "Stop - Program terminated.");
    EXPECT_NE(c.outcome.exitStatus, 0);
    const std::vector<std::string> error = {
        "** CONFIGURATION ERROR **", "Attemped to simulate phytoplankton group  4 with no internal",
        " nitrogen stores specified, but vertical velocity flag = NONPI_V or PHOTI_V."};
    EXPECT_EQ(Lines(c.outcome.out), error);
    const auto report = Lines(c.confg.str());
    // The warning takes five lines with its closing blank one and the error three, so the error
    // begins at index 5. It goes to both the output and the report.
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[0], "** WARNING **");
    EXPECT_EQ(std::vector<std::string>(report.begin() + 5, report.end()), error);
  }
  for (int vel : {bio::NONPI_V, bio::PHOTI_V}) {
    Groups groups;
    groups.vel(6) = vel;
    EXPECT_TRUE(CheckGroups({6}, Stores({}), groups).outcome.stopped) << vel;
    EXPECT_FALSE(CheckGroups({6}, Stores({6}), groups).outcome.stopped) << vel;
  }
}

TEST(PhytoCheck, WaterTypeAndFixedRatios) {
  // Starting from 0.5, Bep becomes 1 for salinity classes 0 and 1 when wmode is 0 or 1; class 2
  // keeps its value, and wmode 2 changes none.
  struct Case {
    int wmode;
    float bep1, bep2, bep3;  // groups of salinity class 0, 1, 2
  } cases[] = {{0, 1.0f, 1.0f, 0.5f}, {1, 1.0f, 1.0f, 0.5f}, {2, 0.5f, 0.5f, 0.5f}};
  for (const auto& t : cases) {
    Groups groups;
    groups.phsal = {0, 1, 2, 0, 0, 0, 0};
    groups.Ycc[1] = 0.0f;  // group 2 computes its ratio
    groups.Ycc[4] = 0.0f;  // group 5 is not configured
    auto hw = Stores({});
    hw.wmode = t.wmode;
    auto c = CheckGroups({1, 2, 3}, hw, groups);
    ASSERT_FALSE(c.outcome.stopped);
    EXPECT_EQ(groups.Bep[0], t.bep1) << t.wmode;
    EXPECT_EQ(groups.Bep[1], t.bep2) << t.wmode;
    EXPECT_EQ(groups.Bep[2], t.bep3) << t.wmode;
    EXPECT_EQ(groups.Bep[3], 0.5f);  // not configured
    // Only a configured group with a zero Ycc loses the flag: group 2 does, while group 5 keeps it
    // despite its zero.
    EXPECT_EQ(c.phyto.fixedYcc, (std::array<bool, 7>{true, false, true, true, true, true, true}));
  }
}
