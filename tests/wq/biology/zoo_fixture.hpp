// The phytoplankton test fixture with zooplankton groups, for the tests of
// the zooplankton step, its grazing and its series.
#pragma once

#include <vector>

#include "phyto_fixture.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace zootest {

namespace pb = peluna_3dbiology;
using phytotest::Fixture;

// The phytoplankton fixture with zooplankton groups in the columns after the
// phytoplankton, and the labile organic pools filled.
struct ZooFixture : Fixture {
  int firstZoo = 0;

  explicit ZooFixture(std::vector<int> azoo = {1}, std::vector<int> aphy = {4}, int n = 1) : Fixture(aphy, n) {
    auto& c = m.cols;
    firstZoo = c.na3d + 1;
    const peluna::StateTable old = m.WQ3D.a3d;
    c.na3d += static_cast<int>(azoo.size());
    for (std::size_t i = 0; i < azoo.size(); ++i) c.colZoop.push_back(firstZoo + static_cast<int>(i));
    c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
    for (int k = 0; k < c.na3d; ++k) c.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    m.WQ3D.a3d.Allocate(n, c.na3d);
    m.WQ3F.a3d.Allocate(n, c.na3d);
    m.WQ3D.sed.Allocate(1, c.na3d);
    m.WQ3F.sed.Allocate(1, c.na3d);
    for (int k = 0; k < n; ++k) {
      for (int col = 1; col < firstZoo; ++col) m.WQ3D.a3d(k, col) = old(k, col);
    }
    m.config.azoo = azoo;
    m.config.nzoo = static_cast<int>(azoo.size());
    m.sw.simZoo = true;
    m.hw.minbioZ = 0.001f;
    m.zoo.zsDefaulted = true;
    phytotest::SetZooplanktonConstants(m.params);
    for (int k = 0; k < n; ++k) {
      Set(k, phytotest::kPOC, 1.0f);
      Set(k, phytotest::kPON, 0.12f);
      Set(k, phytotest::kPOP, 0.02f);
      Set(k, phytotest::kDOC, 2.0f);
      Set(k, phytotest::kDON, 0.2f);
      Set(k, phytotest::kDOP, 0.01f);
      for (std::size_t i = 0; i < azoo.size(); ++i) Set(k, firstZoo + static_cast<int>(i), 0.2f);
    }
    // The weights of the volume means: the cells' thickness and layer area.
    m.grid.DWQ.DZ = DZ;
    m.grid.DWQ.AREA = area;
    peluna_3dbiology::SETUP_ZOOPLANKTON(m);
  }

  int Zoo(int i) const { return firstZoo + i; }

  // The biology of one step applied to the state: the rates of the chemistry
  // columns over the step, the changes of the biomass columns.
  void Apply() {
    const float dt = m.run.DTday;
    for (int k = 0; k < ncells; ++k) {
      for (int col = 1; col <= m.cols.na3d; ++col) {
        const bool biomass = col >= phytotest::kFirstGroup;
        m.WQ3D.a3d(k, col) += biomass ? m.WQ3F.a3d(k, col) : m.WQ3F.a3d(k, col) * dt;
      }
    }
    // The pellets laid over the step, per unit bed area, as the sediment
    // integrals take them.
    pelletC += m.WQ3F.buf(0, 1);
    pelletN += m.WQ3F.buf(0, 2);
    pelletP += m.WQ3F.buf(0, 3);
  }
  void BiologyStep() {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    m.WQ3F.buf.Clear();
    pb::DO3DBIOLOGY(m, in, cells, {}, 1);
    Apply();
  }
  // Only the zooplankton, with the phytoplankton left out of their diet.
  void ZooStep() {
    m.WQ3F.a3d.Clear();
    m.WQ3F.buf.Clear();
    pb::ZOOPGRAZING(m, in, cells);
    pb::ZOOPLANKTON(m, in, cells);
    Apply();
  }

  // Column totals per unit area (cells of 1 m) with the pellets on the sediment.
  struct Totals {
    double C = 0, N = 0, P = 0;
  };
  Totals Sum() const {
    Totals t{pelletC, pelletN, pelletP};
    const auto& z = m.params.zoop;
    const auto& ph = m.params.phyto;
    const double f = m.phyto.phytoUnitFactor;
    for (int k = 0; k < ncells; ++k) {
      using namespace phytotest;
      t.C += double(At(k, kDIC)) + At(k, kDOC) + At(k, kPOC);
      t.N += double(At(k, kNH4)) + At(k, kNO3) + At(k, kDON) + At(k, kPON);
      t.P += double(At(k, kPO4)) + At(k, kDOP) + At(k, kPOP);
      for (std::size_t i = 0; i < m.config.aphy.size(); ++i) {
        const auto s = static_cast<std::size_t>(m.config.aphy[i] - 1);
        const double B = At(k, kFirstGroup + static_cast<int>(i));
        t.C += B * m.params.biocon.Ycc[s] / f;
        t.N += B * ph.INcon[s] / f;
        t.P += B * ph.IPcon[s] / f;
      }
      for (std::size_t i = 0; i < m.config.azoo.size(); ++i) {
        const auto s = static_cast<std::size_t>(m.config.azoo[i] - 1);
        const double Z = At(k, Zoo(static_cast<int>(i)));
        t.C += Z;
        t.N += Z * z.INZcon[s];
        t.P += Z * z.IPZcon[s];
      }
    }
    return t;
  }
  double pelletC = 0, pelletN = 0, pelletP = 0;
};

}  // namespace zootest
