// A small water-quality model for the phytoplankton tests: a column of cells
// of 1 m under the lake model, one sediment point below the bottom cell, the
// nutrient, carbon and oxygen columns and the configured groups' columns.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "wq/biology/peluna_3dbiology_phyto.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace phytotest {

// Column numbers of the fixture.
enum Col : int {
  kNH4 = 1, kNO3, kPO4, kDO, kDIC, kDOC, kPOC, kDON, kPON, kDOP, kPOP, kSiO2, kEXTC,
  kIN, kIP, kIC, kCN, kCX, kTX, kDN,  // stores of the first group, when it is given them
  kFirstGroup
};

// The constants of the five zooplankton groups of the consumer tests:
// respiration 0.05/day, grazing 0.6/day, every phytoplankton group and the
// labile POC on the menu, a little cannibalism.
inline void SetZooplanktonConstants(peluna_params::Parameters& p) {
  for (int g = 1; g <= 5; ++g) {
    const auto s = static_cast<std::size_t>(g - 1);
    auto& z = p.zoop;
    z.az[s] = 0.8f;
    z.krz[s] = 0.05f;
    z.kmz[s] = 0.02f;
    z.kez[s] = 0.05f;
    z.kfz[s] = 0.1f;
    z.IPZcon[s] = 0.01f;
    z.INZcon[s] = 0.15f;
    z.vZ[s] = 1.05f;
    z.ki[s] = 0.6f;
    z.Kj[s] = 0.5f;
    z.Smnz[s] = 0.0f;
    z.Smxz[s] = 30.0f;
    z.Bez[s] = 1.0f;
    z.PzBOD[s] = 0.3f;  // share of the pellets laid on the sediment
    for (int pg = 0; pg < 7; ++pg) z.PzPHY(pg, g - 1) = 1.0f;
    z.PzPOC(0, g - 1) = 0.5f;
    z.PzZOO(g - 1, g - 1) = 0.2f;
    const auto t = static_cast<std::size_t>(peluna_params::kTempSlotZoo + g - 1);
    p.temperature.vT[t] = 1.06f;
    p.temperature.Tsta[t] = 30.0f;
    p.temperature.Topt[t] = 32.0f;
    p.temperature.Tmax[t] = 40.0f;
  }
}

struct Fixture {
  std::unique_ptr<peluna::Model> model = std::make_unique<peluna::Model>();
  peluna::Model& m = *model;
  int ncells = 1;
  std::vector<int> cells;
  // Inputs of the step, by cell.
  std::vector<float> T, S, rho, DZ, area, top, bot, Kd;
  std::vector<int> bot2sed, surfaceOf, KM1;
  std::vector<int> sed2bot{0};
  std::vector<float> sedArea{1.0e4f};
  peluna::BioStepInputs in;

