// Initial state of the static sediment: the bed area under every cell, the
// conversion of the initial sediment values (particulate constituents given
// as fractions of the sediment mass become masses per volume of sediment)
// and the zones' stores.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_sediment {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

void DebugInit(const peluna::Model& m, std::string_view line) { peluna::DebugLine(m.debug, line); }

[[noreturn]] void StopWith(std::string_view lines) {
  zlt::Out() << lines;
  zlt::Stop("STOPPING.");
}

}  // namespace

void CALCULATESEDIMENTAREA(peluna::Model& m) {
  auto& g = m.grid;
  const auto n = At(g.sgrids);
  auto& area = g.DWQ.SEDAREA;
  // Once the lake has packed its layers, its first packing has laid out the
  // rings of bed the run works on (the sediment store follows them from step
  // to step): the initial sediment and benthic amounts are set up on those,
  // and the rows above the water hold no bed.
  if (m.run.DriverID == peluna::kDriverTOVRAL && g.packed && area.size() == n) return;
  area.assign(n, 0.0f);
  constexpr float kPi = 3.1415927f;
  // The area of a circle whose diameter is the layer's fetch.
  for (std::size_t i = 0; i < n; ++i) area[i] = (g.DWQ.DX[i] * 0.5f * kPi) * (g.DWQ.DX[i] * 0.5f);
  // What rests on the bed: the part of the layer's area beyond the layer
  // below (the deepest cell is its own neighbour and keeps its full area).
  std::vector<float> full = area;
  for (std::size_t i = 0; i < n; ++i) {
    const int below = g.KM1.empty() ? static_cast<int>(i) : g.KM1[i];
    if (below < 0 || At(below) >= n) continue;
    if (full[i] != full[At(below)]) area[i] = full[i] - full[At(below)];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (area[i] > 0.0f) continue;
    zlt::Out() << " **** WARNING(bot_area) ****\n"
               << "   Area of cell " << (i + 1) << " (" << area[i] << ") is <= zero so setting to zero\n";
    area[i] = 0.0f;
  }
}

