// Binding the layers of a layer list to the rows of the data stores, and
// filling an inflow aliquot from the forcing data.
#include <algorithm>
#include <span>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "wq/core/peluna_main.hpp"

namespace layerclass {

namespace {

// Selects which mapping function binds a layer's pointers to the stores: a mean lake layer, its
// BBL partner or its internal partner.
enum class Kind { Mean, BBL, Internal };

// The physical row, then (with water quality) the water-quality row, whose
// extinction column becomes the absorption coefficient.
void BindPhys(const LayerStores& stores, Kind kind, Layer& layer, int layerNum) {
  // Only the mean case passes layerNum on; the BBL and internal mappings of the physical store
  // take no layer number, whereas all three in BindWQ do.
  switch (kind) {
    case Kind::Mean:
      physdatastruct::MapTovralLayerPhys(stores.phys, layer.PhysAttrib, layer.AbsorpCoeff, layerNum);
      break;
    case Kind::BBL:
      physdatastruct::MapTovralBBLPhys(stores.phys, layer.PhysAttrib, layer.AbsorpCoeff);
      break;
    case Kind::Internal:
      physdatastruct::MapTovralInternalPhys(stores.phys, layer.PhysAttrib, layer.AbsorpCoeff);
      break;
  }
}

// Must run after BindPhys: both receive layer.AbsorpCoeff, and the pointer into the water-quality
// row has to be the one that stays.
void BindWQ(const LayerStores& stores, Kind kind, Layer& layer, int layerNum) {
  // Without a store or a model the layer's water-quality pointers and counts are left as they
  // were, so AbsorpCoeff keeps the binding from BindPhys.
  if (stores.wq == nullptr || stores.wqModel == nullptr) return;
  auto& wq = *stores.wq;
  auto& model = *stores.wqModel;
  switch (kind) {
    case Kind::Mean:
      wqdatastruct::MapTovralLayerWQ(wq, model, layer.WQAttrib, layer.AbsorpCoeff, layer.TotsAttrib, layerNum);
      break;
    case Kind::BBL:
      wqdatastruct::MapTovralBBLLayerWQ(wq, model, layer.WQAttrib, layer.AbsorpCoeff, layer.TotsAttrib, layerNum);
      break;
    case Kind::Internal:
      wqdatastruct::MapTovralInternalLayerWQ(wq, model, layer.WQAttrib, layer.AbsorpCoeff, layer.TotsAttrib,
                                             layerNum);
      break;
  }
  // These counts bound every later walk over the row: Element rejects numbers above numWQ, and
  // mixing stops at the smaller count of the two layers.
  layer.numWQ = trsetupdata::NumOfWQAttribs(model);
  layer.numTots = trsetupdata::NumOfTotsAttribs(model);
}

// Shared body of NewBBL and NewInternal. The same log line is written after each of the two
// bindings, and OUTPUTLAYER comes last because it reads through the pointers they set.
void NewPartner(const LayerStores& stores, Kind kind, Layer& layer, int layerNum) {
  auto& log = zlt::RunLog();
  const char* line = kind == Kind::BBL ? " LayerClass.NewBBL:  layerNum = " : " LayerClass.NewInternal:  layerNum = ";
  BindPhys(stores, kind, layer, layerNum);
  log << line << ffmt::I0(layerNum) << '\n';
  BindWQ(stores, kind, layer, layerNum);
  log << line << ffmt::I0(layerNum) << '\n';
  OUTPUTLAYER(layer);
  log << " ---- Layer constructor completed\n\n";
}

}  // namespace

// Takes its counts from the same functions as BindWQ, so a scratch layer made from this shape has
// as many columns as a bound one. colEXTC counts from 1: CreateLayerObj maps column 3 to WQAttrib
// + 2.
WQShape ScratchWQShape(const peluna::Model& wqModel) {
  return WQShape{true, trsetupdata::NumOfWQAttribs(wqModel), trsetupdata::NumOfTotsAttribs(wqModel),
                 wqModel.cols.colEXTC};
}

void NewLayer(const LayerStores& stores, Layer& layer, int layerNum) {
  auto& log = zlt::RunLog();
  log << " ---- Layer constructor for Mean LL layer number " << ffmt::I(layerNum, 5) << '\n';
  BindPhys(stores, Kind::Mean, layer, layerNum);
  BindWQ(stores, Kind::Mean, layer, layerNum);
  log << " LayerClass.NewLayer: Mean LL:  layerNum = " << ffmt::I0(layerNum) << '\n';
  OUTPUTLAYER(layer);
  log << " --------------\n\n";
}

void NewBBL(const LayerStores& stores, Layer& layer, int layerNum) { NewPartner(stores, Kind::BBL, layer, layerNum); }

void NewInternal(const LayerStores& stores, Layer& layer, int layerNum) {
  NewPartner(stores, Kind::Internal, layer, layerNum);
}

// Fills only volume, temperature, salinity, absorption and constituents. Density and mass are not
// set here, and TransferMass takes the smaller of density x volume and mass, so both must be in
// place before the aliquot is mixed into a layer.
void READINFLOWALIQUOT(trforcingdata::ForcingData& forcing, trsimio::SimFile& sim,
                       const trsetupdata::SetupData& setup, int /*streamNum*/, Layer& aliquot, int& inflowDate) {
  std::fill_n(aliquot.PhysAttrib, kNumPhysAttribs, 0.0f);
  float volume = 0.0f;
  float temperature = 0.0f;
  float salinity_psu = 0.0f;
  if (aliquot.WQAttrib != nullptr) {
    // The read comes before the coefficient is zeroed: in a scratch layer AbsorpCoeff can point at
    // the extinction column inside WQAttrib, which this call may fill.
    trforcingdata::GetCurrentInflowData(forcing, sim, inflowDate, volume, temperature, salinity_psu,
                                        std::span<float>(aliquot.WQAttrib, static_cast<std::size_t>(aliquot.numWQ)));
    // The inflow brings no light extinction of its own.
    *aliquot.AbsorpCoeff = 0.0f;
  } else {
    trforcingdata::GetCurrentInflowData(forcing, sim, inflowDate, volume, temperature, salinity_psu);
    *aliquot.AbsorpCoeff = trsetupdata::AbsorpCoeff(setup, 1);
  }
  Set(aliquot, kVolume, volume);
  Set(aliquot, kTemp, temperature);
  // An aliquot without water is never inserted; it keeps the salinity as read.
  Set(aliquot, kSalinity, volume > 0.0f ? trutilities::SALINITYFRACFROMPSU(salinity_psu) : salinity_psu);
}

}  // namespace layerclass
