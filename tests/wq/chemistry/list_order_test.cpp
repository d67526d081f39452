// A cell's oxygen, nutrient and carbon kinetics read and change that cell
// alone, so every cell must come out of a step with the same values, to the
// bit, wherever it stands in the list of cells: the walks take blocks of
// cells together and the last few one by one, and a cell that changes place
// changes which of them it meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chemistry_fixture.hpp"

namespace {

using chemtest::Column;
using chemtest::Options;

constexpr int kCells = 13;  // blocks of four and of eight, and a tail

struct Case {
  std::string name;
  Options options;
  // Runs the process on the column, returning what it hands back (if any).
  std::function<std::vector<float>(Column&)> run;
};

// A column whose cells differ in every input the kinetics read, enough to
// take each of their choices somewhere: no oxygen at the bottom, nutrients
// short for the bacteria, DOC short for denitrification, a pH through all of
// the nitrification factor's ranges, rates that close below the floor.
void Prepare(Column& col, bool reversed) {
  auto& m = col.m;
  auto& k = m.cols;
  m.run.DTday = 1.0f;
  m.run.DT = 86400.0f;
  auto& cnp = m.params.cnp;
  cnp.koNH = 0.5f;
  cnp.vON = 1.08f;
  cnp.KOn = 0.5f;
  cnp.YNH = 4.57f;
  cnp.koN2 = 0.3f;
  cnp.vN2 = 1.05f;
  cnp.KN2 = 1.0f;
  cnp.DOCmax = {0.3f, 0.05f};
  cnp.POCmax = {0.2f, 0.02f};
  cnp.PONmax = {0.2f, 0.02f};
  cnp.DONmax = {0.3f, 0.05f};
  cnp.POPmax = {0.2f, 0.02f};
  cnp.DOPmax = {0.3f, 0.05f};
  auto& sed = m.params.sediment;
  sed.rSOs = 3.0f;
  sed.KSOs = 0.5f;
  sed.Thetased = 1.05f;
  m.params.oxygen.YOC = 2.67f;
  cnp.kSWNP = 0.4f;
  auto& bac = m.params.bac;
  bac.krB = 0.2f;
  bac.kexB = 0.3f;
  bac.fanB = 0.2f;
  bac.KDOB = 1.0f;
  bac.kOCB = 0.05f;
  bac.PbDOC = {0.8f, 0.5f};
  bac.PbPOC = {0.7f, 0.4f};
  auto& t = m.params.temperature;
  t.vT.fill(1.07f);
  t.Tsta.fill(15.0f);

  auto& derived = m.nutrients.derived;
  derived.nutDerivedOn = derived.bacDerivedOn = derived.bacUptakeDerivedOn = true;
  for (auto* v : {&derived.NITRF, &derived.DENIT, &derived.BACNEX, &derived.BACPEX, &derived.BACCEX,
                  &derived.BACNUP, &derived.BACPUP, &derived.BACCUP}) {
    v->assign(kCells, 0.0f);
  }

  for (int c = 0; c < kCells; ++c) {
    col.T[static_cast<std::size_t>(c)] = 8.0f + 0.75f * static_cast<float>(c % 9);
    col.DZ[static_cast<std::size_t>(c)] = 0.5f + 0.1f * static_cast<float>(c);
    col.uva[static_cast<std::size_t>(c)] = 0.2f * static_cast<float>(c % 6);
  }
  col.Bind();
  // The start of the step by cell; the step's rates so far by list position.
  const auto f = [](int c) { return static_cast<float>(c); };
  for (int c = 0; c < kCells; ++c) {
    auto set = [&](int column, float v) {
      if (column > 0) col.state(c, column) = v;
    };
    set(k.colDO, 0.9f * f(c));
    set(k.colNH4, c % 5 == 0 ? 1.0e-4f : 0.05f * f(c + 1));
    set(k.colNO3, 0.2f * f(c % 5));
    set(k.colPO4, 0.0005f * f(c % 2));
    for (std::size_t p = 0; p < k.colDOC.size(); ++p) {
      set(k.colDOC[p], c % 4 == 0 ? 1.0e-3f : 0.5f + 0.1f * f(c));
      set(k.colPOC[p], 0.3f + 0.05f * f(c));
      set(k.colDON[p], 0.002f * f(c % 4));
      set(k.colPON[p], 0.04f + 0.01f * f(c));
      set(k.colDOP[p], 0.001f * f(c % 3));
      set(k.colPOP[p], 0.004f + 0.001f * f(c));
    }
    set(k.colBAC, 0.01f * f(c + 1));
    set(k.colDIC, 2.0f + 0.1f * f(c));
    set(k.colPH, 5.0f + 0.4f * f(c));
  }
  if (reversed) std::reverse(col.cells.begin(), col.cells.end());
  for (int i = 0; i < kCells; ++i) {
    const int c = col.cells[static_cast<std::size_t>(i)];
    auto set = [&](int column, float v) {
      if (column > 0) col.step(i, column) = v;
    };
    set(k.colDO, c % 3 == 0 ? -2.0f : 0.1f * f(c));
    set(k.colNH4, c % 3 == 1 ? -0.5f : 0.01f * f(c));
    set(k.colNO3, c % 4 == 2 ? -1.0f : 0.0f);
    set(k.colDON[0], 0.001f * f(c));
    set(k.colDOC[0], c % 4 == 1 ? -0.01f * f(c) : 0.5f + 0.1f * f(c));
    set(k.colBAC, c % 3 == 2 ? -0.2f : 0.0f);
    set(k.colPO4, c % 3 == 0 ? -0.01f : 0.001f);
    set(k.colDOP[0], c % 2 == 0 ? 0.0f : 0.5f);
  }
}

std::vector<float> Oxygen(Column& col) {
  // Twice: the second call finds the temperature responses in their caches.
  col.m.sw.simGeochem = true;
  const auto first = peluna_oxygen::OXYGEN(col.m, col.ph, col.cells);
  std::vector<float> out(first.begin(), first.end());
  const auto second = peluna_oxygen::OXYGEN(col.m, col.ph, col.cells);
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

// The values a step left of cell c: its record row, its derived accumulators
// and, at list position i, what the process handed back.
std::vector<std::uint32_t> Of(const Column& col, const std::vector<float>& handed, int c, int i) {
  std::vector<std::uint32_t> v;
  for (int column = 1; column <= col.m.cols.na3d; ++column) {
    v.push_back(std::bit_cast<std::uint32_t>(col.m.WQ3F.a3d(i, column)));
  }
  const auto& d = col.m.nutrients.derived;
  for (const auto* a : {&d.NITRF, &d.DENIT, &d.BACNEX, &d.BACPEX, &d.BACCEX, &d.BACNUP, &d.BACPUP, &d.BACCUP}) {
    v.push_back(std::bit_cast<std::uint32_t>((*a)[static_cast<std::size_t>(c)]));
  }
  for (std::size_t h = static_cast<std::size_t>(i); h < handed.size(); h += kCells) {
    v.push_back(std::bit_cast<std::uint32_t>(handed[h]));
  }
  return v;
}

TEST(ChemistryListOrder, EveryCellTheSameWhereverItStands) {
  const std::vector<Case> cases{
      {"oxygen", Options{.layers = kCells, .inorganicC = true, .candi = false}, Oxygen},
      {"ammonium and nitrate", Options{.layers = kCells, .inorganicC = true},
       [](Column& col) {
         // Twice, as for oxygen.
         peluna_nutrients::CALCNH4ANDNO3(col.m, col.ph, col.cells);
         peluna_nutrients::CALCNH4ANDNO3(col.m, col.ph, col.cells);
         return std::vector<float>{};
       }},
      {"phosphate", Options{.layers = kCells},
       [](Column& col) {
         peluna_nutrients::CALCPO4(col.m, col.ph, col.cells);
         return std::vector<float>{};
       }},
      {"organic nitrogen and phosphorus", Options{.layers = kCells, .refractory = true, .bacteria = true},
       [](Column& col) {
         peluna_nutrients::OrganicNitrogen(col.m, col.ph, col.cells, col.points);
         peluna_nutrients::OrganicPhosphorus(col.m, col.ph, col.cells, col.points);
         return std::vector<float>{};
       }},
      {"carbon with bacteria",
       Options{.layers = kCells, .refractory = true, .bacteria = true, .inorganicC = true},
       [](Column& col) {
         peluna_carbon::OrganicCarbon(col.m, col.ph, col.cells, col.points);
         peluna_carbon::HETEROTROPHICBACTERIA(col.m, col.ph, col.cells, col.points);
         return std::vector<float>{};
       }},
      {"carbon mineralised", Options{.layers = kCells, .refractory = true, .inorganicC = true},
       [](Column& col) {
         peluna_carbon::OrganicCarbon(col.m, col.ph, col.cells, col.points);
         return std::vector<float>{};
       }},
  };
  for (const auto& c : cases) {
    Column forward(c.options), backward(c.options);
    Prepare(forward, false);
    Prepare(backward, true);
    const auto handedForward = c.run(forward);
    const auto handedBackward = c.run(backward);
    for (int cell = 0; cell < kCells; ++cell) {
      EXPECT_EQ(Of(forward, handedForward, cell, cell), Of(backward, handedBackward, cell, kCells - 1 - cell))
          << c.name << ", cell " << cell;
    }
  }
}

}  // namespace
