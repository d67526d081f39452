/*
 * Checks which state columns are marked as transported, motile or not transported, and how the
 * motile table is filled. Each test builds a configured model and then inspects its column layout,
 * the codes from SET_TRANSPORTABLES or the table from MOTILE_TRANS. The codes depend on the motile
 * table, so they are computed again after it changes.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "support/wqconfig.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/coupling/peluna_initial.hpp"

using testsupport::Lines;
namespace pi = peluna_initial;

namespace {

// Starts every entry at -1, so a column that SET_TRANSPORTABLES passes over would keep that value.
// Entry c - 1 belongs to column c.
std::vector<int> Codes(const peluna::Model& m) {
  std::vector<int> codes(static_cast<std::size_t>(m.cols.na3d), -1);
  pi::SET_TRANSPORTABLES(m, codes);
  return codes;
}

// Gives a column number counted from 1, or 0 for a keyword without a column, so subtract 1 only
// when the column exists.
int Col(const peluna::Model& m, const char* keyword) { return peluna_utilities::GetPELUNAColNum(m, keyword); }

}  // namespace

TEST(TransportCodes, EveryVariableButTheExtinction) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {1, 4});
  config.reff = config.bacf = true;
  config.nsol = 3;
  config.npath = 2;
  config.apth = {1, 3};
  config.njel = 1;
  config.ajel = {1};
  config.negg = 1;
  config.colf = true;
  pnlayout::HardwireValues hw;
  hw.ning = 1;
  hw.pgin = {4};
  wqconfig::Configured run(config, hw);
  ASSERT_TRUE(run.ok()) << run.outcome.out << run.outcome.stopMessage;
  const auto& m = run.model;
  const auto codes = Codes(m);
  for (int c = 1; c <= m.cols.na3d; ++c) {
    const int expected = c == m.cols.colEXTC ? pi::kNotTransported : pi::kTransported;
    EXPECT_EQ(codes[static_cast<std::size_t>(c - 1)], expected) << m.ident.names3D[static_cast<std::size_t>(c - 1)];
  }
  // One column fewer than the state holds, running from 1 to na3d - 1: the extinction is the last
  // column.
  EXPECT_EQ(m.cols.ntrans, m.cols.na3d - 1);
  EXPECT_EQ(m.cols.transportList.front(), 1);
  EXPECT_EQ(m.cols.transportList.back(), m.cols.na3d - 1);

  // A column of the motile table is moved by the motile scheme and not
  // counted; an inactivated pathogen follows its viable state.
  run.model.cols.motileTransTable = {Col(m, "DINOF"), Col(m, "PATH3_VI")};
  // PATH3_DD is not in the table yet turns motile through PATH3_VI, while PATH1_DD stays
  // transported because PATH1_VI is not listed.
  const auto moved = Codes(m);
  for (const char* k : {"DINOF", "PATH3_VI", "PATH3_DD"}) EXPECT_EQ(moved[static_cast<std::size_t>(Col(m, k) - 1)], pi::kMotile) << k;
  for (const char* k : {"CHLOR", "PATH1_VI", "PATH1_DD", "IN_CHL"}) {
    EXPECT_EQ(moved[static_cast<std::size_t>(Col(m, k) - 1)], pi::kTransported) << k;
  }
}

TEST(TransportCodes, GroupsConfiguredButNotSimulated) {
  // Jellyfish without phytoplankton and more than nine egg groups have no
  // columns; only the suspended solids are carried.
  auto config = wqconfig::Config();
  config.njel = 1;
  config.ajel = {1};
  config.negg = 10;
  config.nsol = 2;
  wqconfig::Configured run(config);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  // Two columns for the solids plus one that is not carried, hence a transport list of 1 and 2.
  EXPECT_EQ(run.model.cols.na3d, 3);
  EXPECT_EQ(run.model.cols.transportList, (std::vector<int>{1, 2}));
  EXPECT_EQ(Col(run.model, "JELY1"), 0);
}

TEST(TransportCodes, MotileTableOfMotileGroups) {
  auto config = wqconfig::Config();
  wqconfig::Phyto(config, {3, 5});
  pnlayout::HardwireValues hw;
  hw.ning = 2;
  hw.pgin = {3, 5};
  hw.nixg = 1;
  hw.pgix = {5};
  wqconfig::Configured run(config, hw);
  ASSERT_TRUE(run.ok()) << run.outcome.stopMessage;
  auto& m = run.model;
  // Entry g - 1 belongs to group g, so the 3 in fifth place is for group 5; group 3 has 1 and adds
  // nothing to the table.
  const std::array<int, 7> phvel{1, 1, 1, 1, 3, 1, 1};  // group 5 motile
  pi::MOTILE_TRANS(m, phvel);
  EXPECT_TRUE(m.cols.motileTransTable.empty());  // mtranf off, no jellyfish
  m.hw.mtranf = true;
  pi::MOTILE_TRANS(m, phvel);
  // The group and its stores, not its toxins.
  EXPECT_EQ(m.cols.motileTransTable, (std::vector<int>{Col(m, "CRYPT"), Col(m, "IN_CRY")}));
}
