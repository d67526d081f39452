// Macroalgae on the sediment points of substrate type 0: the bed of all
// groups (height, extinction, light at its top and foot), the crustacean
// grazing, then group after group the group model, the exchange of
// nitrogen, phosphorus and oxygen with the bottom cell through the benthic
// buffer, growth and losses of the biomass, and sloughing into the water.
//
// Mass: the biomass is carbon, the stores nitrogen and phosphorus, amounts
// per sediment point. What a group's stores gain or lose over the group
// model (uptake, respiration, the crustaceans' grazing, the bounds of the
// ratios) is what the water of the bottom cell loses or gains: the uptake
// from nitrate and ammonium by the ammonium preference, the respired share
// `fresm` of the nitrogen as labile dissolved organic nitrogen and the rest
// as ammonium and phosphate, through the buffer. The carbon of the net
// production is the oxygen exchange's (inorganic carbon where simulated);
// the crustaceans gain what they graze. Sloughing moves the removed amounts
// into the sloughed-vegetation columns of the bottom cell over the same
// contact area through which the nutrient step applies the buffer.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"

namespace peluna_2dbiology {

using namespace detail;

void CRUSTACEANGRAZING(peluna::Model& m, const peluna::BioStepInputs& in, std::span<float> rate, Points points,
                       int tsListIndex) {
  const auto& c = m.config;
  int k = -1;
  for (std::size_t j = 0; j < c.ainv.size(); ++j) {
    if (c.ainv[j] == 3) k = static_cast<int>(j);
  }
  if (k < 0) return;
  const auto& bp = m.params.benthic;
  const std::size_t n = points.size();
  constexpr int s = 8;  // the grazers' benthic slot
  const double IZ = bp.IZ[Ix(s)], KIZ = bp.KIZ[Ix(s)], vB = bp.vB[Ix(s)], Yes = bp.Yes;
  const double sumPcm = bp.Pcm[0] + bp.Pcm[1] + bp.Pcm[2] + bp.Pcm[3];
  const int colC = m.cols.colInvert[static_cast<std::size_t>(k)];
  auto F = std::span(m.benthic.work.h).first(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int p = points[i];
    double food = 0.0;
    for (int col : m.cols.colMacro) food += Sed(m, p, col);
    for (int col : m.cols.colSeagrass) food = Yes * Sed(m, p, col) + food;
    F[i] = static_cast<float>(Quotient(food, Area(in, p)));
  }
  Debug(m, 4, "total grazer food supply OK");
  for (std::size_t i = 0; i < n; ++i) {
    const int p = points[i];
    const double T = TempOf(in, Cell(in, p));
    rate[i] = static_cast<float>(IZ * std::pow(vB, T - 20.0) * Sed(m, p, colC) * Quotient(F[i], KIZ + F[i]));
  }
  if (tsListIndex >= 0 && static_cast<std::size_t>(tsListIndex) < n) {
    const double Ft = F[static_cast<std::size_t>(tsListIndex)];
    m.benthic.invFoodLimitSum += static_cast<float>(m.run.DTday * Quotient(Ft, KIZ + Ft));
  }
  Debug(m, 4, "grazing function OK");
  // The preference-weighted prey, whose shares the grazers eat: each
  // macroalga Pcm M, the seagrass epiphytes (1 - sum of Pcm) Yes SG. Where
  // it is 0 nothing can lose what the grazers would eat, and they eat
  // nothing.
  auto W = std::span(m.benthic.work.X).first(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int p = points[i];
    double weight = 0.0;
    for (int col : m.cols.colSeagrass) weight += (1.0 - sumPcm) * Yes * Sed(m, p, col);
    for (std::size_t j = 0; j < c.amac.size(); ++j) {
      weight += bp.Pcm[static_cast<std::size_t>(c.amac[j] - 1)] * Sed(m, p, m.cols.colMacro[j]);
    }
    W[i] = static_cast<float>(weight);
    if (weight == 0.0) rate[i] = 0.0f;
  }
  for (std::size_t i = 0; i < n; ++i) m.WQ3D.buf(points[i], peluna::kBufCrustGraze) += rate[i];
  Debug(m, 4, "crustacean grazing OK");
  const float dt = m.run.DTday;
  for (std::size_t i = 0; i < n; ++i) {
    const int p = points[i];
    rate[i] = W[i] != 0.0f ? static_cast<float>(Quotient(rate[i], W[i])) : 0.0f;
    // The epiphytes grow on the seagrass and are counted in its biomass:
    // their share leaves it here; the macroalgae lose theirs in the
    // macroalgae step.
    for (int col : m.cols.colSeagrass) {
      double& SG = Sed(m, p, col);
      SG = SG - dt * (1.0 - sumPcm) * Yes * SG * rate[i];
    }
  }
  Debug(m, 4, "weighted grazing factor OK");
}

namespace {

// The time-series row of group position j (Cladophora rows carry four more values).
void WriteRow(peluna::Model& m, const peluna::BioStepInputs& in, std::ostream& file, int j, bool clad,
              int tsPoint, int t) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto at = [&](const std::vector<float>& v) { return t >= 0 ? v[static_cast<std::size_t>(t)] : 0.0f; };
  b.rows.line.clear();
  ffmt::FormatWriter row(clad ? b.rows.cladophora : b.rows.macroalga, b.rows.line);
  row << in.modelTime << b.tsMacBiomass << at(w.macGrowth) << at(w.macResp) << at(w.macGrazeLoss)
      << at(w.macLightLim) << b.tsMacNLim << b.tsMacPLim << at(w.macTempLim) << at(w.macRespFac)
      << at(w.macBedHeight) << Sed(m, tsPoint, m.cols.colINMac[static_cast<std::size_t>(j)]) << b.tsMacNRatio
      << b.tsMacNUptake << b.tsMacNResp << b.tsMacNGraze << b.tsMacNUptakeReg << b.tsMacDINLim;
  if (clad) {
    const auto sp = static_cast<std::size_t>(tsPoint);
    row << b.cladWorkA[sp] << b.cladWorkB[sp] << b.cladWorkC[sp] << at(w.macSlough);
  }
  row.End();
  file << b.rows.line;
}

}  // namespace

