// The water-quality data store: couples the layers to the state of the
// water-quality model. It configures and initialises the model once, checks
// the shape of the state it allocates, and binds every layer to one row of
// that state (water-quality attributes, derived totals and the extinction
// column as the layer's absorption coefficient), so both models work on the
// same numbers. With bottom-boundary-layer mixing the boundary-layer and
// internal layers take the model's rows and the mean layers rows of this
// store's own arrays. With water quality off the store is never built and
// holds no columns.
//
// Row layout: one block of N = R - 1 rows per layer list; layer k of the b-th
// list is row bN - k + 1 (layer 0, the pseudo-sediment layer, shares
// zero-filled vectors instead of a row).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/trtypes.hpp"
#include "wq/core/peluna_main.hpp"

namespace trsetupdata {
struct SetupData;
}
namespace pseudoconsts {
struct PseudoConsts;
}

namespace wqdatastruct {

inline constexpr int NUM_MEAN_LL_PER_BASIN = 1;
inline constexpr int WQ_LOWER_ROW_INDX_LIM = 1;
inline constexpr int WQ_LOWER_COL_INDX_LIM = 1;
inline constexpr int WQ_UPPER_COL_INDX_LIM = 497;

struct WQDataStore {
  int numOfTovralRowsPerLL = -9999;  // R
  int maxNumWetLayersPerLL = -9999;  // R - 1
  int numOfPelunaRowsPerLL = -9999;  // N = R - 1
  int totNumOfTovralRows = -9999;
  int totNumOfPelunaRows = -9999;
  int firstRowNumPELUNA = -9999;
  int lastRowNumPELUNA = -9999;
  int firstColNumPELUNA = -9999;
  int lastColNumPELUNA = -9999;
  int pH_ColNum = 0;
  int WQArrayRowIndex = -9999;
  int WQArrayRowIndexInternal = -9999;
  int WQArrayRowIndexBBL = -9999;
  int thisLLNum = 0;
  int numOfLayerLists = 0;
  int numTotsCols = 0;
  bool WQdataStructExists = false;
  bool pHIsSimulated = false;
  bool doBBLMixing = false;

  peluna_main::XZArray depths_V;  // nominal depth of each row [m]
  std::vector<int> WQ_VolConcIndicesV;
  std::vector<layerclass::ColumnRun> WQ_VolConcRunsV;  // the same list as runs of consecutive columns
  std::vector<float> pseudoSedLayerForWQ_V;
  std::vector<float> pseudoSedLayerForTots_V;
  float pseudoSedLayerForAbsrpCoeff = 0.0f;
  // With boundary-layer mixing: the mean layers' own values, N rows,
  // row-major.
  std::vector<float> WQAttribsArray;
  std::vector<float> WQTotalsArray;
};

// The grid the lake hands the water-quality model's initialisation: extents
// (layer lists, basins, rows per list), time step [s], start (ordinal date),
// latitude [deg], altitude [m], and per row the depth [m], wind fetch [m],
// surface area [m2] and thickness [m].
struct WQGrid {
  int xn = 0, yn = 0, zn = 0;
  float DT = 0.0f, start = 0.0f, latitude = 0.0f, altitude = 0.0f;
  const peluna_main::XZArray& depths;
  const peluna_main::XZArray& fetches;
  const peluna_main::XZArray& surfAreas;
  const peluna_main::XZArray& deltaZs;
};

// Configures and initialises the water-quality model: the model's entry
// operations WQ_configuration and WQ_initial under the lake's driver number.
// The lake's simulation file must have been handed to the model
// (peluna::RunParams::driverSimFileId) before.
void StartWQModel(peluna::Model& wq, std::span<const std::string> wordSymbols, bool doBBLMixing, const WQGrid& grid);
using WQModelStart = std::function<void(peluna::Model&, std::span<const std::string>, bool, const WQGrid&)>;

// Configures and initialises the water-quality model for the lake (through
// `start`; the lake's tests stand in for the model there) and prepares the
// row mapping. Called once, with water quality on, after the physical store
// exists; a second call stops.
void InstantiateWQDataStore(WQDataStore& store, peluna::Model& wq, const trsetupdata::SetupData& setup,
                            const pseudoconsts::PseudoConsts& pc, int startDay, int numOfBasins,
                            int numOfTovralRowsPerLL, float minLayerThickness,
                            std::span<const std::string> wordSymbols, const WQModelStart& start = StartWQModel);

void FlagNewLLforWQData(WQDataStore& store);

// Aim a layer's water-quality, absorption and totals views at its row
// (layers 0, 1, 2, ... in that order) and move the cursor.
void MapTovralLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                      float*& totsView, int layerNum);
void MapTovralInternalLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                              float*& totsView, int layerNum);
void MapTovralBBLLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                         float*& totsView, int layerNum);

// One water-quality (1..na3d) or totals (na3d+1..na3d+ntot) column over all
// rows of the store it lies in.
trtypes::ColumnView WQColumnPtr(WQDataStore& store, peluna::Model& wq, int columnNum);

inline int LowestWQColumnNum(const WQDataStore& s) { return s.firstColNumPELUNA; }
inline int HighestWQColumnNum(const WQDataStore& s) { return s.lastColNumPELUNA; }
inline bool PH_ISSIMULATED(const WQDataStore& s) { return s.pHIsSimulated; }
inline int PH_INDEX(const WQDataStore& s) { return s.pH_ColNum; }

}  // namespace wqdatastruct
