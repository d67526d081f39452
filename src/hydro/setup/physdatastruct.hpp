// The physical data store: the 13 physical attributes (501 height .. 513
// pressure) of every layer slot of every layer list, and the short-wave
// absorption coefficient of each slot while water quality is off. Layers own
// none of these values: each slot's layer views its row, bound once while
// the lake is built.
//
// Layout: rows are contiguous, 13 floats each (row-major), so a layer's view
// of its 13 attributes is one plain pointer; a column over all rows is a
// strided view. Layer list n owns rows (n-1)R+1 .. nR; its layer k (k = 0 the
// pseudo-sediment layer) is row nR - k. The stores are allocated once and
// never reallocated, so the views stay valid for the whole run.
#pragma once

#include <cstddef>
#include <vector>

#include "hydro/setup/trtypes.hpp"
#include "wq/core/peluna_main.hpp"

namespace trsetupdata {
struct SetupData;
}
namespace pseudoconsts {
struct PseudoConsts;
}

namespace physdatastruct {

inline constexpr int NumOfPhysAttribs = 13;
inline constexpr int NUM_MEAN_LL_PER_BASIN = 1;
inline constexpr int kFirstPhysAttrib = 501;
inline constexpr int kLastPhysAttrib = 513;

// One store: totNumOfRows rows of 13 attributes.
class PhysStore {
 public:
  void Allocate(int rows);
  bool exists() const { return rows_ > 0; }
  int rows() const { return rows_; }
  // First of the 13 attributes of a row (1-based).
  float* Row(int row);
  const float* Row(int row) const;
  // Attribute 501..513 of a row.
  float& At(int row, int attribute);
  float At(int row, int attribute) const;
  trtypes::ColumnView Column(int attribute);

 private:
  int rows_ = 0;
  std::vector<float> values_;
};

struct PhysDataStore {
  int numLayersPerLL = -9999;  // R
  int totNumOfRows = -9999;    // basins x R
  int physArrayRowIndex = -9999;
  int targetRowNumBBL = -9999;
  int targetRowNumInternal = -9999;
  int thisLLNum = 0;
  bool doWQ = false;
  bool doBBLMixing = false;
  bool physDataStoreExists = false;

  PhysStore physclAttribsArray;          // mean layers
  PhysStore physclAttribsArrayInternal;  // with BBL mixing
  PhysStore physclAttribsArrayBBL;       // with BBL mixing
  std::vector<float> muAbsrpV;           // water quality off [m-1]
  std::vector<float> muAbsrpVBBL;
  std::vector<float> muAbsrpVInternal;
};

// Creates the stores (R rows per layer list) and writes each basin's initial
// profile into the mean store; a second call stops.
void InstantiatePhysDataStore(PhysDataStore& store, trsetupdata::SetupData& setup,
                              const pseudoconsts::PseudoConsts& pc, int numOfBasins, int numLayersPerLL);

// Starts the block of the next layer list.
void FlagNewLLforPhysData(PhysDataStore& store);

// Aim a layer's views at the next row of its store (mean, BBL, internal)
// and move that cursor one row up. The absorption view is aimed only while
// water quality is off.
void MapTovralLayerPhys(PhysDataStore& store, float*& physView, float*& absorpView, int layerNum);
void MapTovralBBLPhys(PhysDataStore& store, float*& physView, float*& absorpView);
void MapTovralInternalPhys(PhysDataStore& store, float*& physView, float*& absorpView);

// Column of attribute 501..513 of the mean store, rows 1..totNumOfRows.
trtypes::ColumnView PhysclColumnPtr(PhysDataStore& store, int attribute);

// Values for the water-quality step: for each water-quality list j (1, or 1
// internal and 2 BBL with boundary-layer mixing) and row r = 1..R of the
// matrices: temperature, salinity [psu], thickness, area and volume.
void GETATTRIBVALSFORWQCALCN(const PhysDataStore& store, peluna_main::XZArray& Temps_V,
                             peluna_main::XZArray& Sals_V, peluna_main::XZArray& Thicks_V,
                             peluna_main::XZArray& Areas_V, peluna_main::XZArray& Vols_V);

// Dumps the mean store and its absorption vector to the run log.
void OutputPhysDataStore(const PhysDataStore& store);

}  // namespace physdatastruct