void MACROALGAE(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out, Points P) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& c = m.config;
  const auto& bp = m.params.benthic;
  const auto& cols = m.cols;
  const float dt = m.run.DTday;
  b.tsMacBiomass = 0.0f;
  b.tsMacNRatio = 0.0f;
  for (int p = 0; p < m.WQ3D.buf.rows(); ++p) m.WQ3D.buf(p, peluna::kBufMacPOC) = 0.0f;
  b.tsMacOrgC = 0.0f;
  Debug(m, 0, "Start macroalgae calculation");

  // The macroalgal points: substrate type 0.
  const auto& substrate = m.sediment.SubstrateType;
  std::size_t nz = 0;
  int tsMac = -1;  // the time-series point among them
  const int tsPoint = out.tsSedPos >= 0 && static_cast<std::size_t>(out.tsSedPos) < P.size()
                          ? P[static_cast<std::size_t>(out.tsSedPos)]
                          : -1;
  for (const int p : P) {
    if (static_cast<std::size_t>(p) >= substrate.size() || substrate[static_cast<std::size_t>(p)] != 0) continue;
    if (p == tsPoint) tsMac = static_cast<int>(nz);
    w.macPoints[nz] = p;
    w.macBotCell[nz] = Cell(in, p);
    ++nz;
  }
  w.nz = nz;
  const auto pts = std::span<const int>(w.macPoints).first(nz);
  auto H = std::span(w.macBedHeight).first(nz), Ext = std::span(w.macBedExt).first(nz);
  for (std::size_t i = 0; i < nz; ++i) H[i] = Ext[i] = 0.0f;
  for (std::size_t j = 0; j < c.amac.size(); ++j) {
    const int g = c.amac[j];
    const bool clad = b.isClad[static_cast<std::size_t>(g - 1)] != 0;
    for (std::size_t i = 0; i < nz; ++i) {
      const double A = Area(in, pts[i]);
      if (A <= 0.0) continue;
      const double density = std::max(0.0, Sed(m, pts[i], cols.colMacro[j]) / A);
      if (clad) {
        H[i] = static_cast<float>(0.01467 * std::pow(4.0 * density, 0.425));
        Ext[i] += static_cast<float>(7.83 * std::pow(4.0 * density, 0.25));
      } else {
        H[i] += static_cast<float>(bp.Hmac[static_cast<std::size_t>(g - 1)] * density);
        Ext[i] += static_cast<float>(bp.Kmac[static_cast<std::size_t>(g - 1)] * density);
      }
    }
  }
  Debug(m, 2, "Macroalgal bed depth calculated OK");
  double deepest = 0.0;
  for (std::size_t i = 0; i < nz; ++i) {
    const int k = w.macBotCell[i];
    const double E = m.WQ3D.a3d(k, cols.colEXTC);
    const double L = std::max(0.0f, in.parTop[static_cast<std::size_t>(k)]);
    // A bed taller than the cell reaches its top: no water above it.
    const double above = std::max(0.0, static_cast<double>(DZOf(in, k)) - H[i]);
    w.macLightTop[i] = static_cast<float>(L * std::exp(-above * E));
    Ext[i] = static_cast<float>(E + Ext[i]);
    deepest = std::max(deepest, static_cast<double>(Ext[i]) * H[i]);
    w.macLightBot[i] = static_cast<float>(w.macLightTop[i] * std::exp(-static_cast<double>(Ext[i]) * H[i]));
  }
  Debug(m, 2, "PAR incident on macroalgae bed calculated OK");
  if (m.debug.file != nullptr && m.debug.currentStep > 0) {
    *m.debug.file << "  Minimum attenuation = " << ffmt::E(std::exp(-deepest), 10, 3) << '\n';
  }
  Debug(m, 2, "Macroalgal extinction OK");
  auto crust = std::span(w.macCrustGraze).first(nz);
  for (auto& v : crust) v = 0.0f;
  if (!c.ainv.empty()) {
    CRUSTACEANGRAZING(m, in, crust, pts, tsMac);
    Debug(m, 2, "Overall rate of crustacean grazing OK");
  }
  for (int p = 0; p < m.WQ3D.buf.rows(); ++p) {
    for (int col : {peluna::kBufMacPO4, peluna::kBufMacNO3, peluna::kBufMacNH4, peluna::kBufMacO2}) {
      m.WQ3D.buf(p, col) = 0.0f;
    }
  }

  auto INold = std::span(w.a).first(nz), IPold = std::span(w.b).first(nz);
  std::fill_n(w.macNTaken.begin(), nz, 0.0f);
  std::fill_n(w.macPTaken.begin(), nz, 0.0f);
  auto NH4 = std::span(w.c).first(nz), NO3 = std::span(w.d).first(nz);
  for (std::size_t i = 0; i < nz; ++i) {
    NH4[i] = m.WQ3D.a3d(w.macBotCell[i], cols.colNH4);
    NO3[i] = m.WQ3D.a3d(w.macBotCell[i], cols.colNO3);
  }
  const bool fish = !c.afsh.empty();
  for (std::size_t j = 0; j < c.amac.size(); ++j) {
    const int g = c.amac[j];
    const auto gi = static_cast<std::size_t>(g - 1);
    const bool clad = b.isClad[gi] != 0;
    const int colM = cols.colMacro[j], colIN = cols.colINMac[j], colIP = cols.colIPMac[j];
    GroupLine(m, "  Start group ", g, MacroSlot(g));
    for (std::size_t i = 0; i < nz; ++i) {
      w.macGrowth[i] = w.macRespFac[i] = w.macLightLim[i] = w.macSlough[i] = 0.0f;
      w.macGrazeLoss[i] = bp.Pcm[gi] * crust[i];
      if (fish) w.macGrazeLoss[i] += m.WQ3D.buf(pts[i], cols.benthicBufCol[j]);
      INold[i] = Sed(m, pts[i], colIN);
      IPold[i] = Sed(m, pts[i], colIP);
    }
    Debug(m, 4, "grazing OK");
    if (clad) {
      CLADOPHORA(m, in, tsMac, static_cast<int>(j), g);
    } else {
      GENERICMACROALGA(m, in, tsMac, static_cast<int>(j), g);
    }

    auto pref = std::span(w.macNH4Pref).first(nz);
    peluna_utilities::PN(pref, m.params.nutrient, peluna_params::kNutSlotMacroalgae + g - 1, NH4, NO3);
    // The water gains what the stores lost over the group model: the uptake
    // from nitrate and ammonium, the respired share fresm of the nitrogen
    // as labile dissolved organic nitrogen (added to the bottom cell at
    // once, the step's state being updated), and the rest (respiration,
    // grazing, the bounds of the ratios) as ammonium and phosphate.
    const double fresm = bp.fresm[gi];
    const int DON = cols.colDON.empty() ? 0 : cols.colDON[peluna::kLabile];
    for (std::size_t i = 0; i < nz; ++i) {
      const int p = pts[i];
      const int k = w.macBotCell[i];
      const double uptake = static_cast<double>(dt) * w.macNUptake[i];
      const double lost = static_cast<double>(INold[i]) - Sed(m, p, colIN);
      double organic = fresm * dt * static_cast<double>(w.macResp[i]) * w.macRespFac[i] * INold[i];
      organic = DON != 0 ? std::clamp(organic, 0.0, std::max(0.0, lost + uptake)) : 0.0;
      const double ammonium = lost + uptake - organic;  // over the step
      Buf(m, p, peluna::kBufMacNO3) -= static_cast<float>((1.0 - pref[i]) * w.macNUptake[i]);
      Buf(m, p, peluna::kBufMacNH4) -= static_cast<float>(w.macNUptake[i] * pref[i]);
      Buf(m, p, peluna::kBufMacNH4) += static_cast<float>(ammonium / dt);
      if (organic > 0.0) {
        m.WQ3D.a3d(k, DON) += static_cast<float>(Quotient(organic, ContactArea(m, in, p) * DZOf(in, k)));
      }
    }
    Debug(m, 4, "water column nitrogen buffers updated OK");
    for (std::size_t i = 0; i < nz; ++i) {
      const int p = pts[i];
      Buf(m, p, peluna::kBufMacPO4) += static_cast<float>(static_cast<double>(IPold[i]) - Sed(m, p, colIP));
      Buf(m, p, peluna::kBufMacPOC) = 0.0f;
    }
    Debug(m, 4, "water column phosphorus buffer updated OK");
    // The net production's oxygen, and through it its inorganic carbon:
    // the respiration the biomass loses, salinity factor included. The
    // production takes no more inorganic carbon than the bottom cell holds.
    for (std::size_t i = 0; i < nz; ++i) {
      const int p = pts[i];
      const double M = Sed(m, p, colM);
      const double respired = static_cast<double>(w.macResp[i]) * w.macRespFac[i];
      const double net = CarbonLimitedNet(m, in, p, M, w.macGrowth[i] - respired);
      w.macGrowth[i] = static_cast<float>(net + respired);
      Buf(m, p, peluna::kBufMacO2) += static_cast<float>(net * M * m.params.oxygen.YOC);
    }
    Debug(m, 4, "oxygen production OK");
    const float minbio = m.hw.minbioO;
    for (std::size_t i = 0; i < nz; ++i) {
      const int p = pts[i];
      double& M = Sed(m, p, colM);
      // The crustaceans eat their share Pcm M of the weighted biomass at
      // the grazing rate; the fish consumption is already an amount.
      const double eaten = static_cast<double>(bp.Pcm[gi]) * crust[i] * M +
                           (fish ? m.WQ3D.buf(p, cols.benthicBufCol[j]) : 0.0f);
      M = M + dt * ((w.macGrowth[i] - w.macResp[i] * w.macRespFac[i]) * M - eaten);
      RaiseToFloor(m, colM, M, minbio * Area(in, p));
    }
    Debug(m, 4, "biomass change OK");
    if (m.sw.simSloughed) {
      for (std::size_t i = 0; i < nz; ++i) {
        const int p = pts[i];
        const int k = w.macBotCell[i];
        const float s = std::max(w.macSlough[i], 0.0f);
        w.macSlough[i] = s;
        const double volume = static_cast<double>(ContactArea(m, in, p)) * DZOf(in, k);
        for (const auto& [col, water] : {std::pair{colM, cols.colSLOUGH}, std::pair{colIN, cols.colINSLH},
                                         std::pair{colIP, cols.colIPSLH}}) {
          double& X = Sed(m, p, col);
          const float removed = s * X;
          X -= removed;
          if (water != 0) m.WQ3D.a3d(k, water) += static_cast<float>(Quotient(removed, volume));
        }
      }
      Debug(m, 4, "sloughing applied OK");
    }
    if (c.ms == static_cast<int>(j) + 1 && tsPoint >= 0) {
      b.tsMacBiomass = static_cast<float>(Quotient(Sed(m, tsPoint, colM), Area(in, tsPoint)));
      if (in.isPrintStep && out.macroalgae != nullptr) WriteRow(m, in, *out.macroalgae, static_cast<int>(j), clad, tsPoint, tsMac);
    }
  }
  Debug(m, 0, "Macroalgae OK");
  Debug(m, 0, "");
}

}  // namespace peluna_2dbiology
