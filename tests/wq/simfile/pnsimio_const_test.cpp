// The constant readers: the generic reader of a constant group on a
// synthetic group table, the readers of one variable at their edges, the
// fill-value check of a group and the layouts of the group printers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace {

using pnlayout::ConstVariable;
using pnlayout::Dim;
using pnlayout::NcType;
using pnsimiotest::BoundTo;
using pnsimiotest::Cdl;
using pnsimiotest::Generate;
using pnsimiotest::Open;
using pnsimiotest::Reported;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// The fields a synthetic group binds; the record of all constants has none
// of its own for it.
struct Synthetic {
  std::array<float, 1> scalar{};
  std::array<float, 7> vector{};
  std::array<int, 7> flags{};
  std::array<float, 15> matrix{};  // 5 zooplankton slots fastest, 3 fish groups
  std::array<std::string, 5> names{};
  std::array<float, 7> unset{};
};

Synthetic& Record() {
  static Synthetic record;
  return record;
}

// All slots of a field, as the table's bindings hand them out.
template <class T, std::size_t N>
std::span<T> Span(std::array<T, N>& field) {
  return field;
}

ConstVariable Row(std::string_view name, NcType type, pnlayout::Shape shape, pnlayout::ConstField field) {
  return {name, type, shape, "", "", "", field};
}

const ConstVariable kScalar = Row("pelunaConstTestScalar", NcType::Float, {Dim::ScalarSize},
                                  pnlayout::FloatSlots{[](pnlayout::Constants&) { return Span(Record().scalar); }});
const ConstVariable kVector = Row("pelunaConstTestVector", NcType::Float, {Dim::PhygSize},
                                  pnlayout::FloatSlots{[](pnlayout::Constants&) { return Span(Record().vector); }});
const ConstVariable kFlags = Row("pelunaConstTestFlags", NcType::Int, {Dim::PhygSize},
                                 pnlayout::IntSlots{[](pnlayout::Constants&) { return Span(Record().flags); }});
const ConstVariable kMatrix = Row("pelunaConstTestMatrix", NcType::Float, {Dim::FshgSize, Dim::ZoogSize},
                                  pnlayout::FloatSlots{[](pnlayout::Constants&) { return Span(Record().matrix); }});
const ConstVariable kNames = Row("pelunaConstTestNames", NcType::Char, {Dim::ZoogSize, Dim::OrgCompNameLength},
                                 pnlayout::TextSlots{[](pnlayout::Constants&) { return Span(Record().names); }});
const ConstVariable kUnset = Row("pelunaConstTestUnset", NcType::Float, {Dim::PhygSize},
                                 pnlayout::FloatSlots{[](pnlayout::Constants&) { return Span(Record().unset); }});
const ConstVariable kMissing = Row("pelunaConstTestMissing", NcType::Float, {Dim::ScalarSize},
                                   pnlayout::FloatSlots{[](pnlayout::Constants&) { return Span(Record().scalar); }});
// Defined by the layout but carried by no field: never read.
const ConstVariable kUnbound = Row("pelunaConstTestNotInTheFile", NcType::Float, {Dim::ScalarSize}, {});

pnlayout::ConstGroup Group(std::span<const ConstVariable> rows, std::span<const std::uint16_t> order = {}) {
  return {"", {}, rows, order};
}

// The number of slots a variable of this shape holds.
int Slots(const pnlayout::Shape& shape) {
  int n = 1;
  for (std::size_t k = 0; k < shape.rank; ++k) n *= pnlayout::DimensionLength(shape.dims[k]);
  return n;
}

// The number of slots a row's field has (characters for a text field).
int FieldSlots(const ConstVariable& v, pnlayout::Constants& constants) {
  return std::visit(
      [&](auto slots) -> int {
        if constexpr (std::is_same_v<decltype(slots), std::monostate>) {
          return -1;
        } else if constexpr (std::is_same_v<decltype(slots), pnlayout::TextSlots>) {
          const int width = pnlayout::DimensionLength(v.shape.dims[v.shape.rank - 1U]);
          return static_cast<int>(slots(constants).size()) * width;
        } else {
          return static_cast<int>(slots(constants).size());
        }
      },
      v.field);
}

class ConstantReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    Record() = {};
    file_ = Open(Generate(dir_, Cdl("constants.cdl")));
    io_ = BoundTo(file_);
  }
  bool ReadGroup(const pnlayout::ConstGroup& group) {
    bool ok = false;
    out_ = Capture([&] { ok = pnsimio::GETPNCONSTGROUP_OK(io_, group, constants_); }).out;
    return ok;
  }

  testsupport::TempDir dir_;
  nc::File file_;
  pnsimio::PnSimIO io_;
  pnlayout::Constants constants_;
  std::string out_;
};

TEST_F(ConstantReaders, GroupFillsEveryBoundField) {
  const std::array rows{kScalar, kVector, kUnbound, kFlags, kMatrix, kNames};
  for (const ConstVariable& row : rows) {
    if (!std::holds_alternative<std::monostate>(row.field)) {
      EXPECT_EQ(FieldSlots(row, constants_), Slots(row.shape));
    }
  }
  ASSERT_TRUE(ReadGroup(Group(rows))) << out_;
  EXPECT_EQ(out_, "");
  const Synthetic& r = Record();
  EXPECT_EQ(r.scalar[0], 2.5F);
  EXPECT_EQ(r.vector, (std::array<float, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.flags, (std::array<int, 7>{0, 1, 0, 1, 1, 0, 0}));
  // Slot (i, j) of the matrix is value [j][i] of the variable: the prey
  // index runs fastest.
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.matrix[static_cast<std::size_t>(j * 5 + i)], 10.0F * (j + 1) + (i + 1));
  }
  EXPECT_EQ(r.names[0], "alpha       ");
  EXPECT_EQ(r.names[4], "epsilon     ");
  EXPECT_EQ(pnsimio::FirstVariableAtFill(Group(rows), constants_), nullptr);
}

TEST_F(ConstantReaders, GroupStopsAtTheFirstVariableThatFails) {
  Record().vector.fill(-1.0F);
  const std::array rows{kFlags, kMissing, kVector};
  EXPECT_FALSE(ReadGroup(Group(rows)));
  EXPECT_EQ(Record().flags[1], 1);                  // read before the failure
  EXPECT_EQ(Record().vector[0], -1.0F);             // not reached
  EXPECT_TRUE(Reported(out_, "NF_INQ_VARID"));
  EXPECT_NE(out_.find("    netCDF entity:  pelunaConstTestMissing\n"), std::string::npos);

  // In the group's own order of reading the vector comes first.
  Record() = {};
  const std::array<std::uint16_t, 3> order{2, 1, 0};
  EXPECT_FALSE(ReadGroup(Group(rows, order)));
  EXPECT_EQ(Record().vector[6], 7.0F);
  EXPECT_EQ(Record().flags[1], 0);
}

TEST_F(ConstantReaders, GroupAtFillValueIsNamed) {
  const std::array rows{kScalar, kUnset};
  ASSERT_TRUE(ReadGroup(Group(rows)));
  EXPECT_EQ(pnsimio::FirstVariableAtFill(Group(rows), constants_), &rows[1]);
}

