// The biological constant groups: as many variables as the simulation file
// holds of each, bound to the record fields they are named after.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "wq/simfile/pnconstants.hpp"

namespace {

TEST(WQBiologicalGroups, HoldTheirVariables) {
  const std::map<std::string, std::size_t> counts{
      {"General", pnlayout::kGeneralGroup.variables.size()}, {"Phyto", pnlayout::kPhytoGroup.variables.size()},
      {"JF", pnlayout::kJFGroup.variables.size()},           {"Zoop", pnlayout::kZoopGroup.variables.size()},
      {"Fish", pnlayout::kFishGroup.variables.size()},       {"Benthic", pnlayout::kBenthicGroup.variables.size()},
      {"BioCon", pnlayout::kBioConGroup.variables.size()},   {"Path", pnlayout::kPathGroup.variables.size()},
  };
  EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"General", 8},
                                                        {"Phyto", 38},
                                                        {"JF", 8},
                                                        {"Zoop", 20},
                                                        {"Fish", 52},
                                                        {"Benthic", 19},
                                                        {"BioCon", 24},
                                                        {"Path", 30}}));
  // A row binds the record field named after its title.
  pnlayout::Constants c;
  const pnlayout::ConstVariable& pzphy = pnlayout::kZoopGroup.variables[14];
  EXPECT_EQ(pzphy.name, "pelunaConstZoopPzPHY");
  EXPECT_EQ(std::get<pnlayout::FloatSlots>(pzphy.field)(c).data(), c.zoopFish.zoop.PzPHY.data());
}

}  // namespace
