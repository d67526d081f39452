// The water-column biology step and the frame of the phytoplankton step: the
// set-up before the group loop, the loop over the configured groups with the
// stages of each pass in their fixed order, and the step end.
#include <chrono>
#include <ostream>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "wq/biology/peluna_2dbiology.hpp"
#include "wq/biology/peluna_3dbiology_fish.hpp"
#include "wq/biology/peluna_3dbiology_phytostages.hpp"
#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace peluna_3dbiology {

using stages::DebugText;

namespace {

// Seconds since midnight of the wall clock.
float TimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceMidnight = now - floor<days>(now);
  return static_cast<float>(duration_cast<milliseconds>(sinceMidnight).count()) / 1000.0f;
}

constexpr std::size_t kGroupNameWidth = 50;

// The row of every group at the time-series cell: the new biomass of each
// group, their total at the start of the step and the new internal carbon
// stores.
void WriteSummaryRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells) {
  const int ts = in.tsPos;
  const int cell = cells[static_cast<std::size_t>(ts)];
  const auto& a3d = m.WQ3D.a3d;
  const auto& F = m.WQ3F.a3d;
  auto& rows = m.phyto.rows;
  rows.line.clear();
  ffmt::FormatWriter row(rows.summary, rows.line);
  row << in.modelTime;
  for (int col : m.cols.colPhyto) row << a3d(cell, col) + F(ts, col);
  float total = 0.0f;
  for (int col : m.cols.colPhyto) total += a3d(cell, col);
  row << total;
  for (int col : m.cols.colIC) row << a3d(cell, col) + F(ts, col);
  row.End();
  *in.phytoplanktonWC << rows.line;
}

}  // namespace

void SETUP_PHYTOPLANKTON(peluna::Model& m) {
  const auto& sw = m.sw;
  const auto rows = static_cast<std::size_t>(std::max(m.WQ3D.a3d.rows(), 0));
  m.phyto.work.Resize(rows);
  m.phyto.work.bedPoints.assign(static_cast<std::size_t>(std::max(m.grid.sgrids, 0)), 0);
  m.phyto.temperatureFactors.Size(rows);
  if (sw.simZoo) SETUP_ZOOPLANKTON(m);
  SETUP_FISH(m);
}

void DO3DBIOLOGY(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, Cells sedPoints,
                 std::int64_t step) {
  const bool debug = m.debug.file != nullptr && m.debug.currentStep > 0;
  if (debug) {
    m.phyto.biologyTimer = TimeOfDay();
    DebugText(m, "Start 3D Biology module...");
  }
  if (m.sw.simPhyto) PHYTOPLANKTON(m, in, cells, step);
  if (m.sw.simJellyfish) JELLYFISH(m, in, cells);
  if (m.sw.simZoo) ZOOPLANKTON(m, in, cells);
  if (m.sw.simFish) FISH(m, in, cells);
  if (m.sw.simEggs) EGGSANDLARVAE(m, in, cells, sedPoints);
  if (m.sw.simSloughed) SLOUGHEDVEGETATION(m, in, cells, sedPoints);
  if (debug) {
    DebugText(m, "3D Biology OK");
    DebugText(m, "");
    m.phyto.biologyTimer = TimeOfDay() - m.phyto.biologyTimer;
  }
}

