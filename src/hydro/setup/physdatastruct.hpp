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

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"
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

// Stops unless the matrices fit the store (the check of the gathering).
void CheckMatricesForWQ(const PhysDataStore& store, const peluna_main::XZArray& Temps_V,
                        const peluna_main::XZArray& Sals_V, const peluna_main::XZArray& Thicks_V,
                        const peluna_main::XZArray& Areas_V, const peluna_main::XZArray& Vols_V);

// A row of the matrices as the gathering makes it, before it is stored: the
// thickness, area and volume of its cells (one, or two with boundary-layer
// mixing: the internal and the boundary-layer partner).
struct GatheredRow {
  int cells;
  float thick[2];
  float area[2];
  float vol[2];
};

// The gathering of GETATTRIBVALSFORWQCALCN, handing each row to hold(row)
// before it is stored, and calling rowDone(i) as soon as a row of the
// matrices is complete (i the offset of its first cell, the row holding
// cells i .. i + nx - 1 of each matrix): work on the gathered values of a
// row is done while the row is at hand, in the same pass, and what hold
// makes of a row's thicknesses and areas is stored in their place, without
// their being stored and read back. It runs every step, so the rows of the
// stores and of the matrices are walked by pointer, both slots of a row
// together. Rows 1 .. firstRow of the stores (matrix rows 0 .. firstRow - 1)
// are passed over: the caller knows that they have not changed since they
// were last gathered, so that the matrices already hold them (and whatever
// hold and rowDone made of them).
template <typename Hold, typename RowDone>
void GatherForWQ(const PhysDataStore& store, peluna_main::XZArray& Temps_V, peluna_main::XZArray& Sals_V,
                 peluna_main::XZArray& Thicks_V, peluna_main::XZArray& Areas_V, peluna_main::XZArray& Vols_V,
                 int firstRow, Hold&& hold, RowDone&& rowDone) {
  constexpr int kTemp = 502 - kFirstPhysAttrib, kSal = 503 - kFirstPhysAttrib, kArea = 504 - kFirstPhysAttrib;
  constexpr int kThick = 509 - kFirstPhysAttrib, kVol = 510 - kFirstPhysAttrib;
  const int R = Thicks_V.nz();
  if (R <= 0) return;
  CheckMatricesForWQ(store, Temps_V, Sals_V, Thicks_V, Areas_V, Vols_V);
  const int r0 = std::clamp(firstRow, 0, R);
  const auto nx = static_cast<std::size_t>(Thicks_V.nx());
  float* temp = Temps_V.values().data();
  float* sal = Sals_V.values().data();
  float* thick = Thicks_V.values().data();
  float* area = Areas_V.values().data();
  float* vol = Vols_V.values().data();
  const float* M = store.physclAttribsArray.Row(1) + static_cast<std::ptrdiff_t>(r0) * NumOfPhysAttribs;
  if (!store.doBBLMixing) {
    for (int r = r0; r < R; ++r, M += NumOfPhysAttribs) {
      const auto i = static_cast<std::size_t>(r) * nx;
      temp[i] = M[kTemp];
      sal[i] = trutilities::SALINITYPSUFROMFRAC(M[kSal]);
      GatheredRow row{1, {M[kThick], 0.0f}, {M[kArea], 0.0f}, {M[kVol], 0.0f}};
      hold(row);
      thick[i] = row.thick[0];
      area[i] = row.area[0];
      vol[i] = row.vol[0];
      rowDone(i);
    }
    return;
  }
  // With boundary-layer mixing the water-quality model sees the internal
  // (slot 1) and boundary-layer (slot 2) partners of each mean layer: both
  // keep the mean layer's thickness and share its area by their volumes.
  const float* In = store.physclAttribsArrayInternal.Row(1) + static_cast<std::ptrdiff_t>(r0) * NumOfPhysAttribs;
  const float* B = store.physclAttribsArrayBBL.Row(1) + static_cast<std::ptrdiff_t>(r0) * NumOfPhysAttribs;
  for (int r = r0; r < R; ++r, M += NumOfPhysAttribs, In += NumOfPhysAttribs, B += NumOfPhysAttribs) {
    const auto i = static_cast<std::size_t>(r) * nx;
    const float bandVol = In[kVol] + B[kVol];
    const float* own[2] = {In, B};
    GatheredRow row{2, {}, {}, {}};
    for (std::size_t j = 0; j < 2; ++j) {
      const float* S = own[j];
      temp[i + j] = S[kTemp];
      sal[i + j] = trutilities::SALINITYPSUFROMFRAC(S[kSal]);
      const bool wet = S[kVol] > 0.0f && S[kThick] > 0.0f;
      row.thick[j] = wet ? M[kThick] : 0.0f;
      row.area[j] = wet ? S[kVol] / bandVol * M[kArea] : 0.0f;
      row.vol[j] = S[kVol];
    }
    hold(row);
    for (std::size_t j = 0; j < 2; ++j) {
      thick[i + j] = row.thick[j];
      area[i + j] = row.area[j];
      vol[i + j] = row.vol[j];
    }
    rowDone(i);
  }
}

// The same, each row stored as it is gathered.
template <typename RowDone>
void GatherForWQ(const PhysDataStore& store, peluna_main::XZArray& Temps_V, peluna_main::XZArray& Sals_V,
                 peluna_main::XZArray& Thicks_V, peluna_main::XZArray& Areas_V, peluna_main::XZArray& Vols_V,
                 int firstRow, RowDone&& rowDone) {
  GatherForWQ(store, Temps_V, Sals_V, Thicks_V, Areas_V, Vols_V, firstRow, [](GatheredRow&) {},
              std::forward<RowDone>(rowDone));
}

// Every row gathered.
template <typename RowDone>
void GatherForWQ(const PhysDataStore& store, peluna_main::XZArray& Temps_V, peluna_main::XZArray& Sals_V,
                 peluna_main::XZArray& Thicks_V, peluna_main::XZArray& Areas_V, peluna_main::XZArray& Vols_V,
                 RowDone&& rowDone) {
  GatherForWQ(store, Temps_V, Sals_V, Thicks_V, Areas_V, Vols_V, 0, std::forward<RowDone>(rowDone));
}

// Dumps the mean store and its absorption vector to the run log.
void OutputPhysDataStore(const PhysDataStore& store);

}  // namespace physdatastruct