TEST_F(ConstantReaders, OneVariableAtItsEdges) {
  bool ok = false;
  std::array<float, 7> seven{};
  seven.fill(-1.0F);

  // Fewer values than slots: the leading slots only.
  EXPECT_TRUE(pnsimio::GETPNCONSTVAR_REAL(io_, "pelunaConstTestShort  ", seven));
  EXPECT_EQ(seven, (std::array<float, 7>{0.1F, 0.2F, 0.3F, -1, -1, -1, -1}));

  // More values than slots: refused before anything is read.
  out_ = Capture([&] { ok = pnsimio::GETPNCONSTVAR_REAL(io_, "pelunaConstTestLong", seven); }).out;
  EXPECT_FALSE(ok);
  EXPECT_EQ(seven[3], -1.0F);
  EXPECT_EQ(out_, " GETPNCONSTVAR_REAL:  pelunaConstTestLong holds 9 values, more than the 7 of its field.\n");

  // An integer variable read as real is converted; a text one is refused.
  float whole = 0.0F;
  EXPECT_TRUE(pnsimio::GETPNCONSTVAR_REAL(io_, "pelunaConstTestWhole", std::span(&whole, 1)));
  EXPECT_EQ(whole, 42.0F);
  std::array<float, 60> sixty{};
  out_ = Capture([&] { ok = pnsimio::GETPNCONSTVAR_REAL(io_, "pelunaConstTestNames", sixty); }).out;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out_, "NF_GET_VAR_REAL"));

  // Text: one character replaces the first only; names run 12 to a text.
  std::array<std::string, 1> word{"abcde"};
  EXPECT_TRUE(pnsimio::GETPNCONSTVAR_CHAR(io_, "pelunaConstTestLetter", word, 5));
  EXPECT_EQ(word[0], "Zbcde");
  std::array<std::string, 4> four{};
  out_ = Capture([&] { ok = pnsimio::GETPNCONSTVAR_CHAR(io_, "pelunaConstTestNames", four, 12); }).out;
  EXPECT_FALSE(ok);
  EXPECT_EQ(out_, " GETPNCONSTVAR_CHAR:  pelunaConstTestNames holds 60 characters, more than the 48 of its field.\n");

  // A misspelt name or an unbound reader: the slots are untouched.
  std::array<int, 7> flags{};
  flags.fill(3);
  out_ = Capture([&] { ok = pnsimio::GETPNCONSTVAR_INTEGER(io_, "pelunaConstTestFlag", flags); }).out;
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out_)[1], "    netCDF entity:  pelunaConstTestFlag");
  out_ = Capture([&] { ok = pnsimio::GETPNCONSTVAR_INTEGER(pnsimio::PnSimIO{}, "pelunaConstTestFlags", flags); }).out;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out_, "NF_INQ_VARID"));
  EXPECT_EQ(flags[1], 3);
}

// The tables of the constant groups: every bound field has as many slots as
// its variable holds, and a group's order of reading names each row once.
TEST(ConstantGroupTables, FieldsFitTheirVariables) {
  pnlayout::Constants constants;
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    for (const ConstVariable& v : group->variables) {
      if (std::holds_alternative<std::monostate>(v.field)) continue;
      EXPECT_EQ(FieldSlots(v, constants), Slots(v.shape)) << v.name;
    }
    if (group->readOrder.empty()) continue;
    std::vector<std::uint16_t> order(group->readOrder.begin(), group->readOrder.end());
    std::sort(order.begin(), order.end());
    std::vector<std::uint16_t> all(group->variables.size());
    std::iota(all.begin(), all.end(), std::uint16_t{0});
    EXPECT_EQ(order, all) << group->failureLine;
  }
}

TEST(ConstantPrinters, Layouts) {
  const std::array<float, 7> seven{1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 0.001F};
  auto out = Capture([&] {
    pnsimio::DumpHeading("Phytoplankton:");
    pnsimio::DumpValues("Pmax:", seven);
  });
  EXPECT_EQ(Lines(out.out), (Strings{" Phytoplankton:", " " + std::string(45, '*'), "", " Pmax:",
                                     "    1.000000E+00    2.000000E+00    3.000000E+00    4.000000E+00    5.000000E+00",
                                     "    6.000000E+00    1.000000E-03"}));

  out = Capture([&] { pnsimio::DumpLabelled("c1:     ", seven); });
  const Strings labelled = Lines(out.out);
  ASSERT_EQ(labelled.size(), 7U);
  EXPECT_EQ(labelled[0], " c1:       1.000000E+00");
  EXPECT_EQ(labelled[6], " c1:       1.000000E-03");

  std::array<int, 12> twelve{};
  std::iota(twelve.begin(), twelve.end(), 1);
  twelve[11] = 1000;
  out = Capture([&] { pnsimio::DumpIntegers("algt:", twelve); });
  EXPECT_EQ(Lines(out.out), (Strings{" algt:", "    1    2    3    4    5    6    7    8    9   10", "   11  ***"}));

  out = Capture([&] { pnsimio::DumpFree("krB:", 0.5F); });
  const Strings free = Lines(out.out);
  ASSERT_EQ(free.size(), 2U);
  EXPECT_EQ(free[0], " krB:");
  EXPECT_EQ(std::stof(free[1]), 0.5F);
}

}  // namespace
