// The forcing engine: date arithmetic, identifier look-up, the bracket
// search, the vertical interpolation, the set-up from stored texts and the
// per-step update.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "support/testsupport.hpp"
#include "wq/input/forcing_fixture.hpp"
#include "wq/input/peluna_fdrout.hpp"

namespace {

namespace fd = peluna_fdrout;
using testsupport::Capture;
using testsupport::Outcome;

constexpr float M = fd::kMissing;

TEST(ForcingDates, SumAndDifferenceFollowTheCalendar) {
  struct Sum {
    double t, d, expected;
  };
  const std::vector<Sum> sums = {
      {2001364.5, 1.0, 2002000.5},  // past a common year's end: day 0.5 of the next
      {2000365.0, 1.0, 2000366.0},  // a leap year's last day stays in it
      {2000365.5, 1.0, 2001000.5},
      {1900365.0, 1.0, 1901001.0},  // 1900 is no leap year
      {2000001.0, 366.0, 2001001.0},
      {100.5, 400.0, 500.5},  // the day form never rolls over
  };
  for (const Sum& s : sums) EXPECT_DOUBLE_EQ(fd::JULIAN_SUM(s.t, s.d), s.expected) << s.t << " + " << s.d;

  struct Dif {
    double t1, t2, expected;
  };
  const std::vector<Dif> difs = {
      {2001001.0, 2000366.0, 1.0},
      {2000366.0, 2001001.0, 1.0},
      {2001010.0, 2000360.0, 16.0},
      {2002000.5, 2001365.0, 0.5},
      {2001010.0, 5.0, 2001005.0},  // mixed forms: the plain difference
  };
  for (const Dif& d : difs) EXPECT_DOUBLE_EQ(fd::JULIAN_DIF(d.t1, d.t2), d.expected) << d.t1 << " - " << d.t2;

  // Spans of centuries cost no more than a year: a date written far out of
  // range gives a far-off result (or NaN), never a loop over the years.
  EXPECT_DOUBLE_EQ(fd::JULIAN_DIF(2401001.0, 2001001.0), 146097.0);
  EXPECT_DOUBLE_EQ(fd::JULIAN_DIF(1601001.0, 2001001.0), 146097.0);
  EXPECT_DOUBLE_EQ(fd::JULIAN_SUM(2001001.0, 146097.0 * 3 + 365.0), 3201001.0 + 1000.0);
  EXPECT_GT(fd::JULIAN_DIF(1e15, 2005001.0), 1e14);
  EXPECT_TRUE(std::isnan(fd::JULIAN_DIF(std::nan(""), 2005001.0)));
  EXPECT_TRUE(std::isnan(fd::JULIAN_SUM(std::nan(""), 1.0)));
  EXPECT_GT(fd::JULIAN_SUM(2005001.0, 1e15), 1e15);

  EXPECT_EQ(fd::JYEAR(2001123.5), 2001.0);
  EXPECT_EQ(fd::JDAY(2001123.5), 123.5);
  EXPECT_EQ(fd::JYEAR(123.5), 0.0);
  EXPECT_EQ(fd::JDAY(123.5), 123.5);
}

TEST(ForcingIdentifiers, LookUpComparesWholeWordsAndTakesTheLastMatch) {
  const std::vector<std::string> list = {ftext::Pad("DO", 10), ftext::Pad("NO3", 10), ftext::Pad("DO", 10),
                                         "TEMPLONG01", "TEMPLONG02"};
  EXPECT_EQ(fd::FD_GET_IDEN("DO", 5, list), 3);
  EXPECT_EQ(fd::FD_GET_IDEN("DO", 0, list), 0);
  EXPECT_EQ(fd::FD_GET_IDEN("DO", 2, list), 1);  // only the first entries counted
  EXPECT_EQ(fd::FD_GET_IDEN("TEMPLONG02", 5, list), 5);
  EXPECT_EQ(fd::FD_GET_IDEN("TEMPLONG", 5, list), 0);  // the last two characters count
  EXPECT_EQ(fd::FD_GET_IDEN("PO4", 5, list), 0);
}

fd::ForcingBlock Block(double time, std::vector<float> depth, std::vector<float> values) {
  fd::ForcingBlock b;
  b.time = time;
  b.maxlev = static_cast<int>(depth.size());
  b.depth = std::move(depth);
  b.value = std::move(values);
  return b;
}

fd::ForcingBracket Bracket(double t, int levels) {
  fd::ForcingBracket b;
  b.time1 = b.time2 = t;
  for (auto* v : {&b.depth1, &b.value1, &b.depth2, &b.value2}) v->assign(static_cast<std::size_t>(levels), M);
  return b;
}

TEST(ForcingBrackets, ForwardSearchPassesInvalidBlocksAndHoldsTheLast) {
  const std::vector<fd::ForcingBlock> blocks = {Block(M, {M}, {M}), Block(10, {0}, {1}), Block(20, {0}, {M}),
                                                Block(30, {0}, {3}), Block(40, {0}, {M})};
  fd::ForcingBracket b = Bracket(5, 1);
  fd::FD_GET_DATA(15, blocks, b, 1, +1);
  // Block 20 holds no value of the variable: 30 is the next upper bracket.
  EXPECT_EQ(b.irec, 4);
  EXPECT_EQ(b.time1, 5.0);
  EXPECT_EQ(b.time2, 30.0);
  EXPECT_EQ(b.value2[0], 3.0f);
  fd::FD_GET_DATA(25, blocks, b, 1, +1);  // still before the upper bracket: nothing moves
  EXPECT_EQ(b.time1, 5.0);

  fd::FD_GET_DATA(31, blocks, b, 1, +1);  // no valid block left: both hold the last
  EXPECT_EQ(b.time1, 30.0);
  EXPECT_EQ(b.time2, 30.0);
  EXPECT_EQ(b.value1[0], 3.0f);
  EXPECT_EQ(b.value2[0], 3.0f);
  EXPECT_EQ(b.irec, 5);
  b.value2[0] = 99.0f;  // a later call returns at once
  fd::FD_GET_DATA(50, blocks, b, 1, +1);
  EXPECT_EQ(b.value2[0], 99.0f);
}

TEST(ForcingVertical, ProfilesSpreadOverCellDepthsWithoutExtrapolating) {
  const std::vector<float> cellDepth = {1, 4, 6, 9};
  const std::vector<int> cells = {0, 1, 2, 3};
  std::vector<float> out(4);
  fd::FD_INTERPOLATE_VERT(out, std::vector<float>{10, 20}, std::vector<float>{2, 6}, cells, cellDepth);
  EXPECT_EQ(out, (std::vector<float>{10, 15, 20, 20}));
  fd::FD_INTERPOLATE_VERT(out, std::vector<float>{7}, std::vector<float>{3}, cells, cellDepth);
  EXPECT_EQ(out, (std::vector<float>{7, 7, 7, 7}));
  // Cells taken from the list by number, in list order.
  std::vector<float> two(2);
  fd::FD_INTERPOLATE_VERT(two, std::vector<float>{10, 20}, std::vector<float>{2, 6}, std::vector<int>{3, 1},
                          cellDepth);
  EXPECT_EQ(two, (std::vector<float>{20, 15}));
}

// The keywords of a small model: five state columns and the spare entries,
// and what else the model knows.
std::vector<std::string> Names3D() {
  std::vector<std::string> names;
  for (const char* n : {"DO", "NO3", "PO4", "TEMPLONG01", "TEMPLONG02", "NULL", "NULL", "NULL", "NULL"}) {
    names.push_back(ftext::Pad(n, 10));
  }
  return names;
}
std::vector<std::string> AllIden() {
  std::vector<std::string> names;
  for (const char* n : {"DO", "NO3", "PO4", "NH4", "TEMPLONG01", "TEMPLONG02", "EXTC"}) {
    names.push_back(ftext::Pad(n, 10));
  }
  return names;
}

class ForcingSetup : public ::testing::Test {
 protected:
  Outcome Build(const std::map<std::string, std::string>& texts, double simTime, int fkind = fd::kThreeDimKind) {
    stored_ = std::make_unique<forcingtest::StoredForcing>();
    stored_->Store(texts, "force.txt");
    fd::SetupInputs in;
    in.controlName = "force.txt";
    in.simTime = simTime;
    in.allIden = allIden_;
    in.names3D = names3D_;
    in.na3d = 5;
    in.fkind = fkind;
    return Capture([&] { fd::FD_Data_init(stored_->input, set_, in); });
  }

