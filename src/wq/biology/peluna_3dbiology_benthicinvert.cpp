// Benthic invertebrates: bivalves feed on what they filtered from the bottom
// water, polychaetes on the settled organic carbon, crustacean grazers on
// macroalgae and seagrass epiphytes. All respire under a temperature,
// salinity and (bivalves, grazers) oxygen factor and are eaten by fish.
// Biomass is carbon, an amount per sediment point (g C); rates are per day.
//
// Where the carbon goes: the bivalves gain what they filtered (the bivalve
// food buffer, g C per point over the step) and hand their respiration to
// the carbon step's particulate organic carbon through the buffer; the
// polychaetes take what they eat from the settled carbon of their point;
// the grazers gain what the crustacean grazing took from the macroalgae and
// the seagrass. Polychaetes and grazers respire to inorganic carbon with the
// oxygen it takes, through the benthic oxygen exchange. No group respires
// more than it holds after the fish took their share.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "common/fortranformat.hpp"
#include "wq/biology/peluna_3dbiology_benthicwork.hpp"

namespace peluna_2dbiology {

using namespace detail;

namespace {

constexpr int kBivalves = 1;
constexpr int kPolychaetes = 2;
constexpr int kGrazers = 3;

}  // namespace

void INVERTEBRATE(peluna::Model& m, const peluna::BioStepInputs& in, const peluna::BenthicOutputs& out,
                  Points P) {
  auto& b = m.benthic;
  auto& w = b.work;
  const auto& c = m.config;
  const auto& bp = m.params.benthic;
  const auto& bio = m.params.biocon;
  const std::size_t n = P.size();
  const float dt = m.run.DTday;
  const float minbio = m.hw.minbioO;
  const int ts = out.tsSedPos;
  const bool haveTs = ts >= 0 && static_cast<std::size_t>(ts) < n;
  const auto k = static_cast<std::size_t>(haveTs ? ts : 0);
  const int tsPoint = haveTs ? P[k] : 0;
  Debug(m, 0, "Start invertebrate calculation");

  for (int p = 0; p < m.WQ3D.buf.rows(); ++p) {
    m.WQ3D.buf(p, peluna::kBufBivLossDO) = 0.0f;
    m.WQ3D.buf(p, peluna::kBufBivLoss) = 0.0f;
  }
  b.tsBivLoss = 0.0f;
  b.tsBivLossDO = 0.0f;
  float predField = 0.0f;  // carries over to a group that does not set it

  auto tf = std::span(w.a).first(n), fDO = std::span(w.b).first(n), fSal = std::span(w.c).first(n);
  auto resp = std::span(w.d).first(n), pred = std::span(w.e).first(n), R = std::span(w.f).first(n);
  auto gain = std::span(w.g).first(n);  // prod (bivalves, over the step) or ingestion I (per day)
  const int nmac = static_cast<int>(c.amac.size());
  const int nsea = static_cast<int>(c.asea.size());

  for (std::size_t j = 0; j < c.ainv.size(); ++j) {
    const int g = c.ainv[j];
    const int s = InvertSlot(g);
    const std::size_t q = static_cast<std::size_t>(peluna_params::kSalSlotInvert + g - 1);
    const int colB = m.cols.colInvert[j];
    const int colPred = m.cols.benthicBufCol[static_cast<std::size_t>(nmac + nsea) + j];
    GroupLine(m, "  start group ", g, s);
    AnimalTemperature(m, in, P, s, tf);
    const double vB = bp.vB[Ix(s)];
    for (std::size_t i = 0; i < n; ++i) fDO[i] = INVERTOXYGEN(m, s, m.WQ3D.a3d(Cell(in, P[i]), m.cols.colDO));
    Debug(m, 4, "dissolved oxygen limitation OK");
    for (std::size_t i = 0; i < n; ++i) {
      fSal[i] = SALINITYPARABOLA(bio.Sop[q], bio.Bep[q], 1.0f, SalOf(in, Cell(in, P[i])));
      resp[i] = bp.kb[Ix(s)] * tf[i] * fSal[i] * fDO[i];
    }
    Debug(m, 4, "respiration / salinity limitation OK");
    for (std::size_t i = 0; i < n; ++i) pred[i] = m.WQ3D.buf(P[i], colPred) * dt;
    Debug(m, 4, "grazing OK");
    if (g < kBivalves || g > kGrazers) continue;

    if (g == kBivalves) {
      // The filtration took the salinity response into the intake, which is
      // already an amount per point: the bivalves gain what the water lost.
      for (std::size_t i = 0; i < n; ++i) gain[i] = m.WQ3D.buf(P[i], peluna::kBufBivGraze);
      Debug(m, 4, "production OK");
      for (std::size_t i = 0; i < n; ++i) {
        double& B = Sed(m, P[i], colB);
        R[i] = static_cast<float>(resp[i] * B * LossShare(B + gain[i] - pred[i], dt * resp[i] * B));
        B = B + gain[i] - pred[i] - dt * R[i];
        RaiseToFloor(m, colB, B, minbio);
      }
      Debug(m, 4, "biomass update OK");
      for (std::size_t i = 0; i < n; ++i) {
        float& loss = m.WQ3D.buf(P[i], peluna::kBufBivLoss);
        loss = static_cast<float>(Quotient(R[i], fDO[i]));
        m.WQ3D.buf(P[i], peluna::kBufBivLossDO) = (fDO[i] - 1.0f) * loss;
      }
      if (haveTs) {
        b.tsBivLoss = dt * m.WQ3D.buf(tsPoint, peluna::kBufBivLoss);
        b.tsBivLossDO = dt * m.WQ3D.buf(tsPoint, peluna::kBufBivLossDO);
        predField = pred[k];
      }
    } else {
      if (g == kPolychaetes) {
        const auto& poc = m.cols.colPOC;
        const std::size_t pool = m.sw.simRefractory ? peluna::kRefractory : peluna::kLabile;
        const int food = pool < poc.size() ? poc[pool] : 0;
        const double IZ = bp.IZ[Ix(s)], KIZ = bp.KIZ[Ix(s)];
        for (std::size_t i = 0; i < n; ++i) {
          gain[i] = 0.0f;
          if (food == 0) continue;
          double& settled = Sed(m, P[i], food);
          const double F = Quotient(settled, Area(in, P[i]));
          const double T = TempOf(in, Cell(in, P[i]));
          double I = IZ * std::pow(vB, T - 20.0) * Sed(m, P[i], colB) * Quotient(F, KIZ + F);
          // What they eat leaves the settled carbon, never more than it holds.
          I = std::clamp(I, 0.0, std::max(0.0, static_cast<double>(settled)) / dt);
          settled = settled - dt * I;
          gain[i] = static_cast<float>(I);
        }
      } else {
        for (std::size_t i = 0; i < n; ++i) gain[i] = m.WQ3D.buf(P[i], peluna::kBufCrustGraze);
      }
      Debug(m, 4, "production OK");
      const double YOC = m.params.oxygen.YOC;
      for (std::size_t i = 0; i < n; ++i) {
        double& B = Sed(m, P[i], colB);
        R[i] = static_cast<float>(resp[i] * B * LossShare(B + dt * gain[i] - pred[i], dt * resp[i] * B));
        B = B + dt * (gain[i] - R[i]) - pred[i];
        RaiseToFloor(m, colB, B, minbio);
        // Respired to inorganic carbon, with the oxygen it takes from the
        // bottom cell: the benthic oxygen exchange, per day.
        m.WQ3D.buf(P[i], peluna::kBufMacO2) -= static_cast<float>(R[i] * YOC);
      }
      if (g == kPolychaetes) Debug(m, 4, "oxygen consumption OK");
      Debug(m, 4, "biomass update OK");
      if (haveTs && Sed(m, tsPoint, colB) != 0.0f) predField = pred[k] / Sed(m, tsPoint, colB);
    }

    std::ostream* file = out.invertebrate[static_cast<std::size_t>(g - 1)];
    if (in.isPrintStep && haveTs && file != nullptr) {
      const float A = Area(in, tsPoint);
      const float third = g == kBivalves ? gain[k] : dt * gain[k];
      const float fourth = g == kBivalves ? R[k] : dt * R[k];
      b.rows.line.clear();
      ffmt::FormatWriter row(b.rows.invertebrate, b.rows.line);
      row << in.modelTime << static_cast<float>(Quotient(Sed(m, tsPoint, colB), A)) << third << fourth << predField
          << b.invFoodLimitSum << fDO[k] << tf[k] << fSal[k];
      row.End();
      *file << b.rows.line;
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    m.WQ3D.buf(P[i], peluna::kBufBivGraze) = 0.0f;
    m.WQ3D.buf(P[i], peluna::kBufCrustGraze) = 0.0f;
  }
  b.invFoodLimitSum = 0.0f;
  Debug(m, 0, "Invertebrates OK");
  Debug(m, 0, "");
}

}  // namespace peluna_2dbiology
