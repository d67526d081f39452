// The step record's update of the state: every listed cell's row and every
// settled row take the record's change, or its value in the columns the
// chemistry closes, the extinction column and the benthic columns staying;
// the settled store never goes below 0, and without benthic columns the
// record is left empty for the next step where the update read it. Checked
// value by value (bit for bit) against the rule applied one row at a time,
// for cell lists that come in runs, with gaps and out of order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"

namespace pm = peluna_main;

namespace {

constexpr int kCells = 9, kPoints = 5, kNa3d = 4, kNa2d = 2;

// A value of each kind the update must carry through: signed zeros, a NaN,
// negatives (which the settled store clamps), ordinary values.
float Pattern(int i) {
  static const float values[] = {1.5f, -0.0f, 0.0f, -2.25f, 3.0e-8f, std::numeric_limits<float>::quiet_NaN(),
                                 7.0f, -1.0e-3f, 0.5f, 12.0f, -4.0f};
  return values[static_cast<std::size_t>(i) % std::size(values)];
}

struct Tables {
  testsupport::TempDir dir;
  peluna::Model m;

  explicit Tables(const std::vector<int>& a3dValues, const std::vector<int>& sedValues) {
    m.frame = std::make_shared<pm::Frame>(dir.path());
    m.cols.na3d = kNa3d;
    m.cols.na2d = kNa2d;
    m.WQ3D.a3d.Allocate(kCells, kNa3d);
    m.WQ3F.a3d.Allocate(kCells, kNa3d);
    m.WQ3D.sed.Allocate(kPoints, kNa3d + kNa2d);
    m.WQ3F.sed.Allocate(kPoints, kNa3d + kNa2d);
    m.frame->a3dValueColumns = a3dValues;
    m.frame->sedValueColumns = sedValues;
    int i = 0;
    auto fill = [&](auto& t) {
      for (int r = 0; r < t.rows(); ++r) {
        for (auto& v : t.Row(r)) v = Pattern(i++ * 7 + 3);
      }
    };
    fill(m.WQ3D.a3d);
    fill(m.WQ3F.a3d);
    fill(m.WQ3D.sed);
    fill(m.WQ3F.sed);
  }
};

// The rule, one row and one value at a time.
void Expected(Tables& t, const std::vector<int>& vec, std::vector<float>& a3d, std::vector<double>& sed) {
  auto& D = t.m.WQ3D;
  auto& F = t.m.WQ3F;
  const auto& f = *t.m.frame;
  auto update = [](auto state, auto record, const std::vector<int>& values, bool nonNegative) {
    using T = typename decltype(state)::value_type;
    for (int j = 0; j < kNa3d - 1; ++j) {
      T added = state[static_cast<std::size_t>(j)] + record[static_cast<std::size_t>(j)];
      if (nonNegative) added = std::max(added, T{0});
      state[static_cast<std::size_t>(j)] = added;
    }
    for (int j : values) state[static_cast<std::size_t>(j)] = record[static_cast<std::size_t>(j)];
  };
  a3d.assign(D.a3d.data(), D.a3d.data() + kCells * kNa3d);
  sed.assign(D.sed.data(), D.sed.data() + kPoints * (kNa3d + kNa2d));
  for (std::size_t i = 0; i < vec.size(); ++i) {
    update(std::span<float>(a3d).subspan(static_cast<std::size_t>(vec[i]) * kNa3d, kNa3d),
           F.a3d.Row(static_cast<int>(i)), f.a3dValueColumns, false);
  }
  for (int p = 0; p < kPoints; ++p) {
    update(std::span<double>(sed).subspan(static_cast<std::size_t>(p) * (kNa3d + kNa2d), kNa3d + kNa2d),
           F.sed.Row(p), f.sedValueColumns, true);
  }
}

template <class T>
std::vector<std::uint64_t> Bits(const T* values, std::size_t n) {
  std::vector<std::uint64_t> bits;
  for (std::size_t i = 0; i < n; ++i) {
    if constexpr (sizeof(T) == 4) {
      bits.push_back(std::bit_cast<std::uint32_t>(values[i]));
    } else {
      bits.push_back(std::bit_cast<std::uint64_t>(values[i]));
    }
  }
  return bits;
}

}  // namespace