void SEDINITIALCONVERSION(peluna::Model& m, std::span<const float> sedArea, int tsPoint) {
  const auto& c = m.cols;
  const auto& sw = m.sw;
  const auto& pr = m.params;
  auto& sed = m.WQ3D.sed;
  auto v = [&](int column) { return sed(tsPoint, c.SedColumnOf(column)); };
  zlt::Out() << "      Sediment initial condition conversion...\n";
  DebugInit(m, "  Start sediment initial condition conversion");

  // Organic matter: labile and refractory densities by their share of POC.
  float fL = 1.0f, fR = 0.0f;
  if (sw.simRefractory) {
    const float a = v(c.colPOC[0]), b = v(c.colPOC[1]);
    // No organic carbon at all: the labile density stands.
    if (a + b > 0.0f) {
      fL = a / (a + b);
      fR = b / (a + b);
    }
  }
  const float rhoOM = fL * pr.cnp.POMDensity[0] + pr.cnp.POMDensity[1] * fR;

  // Mineral matter: the particle densities of the suspended-solids groups.
  const auto& des = pr.ss.des;
  float rhoSS = des[0] * 0.5f + des[1] * 0.5f;
  const int nsol = sw.simSSOL ? static_cast<int>(c.colSSOL.size()) : 0;
  if (sw.simSSOL) {
    double T = 0.0;
    for (int i = 0; i < nsol; ++i) T += v(c.colSSOL[At(i)]);
    if (T < 0.001) {
      StopWith("  ERROR: SS are simulated but no SS is initialised in the sediment\n"
               "        This is not allowed.\n");
    }
    double rho = 0.0;
    for (int i = 0; i < nsol; ++i) {
      const float frac = static_cast<float>(v(c.colSSOL[At(i)]) / T);
      m.sediment.ssFraction[At(i)] = frac;
      rho += static_cast<double>(frac) * des[At(i)];
    }
    rhoSS = static_cast<float>(rho);
  }
  const float organic = pr.sediment.sedOrganicFrac;
  const float rho = rhoOM * organic + (1.0f - organic) * rhoSS;
  const float sedDensity = (1.0f - pr.sediment.sedPorosity) * 1000.0f * rho;  // g/m^3 of bulk sediment
  DebugInit(m, "    sediment density calculated OK ");

  // The particulate set, in the order of the sum.
  std::vector<int> P;
  if (sw.simNutrients) P.insert(P.end(), {c.colPOC[0], c.colPON[0], c.colPOP[0]});
  if (sw.simSSOL) {
    for (int i = 0; i < nsol; ++i) P.push_back(c.colSSOL[At(i)]);
    if (sw.simNutrients) P.insert(P.end(), {c.colPIN, c.colPIP});
  }
  if (sw.simRefractory) P.insert(P.end(), {c.colPOC[1], c.colPON[1], c.colPOP[1]});
  if (sw.simBacteria) P.push_back(c.colBAC);
  double S = 0.0;
  for (const int k : P) S += v(k);
  const float sum = static_cast<float>(S);
  if (sum > 1.0f) {
    StopWith("  ERROR: Particulate sediment constituents\n"
             "         sum to more than 100% of the total\n"
             "         sediment mass - remember that the \n"
             "         sed values in the .int file for POCL\n"
             "         POCR, PONL, PONR, POPL, POPR, PIP, PIN\n"
             "         BAC, SSOLX, TFE, TMN & TAL are \n"
             "         all fractions of the total sediment mass\n");
  }
  zlt::Out() << "        Sediment density                    : " << ffmt::F(sedDensity / 1000.0f, 8, 2)
             << " kg/m3\n"
             << "        Sediment constituents accounted for : " << ffmt::F(sum * 100.0f, 8, 2) << " %\n\n";

  auto& fraction = m.cols.sedFraction;
  std::fill(fraction.begin(), fraction.end(), 0.0f);
  for (const int k : P) fraction[At(k - 1)] = v(k);

  // Each particulate constituent becomes its fraction of the bulk density;
  // at a point without bed area every column with a molar mass ends at 0.
  const int points = sed.rows();
  for (const int k : P) {
    const int sc = c.SedColumnOf(k);
    for (int p = 0; p < points; ++p) sed(p, sc) *= sedDensity;
  }
  for (int k = 1; k <= c.na3d; ++k) {
    if (!(m.ident.iden3D[At(k - 1)].MolWeight > 0.0f)) continue;
    const int sc = c.SedColumnOf(k);
    for (int p = 0; p < points; ++p) {
      if (!(sedArea[At(p)] > 0.0f)) sed(p, sc) = 0.0f;
    }
  }
  for (const int k : c.colFish) {
    const int sc = c.SedColumnOf(k);
    for (int p = 0; p < points; ++p) sed(p, sc) = 0.0f;
  }
  // The benthic states are held per point, not per unit area.
  if (c.na2d > 0) {
    for (const auto* list : {&c.colSeagrass, &c.colInvert, &c.colClam, &c.colNClam, &c.colMacro, &c.colINMac,
                             &c.colIPMac}) {
      for (const int k : *list) {
        const int sc = c.SedColumnOf(k);
        for (int p = 0; p < points; ++p) sed(p, sc) *= sedArea[At(p)];
      }
    }
  }
  DebugInit(m, "  Sediment initial condition conversion OK");
}

void INITIALSEDIMENT(peluna::Model& m, int tsPoint) {
  zlt::Out() << "    Initialising sediment...\n";
  CALCULATESEDIMENTAREA(m);
  zlt::Out() << "      Area of bottom sediments calculated OK\n\n";
  peluna::DebugLine(m.debug, "      Area of bottom sediments calculated OK");
  peluna::DebugLine(m.debug, "");
  const auto& area = m.grid.DWQ.SEDAREA;
  SEDINITIALCONVERSION(m, area, tsPoint);
  auto& s = m.sediment;
  std::fill(s.zoneStoreClear.begin(), s.zoneStoreClear.end(), 0);
  if (m.sw.simCANDI) {
    InitialDiagenesisSediment(m);
  } else {
    // The stores are amounts per zone, in the state as in the zones: settling
    // and resuspension add and take amounts.
    for (int v = s.sedVarFirst; v <= s.sedVarLast; ++v) {
      const int sc = m.cols.SedColumnOf(s.ColumnOf(v));
      for (int p = 0; p < s.nSedZones; ++p) {
        double& stored = m.WQ3D.sed(p, sc);
        stored *= area[At(p)];
        s.Data(p, 1, v) = stored;
      }
    }
  }
  zlt::Out() << "    Sediment initialised OK\n";
}

}  // namespace peluna_sediment
