// The phytoplankton fixture with zooplankton and fish: columns for the
// zooplankton groups, the fish biomass and the fish numbers after the
// phytoplankton, the labile organic pools filled, and the step buffer wide
// enough for the pellets and the bottom stress.
#pragma once

#include <vector>

#include "phyto_fixture.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace fishtest {

using phytotest::Fixture;

// Builds a small model in which fish, zooplankton and phytoplankton steps can run, and keeps the
// books for mass balance tests. The constructor extends the base fixture's tables, fills them and
// the constants, and then runs the set-up routines. Tests find their columns through Zoo, Fish and
// NFish, and advance the state with BiologyStep. That step also adds its pellets to running totals
// from which Sum starts, so a balance taken before and after closes only if the steps between went
// through BiologyStep.
struct FishFixture : Fixture {
  int firstZoo = 0, firstFish = 0, firstNFish = 0;

  FishFixture(std::vector<int> afsh, std::vector<int> azoo = {1}, std::vector<int> aphy = {4}, int n = 1)
      : Fixture(aphy, n) {
    auto& c = m.cols;
    // Taken before Allocate because the base fixture's columns are written back from it once the
    // table is wider.
    const peluna::StateTable old = m.WQ3D.a3d;
    const int nz = static_cast<int>(azoo.size()), nf = static_cast<int>(afsh.size());
    // Columns count from 1. With five zooplankton and three fish groups after column c,
    // zooplankton takes c+1 to c+5, biomass c+6 to c+8 and numbers c+9 to c+11.
    firstZoo = c.na3d + 1;
    firstFish = firstZoo + nz;
    firstNFish = firstFish + nf;
    c.na3d += nz + 2 * nf;
    for (int i = 0; i < nz; ++i) c.colZoop.push_back(firstZoo + i);
    for (int i = 0; i < nf; ++i) {
      c.colFish.push_back(firstFish + i);
      c.colNFish.push_back(firstNFish + i);
    }
    c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
    for (int k = 0; k < c.na3d; ++k) c.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    m.WQ3D.a3d.Allocate(n, c.na3d);
    m.WQ3F.a3d.Allocate(n, c.na3d);
    m.WQ3D.sed.Allocate(1, c.na3d);
    m.WQ3F.sed.Allocate(1, c.na3d);
    // Columns nf + 1 to nf + 3 hold the pellets' C, N and P, and nf + 4 the bottom stress, so
    // three fish need seven columns.
    m.WQ3D.buf.Allocate(1, nf + 4);
    m.WQ3F.buf.Allocate(1, nf + 4);
    for (int k = 0; k < n; ++k) {
      for (int col = 1; col < firstZoo; ++col) m.WQ3D.a3d(k, col) = old(k, col);
    }
    m.config.azoo = azoo;
    m.config.nzoo = nz;
    m.config.afsh = afsh;
    m.config.nfsh = nf;
    // front() on an empty vector is undefined, hence the test for no fish.
    m.config.fs = afsh.empty() ? 0 : afsh.front();
    m.sw.simZoo = nz > 0;
    m.sw.simFish = nf > 0;
    m.hw.minbioZ = 0.001f;
    m.hw.minbioO = 0.001f;
    m.zoo.zsDefaulted = true;
    auto& p = m.params;
    phytotest::SetZooplanktonConstants(p);
    // All three groups get constants, whichever are listed, so a test can pick any group number.
    for (int g = 1; g <= 3; ++g) {
      const auto s = static_cast<std::size_t>(g - 1);
      auto& f = p.fish;
      f.aF[s] = 0.7f;
      f.krF[s] = 0.02f;
      f.kmF[s] = 0.01f;
      f.keF[s] = 0.05f;
      f.kfF[s] = 0.2f;
      f.INFcon[s] = 0.2f;
      f.IPFcon[s] = 0.03f;
      f.SmnF[s] = 0.0f;
      f.SmxF[s] = 40.0f;
      f.BeF[s] = 1.0f;
      f.DOmF[s] = 0.0f;
      f.KDOF[s] = 1.0f;
      f.kiF[s] = 0.5f;
      f.vF[s] = 1.04f;
      f.PfAUX[s] = 0.3f;  // share of the faeces laid on the sediment
      f.KjF[s] = 0.5f;
      SetTemperatureSlot(peluna_params::kTempSlotFish + g - 1);
    }
    for (int k = 0; k < n; ++k) {
      Set(k, phytotest::kPOC, 1.0f);
      Set(k, phytotest::kPON, 0.12f);
      Set(k, phytotest::kPOP, 0.02f);
      Set(k, phytotest::kDOC, 2.0f);
      Set(k, phytotest::kDON, 0.2f);
      Set(k, phytotest::kDOP, 0.01f);
      // Expected values in the tests rest on these amounts: 0.2 less the threshold 0.01 gives the
      // 0.19 of available zooplankton.
      for (int i = 0; i < nz; ++i) Set(k, firstZoo + i, 0.2f);
      for (int i = 0; i < nf; ++i) {
        Set(k, firstFish + i, 0.5f);
        Set(k, firstNFish + i, 100.0f);
      }
    }
    m.grid.DWQ.DZ = DZ;
    m.grid.DWQ.AREA = area;
    // The set-ups come last, when groups, columns and constants are in place; a test that changes
    // the configuration later has to call SETUP_FISH again.
    if (m.sw.simZoo) peluna_3dbiology::SETUP_ZOOPLANKTON(m);
    peluna_3dbiology::SETUP_FISH(m);
  }

