// A small lake for the benthic tests, laid out as the lake model lays it:
// every cell is the bottom cell of its own sediment point (a layer and the
// ring of bed under it), layers of 1.5 m with areas that differ from their
// sediment areas. The water columns are the nutrients, oxygen, labile POC,
// the sloughed vegetation, the extinction, and a phytoplankton group and
// refractory POC that only the tests that list them use; the benthic columns
// follow in the sediment store. Groups: given per test; every point is
// substrate 0.
#pragma once

#include <memory>
#include <vector>

#include "wq/biology/peluna_2dbiology.hpp"
#include "wq/coupling/peluna_initial.hpp"

namespace benthictest {

enum Col : int { kNH4 = 1, kNO3, kPO4, kDO, kPOCL, kSLOUGH, kINSLH, kIPSLH, kEXTC, kPHY, kPOCR, kNa3d = kPOCR };

struct Groups {
  std::vector<int> amac, asea, ainv, aclm;
};

struct Fixture {
  std::unique_ptr<peluna::Model> model = std::make_unique<peluna::Model>();
  peluna::Model& m = *model;
  int n = 3;
  std::vector<int> cells, points;
  std::vector<float> T, S, DZ, layerArea, parTop;
  std::vector<int> bot2sed, sed2bot;
  std::vector<float> sedArea;
  peluna::BioStepInputs in;
  peluna::BenthicOutputs out;

  explicit Fixture(const Groups& gr, int npoints = 3) : n(npoints) {
    auto& c = m.config;
    c.amac = gr.amac;
    c.asea = gr.asea;
    c.ainv = gr.ainv;
    c.aclm = gr.aclm;
    c.nmac = static_cast<int>(gr.amac.size());
    c.nsea = static_cast<int>(gr.asea.size());
    c.ninv = static_cast<int>(gr.ainv.size());
    c.nclm = static_cast<int>(gr.aclm.size());
    c.ms = 1;
    c.ss = 1;
    auto& cols = m.cols;
    cols.na3d = kNa3d;
    cols.colNH4 = kNH4;
    cols.colNO3 = kNO3;
    cols.colPO4 = kPO4;
    cols.colDO = kDO;
    cols.colPOC = {kPOCL};
    cols.colSLOUGH = kSLOUGH;
    cols.colINSLH = kINSLH;
    cols.colIPSLH = kIPSLH;
    cols.colEXTC = kEXTC;
    int next = kNa3d + 1;
    for (std::size_t j = 0; j < gr.amac.size(); ++j) cols.colMacro.push_back(next++);
    for (std::size_t j = 0; j < gr.amac.size(); ++j) cols.colINMac.push_back(next++);
    for (std::size_t j = 0; j < gr.amac.size(); ++j) cols.colIPMac.push_back(next++);
    for (std::size_t j = 0; j < gr.asea.size(); ++j) cols.colSeagrass.push_back(next++);
    for (std::size_t j = 0; j < gr.ainv.size(); ++j) cols.colInvert.push_back(next++);
    for (std::size_t j = 0; j < gr.aclm.size(); ++j) cols.colClam.push_back(next++);
    for (std::size_t j = 0; j < gr.aclm.size(); ++j) cols.colNClam.push_back(next++);
    cols.na2d = next - 1 - kNa3d;
    cols.sedColumn.resize(static_cast<std::size_t>(next - 1));
    for (int k = 0; k < next - 1; ++k) cols.sedColumn[static_cast<std::size_t>(k)] = k + 1;
    const int groups = c.nmac + c.nsea + c.ninv;
    cols.nbufcols = groups + peluna::kNumFixedBufSlots;
    for (int k = 0; k < groups; ++k) cols.benthicBufCol.push_back(peluna::kNumFixedBufSlots + k + 1);

    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.DT = 3600.0f;
    m.run.DTday = 3600.0f / 86400.0f;
    m.hw.minbioO = 0.01f;
    m.grid.ngrids = n;
    m.grid.sgrids = n;
    m.WQ3D.a3d.Allocate(n, cols.na3d);
    m.WQ3D.sed.Allocate(n, cols.na3d + cols.na2d);
    m.WQ3D.buf.Allocate(n, cols.nbufcols);
    m.WQ3F.a3d.Allocate(n, cols.na3d);
    m.WQ3F.sed.Allocate(n, cols.na3d + cols.na2d);
    m.WQ3F.buf.Allocate(n, 4);
    m.sediment.SubstrateType.assign(static_cast<std::size_t>(n), 0);
    m.phyto.phytoUnitFactor = 1000.0f;
    for (int k = 0; k < n; ++k) {
      cells.push_back(k);
      points.push_back(k);
      T.push_back(20.0f);
      S.push_back(10.0f);
      DZ.push_back(1.5f);
      layerArea.push_back(2000.0f * static_cast<float>(k + 1));
      sedArea.push_back(500.0f + 100.0f * static_cast<float>(k));
      parTop.push_back(300.0f);
      bot2sed.push_back(k);
      sed2bot.push_back(k);
      Set(k, kNH4, 0.3f);
      Set(k, kNO3, 0.4f);
      Set(k, kPO4, 0.05f);
      Set(k, kDO, 8.0f);
      Set(k, kPOCL, 0.5f);
      Set(k, kEXTC, 0.4f);
    }
    in.temperature = T;
    in.salinity = S;
    in.DZ = DZ;
    in.layerArea = layerArea;
    in.parTop = parTop;
    in.bot2sed = bot2sed;
    in.sed2bot = sed2bot;
    in.sedArea = sedArea;
    in.surfaceShortwave = 400.0f;
    in.isPrintStep = false;
    in.tsPos = 0;
    out.tsSedPos = 0;
    SetParams(m.params);
    peluna_initial::SET_GNAME(m);  // as the configuration names the groups
    peluna_2dbiology::SETUP2DBIOLOGY(m);
  }

