// The field bindings of the constant groups: every bound variable gets
// exactly the slots its shape holds, and no two variables share a slot, so
// the writer and the readers never read past a field or mix two constants.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace {

using pnlayout::ConstVariable;

TEST(WQConstBindings, EachBoundVariableFillsItsShapeWithSlotsOfItsOwn) {
  pnlayout::Constants record;
  std::set<const void*> taken;
  std::set<std::string> names;
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    for (const ConstVariable& v : group->variables) {
      SCOPED_TRACE(std::string(v.name));
      EXPECT_TRUE(names.insert(std::string(v.name)).second);
      const long long count = pnlayout::ValueCount(v.shape);
      EXPECT_GT(count, 0);
      const auto claim = [&](const auto& slots, long long expected, pnlayout::NcType type) {
        EXPECT_EQ(v.type, type);
        EXPECT_EQ(static_cast<long long>(slots.size()), expected);
        for (const auto& slot : slots) EXPECT_TRUE(taken.insert(&slot).second);
      };
      if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        claim((*f)(record), count, pnlayout::NcType::Float);
      } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
        claim((*i)(record), count, pnlayout::NcType::Int);
      } else if (const auto* t = std::get_if<pnlayout::TextSlots>(&v.field)) {
        const int width = pnlayout::LengthOf(v.shape.dims[v.shape.rank - 1]);
        claim((*t)(record), count / width, pnlayout::NcType::Char);
      }
    }
  }
}

TEST(WQConstBindings, UnwrittenVariablesBindNoField) {
  // Nitrogen and phosphorus, and the CNP group's Ionic, are defined but
  // carry no value.
  for (const pnlayout::ConstGroup* group : {&pnlayout::kNitroGroup, &pnlayout::kPhosGroup}) {
    for (const ConstVariable& v : group->variables) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(v.field)) << v.name;
    }
  }
  int unbound = 0;
  for (const ConstVariable& v : pnlayout::kCNPGroup.variables) {
    if (std::holds_alternative<std::monostate>(v.field)) {
      ++unbound;
      EXPECT_EQ(v.name, "pelunaConstCNPIonic");
    }
  }
  EXPECT_EQ(unbound, 1);
}

}  // namespace