  void SetTemperatureSlot(int t) {
    auto& T = m.params.temperature;
    const auto s = static_cast<std::size_t>(t);
    T.vT[s] = 1.05f;
    T.Tsta[s] = 30.0f;
    T.Topt[s] = 32.0f;
    T.Tmax[s] = 40.0f;
  }

  int Zoo(int i) const { return firstZoo + i; }
  // i is the place in the list from 0, not the group number: with afsh {3, 1}, Fish(0) is group 3.
  int Fish(int i) const { return firstFish + i; }
  int NFish(int i) const { return firstNFish + i; }

  // The biology of one step applied to the state: the rates of the chemistry
  // columns over the step, the changes of the biomass and numbers columns;
  // the pellets collected on the sediment.
  void BiologyStep() {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    m.WQ3F.buf.Clear();
    peluna_3dbiology::DO3DBIOLOGY(m, in, cells, {}, 1);
    const float dt = m.run.DTday;
    for (int k = 0; k < ncells; ++k) {
      for (int col = 1; col <= m.cols.na3d; ++col) {
        // At an eighth of a day dt is 0.125; multiplying the biomass changes by it too would
        // shrink them eightfold.
        const bool biomass = col >= phytotest::kFirstGroup;
        m.WQ3D.a3d(k, col) += biomass ? m.WQ3F.a3d(k, col) : m.WQ3F.a3d(k, col) * dt;
      }
    }
    const int nf = static_cast<int>(m.cols.colFish.size());
    // The pellets laid over the step, per unit bed area.
    pelletC += m.WQ3F.buf(0, nf + 1);
    pelletN += m.WQ3F.buf(0, nf + 2);
    pelletP += m.WQ3F.buf(0, nf + 3);
  }

  // Column totals per unit area (cells of 1 m), the pellets included.
  struct Totals {
    double C = 0, N = 0, P = 0;
  };
  Totals Sum() const {
    using namespace phytotest;
    Totals t{pelletC, pelletN, pelletP};
    const auto& p = m.params;
    const double f = m.phyto.phytoUnitFactor;
    for (int k = 0; k < ncells; ++k) {
      // The cast of the first term carries the whole sum in double, which the tight relative
      // tolerances of the balance need.
      t.C += double(At(k, kDIC)) + At(k, kDOC) + At(k, kPOC);
      t.N += double(At(k, kNH4)) + At(k, kNO3) + At(k, kDON) + At(k, kPON);
      t.P += double(At(k, kPO4)) + At(k, kDOP) + At(k, kPOP);
      for (std::size_t i = 0; i < m.config.aphy.size(); ++i) {
        const auto s = static_cast<std::size_t>(m.config.aphy[i] - 1);
        const double B = At(k, kFirstGroup + static_cast<int>(i));
        // Dividing by f brings the product to the unit of the other pools: 9 ug Chla/L at Ycc 40
        // is 0.36 mg C/L, so f is 1000.
        t.C += B * p.biocon.Ycc[s] / f;
        t.N += B * p.phyto.INcon[s] / f;
        t.P += B * p.phyto.IPcon[s] / f;
      }
      for (std::size_t i = 0; i < m.config.azoo.size(); ++i) {
        const auto s = static_cast<std::size_t>(m.config.azoo[i] - 1);
        const double Z = At(k, Zoo(static_cast<int>(i)));
        t.C += Z;
        t.N += Z * p.zoop.INZcon[s];
        t.P += Z * p.zoop.IPZcon[s];
      }
      for (std::size_t i = 0; i < m.config.afsh.size(); ++i) {
        const auto s = static_cast<std::size_t>(m.config.afsh[i] - 1);
        const double F = At(k, Fish(static_cast<int>(i)));
        // Biomass is already carbon: 0.5 counts 0.5 C, 0.1 N at INFcon 0.2 and 0.015 P at IPFcon
        // 0.03. The fish numbers carry no mass and stay out.
        t.C += F;
        t.N += F * p.fish.INFcon[s];
        t.P += F * p.fish.IPFcon[s];
      }
    }
    return t;
  }
  double pelletC = 0, pelletN = 0, pelletP = 0;
};

}  // namespace fishtest