  // ncells cells of 1 m, the bottom one above sediment point 0; groups in
  // aphy order, group g's biomass in column kFirstGroup + position; `extra`
  // further columns after the groups, for the test's own use.
  explicit Fixture(std::vector<int> aphy = {4}, int n = 1, int extra = 0) : ncells(n) {
    auto& c = m.cols;
    const int ngroups = static_cast<int>(aphy.size());
    c.na3d = kFirstGroup - 1 + ngroups + extra;
    c.colNH4 = kNH4;
    c.colNO3 = kNO3;
    c.colPO4 = kPO4;
    c.colDO = kDO;
    c.colDIC = kDIC;
    c.colDOC = {kDOC};
    c.colPOC = {kPOC};
    c.colDON = {kDON};
    c.colPON = {kPON};
    c.colDOP = {kDOP};
    c.colPOP = {kPOP};
    c.colSiO2 = kSiO2;
    c.colEXTC = kEXTC;
    for (int i = 0; i < ngroups; ++i) c.colPhyto.push_back(kFirstGroup + i);
    c.sedColumn.resize(static_cast<std::size_t>(c.na3d));
    for (int k = 0; k < c.na3d; ++k) c.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    m.config.aphy = aphy;
    m.config.nphy = ngroups;
    m.config.CorChla = 1;
    m.sw.simPhyto = true;
    m.sw.simNutrients = true;
    m.sw.simInorganicC = true;
    m.run.DriverID = peluna::kDriverTOVRAL;
    SetStep(3600.0f);
    m.WQ3D.a3d.Allocate(n, c.na3d);
    m.WQ3D.sed.Allocate(1, c.na3d);
    m.WQ3D.buf.Allocate(1, 4);
    m.WQ3F.a3d.Allocate(n, c.na3d);
    m.WQ3F.sed.Allocate(1, c.na3d);
    m.WQ3F.buf.Allocate(1, 4);
    m.phyto.phytoUnitFactor = 1000.0f;
    m.phyto.fixedYcc.fill(true);
    m.phyto.gsDefaulted = true;
    m.run.phytoSurvivalSteps.fill(240);
    m.phyto.work.Resize(static_cast<std::size_t>(n));
    peluna_initial::SET_GNAME(m);  // as the configuration names the groups

    for (int k = 0; k < n; ++k) {
      cells.push_back(k);
      T.push_back(20.0f);
      S.push_back(0.0f);
      rho.push_back(998.0f);
      DZ.push_back(1.0f);
      area.push_back(1.0e4f);
      top.push_back(500.0f * std::exp(-0.5f * static_cast<float>(k)));
      bot.push_back(500.0f * std::exp(-0.5f * static_cast<float>(k + 1)));
      Kd.push_back(0.5f);
      bot2sed.push_back(0);
      surfaceOf.push_back(0);
      KM1.push_back(std::min(k + 1, n - 1));
    }
    sed2bot[0] = n - 1;
    in.temperature = T;
    in.salinity = S;
    in.density = rho;
    in.DZ = DZ;
    in.layerArea = area;
    in.parTop = top;
    in.parBot = bot;
    in.parKd = Kd;
    in.bot2sed = bot2sed;
    in.surfaceOf = surfaceOf;
    in.KM1 = KM1;
    in.sed2bot = sed2bot;
    in.sedArea = sedArea;
    in.surfaceShortwave = 400.0f;
    in.isPrintStep = true;
    in.tsPos = 0;

    // Every group: growth 2/day at 20 degC, saturating light with IK 100,
    // Monod nitrogen and phosphorus, respiration 0.1/day, Ycc 40.
    auto& p = m.params;
    for (int g = 1; g <= 7; ++g) {
      const auto s = static_cast<std::size_t>(g - 1);
      p.temperature.vT[s] = 1.05f;
      p.temperature.Tsta[s] = 30.0f;
      p.temperature.Topt[s] = 32.0f;
      p.temperature.Tmax[s] = 40.0f;
      p.nutrient.KN[s] = 0.05f;
      p.nutrient.KP[s] = 0.005f;
      p.nutrient.KSi[s] = 0.1f;
      p.nutrient.INmin[s] = 2.0f;
      p.nutrient.INmax[s] = 10.0f;
      p.nutrient.IPmin[s] = 0.2f;
      p.nutrient.IPmax[s] = 1.0f;
      p.biocon.algt[s] = 2;
      p.biocon.IK[s] = 100.0f;
      p.biocon.Ist[s] = 200.0f;
      p.biocon.Ycc[s] = 40.0f;
      p.biocon.Sop[s] = 5.0f;
      p.biocon.Bep[s] = 1.0f;
      p.biocon.ICmin[s] = 20.0f;
      p.biocon.ICmax[s] = 80.0f;
      p.phyto.Pmax[s] = 2.0f;
      p.phyto.kr[s] = 0.1f;
      p.phyto.vR[s] = 1.05f;
      p.phyto.fres[s] = 0.7f;
      p.phyto.fdom[s] = 0.4f;
      p.phyto.INcon[s] = 7.0f;
      p.phyto.IPcon[s] = 1.0f;
      p.phyto.Sicon[s] = 20.0f;
      p.phyto.maxSP[s] = 30.0f;
      p.phyto.KTPy[s] = 10.0f;
      p.phyto.tcpy[s] = 0.05f;
    }
    p.phyto.alpPy = 0.1f;
    p.oxygen.YOC = 2.6667f;
    for (int k = 0; k < n; ++k) {
      Set(k, kNH4, 0.2f);
      Set(k, kNO3, 0.3f);
      Set(k, kPO4, 0.05f);
      Set(k, kSiO2, 2.0f);
      Set(k, kDO, 8.0f);
      Set(k, kDIC, 20.0f);
      for (int i = 0; i < ngroups; ++i) Set(k, kFirstGroup + i, 10.0f);
    }
  }

  // Gives the first configured group the store of `index` in column `column`.
  void GiveStore(peluna::StoreIndex peluna::PhytoState::*index, std::vector<int> peluna::Columns::*list, int column) {
    const int g = m.config.aphy[0];
    (m.phyto.*index).idx[static_cast<std::size_t>(g - 1)] = 1;
    (m.phyto.*index).count = 1;
    m.cols.*list = {column};
  }

  void SetStep(float DT) {
    m.run.DT = DT;
    m.run.DTday = DT / 86400.0f;
  }
  void Set(int cell, int column, float v) { m.WQ3D.a3d(cell, column) = v; }
  float At(int cell, int column) const { return m.WQ3D.a3d(cell, column); }
  float Rate(int row, int column) const { return m.WQ3F.a3d(row, column); }
  float SedRate(int point, int column) const { return m.WQ3F.sed(point, column); }
  peluna_params::PhytoParams& phyto() { return m.params.phyto; }
  peluna_params::BioConParams& biocon() { return m.params.biocon; }
  void Step(std::int64_t step = 1) {
    m.WQ3F.a3d.Clear();
    m.WQ3F.sed.Clear();
    // The weights of the volume means: the cells' thickness and layer area.
    m.grid.DWQ.DZ = DZ;
    m.grid.DWQ.AREA = area;
    peluna_3dbiology::PHYTOPLANKTON(m, in, cells, step);
  }
};

}  // namespace phytotest
