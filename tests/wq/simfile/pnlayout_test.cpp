// The layout tables where their order or their names are part of the file
// format.
#include "wq/simfile/pnlayout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the layout tables with literals for the parts a stored file depends on: the sequence of
// the 25 constant groups and the names built for the forcing types. The two tests share no state.
// Both spell out the expected text instead of deriving it from the tables, so an altered or
// reordered row shows up here.
TEST(WQLayoutTables, ConstantGroupsAreDefinedInTheirFixedOrder) {
  std::vector<std::string> definers;
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    // The definer's name is the part of the failure line before its first colon.
    const std::string line(group->failureLine);
    definers.push_back(line.substr(0, line.find(':')));
  }
  EXPECT_EQ(definers,
            (std::vector<std::string>{
                "defPNConstGeneralVarID", "defPNConstPhytoVarID", "defPNConstBacVarID", "defPNConstJFVarID",
                "defPNConstZoopVarID", "defPNConstFishVarID", "defPNConstBenthicVarID", "defPNConstSSVarID",
                "defPNConstNitroVarID", "defPNConstPhosVarID", "defPNConstSedimentVarID",
                "defPNConstDiagenesisVarID", "defPNConstASSVarID", "defPNConstOrgChmVarID", "defPNConstColourVarID",
                "defPNConstFeVarID", "defPNConstMnVarID", "defPNConstAsVarID", "defPNConstSuVarID",
                "defPNConstAlVarID", "defPNConstZnVarID", "defPNConstDOVarID", "defPNConstCNPVarID",
                "defPNConstBioConVarID", "defPNConstPathVarID"}));
}

TEST(WQLayoutTables, ForcingObjectsAreNamedFromTheirType) {
  pnlayout::ForcingNames names;
  ASSERT_TRUE(pnlayout::ForcingNamesOf(pnlayout::kBoundaryForcing, names));
  EXPECT_EQ(names.configVariable, "pelunaFConfigBNDRY");
  EXPECT_EQ(names.namesVariable, "pelunaFDataBNDRY_NameOfFiles");
  EXPECT_EQ(names.configLinesDim, "pelunaFConfigBNDRY_NumLines");
  EXPECT_EQ(names.dataLinesDim, "pelunaFDataBNDRY_NumLines");
  EXPECT_EQ(names.dataFilesDim, "pelunaFDataBNDRY_NumFiles");
  EXPECT_EQ(names.dataFiles, pnlayout::Dim::DataBndryNumFiles);
  ASSERT_TRUE(pnlayout::ForcingNamesOf(pnlayout::kThreeDimForcing, names));
  EXPECT_EQ(names.dataVariable, "pelunaFData3D");
  EXPECT_EQ(names.configLines, pnlayout::Dim::Config3DNumLines);
  // Types 0 and 3 lie just outside the valid pair, 1 and 2. The 3-D call above left its values in
  // names, so finding them again shows a refused type does not overwrite them.
  for (int type : {0, 3}) {
    EXPECT_FALSE(pnlayout::ForcingNamesOf(type, names));
    EXPECT_EQ(names.dataVariable, "pelunaFData3D");  // unchanged
  }
}

}  // namespace