  // Rates of a plausible lake: everything grows, respires and eats a little.
  static void SetParams(peluna_params::Parameters& p) {
    for (std::size_t s = 0; s < 12; ++s) {
      p.benthic.Vmax[s] = 0.8f;
      p.benthic.kb[s] = 0.05f;
      p.benthic.vB[s] = 1.05f;
      p.benthic.IZ[s] = 0.3f;
      p.benthic.KIZ[s] = 2.0f;
      p.benthic.KDOi[s] = 1.0f;
      p.benthic.BDOi[s] = 0.5f;
      p.benthic.km[s] = 0.01f;
      p.benthic.ke[s] = 0.2f;
    }
    for (std::size_t g = 0; g < 4; ++g) {
      p.benthic.Hmac[g] = 0.01f;
      p.benthic.Kmac[g] = 0.02f;
      p.benthic.Pcm[g] = 0.2f;
      p.benthic.fresm[g] = 0.0f;
    }
    p.benthic.Yes = 0.1f;
    p.benthic.BSmin = 15.0f;
    p.benthic.BSmax = 35.0f;
    for (std::size_t s = 8; s < 12; ++s) {
      p.nutrient.KN[s] = 0.05f;
      p.nutrient.KP[s] = 0.01f;
      p.nutrient.INmin[s] = 0.01f;
      p.nutrient.INmax[s] = 0.06f;
      p.nutrient.IPmin[s] = 0.001f;
      p.nutrient.IPmax[s] = 0.008f;
      p.biocon.UNmax[s] = 0.02f;
      p.biocon.UPmax[s] = 0.003f;
      p.biocon.IK[s] = 100.0f;
    }
    p.biocon.IK[12] = 100.0f;
    for (std::size_t s = 0; s < 24; ++s) {
      p.biocon.Sop[s] = 10.0f;
      p.biocon.Bep[s] = 1.5f;
      p.biocon.Aep[s] = 1.0f;
    }
    for (std::size_t s = 0; s < 22; ++s) {
      p.temperature.vT[s] = 1.05f;
      p.temperature.Tsta[s] = 30.0f;
      p.temperature.Topt[s] = 32.0f;
      p.temperature.Tmax[s] = 40.0f;
    }
    p.oxygen.YOC = 2.67f;
    p.oxygen.YSG = 2.67f;
  }

  void Set(int cell, int column, float v) { m.WQ3D.a3d(cell, column) = v; }
  double& Sed(int point, int column) { return m.WQ3D.sed(point, column); }
  float& Buf(int point, int column) { return m.WQ3D.buf(point, column); }
  void Step() { peluna_2dbiology::DO2DBIOLOGY(m, in, out, points, 1); }
};

}  // namespace benthictest
