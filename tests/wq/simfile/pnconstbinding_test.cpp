// The field bindings of the constant-group tables: every bound row hands out
// exactly the slots its variable holds, of its type, and no two rows share a
// slot, so the readers, the writer and the model's readers that go through
// the rows cannot read or write past a field or into another one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "wq/simfile/pnconstants.hpp"

namespace {

std::size_t LengthOf(pnlayout::Dim dim) {
  const auto index = static_cast<std::size_t>(dim);
  const auto fixed = pnlayout::FixedDimensions();
  return static_cast<std::size_t>(index < fixed.size() ? fixed[index].length : pnlayout::GroupDimension(dim).length);
}

TEST(WQConstBindings, EveryRowBindsItsSlotsAndNoOtherRowsSlots) {
  auto constants = std::make_unique<pnlayout::Constants>();
  std::map<const void*, std::string> owner;  // first slot of each bound field
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    for (const pnlayout::ConstVariable& v : group->variables) {
      SCOPED_TRACE(std::string(v.name));
      if (std::holds_alternative<std::monostate>(v.field)) continue;
      std::size_t values = 1;
      for (std::size_t k = 0; k < v.shape.rank; ++k) values *= LengthOf(v.shape.dims[k]);
      const void* first = nullptr;
      std::size_t slots = 0;
      if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        EXPECT_EQ(v.type, pnlayout::NcType::Float);
        first = (*f)(*constants).data();
        slots = (*f)(*constants).size();
      } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
        EXPECT_EQ(v.type, pnlayout::NcType::Int);
        first = (*i)(*constants).data();
        slots = (*i)(*constants).size();
      } else {
        EXPECT_EQ(v.type, pnlayout::NcType::Char);
        const auto texts = std::get<pnlayout::TextSlots>(v.field)(*constants);
        first = texts.data();
        slots = texts.size();
        values /= LengthOf(v.shape.dims[v.shape.rank - 1U]);  // the characters of one text
      }
      EXPECT_EQ(slots, values);
      const auto [it, fresh] = owner.emplace(first, std::string(v.name));
      EXPECT_TRUE(fresh) << "shares its field with " << it->second;
    }
  }
}

TEST(WQConstBindings, BiologicalGroupsHoldTheirVariables) {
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
