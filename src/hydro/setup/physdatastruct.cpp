/*
 * Builds the row stores behind the lake's layers, hands out pointers into them, and copies their
 * values out for the water-quality step and the run log. InstantiatePhysDataStore comes first: it
 * sizes the stores and writes the initial profiles. Then, for each layer list,
 * FlagNewLLforPhysData puts the row cursors at the bottom of the list's block, and each mapping
 * call binds one layer and moves its cursor up a row. Flags, cursors and stores are shared through
 * PhysDataStore, so the gathering and the dump read the same memory the layers view.
 */
#include "hydro/setup/physdatastruct.hpp"

#include <string>
#include <string_view>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"

namespace physdatastruct {

namespace {

using ffmt::ES;
using ffmt::I;
using ffmt::I0;

using trtypes::LogLine;
using trtypes::LogDetail;

// Fills with blanks so that the text appended next begins in the given 1-based column: for column
// 30 the line grows to 29 characters. A longer line is left as it is. The column must be at least
// 1, since the subtraction is unsigned.
std::string PadTo(std::string line, std::size_t column) {
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  return line;
}

// Values five to a line, each after three blanks (lines without a run-log
// blank of their own).
void FivePerLine(const float* first, int count, std::ptrdiff_t stride) {
  auto& log = zlt::RunLog();
  for (int i = 0; i < count; ++i) {
    log << "   " << ES(first[i * stride], 14, 6);
    // The second condition ends a short last line, so 13 values make lines of 5, 5 and 3.
    if (i % 5 == 4 || i + 1 == count) log << '\n';
  }
}

// Reads totNumOfRows, doWQ and doBBLMixing, which must be set beforehand. The partner stores stay
// empty without boundary-layer mixing, and the absorption vectors stay empty with water quality
// on; other functions here rely on both.
void AllocatePhysDataStores(PhysDataStore& store, const trsetupdata::SetupData& setup) {
  const int n = store.totNumOfRows;
  LogLine("AllocatePhysDataStores:----------");
  LogDetail("Allocate the array(s) required to store the physical attributes");
  LogDetail("for each layer of the water column.");
  LogDetail("totNumOfRows = " + I0(n));
  LogDetail("NumOfPhysAttribs (= number of columns) = " + I0(NumOfPhysAttribs));

  store.physclAttribsArray.Allocate(n);
  LogDetail("low/upper bounds(physclAttribsArray) = " + I0(1) + "   " + I0(kFirstPhysAttrib) + "   " + I0(n) + "   " +
         I0(kLastPhysAttrib) + "   ");
  auto bounds7 = [n]() {
    return I(1, 7) + "   " + I(kFirstPhysAttrib, 7) + "   " + I(n, 7) + "   " + I(kLastPhysAttrib, 7) + "   ";
  };
  if (store.doBBLMixing) {
    store.physclAttribsArrayInternal.Allocate(n);
    store.physclAttribsArrayBBL.Allocate(n);
    LogDetail("low/upper bounds(physclAttribsArrayBBL) = " + bounds7());
    LogDetail("low/upper bounds(physclAttribsArrayInternal) = " + bounds7());
  }
  if (!store.doWQ) {
    // One coefficient from the set-up fills every slot, pseudo-sediment rows included. Layers
    // later hold pointers into these vectors, so they must not be resized once binding has begun.
    const float mu = trsetupdata::AbsorpCoeff(setup, 1);
    store.muAbsrpV.assign(static_cast<std::size_t>(n), mu);
    LogDetail("low/upper bounds of muAbsrpV = " + I0(1) + "   " + I0(n) + "   ");
    if (store.doBBLMixing) {
      store.muAbsrpVBBL.assign(static_cast<std::size_t>(n), mu);
      LogDetail("low/upper bounds of muAbsrpVBBL = " + I(1, 7) + "   " + I(n, 7) + "   ");
      store.muAbsrpVInternal.assign(static_cast<std::size_t>(n), mu);
      LogDetail("low/upper bounds of muAbsrpVInternal = " + I(1, 7) + "   " + I(n, 7) + "   ");
    }
  }
}

// Each profile point becomes one layer whose top is the point's height:
// point 1 the bottom layer, the last point the surface layer.
void GetInitialProfilePhys(PhysDataStore& store, trsetupdata::SetupData& setup, int numOfBasins) {
  const int R = store.numLayersPerLL;
  auto& mean = store.physclAttribsArray;
  LogLine("GetInitialProfilePhys:----------");
  for (int b = 1; b <= numOfBasins; ++b) {
    LogDetail("basinNum = " + I0(b));
    const int n = trsetupdata::NumOfInitProfilePoints(setup, b);
    LogDetail("numOfInitProfilePts = " + I0(n));
    for (int j = 1; j <= NUM_MEAN_LL_PER_BASIN; ++j) {
      const int LL = (b - 1) * NUM_MEAN_LL_PER_BASIN + j;
      LogDetail("layerListNum = " + I0(LL));
      // Row LL * R belongs to the pseudo-sediment layer, so the profile starts one row above it.
      // With R = 10, list 2 and 3 points, the bottom layer is row 19 and the surface layer row 17.
      const int bottomLayerRow = LL * R - 1;
      const int surfaceLayerRow = bottomLayerRow - n + 1;
      LogDetail("For physical attributes array:-");
      LogDetail("   bottomLayerRow = " + I0(bottomLayerRow) + "   surfaceLayerRow = " + I0(surfaceLayerRow));
      // Refused before anything is written: a profile of R or more points
      // would reach into the block of the list above, or outside the store.
      if (surfaceLayerRow <= (LL - 1) * R) {
        LogLine("There are too many initial profile points for the physical data store.");
        LogDetail("There are " + I0(n) + " initial profile points.");
        LogDetail("The maximum number of initial profile points allowed is " + I0(R - 1) + ".");
        zlt::Stop("GetInitialProfilePhys: too many initial profile points for data array");
      }
      const int numOfWetRows = bottomLayerRow - surfaceLayerRow + 1;
      LogDetail("number of wet rows = " + I0(numOfWetRows));
      for (int i = 1; i <= n; ++i) {
        const int row = bottomLayerRow - i + 1;
        float h = 0.0f, t = 0.0f, s = 0.0f;
        // No point number is passed, so the points come in the order in which successive calls
        // deliver them, and the loop needs the lowest point first.
        trsetupdata::GetProfPtAttribsPhyscl(setup, b, h, t, s);
        mean.At(row, 501) = h;
        mean.At(row, 502) = t;
        mean.At(row, 503) = s;
        LogDetail("row " + I0(row) + ":" + "   " + ES(h, 14, 6) + "   " + ES(t, 14, 6) + "   " + ES(s, 14, 6));
        // Thickness is the height of this layer's top less that of the row below, which is already
        // written because the loop climbs from the bottom. For the bottom layer the row below is
        // the pseudo-sediment row, whose height is still the zero from Allocate. Heights 2.0 and
        // 5.0 give thicknesses 2.0 and 3.0.
        mean.At(row, 509) = mean.At(row, 501) - mean.At(row + 1, 501);
      }
    }
  }
}

// Aims the views of a layer at `row` of `phys` (and of `absorp` when given)
// and moves the cursor. Binding happens while the lake is built, so the row
// is always checked: a view outside its store would be written all run.
void Bind(PhysStore& phys, std::vector<float>* absorp, int& cursor, float*& physView, float*& absorpView,
          const char* storeName) {
  const int row = cursor;
  // The test covers the whole store and not the block of one list, so callers must bind at most R
  // layers after each FlagNewLLforPhysData.
  if (row < 1 || row > phys.rows()) trtypes::StoreIndexError(storeName, row, 1, phys.rows());
  physView = phys.Row(row);
  // Without a vector the caller's absorption pointer is left untouched. Rows count from 1, hence
  // the offset of row - 1.
  if (absorp != nullptr) absorpView = absorp->data() + (row - 1);
  // Layers are bound from the bottom up, and a higher layer has a lower row number.
  cursor -= 1;
}

}  // namespace

// ---- PhysStore -------------------------------------------------------------------

void PhysStore::Allocate(int rows) {
  rows_ = rows;
  // The zeros matter: GetInitialProfilePhys uses the unwritten height of the pseudo-sediment row.
  // Allocating again could move the values and leave every bound view dangling.
  values_.assign(static_cast<std::size_t>(rows) * NumOfPhysAttribs, 0.0f);
}

// Row 3 starts at float 26. The range test is compiled in only when kCheckStoreIndexes is set;
// otherwise the caller must keep the row within 1 to rows().
float* PhysStore::Row(int row) {
  if constexpr (trtypes::kCheckStoreIndexes) {
    if (row < 1 || row > rows_) trtypes::StoreIndexError("physical store row", row, 1, rows_);
  }
  return values_.data() + static_cast<std::size_t>(row - 1) * NumOfPhysAttribs;
}

// Casting const away here is sound because the other overload changes no member, and the result is
// handed back as const.
const float* PhysStore::Row(int row) const { return const_cast<PhysStore*>(this)->Row(row); }

// The attribute number less 501 is the place within the row: row 3, attribute 509 is float 26 + 8
// = 34 of the store.
float& PhysStore::At(int row, int attribute) {
  if constexpr (trtypes::kCheckStoreIndexes) {
    if (attribute < kFirstPhysAttrib || attribute > kLastPhysAttrib) {
      trtypes::StoreIndexError("physical store attribute", attribute, kFirstPhysAttrib, kLastPhysAttrib);
    }
  }
  return Row(row)[attribute - kFirstPhysAttrib];
}

float PhysStore::At(int row, int attribute) const { return const_cast<PhysStore*>(this)->At(row, attribute); }

// The view starts at the attribute's place in row 1 and steps 13 floats a row, so attribute 502
// visits floats 1, 14, 27 and so on. It points into the store and copies nothing.
trtypes::ColumnView PhysStore::Column(int attribute) {
  if constexpr (trtypes::kCheckStoreIndexes) {
    if (attribute < kFirstPhysAttrib || attribute > kLastPhysAttrib) {
      trtypes::StoreIndexError("physical store attribute", attribute, kFirstPhysAttrib, kLastPhysAttrib);
    }
  }
  return trtypes::ColumnView(values_.data() + (attribute - kFirstPhysAttrib), rows_, NumOfPhysAttribs);
}

// ---- operations ------------------------------------------------------------------

void InstantiatePhysDataStore(PhysDataStore& store, trsetupdata::SetupData& setup,
                              const pseudoconsts::PseudoConsts& pc, int numOfBasins, int numLayersPerLL) {
  // A second run would reallocate the stores under the layers' pointers.
  if (store.physDataStoreExists) zlt::Stop("InstantiatePhysDataStore:  Physical params. data structure already exists.");
  // The flags and the row count come before the allocation, which reads them, and the allocation
  // before the profiles, which are written into the mean store.
  store.doWQ = trsetupdata::DoWQcalcns(setup);
  store.doBBLMixing = pseudoconsts::DOBBLMIXING(pc);
  store.numLayersPerLL = numLayersPerLL;
  // Two basins of 10 rows give 20. The product has no factor for lists per basin, which holds
  // because NUM_MEAN_LL_PER_BASIN is 1.
  store.totNumOfRows = numOfBasins * numLayersPerLL;

  AllocatePhysDataStores(store, setup);
  GetInitialProfilePhys(store, setup, numOfBasins);

  LogLine("InstantiatePhysDataStore:---------");
  zlt::RunLog() << PadTo("       numOfBasins = " + I0(numOfBasins), 30) << "NUM_MEAN_LL_PER_BASIN = "
                << I0(NUM_MEAN_LL_PER_BASIN) << '\n'
                << PadTo("    numLayersPerLL = " + I0(numLayersPerLL), 30) << "totNumOfRows = " << I0(store.totNumOfRows)
                << '\n';
  // Set last, so that the mapping calls and the dump are refused until the stores are filled.
  store.physDataStoreExists = true;
}

// Call once before binding the layers of each list. The cursor lands on the pseudo-sediment row at
// the end of the list's block: with R = 10 the third call gives row 30. A list too many is not
// noticed here, but the next binding finds the row outside the store.
void FlagNewLLforPhysData(PhysDataStore& store) {
  if (!store.physDataStoreExists) zlt::Stop("FlagNewLLforPhysData:  Physical parameters data structure does not exist.");
  store.thisLLNum += 1;
  store.physArrayRowIndex = store.thisLLNum * store.numLayersPerLL;
  if (store.doBBLMixing) {
    // All three cursors start on the same row, so a mean layer and its internal and boundary-layer
    // partners share a row number. GatherForWQ depends on this when it walks the three stores side
    // by side.
    store.targetRowNumBBL = store.physArrayRowIndex;
    store.targetRowNumInternal = store.physArrayRowIndex;
  }
  LogLine("FlagNewLLforPhysData:---------");
  LogDetail("physArrayRowIndex= " + I0(store.physArrayRowIndex) + " (for pseudo-sediment layer)" + "   thisLLNum = " +
         I0(store.thisLLNum) + "   totNumLayersPerLL = " + I0(store.numLayersPerLL));
}

void MapTovralLayerPhys(PhysDataStore& store, float*& physView, float*& absorpView, int layerNum) {
  if (!store.physDataStoreExists) zlt::Stop("MapTovralLayerPhys:  physical params. data store does not exist.");
  // Kept for the assertion and the log, because Bind moves the cursor.
  const int row = store.physArrayRowIndex;
  // Also catches a call made before the first FlagNewLLforPhysData, when the cursor is still
  // -9999.
  trutilities::ASSERT(row > 0 && row <= store.totNumOfRows, "0 < physArrayRowIndex <= totNumOfRows",
                      "This assertion is from MapTovralLayerPhys", true);
  Bind(store.physclAttribsArray, store.doWQ ? nullptr : &store.muAbsrpV, store.physArrayRowIndex, physView, absorpView,
       "physclAttribsArray");
  LogLine("MapTovralLayerPhys:  for physical attributes, layer " + I0(layerNum) + " is mapped to the physicals array");
  LogLine("       row number " + I0(row) + "   (i.e., to physclAttribsArray(" + I0(row) + ",:)");
  if (!store.doWQ) LogLine("       muAbsrpPtr for this layer is mapped to muAbsrpV(" + I0(row) + ",:)");
}

// Call once for each layer of the list, bottom first, to keep partners on equal rows. Without
// boundary-layer mixing this store has no rows, so the check in Bind rejects any cursor.
void MapTovralBBLPhys(PhysDataStore& store, float*& physView, float*& absorpView) {
  if (!store.physDataStoreExists) zlt::Stop("MapTovralBBLPhys:  physical params. data store does not exist.");
  const int row = store.targetRowNumBBL;
  Bind(store.physclAttribsArrayBBL, store.doWQ ? nullptr : &store.muAbsrpVBBL, store.targetRowNumBBL, physView,
       absorpView, "physclAttribsArrayBBL");
  LogLine("MapTovralBBLPhys:  mapped layer to targetRowNumBBL = " + I0(row));
  if (!store.doWQ) LogLine("       muAbsrpPtr for this layer is mapped to muAbsrpVBBL(" + I0(row) + ",:)");
}

// Has a cursor of its own, so mean, boundary-layer and internal layers may be mapped in any order
// among themselves, provided each kind goes from the bottom up.
void MapTovralInternalPhys(PhysDataStore& store, float*& physView, float*& absorpView) {
  if (!store.physDataStoreExists) zlt::Stop("MapTovralInternalPhys:  physical params. data store does not exist.");
  const int row = store.targetRowNumInternal;
  Bind(store.physclAttribsArrayInternal, store.doWQ ? nullptr : &store.muAbsrpVInternal, store.targetRowNumInternal,
       physView, absorpView, "physclAttribsArrayInternal");
  LogLine("MapTovralInternalPhys:  mapped layer to targetRowNumInternal = " + I0(row));
  if (!store.doWQ) LogLine("       muAbsrpPtr for this layer is mapped to muAbsrpVInternal(" + I0(row) + ",:)");
}

// The column spans all layer lists, with their pseudo-sediment rows and the unused rows above each
// surface.
trtypes::ColumnView PhysclColumnPtr(PhysDataStore& store, int attribute) {
  return store.physclAttribsArray.Column(attribute);
}

// Guards the gathering loops, which walk raw pointers with no test per row. Thicks_V sets the
// expected shape. The store may have more rows than the matrices, as only its first R rows are
// read. Each row needs one cell, or two with mixing, so nx = 1 stops when mixing is on.
void CheckMatricesForWQ(const PhysDataStore& store, const peluna_main::XZArray& Temps_V,
                        const peluna_main::XZArray& Sals_V, const peluna_main::XZArray& Thicks_V,
                        const peluna_main::XZArray& Areas_V, const peluna_main::XZArray& Vols_V) {
  const int R = Thicks_V.nz();
  const int nx = Thicks_V.nx();
  if (store.physclAttribsArray.rows() < R || Temps_V.nz() != R || Sals_V.nz() != R || Areas_V.nz() != R ||
      Vols_V.nz() != R || Temps_V.nx() != nx || Sals_V.nx() != nx || Areas_V.nx() != nx || Vols_V.nx() != nx ||
      nx < (store.doBBLMixing ? 2 : 1)) {
    zlt::Stop("GETATTRIBVALSFORWQCALCN:  the matrices do not match the physical data store");
  }
  // Tested only with mixing, since these stores are otherwise empty and would fail needlessly.
  if (store.doBBLMixing &&
      (store.physclAttribsArrayInternal.rows() < R || store.physclAttribsArrayBBL.rows() < R)) {
    zlt::Stop("GETATTRIBVALSFORWQCALCN:  the matrices do not match the physical data store");
  }
}

// Gathers every row with nothing done per row; matrices without rows return untouched, before the
// shape check. With mixing, partners of volume 30 and 10 under a mean area of 100 get areas 75 and
// 25, and a partner with no volume or no thickness gets zero thickness and area.
void GETATTRIBVALSFORWQCALCN(const PhysDataStore& store, peluna_main::XZArray& Temps_V, peluna_main::XZArray& Sals_V,
                             peluna_main::XZArray& Thicks_V, peluna_main::XZArray& Areas_V,
                             peluna_main::XZArray& Vols_V) {
  GatherForWQ(store, Temps_V, Sals_V, Thicks_V, Areas_V, Vols_V, [](std::size_t) {});
}

void OutputPhysDataStore(const PhysDataStore& store) {
  if (!store.physDataStoreExists) zlt::Stop("OutputPhysDataStore:  physical params. data store does not exist.");
  auto& log = zlt::RunLog();
  const int n = store.totNumOfRows;
  log << '\n';
  LogLine("OutputPhysDataStore:  Direct output of current contents of physclAttribsArray ---");
  // Columns are counted 1 to 13 here, standing for attributes 501 to 513.
  LogDetail("firstRow = " + I(1, 4) + "   lastRow = " + I(n, 5) + "   firstCol = " + I(1, 4) + "   lastCol = " +
         I(NumOfPhysAttribs, 5));
  for (int r = 1; r <= n; ++r) {
    LogLine("Physical params:  row = " + I(r, 5));
    FivePerLine(store.physclAttribsArray.Row(r), NumOfPhysAttribs, 1);
    log << '\n';
  }
  // Empty while water quality is on, because AllocatePhysDataStores fills it only with water
  // quality off.
  if (!store.muAbsrpV.empty()) {
    LogLine("Absorption Coefficient vector:  (read from l to r, top to bottom)");
    LogDetail("firstElmntNum = " + I(1, 4) + "   lastElmntNum = " + I(n, 5));
    FivePerLine(store.muAbsrpV.data(), static_cast<int>(store.muAbsrpV.size()), 1);
    log << '\n';
  }
  log << '\n';
}

}  // namespace physdatastruct