ZLT_WIDE_VECTORS
void PHYTOPLANKTON(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::int64_t step) {
  namespace st = stages;
  auto& w = m.phyto.work;
  const std::size_t n = cells.size();
  if (w.fT.size() < n) {
    zlt::Stop("PHYTOPLANKTON:  " + std::to_string(n) + " cells listed, work arrays set up for " +
              std::to_string(w.fT.size()));
  }
  DebugText(m, "Start phytoplankton calculation");
  for (auto* v : {&w.fN, &w.fP, &w.gainRate, &w.respRate, &w.fLight, &w.fT}) {
    std::fill(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  }
  m.phyto.flux.ClearPhyto();
  // Grazing pressure: each zooplankton and fish group leaves its grazing rate
  // per unit of weighted food in its column; the bivalves and clams filter
  // the bottom cells at a specific rate per day.
  ZOOPGRAZING(m, in, cells);
  FISHGRAZING(m, in, cells);
  const auto filterable = static_cast<std::ptrdiff_t>(n);
  peluna_2dbiology::BIVALVEGRAZING(m, in, std::span(w.bivalveFilt.begin(), w.bivalveFilt.begin() + filterable), cells);
  peluna_2dbiology::CLAMGRAZING(m, in, std::span(w.clamFilt.begin(), w.clamFilt.begin() + filterable), cells);

  // The water as every group's pass reads it: one copy per step.
  {
    const auto gather = [&](std::vector<float>& out, int column) {
      st::GatherColumn(std::span<float>(out).first(n), m.WQ3D.a3d, column, cells);
    };
    gather(w.NH4, m.cols.colNH4);
    gather(w.NO3, m.cols.colNO3);
    gather(w.PO4, m.cols.colPO4);
    if (m.sw.simSilica) gather(w.SiO2, m.cols.colSiO2);
    st::GatherCells(std::span<float>(w.salinity).first(n), in.salinity, cells);
  }

  const Cells bedPoints = BedPoints(m, in);
  const int nphy = static_cast<int>(m.config.aphy.size());
  for (int i = 0; i < nphy; ++i) {
    const PhytoGroup grp = GroupAt(m, i);
    std::fill(w.growthRate.begin(), w.growthRate.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    std::fill(w.fNfix.begin(), w.fNfix.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    if (m.debug.file != nullptr && m.debug.currentStep > 0) {
      std::string_view name = m.phyto.groupNames[grp.slot()];
      name = name.substr(0, std::min(name.size(), kGroupNameWidth));
      auto& out = *m.debug.file;
      out << "  start algal group " << ffmt::I(grp.g, 2) << " : " << name;
      for (std::size_t k = name.size(); k < kGroupNameWidth; ++k) out << ' ';
      out << '\n';
    }
    PHYTOLIMIT(m, in, cells, grp, step, bedPoints);
    st::LimitationAndGrowth(m, in, cells, grp);
    st::RespirationCarbonOxygen(m, in, cells, grp, step);
    st::OrganicCarbon(m, in, cells, grp);
    if (grp.TX != 0) st::Toxins(m, in, cells, grp);
    st::PredationAndBiomass(m, in, cells, grp);
    st::FixedNitrogen(m, in, cells, grp);
    if (grp.IN != 0) {
      st::InternalNitrogen(m, in, cells, grp, step);
      st::StageLine(m, "dynamic internal nitrogen OK");
    }
    if (grp.IP == 0) st::FixedPhosphorus(m, in, cells, grp);
    if (grp.IP != 0) {
      st::InternalPhosphorus(m, in, cells, grp, step);
      st::StageLine(m, "dynamic internal phosphorus OK");
    }
    st::Silica(m, in, cells, grp);
    if (m.sw.simOrgChm) {
      const int noch = static_cast<int>(m.geochem.OrgChm.size());
      for (int c = 1; c <= noch; ++c) st::InternalComponent(m, in, cells, grp, step, c);
    }
    if (grp.IC != 0) {
      st::InternalCarbon(m, in, cells, grp, step);
      st::InternalCarbonRow(m, in, cells, grp);
      st::StageLine(m, "internal carbon store OK");
    }
    // The step record takes the change of the biomass over the step.
    const int colB = m.cols.colPhyto[static_cast<std::size_t>(i)];
    // One short update per row: unrolled by four, as the stages' loops.
    const peluna::StridedView change = m.WQ3F.a3d.Column(colB);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < n; ++k) change[k] = w.Bnew[k] - w.B[k];
    st::GroupRows(m, in, cells, grp);
  }

  const auto ts = static_cast<std::size_t>(in.tsPos);
  if (in.isPrintStep && ts < n && in.phytoplanktonWC != nullptr) WriteSummaryRow(m, in, cells);
  if (nphy > 0) {
    m.phyto.flux.phyNH4PrefCell /= static_cast<float>(nphy);
    m.phyto.flux.phyNH4PrefMean /= static_cast<float>(nphy);
  }
  DebugText(m, "Phytoplankton OK");
  DebugText(m, "");
}

}  // namespace peluna_3dbiology