TEST(RecordUpdate, ListedRowsAndTheSettledStoreFollowTheRowByRowRule) {
  struct Case {
    std::string name;
    std::vector<int> vec, a3dValues, sedValues;
  };
  const std::vector<Case> cases{
      {"one run", {2, 3, 4, 5, 6}, {}, {}},
      {"two runs with a gap", {1, 2, 3, 6, 7, 8}, {}, {}},
      {"every cell", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
      {"a gap among the first four steps, then a long run", {0, 1, 2, 4, 5, 6, 7, 8}, {}, {}},
      {"single cells out of order", {7, 3, 4, 0, 8}, {}, {}},
      {"value columns", {0, 1, 2, 5, 6}, {1}, {0, 2}},
      {"no cells", {}, {2}, {1}},
  };
  for (const auto& c : cases) {
    for (const bool benthic : {true, false}) {
      Tables t(c.a3dValues, c.sedValues);
      // The benthic step reads the settled record after the update.
      if (!benthic) t.m.cols.na2d = 0;
      const std::string name = c.name + (benthic ? " with benthic columns" : "");
      // Twice: the second update runs on the plan the first one built.
      for (int round = 0; round < 2; ++round) {
        std::vector<float> a3d;
        std::vector<double> sed;
        Expected(t, c.vec, a3d, sed);
        const auto record = Bits(t.m.WQ3F.a3d.data(), kCells * kNa3d);
        const auto settled = Bits(t.m.WQ3F.sed.data(), sed.size());
        pm::UPDATEWQWITHWQ3F(t.m, c.vec);
        EXPECT_EQ(Bits(t.m.WQ3D.a3d.data(), a3d.size()), Bits(a3d.data(), a3d.size())) << name << round;
        EXPECT_EQ(Bits(t.m.WQ3D.sed.data(), sed.size()), Bits(sed.data(), sed.size())) << name << round;
        // The rows of the listed cells are emptied, the rows beyond them kept.
        auto emptied = record;
        if (!benthic) std::fill_n(emptied.begin(), c.vec.size() * kNa3d, 0u);
        EXPECT_EQ(Bits(t.m.WQ3F.a3d.data(), kCells * kNa3d), emptied)
            << name << ": the record is kept for the benthic step, else left empty for the next step";
        EXPECT_EQ(Bits(t.m.WQ3F.sed.data(), sed.size()), benthic ? settled : std::vector<std::uint64_t>(sed.size(), 0u))
            << name << ": the settled record likewise";
      }
      // The settled store's changed values stay at or above 0.
      for (int p = 0; p < kPoints; ++p) {
        for (int j = 1; j < kNa3d; ++j) {
          if (std::find(c.sedValues.begin(), c.sedValues.end(), j - 1) != c.sedValues.end()) continue;
          const float v = t.m.WQ3D.sed(p, j);
          EXPECT_TRUE(std::isnan(v) || v >= 0.0f) << name << ": settled store " << p << ", " << j;
        }
      }
    }
  }
}

// The settled rows between the step's points are passed over where the
// update would leave them as they are (an empty record over values of at
// least +0); a row between them with a -0 or a negative value, or with a
// record that something wrote, is updated all the same.
TEST(RecordUpdate, SettledRowsBetweenTheStepsPointsFollowTheRuleToo) {
  struct Case {
    std::string name;
    int cleanRow;  // a row between the points whose store holds +0, a NaN and positive values
    int signRow;   // one holding -0 and negative values
    int writtenRow;  // one whose record holds a change (-1: none)
  };
  const std::vector<Case> cases{
      {"clean and signed rows between the points", 0, 3, -1},
      {"a written row between the points", 0, 3, 3},
      {"a written clean row", 3, 0, 0},
  };
  for (const auto& c : cases) {
    Tables t({}, {});
    t.m.cols.na2d = 0;
    auto& f = *t.m.frame;
    std::vector<int> points{1, 2, 4};
    f.v2d = std::span<int>(points);
    const int width = kNa3d + kNa2d;
    f.settledKept.assign(static_cast<std::size_t>(kPoints * width), 0.0);
    auto& D = t.m.WQ3D.sed;
    auto& F = t.m.WQ3F.sed;
    for (const int r : {c.cleanRow, c.signRow}) {
      for (int j = 1; j <= width; ++j) F(r, j) = 0.0;
    }
    const double clean[] = {0.0, 2.5, std::numeric_limits<double>::quiet_NaN(), 1.0e-9, 0.0, 4.0};
    const double sign[] = {-0.0, 2.5, -1.0e-3, 3.0, -7.0, -0.0};
    for (int j = 1; j <= width; ++j) {
      D(c.cleanRow, j) = clean[j - 1];
      D(c.signRow, j) = sign[j - 1];
    }
    if (c.writtenRow >= 0) F(c.writtenRow, 2) = -0.75;
    std::vector<float> a3d;
    std::vector<double> sed;
    Expected(t, points, a3d, sed);
    pm::UPDATEWQWITHWQ3F(t.m, points);
    EXPECT_EQ(Bits(D.data(), sed.size()), Bits(sed.data(), sed.size())) << c.name;
    EXPECT_EQ(Bits(F.data(), sed.size()), std::vector<std::uint64_t>(sed.size(), 0u))
        << c.name << ": the settled record is left empty";
  }
}