  std::vector<std::string> names3D_ = Names3D();
  std::vector<std::string> allIden_ = AllIden();
  std::unique_ptr<forcingtest::StoredForcing> stored_;
  fd::ForcingSet set_;
};

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

const std::map<std::string, std::string> kTwoRegions = {
    {"force.txt",
     "2\nREG1\n10.0\n2\ndata1.txt\n2\nDO NO3\ndata2.txt\n3\nNO3 PO4 NH4\nREG2\n30.0\n1\ndata2.txt\n1\nPO4\n"},
    {"data1.txt",
     "REG1 130.0 2\nDEPTH 0.0 5.0\nDO 8.0 7.0\nNO3 0.1 0.2\n"
     "REG1 120.0 3\nDEPTH 0.0 5.0 10.0\nDO 9.0 8.0 7.0\nNO3 0.3 0.4 0.5\nEOF\n"},
    {"data2.txt",
     "REG1 125.0 3\nDEPTH 0 5 10\nPO4 1 2 3\n"
     "REG2 100 3\nDEPTH 0 5 10\nPO4 4 5 6\nXYZ 1 2 3\n"
     "REG2 110 3\nPO4 7 8 9\n"
     "REG2 115 3\nDEPTH 0 5 10\nPO4 -1 -99 1\n"
     "REG2 116 1\nDEPTH 0\nPO4 2\nEOF\n"},
};

TEST_F(ForcingSetup, BlocksOfSeveralTextsAreNumberedSortedAndBracketed) {
  const Outcome out = Build(kTwoRegions, 122.0);
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_TRUE(Has(out.out, "\nWARNING - Forcing identifier NH4      is not simulated.\n"
                           "          Inflow REG1     in file data2.txt           \n\n"))
      << out.out;
  EXPECT_TRUE(Has(out.out, "\nWARNING - identifier XYZ      appears as a non-valid keyword\n"
                           "          Inflow REG2     in file data2.txt           \n"));
  EXPECT_TRUE(Has(out.out, "\nWARNING : Negative forcing value at time       115. inflow REG2    variable PO4    \n"));
  EXPECT_TRUE(Has(out.out, " #### maxent =    4\n"));

  EXPECT_EQ(set_.ndata, 2);
  EXPECT_EQ(set_.maxent, 4);
  EXPECT_EQ(set_.maxlev, 3);
  // Variables numbered in the order first listed; NH4 dropped.
  EXPECT_EQ((std::vector<int>{set_.Ivar(0, 1), set_.Ivar(0, 2), set_.Ivar(0, 3)}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(set_.Ivar(1, 3), 1);
  EXPECT_EQ(set_.Nvar(1), 1);

  // Region 1: the unfilled position first, then 120, 125, 130.
  const auto r1 = set_.Blocks(0);
  EXPECT_EQ((std::vector<double>{r1[0].time, r1[1].time, r1[2].time, r1[3].time}),
            (std::vector<double>{M, 120.0, 125.0, 130.0}));
  EXPECT_EQ(r1[0].depth, (std::vector<float>{M, M, M}));
  // A block of 2 levels in a set of 3: its third level is missing, not 0.
  EXPECT_EQ(r1[3].depth, (std::vector<float>{0, 5, M}));
  EXPECT_EQ(std::vector<float>(r1[3].Row(1).begin(), r1[3].Row(1).end()), (std::vector<float>{8, 7, M}));
  // The block from the other text has no DO row.
  EXPECT_TRUE(fd::AllMissing(r1[2].Row(1)));
  // Region 2: a block without a DEPTH row has every depth missing.
  EXPECT_EQ(set_.Blocks(1)[1].depth, (std::vector<float>{M, M, M}));

  // DO at 122: block 125 holds no DO, so 130 is the upper and 120 the lower bracket.
  const fd::ForcingBracket& dO = set_.Bracket(0, 1);
  EXPECT_EQ(dO.iden, "DO");
  EXPECT_EQ(dO.col, 1);
  EXPECT_EQ(dO.time1, 120.0);
  EXPECT_EQ(dO.time2, 130.0);
  EXPECT_EQ(dO.value1, (std::vector<float>{9, 8, 7}));
  EXPECT_EQ(dO.value2, (std::vector<float>{8, 7, M}));
  // PO4 of region 1 has one block (125), after the time: both brackets hold it.
  EXPECT_EQ(set_.Bracket(0, 3).time1, 125.0);
  EXPECT_EQ(set_.Bracket(0, 3).time2, 125.0);
  // Region 2 ends before the time: both brackets hold its last block.
  const fd::ForcingBracket& po4 = set_.Bracket(1, 1);
  EXPECT_EQ(po4.time1, 116.0);
  EXPECT_EQ(po4.time2, 116.0);
  EXPECT_EQ(po4.value2, (std::vector<float>{2, M, M}));
}

TEST_F(ForcingSetup, IdentifiersCountAtFullLengthAndSparesAreDropped) {
  const Outcome out = Build({{"force.txt", "1\nREG1\n0\n1\nd.txt\n2\nTEMPLONG02 NULL\n"},
                             {"d.txt", "REG1 2024100.041667 2\nDEPTH 0 5\nTEMPLONG01 5 5\nTEMPLONG02 7 7\nEOF\n"}},
                            2024100.0);
  ASSERT_FALSE(out.stopped) << out.out;
  // "NULL" names a spare entry after the state, which nothing can be forced into.
  EXPECT_TRUE(Has(out.out, "\nWARNING - Forcing identifier NULL     is not simulated.\n")) << out.out;
  EXPECT_EQ(set_.Nvar(0), 1);
  EXPECT_EQ(set_.Ivar(0, 5), 1);
  const fd::ForcingBracket& b = set_.Bracket(0, 1);
  EXPECT_EQ(b.col, 5);
  EXPECT_EQ(b.value2, (std::vector<float>{7, 7}));  // the row of TEMPLONG01 passed over
  // The block time keeps its hour.
  EXPECT_DOUBLE_EQ(b.time2, 2024100.041667);
}

TEST_F(ForcingSetup, NullControlTextBuildsNothing) {
  fd::SetupInputs in;
  in.controlName = "NULL";
  in.fkind = fd::kBoundaryKind;
  set_.ndata = 3;
  peluna_input::InputLayer input;
  const Outcome out = Capture([&] { fd::FD_Data_init(input, set_, in); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(set_.ndata, 0);
  EXPECT_TRUE(set_.DS.empty());
}

TEST_F(ForcingSetup, DataThatLeaveAVariableWithoutValuesStopTheRun) {
  struct Case {
    std::string what;
    std::map<std::string, std::string> texts;
    double simTime;
    int fkind;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"no block at all",
       {{"force.txt", "1\nREG1\n0\n1\nd.txt\n1\nDO\n"}, {"d.txt", "REG9 1 1\nDO 1\nEOF\n"}},
       1.0,
       fd::kThreeDimKind,
       "** WARNING **\nCannot find any file data corresponding to specified identifiers\n3D forcing aborted\n\n"},
      {"an inflow without blocks",
       {{"force.txt", "2\nIN1\n0\n1\nd.txt\n1\nDO\nIN2\n0\n1\nd.txt\n1\nDO\n"}, {"d.txt", "IN1 1 1\nDO 1\nEOF\n"}},
       1.0,
       fd::kBoundaryKind,
       "\nWARNING - No forcing data for forcing identifier IN2     \nBoundary inflow forcing aborted\n\n"},
      {"a listed identifier without rows",
       {{"force.txt", "1\nREG1\n0\n1\nd.txt\n2\nDO NO3\n"}, {"d.txt", "REG1 1 1\nDO 1\nEOF\n"}},
       1.0,
       fd::kThreeDimKind,
       "\nWARNING - No forcing data for identifier NO3      : inflow REG1    \n3D forcing aborted\n\n"},
      {"day numbers against an ordinal start",
       {{"force.txt", "1\nREG1\n0\n1\nd.txt\n1\nDO\n"}, {"d.txt", "REG1 10.5 1\nDO 1\nEOF\n"}},
       2001010.5,
       fd::kThreeDimKind,
       "\nERROR - Forcing block time 10.500 is a day number (DDD.frac), but the simulation time 2001010.500 is an "
       "ordinal date (YYYYDDD.frac)\n          Inflow REG1     in file d.txt\n3D forcing aborted\n\n"},
  };
  for (const Case& c : cases) {
    const Outcome out = Build(c.texts, c.simTime, c.fkind);
    EXPECT_TRUE(out.stopped) << c.what;
    EXPECT_EQ(out.exitStatus, zlt::kExitFailure) << c.what;
    EXPECT_TRUE(Has(out.out, c.lines)) << c.what << "\n" << out.out;
  }
}

// Counts of a stored configuration that today's builders refuse, as a file
// of an older builder may hold them: an identifier count no stored line can
// list stops the set-up with the text and its line, and a count of regions
// beyond the text ends at the text's end; neither sizes anything first.
TEST_F(ForcingSetup, DamagedCountsOfAStoredConfigurationStopBeforeAnythingIsSized) {
  struct Case {
    std::size_t line;  // 0-based line of the stored configuration
    std::string text;
    std::string stop;  // the stop message, empty: any stop
  };
  const Case cases[] = {
      {5, "2147483647", "FD_Data_init:  2147483647 identifiers for d.txt on line 6 of force.txt: more than a stored "
                        "line can list"},
      {0, "2147483647", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " on line " + std::to_string(c.line + 1));
    stored_ = std::make_unique<forcingtest::StoredForcing>();
    stored_->Store({{"force.txt", "1\nREG1\n0\n1\nd.txt\n1\nDO\n"}, {"d.txt", "REG1 1 1\nDO 1\nEOF\n"}},
                   "force.txt", "", nullptr, [&](pelunaForcingPreproc::ForcingStore& store) {
                     auto& line = store.Forcing[0].Config.TextLines.at(c.line);
                     line = ftext::Pad(c.text, line.size());
                   });
    fd::SetupInputs in;
    in.controlName = "force.txt";
    in.simTime = 1.0;
    in.allIden = allIden_;
    in.names3D = names3D_;
    in.na3d = 5;
    const Outcome out = Capture([&] { fd::FD_Data_init(stored_->input, set_, in); });
    ASSERT_TRUE(out.stopped) << out.out;
    EXPECT_EQ(out.exitStatus, zlt::kExitFailure);
    if (!c.stop.empty()) {
      EXPECT_EQ(out.stopMessage, c.stop);
    }
  }
}

TEST_F(ForcingSetup, UpdateInterpolatesInTimeAndDepthAcrossAYearEnd) {
  const Outcome out = Build(
      {{"force.txt", "1\nREG1\n0\n1\nd.txt\n2\nDO NO3\n"},
       {"d.txt",
        "REG1 2000366.0 2\nDEPTH 2 6\nDO 10 20\nNO3 -99 -99\n"
        "REG1 2001001.0 3\nDEPTH 2 6 -99\nDO 20 40 50\nNO3 -99 -99 -99\nEOF\n"}},
      2000366.0);
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_TRUE(Has(out.out, "\nWARNING : No valid data found for NO3     inflow  1\n"
                           "Remove this identifier from the forcing file force.txt       inflow   REG1    \n"))
      << out.out;

  // Five cells of one column, three columns of state; cell 4 is not in the region.
  const int na3d = 5;
  std::vector<float> a3d(5 * na3d, -1.0f);
  const std::vector<float> cellDepth = {1, 4, 6, 9, 12};
  const std::vector<int> regionTable = {0, 1, 2, 3, fd::kNoCell};
  const fd::RegionCells regions{regionTable, 5};
  const std::vector<int> active = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const fd::UpdateTargets targets{a3d, na3d, {}, {}};
  fd::UpdateWork work;
  const auto column = [&](int col) {
    std::vector<float> v;
    for (int cell = 0; cell < 5; ++cell) v.push_back(a3d[static_cast<std::size_t>(cell * na3d + col - 1)]);
    return v;
  };
  // Halfway through the last day of the leap year.
  fd::FD_Data_update(set_, 0, 2000366.5, regions, active, fd::kThreeDimKind, targets, cellDepth, work, {});
  EXPECT_EQ(column(1), (std::vector<float>{15, 22.5, 30, 30, -1}));
  EXPECT_EQ(column(2), (std::vector<float>(5, -1.0f)));  // no valid data: left alone
  // From the upper block's time on, its profile.
  fd::FD_Data_update(set_, 0, 2001001.5, regions, active, fd::kThreeDimKind, targets, cellDepth, work, {});
  EXPECT_EQ(column(1), (std::vector<float>{20, 30, 40, 40, -1}));
  // A column that is not active is not written.
  std::fill(a3d.begin(), a3d.end(), -1.0f);
  fd::FD_Data_update(set_, 0, 2001002.0, regions, std::vector<int>{2, 3}, fd::kThreeDimKind, targets, cellDepth,
                     work, {});
  EXPECT_EQ(column(1), (std::vector<float>(5, -1.0f)));
}

TEST_F(ForcingSetup, DebugReportsOfTheUpdate) {
  const Outcome out = Build({{"force.txt", "1\nREG1\n0\n1\nd.txt\n1\nDO\n"},
                             {"d.txt", "REG1 1.0 2\nDEPTH 2 6\nDO 10 20\nREG1 2.0 2\nDEPTH 2 6\nDO 20 40\nEOF\n"}},
                            1.0);
  ASSERT_FALSE(out.stopped) << out.out;
  std::vector<float> a3d(5 * 5, 0.0f);
  const std::vector<float> cellDepth = {1, 4, 6, 9, 12};
  const std::vector<float> LZ = {0, 2, 5, 7, 11};
  const std::vector<float> DZ = {2, 3, 2, 4, 2};
  const std::vector<int> KP1 = {0, 0, 1, 2, 3};
  const std::vector<int> KM1 = {1, 2, 3, 4, 4};
  const std::vector<int> regionTable = {2, 0, 3, 1};
  const std::vector<int> active = {1};
  fd::UpdateWork work;
  std::ostringstream debugFile, forceFile;
  fd::UpdateDebug debug{true, 2, 1, &debugFile, &forceFile, LZ, DZ, KP1, KM1};
  fd::FD_Data_update(set_, 0, 1.5, {regionTable, 4}, active, fd::kThreeDimKind, {a3d, 5, {}, {}}, cellDepth, work,
                     debug);
  // Position 1 of the region's list (cell 0) is the time-series cell.
  EXPECT_EQ(debugFile.str(), "Region :  1 identifier DO       data :   15.0000000\n");
  // The column of the region's cells from the surface down.
  const std::string table =
      "3D forcing REG1     data for identifier : DO      \n"
      "    Location       Depth      Value\n"
      "           1       0.000       15.0000\n"
      "           2       2.000       22.5000\n"
      "           3       5.000       30.0000\n"
      "           4       7.000       30.0000\n\n\n";
  EXPECT_EQ(forceFile.str(), table);
  // Under driver 1 only the table; with debug off nothing.
  debugFile.str("");
  forceFile.str("");
  debug.driver = 1;
  fd::FD_Data_update(set_, 0, 1.5, {regionTable, 4}, active, fd::kThreeDimKind, {a3d, 5, {}, {}}, cellDepth, work,
                     debug);
  EXPECT_EQ(debugFile.str(), "");
  EXPECT_EQ(forceFile.str(), table);
  forceFile.str("");
  debug.debug = false;
  fd::FD_Data_update(set_, 0, 1.5, {regionTable, 4}, active, fd::kThreeDimKind, {a3d, 5, {}, {}}, cellDepth, work,
                     debug);
  EXPECT_EQ(forceFile.str(), "");
}

}  // namespace
