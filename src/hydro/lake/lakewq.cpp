// The lake's side of the water-quality coupling: the packing of the layers
// into the model's cells and the water-quality step that ends every time
// step of a water-quality run.
//
// The layers see the model's state through the store mapping, so nothing is
// copied back: the model's new values and the extinction column (each
// layer's short-wave absorption) are the layers' own after the step. The
// step path allocates nothing: every vector it fills was sized when the lake
// was built.
#include <algorithm>

#include "hydro/lake/lakeclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"

namespace lakeclass {

namespace {

// A (slot, row) vector of the lake as the coupling reads it: row r of slot x
// is the model's level r - 1 (0 the uppermost) of layer list x - 1; the last
// row (the pseudo-sediment layer) lies beyond the model's levels.
peluna_physical::LakeLayerValues Layers(const peluna_main::XZArray& a) {
  return peluna_physical::LakeLayerValues{a.values(), a.nx(), a.nz()};
}

}  // namespace

WQCalls ModelWQCalls() {
  return WQCalls{
      wqdatastruct::StartWQModel,
      [](peluna::Model& m, std::span<const float> depths) { peluna_initial::REINITIALISEPELUNA(m, depths); },
      [](peluna::Model& m, int step, float sensorHeight, std::span<float> par, std::span<const float> stress,
         std::span<const float> zeroStress) { peluna_main::WQ_do(m, step, sensorHeight, par, stress, zeroStress); }};
}

namespace {

// A boundary-layer partner (the second cell of a row of two) whose layer has
// thinned to nothing can still hold water; see below.
inline void HoldPartner(float* thick, float* area, const float* volume, std::size_t i) {
  const float dz = thick[i];
  if (volume[i + 1] > 0.0f && !(thick[i + 1] > 0.0f) && dz > 0.0f) {
    thick[i + 1] = dz;
    area[i + 1] = volume[i + 1] / dz;
  }
}

// HoldPartner on a row as the gathering makes it, before it is stored.
inline void HoldGathered(physdatastruct::GatheredRow& row) {
  if (row.cells != 2) return;
  const float dz = row.thick[0];
  if (row.vol[1] > 0.0f && !(row.thick[1] > 0.0f) && dz > 0.0f) {
    row.thick[1] = dz;
    row.area[1] = row.vol[1] / dz;
  }
}

}  // namespace

// The model's cells are as thick as their layers, and the packing hands it
// the layers' volumes with their plan areas, so that each cell holds its
// layer's volume (the model's amounts are the layers' own) while its depths
// are the lake's. A boundary-layer partner (slot 2) whose layer has thinned
// to nothing can still hold water (and its constituents) until the day's
// update hands it to the interior: the model sees it at the interior
// partner's thickness, over the share of the band's area that its volume
// gives, so none of its amounts falls outside the model's cells. Each row
// depends on its own cells only.
void CellsHoldTheirLayers(WQVals& v) {
  const int nx = v.Thicks_V.nx();
  if (nx != 2) return;
  float* thick = v.Thicks_V.values().data();
  float* area = v.Areas_V.values().data();
  const float* volume = v.Vols_V.values().data();
  const auto rows = static_cast<std::size_t>(v.Thicks_V.nz());
  for (std::size_t r = 0; r < rows; ++r) HoldPartner(thick, area, volume, r * 2);
}

// The gathering and the holding are one pass over the rows: where a row has
// as many cells as the gathering writes (the usual grid), each row is held
// as it is gathered, before it is stored. The rows of slots that no layer
// has held since the last packing (the dry slots above the surface, most of
// the grid) are what they were then, and so are their gathered and held
// values: only the rows from the highest slot written down are gathered
// again; the first of them is returned.
int PackLayersForWQ(basinclass::RunServices& run, Lake& thisLake) {
  auto& v = thisLake.Vals;
  const int nx = v.Thicks_V.nx();
  float* thick = v.Thicks_V.values().data();
  float* area = v.Areas_V.values().data();
  const float* volume = v.Vols_V.values().data();
  // Slot k of the one layer list is row R - k of the stores, matrix row
  // R - 1 - k.
  const int R = v.Thicks_V.nz();
  int firstRow = 0;
  if (thisLake.Basins.size() == 1) {
    auto& thisLL = basinclass::LL(thisLake.Basins.front());
    const int top = layerlistclass::TakeTopSlotWritten(thisLL);
    if (run.phys.numLayersPerLL == R && thisLL.MaxNumWetLayers == R - 1 && top < R - 1) firstRow = R - 1 - top;
  }
  if (nx == (run.phys.doBBLMixing ? 2 : 1)) {
    physdatastruct::GatherForWQ(run.phys, v.Temps_V, v.Sals_V, v.Thicks_V, v.Areas_V, v.Vols_V, firstRow,
                                HoldGathered, [](std::size_t) {});
  } else {
    physdatastruct::GatherForWQ(run.phys, v.Temps_V, v.Sals_V, v.Thicks_V, v.Areas_V, v.Vols_V, firstRow,
                                [=](std::size_t i) {
                                  if (nx == 2) HoldPartner(thick, area, volume, i);
                                });
  }
  peluna_physical::Pack_TOVRAL(run.wq, Layers(v.Temps_V), Layers(v.Sals_V), Layers(v.Thicks_V), Layers(v.Areas_V),
                               v.Winds_V, Layers(v.Vols_V));
  return firstRow;
}

void DOWQOPERATIONS(basinclass::RunServices& run, Lake& thisLake) {
  const auto& met = thisLake.stepMetVals;
  thisLake.Tair_PELUNA = met.Tair;
  thisLake.Pvap_PELUNA = met.Pvap;
  // The step's short wave is an amount [J m-2]; the model reads a flux.
  thisLake.Ir_PELUNA = met.SW / static_cast<float>(thisLake.timeStep);
  // The step's rain is a depth [m]; the model reads a daily rate [mm d-1].
  thisLake.Rain_PELUNA = met.Rain * 1000.0f * 86400.0f / static_cast<float>(thisLake.timeStep);
  std::fill(thisLake.Vals.Winds_V.begin(), thisLake.Vals.Winds_V.end(), met.Uwind);
  thisLake.stepCountWQ += 1;

  const auto& basin = thisLake.Basins.front();  // water quality runs on a lake of one basin
  const float sensorHeight = basinclass::CURRENTBASINWINDSPSNSRHT(basin);
  const int firstRow = PackLayersForWQ(run, thisLake);

  // The wet cells counted in an int, one lane per cell: a count the
  // compiler takes four cells at a time.
  int wetCells = 0;
  for (const float z : run.wq.grid.DWQ.DZ) wetCells += z != 0.0f ? 1 : 0;
  // The bed walk only reads the areas. The rows above the first one
  // gathered again are what they were at the last packing, and so already
  // in the previous areas: only the rows from it down are carried over.
  const auto& areas = thisLake.Vals.Areas_V;
  peluna_physical::AREA_TOVRAL(run.wq, Layers(areas), Layers(thisLake.OldAreas_V), wetCells);
  const auto from = static_cast<std::ptrdiff_t>(firstRow) * areas.nx();
  std::copy(areas.values().begin() + from, areas.values().end(), thisLake.OldAreas_V.values().begin() + from);

  basinclass::GETBASINBOTTOMSTRESSMAGNITUDES(basin, thisLake.BottomStress_V);
  thisLake.wqCalls.step(run.wq, thisLake.stepCountWQ, sensorHeight, thisLake.AbsorpCoeff_V, thisLake.BottomStress_V,
                        thisLake.ZeroStress_V);
}

}  // namespace lakeclass
