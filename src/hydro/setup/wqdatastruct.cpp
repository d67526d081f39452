/*
 * Sets up the storage of the water quality state for the lake's layer lists and binds each layer
 * to a row of it. InstantiateWQDataStore runs once per store: it sizes the grid, starts the model
 * through the caller's function, checks the arrays the model allocated against its own counts, and
 * derives the column lists. After that, FlagNewLLforWQData opens each layer list by placing row
 * cursors in the store, and the three mapping functions hand out rows from them, counting down.
 * With BBL mixing the mean layers live in arrays of the store itself, otherwise in the model's
 * WQ3D. WQColumnPtr reads one attribute across the rows of whichever of the two holds the mean
 * layers.
 */
#include "hydro/setup/wqdatastruct.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"

namespace wqdatastruct {

namespace {

using ffmt::ES;
using ffmt::I;
using ffmt::I0;

using trtypes::LogLine;
using trtypes::LogDetail;
void MapperDetail(std::string_view text) { zlt::RunLog() << "        " << text << '\n'; }

// The line ends after every fifth value and after the last, so 7 values give lines of 5 and 2, and
// exactly 5 values give one line without an empty one after it. An empty span writes nothing, not
// even a line end.
void FivePerLine(std::span<const float> values) {
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < values.size(); ++i) {
    log << "   " << ES(values[i], 14, 6);
    if (i % 5 == 4 || i + 1 == values.size()) log << '\n';
  }
}

// Breaks lines as FivePerLine does, but after ten: 23 column numbers give lines of 10, 10 and 3.
void TenPerLine(std::span<const int> values) {
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < values.size(); ++i) {
    log << "    " << I(values[i], 3);
    if (i % 10 == 9 || i + 1 == values.size()) log << '\n';
  }
}

// Each list's values of an (L x N) array, list by list.
void ListByList(std::string_view heading, const peluna_main::XZArray& a) {
  // Both the lists and the rows of the array count from 1, while the buffer counts from 0. The
  // buffer is reused from list to list, as each pass overwrites all of it.
  LogDetail(heading);
  std::vector<float> row(static_cast<std::size_t>(a.nz()));
  for (int l = 1; l <= a.nx(); ++l) {
    LogDetail("For layerListNum = " + I0(l) + ":");
    for (int i = 1; i <= a.nz(); ++i) row[i - 1] = a(l, i);
    FivePerLine(row);
    zlt::RunLog() << '\n';
  }
}

// The fetch falls linearly with the row number, from the square root of the largest surface area
// in row 1 to 1/N of it in row N, which matches depths_V, where row 1 is also the largest. With
// bbl the second list gets the same values, so the array must then have at least two lists.
void SetupFetchVector(peluna_main::XZArray& fetches, const trsetupdata::SetupData& setup, float dz, bool bbl) {
  const int N = fetches.nz();
  const float maxHeight = static_cast<float>(N) * dz;
  const float maxSurfArea = trsetupdata::MAXSURFAREA(setup, 1);
  const float maxFetchDist = std::sqrt(maxSurfArea);
  fetches.Fill(0.0f);
  // In exact arithmetic dz cancels and this is maxFetchDist / N, but dz must not be zero, which
  // would give 0/0. For an area of 1.0E+06 m2 and N = 4 the distance is 1000 m and perRow 250 m,
  // so rows 1 to 4 get 1000, 750, 500 and 250 m.
  const float perRow = maxFetchDist * dz / maxHeight;
  for (int i = 1; i <= N; ++i) {
    fetches(1, i) = static_cast<float>(N - i + 1) * perRow;
    if (bbl) fetches(2, i) = fetches(1, i);
  }
  LogLine("SetupFetchVector: ----------");
  LogDetail("maxHeight = " + ES(maxHeight, 14, 6) + " m");
  LogDetail("MaxSurfaceArea() = " + ES(maxSurfArea, 14, 6) + " m^2" + "   maxFetchDist = " + ES(maxFetchDist, 14, 6) +
         " m");
  FivePerLine(fetches.values());
  zlt::RunLog() << '\n';
}

// Needs the column bounds and numTotsCols, so it runs only after InstantiateWQDataStore has read
// them from the model. Both arrays hold the rows of one layer list, stored row after row, which is
// the layout the offsets in Map and WQColumnPtr count on.
void AllocateWQDataStores(WQDataStore& store) {
  const int N = store.numOfPelunaRowsPerLL;
  const int first = store.firstColNumPELUNA;
  const int last = store.lastColNumPELUNA;
  const int ncols = last - first + 1;
  LogLine("AllocateWQDataStores:----------");
  LogDetail("totNumOfRows = " + I0(N));
  LogDetail("NumOfWQAttribs (= number of columns) = " + I0(ncols));
  // A negative column count would turn into a huge size in the unsigned product, hence the lower
  // limit of 0.
  store.WQAttribsArray.assign(static_cast<std::size_t>(N) * std::max(ncols, 0), 0.0f);
  LogDetail("low/upper bounds(WQAttribsArray) = " + I0(1) + "   " + I0(first) + "   " + I0(N) + "   " + I0(last) + "   ");
  // The totals are numbered on from the last attribute column, as the bounds logged below show,
  // but are stored in an array of their own that starts at offset 0.
  store.WQTotalsArray.assign(static_cast<std::size_t>(N) * store.numTotsCols, 0.0f);
  LogDetail("low/upper bounds(WQTotalsArray) = " + I0(1) + "   " + I0(last + 1) + "   " + I0(N) + "   " +
         I0(last + store.numTotsCols) + "   ");
}

// Does not return, so the checks that call it need no else branch: code after them may rely on the
// bound being right.
[[noreturn]] void BoundError(std::string_view explanation, std::string_view stopMessage) {
  LogDetail(explanation);
  zlt::Stop(stopMessage);
}

// Only Mean is told apart in Map, where it selects the store's own arrays under BBL mixing.
// Internal and BBL both take rows of WQ3D and differ just in the cursor and texts passed along
// with them.
enum class Target { Mean, Internal, BBL };

// Wording of one mapping function for the log and the stops. The condition is only text here: the
// test itself stands in Map, and the two have to be changed together.
struct MapperTexts {
  const char* heading;        // "  MapTovral...:  for WQ attributes, layer "
  const char* conditionText;
  const char* assertMessage;
  const char* noStoreStop;
};

const MapperTexts kMean = {"  MapTovralLayerWQ:  for WQ attributes, layer ", "0 < WQArrayRowIndex <= totNumOfTovralRows",
                           "MapTovralLayerWQ:  WQArrayRowIndex has gone out of bounds.",
                           "MapTovralLayer:  non-existent WQ data structure."};
const MapperTexts kInternal = {"  MapTovralInternalLayerWQ:  for WQ attributes, layer ",
                               "0 < WQArrayRowIndexInternal <= totNumOfTovralRows",
                               "MapTovralInternalLayerWQ:  WQArrayRowIndexInternal has gone out of bounds.",
                               "MapTovralLayer:  non-existent WQ data structure."};
const MapperTexts kBBL = {"  MapTovralBBLLayerWQ:  for WQ attributes, layer ", "0 < WQArrayRowIndexBBL <= totNumOfTovralRows",
                          "MapTovralBBLLayerWQ:  WQArrayRowIndexBBL has gone out of bounds.",
                          "MapTovralBBLLayer:  non-existent WQ data structure."};

// Binds the three views to the row the cursor stands on, then moves the cursor down one row. The
// row follows from the order of the calls alone; layerNum serves the log and marks the sediment
// when it is 0. With 3 wet rows and the cursor at 3, layers bound in the order 1, 2, 3 get rows 3,
// 2, 1, so the lowest layer has the smallest entry of depths_V.
void Map(WQDataStore& store, peluna::Model& wq, Target target, int& cursor, const MapperTexts& texts,
         float*& wqView, float*& absorpView, float*& totsView, int layerNum) {
  if (!store.WQdataStructExists) zlt::Stop(texts.noStoreStop);
  // Tested for the sediment layer too, although that takes no row. In the first list the cursor
  // reaches 0 once all its rows are given out, so layer 0 has to be bound before that. The upper
  // limit counts a sediment row per list and is therefore wider than the arrays; the row check
  // further down is the exact one.
  trutilities::ASSERT(cursor > 0 && cursor <= store.totNumOfTovralRows, texts.conditionText, texts.assertMessage, true);
  auto& log = zlt::RunLog();
  // All sediment layers share this one dummy row, so a value written through one of them shows in
  // the others. The absorption cell is separate here, not an element of the attribute vector as
  // for a wet layer. The cursor stays where it is.
  if (layerNum == 0) {
    wqView = store.pseudoSedLayerForWQ_V.data();
    absorpView = &store.pseudoSedLayerForAbsrpCoeff;
    totsView = store.pseudoSedLayerForTots_V.data();
    log << ' ' << texts.heading << I0(0) << " is mapped to\n";
    MapperDetail("the dummy (or pseudo-) sediment vector, 'pseudoSedLayerForWQ_V'");
    MapperDetail("muAbsrpPtr for this layer is mapped to the dummy");
    MapperDetail("cell, 'pseudoSedLayerForAbsrpCoeff'");
    MapperDetail("totsAttribsLayerPtr for this layer is mapped to the dummy");
    MapperDetail("(or pseudo-) sediment vector, 'pseudoSedLayerForTots_V'");
    return;
  }
  const int r = cursor;
  const bool own = target == Target::Mean && store.doBBLMixing;
  // The row is always checked while the layers are bound: a view outside
  // the state would be read and written for the whole run.
  const int rows = own ? store.numOfPelunaRowsPerLL : wq.WQ3D.a3d.rows();
  if (r < 1 || r > rows) trtypes::StoreIndexError(own ? "WQAttribsArray" : "WQ3D%a3d", r, 1, rows);
  // The row length of WQAttribsArray, which has to equal the one used to allocate it.
  const int ncols = store.lastColNumPELUNA - store.firstColNumPELUNA + 1;
  std::string arrayText;
  std::string absorpText;
  std::string totsText;
  if (own) {
    // Rows count from 1 and lie one after another: with 20 columns, row 3 starts at offset 40.
    wqView = store.WQAttribsArray.data() + static_cast<std::size_t>(r - 1) * ncols;
    totsView = store.WQTotalsArray.data() + static_cast<std::size_t>(r - 1) * store.numTotsCols;
    arrayText = "(i.e., to WQAttribsArray(";
    absorpText = "muAbsrpPtr for this layer is mapped to WQAttribsArray(";
    totsText = "totsAttribsLayerPtr for this layer is mapped to WQTotalsArray(";
  } else {
    // Row counts from 0, the cursor from 1.
    wqView = wq.WQ3D.a3d.Row(r - 1).data();
    totsView = wq.WQ3D.tot.Row(r - 1).data();
    arrayText = "(i.e., to WQ3D%a3d(";
    absorpText = "muAbsrpPtr for this layer is mapped to WQ3D%a3d(";
    totsText = "totsAttribsLayerPtr for this layer is mapped to WQ3D%tot(";
  }
  // colEXTC counts from 1. The view points into the row just bound, so a change through either
  // view is seen through the other.
  absorpView = wqView + (wq.cols.colEXTC - 1);
  log << ' ' << texts.heading << I0(layerNum) << " is mapped to the WQ array\n";
  MapperDetail("row number " + I0(r) + "   " + arrayText + I0(r) + ",:)");
  MapperDetail(absorpText + I0(r) + "," + I0(wq.cols.colEXTC) + ")");
  MapperDetail(totsText + I0(r) + ",:)");
  // Only a wet layer uses up a row.
  cursor -= 1;
}

}  // namespace

// Takes the arguments with which InstantiateWQDataStore calls its start function, so it can serve
// as that function. The configuration goes first and the initialisation with the grid second.
void StartWQModel(peluna::Model& wq, std::span<const std::string> wordSymbols, bool doBBLMixing, const WQGrid& grid) {
  peluna_main::WQ_configuration(wq, peluna_main::kDriverTOVRAL, wordSymbols, doBBLMixing);
  peluna_main::WQ_initial(wq, grid.xn, grid.yn, grid.zn, grid.DT, grid.start, grid.latitude, grid.altitude,
                          grid.depths, grid.fetches, grid.surfAreas, grid.deltaZs);
}

// The order of the steps matters: the sizes and the grid come before the start, the bounds are
// read from the arrays the start allocated, and the column lists and dummy rows depend on those
// bounds. For one basin with BBL mixing and 11 rows per list, N is 10, there are 2 lists, 22 rows
// counting sediment and 20 rows in the model.
void InstantiateWQDataStore(WQDataStore& store, peluna::Model& wq, const trsetupdata::SetupData& setup,
                            const pseudoconsts::PseudoConsts& pc, int startDay, int numOfBasins,
                            int numOfTovralRowsPerLL, float minLayerThickness,
                            std::span<const std::string> wordSymbols, const WQModelStart& start) {
  auto& log = zlt::RunLog();
  LogLine("InstantiateWQDataStore:-------------");
  LogDetail("startDay = " + I(startDay, 7, 7) + "   (ordinal date)");
  if (store.WQdataStructExists) {
    LogDetail("The water quality data structure module of TOVRAL ('WQdataStruct') has");
    LogDetail("has already been initialised. This is a programming error.");
    zlt::Stop("InstantiateWQDataStore:  WQ data structure already exists.");
  }
  store.doBBLMixing = pseudoconsts::DOBBLMIXING(pc);
  store.numOfTovralRowsPerLL = numOfTovralRowsPerLL;
  // One row less than the layers of a list, because the sediment layer is bound to the dummy
  // vectors and needs no row in the model.
  store.maxNumWetLayersPerLL = numOfTovralRowsPerLL - 1;
  // BBL mixing doubles the lists, giving each basin one for the internal layers and one for the
  // boundary layers; the mean layers then move to the store's own arrays.
  const int L = store.doBBLMixing ? 2 * numOfBasins : numOfBasins;
  store.numOfLayerLists = L;
  LogDetail("numOfBasins = " + I0(numOfBasins) + "   NUM_MEAN_LL_PER_BASIN = " + I0(NUM_MEAN_LL_PER_BASIN));

  const int N = store.maxNumWetLayersPerLL;
  store.numOfPelunaRowsPerLL = N;
  store.totNumOfTovralRows = L * numOfTovralRowsPerLL;
  store.totNumOfPelunaRows = L * N;
  LogDetail("numOfTovralRowsPerLL = " + I0(numOfTovralRowsPerLL) + "   totNumOfTovralRows = " +
         I0(store.totNumOfTovralRows));
  LogDetail("numOfPelunaRowsPerLL = " + I0(N) + "   totNumOfPelunaRows = " + I0(store.totNumOfPelunaRows));

  const float dz = minLayerThickness;
  store.depths_V = peluna_main::XZArray(L, N, 0.0f);
  for (int l = 1; l <= L; ++l) {
    // Falls from N * dz in row 1 to dz in row N: for N = 4 and dz = 0.5 the rows hold 2.0, 1.5,
    // 1.0 and 0.5.
    for (int i = 1; i <= N; ++i) store.depths_V(l, i) = static_cast<float>(N - i + 1) * dz;
  }
  peluna_main::XZArray surfAreas(L, N, 1.0f);
  peluna_main::XZArray fetches(L, N, 0.0f);
  SetupFetchVector(fetches, setup, dz, store.doBBLMixing);
  peluna_main::XZArray deltaZs(L, N, dz);  // y extent 1

  LogDetail("numOfLayerLists = " + I0(L) + "   totNumLayersPerLL = " + I0(numOfTovralRowsPerLL));
  LogDetail("SimTimeStep() = " + I0(trsetupdata::SimTimeStep(setup)) + "  [s]");
  log << '\n';
  ListByList("depths_V:  (index low to high: left to right, top to bottom)", store.depths_V);
  ListByList("surfAreas_V:  (index low to high: left to right, top to bottom)", surfAreas);
  ListByList("deltaZs_V:  (column major output across the page)", deltaZs);

  // The members are filled by position, and several neighbours share a type, so a swap such as L
  // with numOfBasins would still compile.
  const WQGrid grid{L, numOfBasins, N, static_cast<float>(trsetupdata::SimTimeStep(setup)),
                    static_cast<float>(startDay), trsetupdata::LAKELATITUDE_DEG(setup),
                    trsetupdata::LAKEELEVABOVESEALEVEL(setup), store.depths_V, fetches, surfAreas, deltaZs};
  // Has to leave WQ3D allocated, since everything below reads its dimensions.
  start(wq, wordSymbols, store.doBBLMixing, grid);
  store.WQdataStructExists = true;
  log << '\n';
  LogDetail("Returned from WQ_initial");

  // Bounds of the state as the model allocated it (an empty dimension reads
  // as lower bound 1, upper bound 0).
  store.firstRowNumPELUNA = 1;
  LogDetail("firstRowNumPELUNA (= LBOUND(WQ3D%a3d, DIM = 1)) = " + I0(store.firstRowNumPELUNA));
  if (store.firstRowNumPELUNA != WQ_LOWER_ROW_INDX_LIM) {
    BoundError("lower row bound of WQ array /= WQ_LOWER_ROW_INDX_LIM", "InstantiateWQDataStore:  lower limit error for WQ array");
  }
  store.lastRowNumPELUNA = wq.WQ3D.a3d.rows();
  LogDetail("lastRowNumPELUNA  (= UBOUND(WQ3D%a3d, DIM = 1)) = " + I0(store.lastRowNumPELUNA));
  // Equality stops as well: with the lower limit at 1, a state of a single row is refused just
  // like an empty one.
  if (store.lastRowNumPELUNA <= WQ_LOWER_ROW_INDX_LIM) {
    BoundError("upper row bound of WQ array <= WQ_LOWER_ROW_INDX_LIM", "InstantiateWQDataStore:  upper limit error for WQ array");
  }
  store.firstColNumPELUNA = 1;
  LogDetail("firstColNumPELUNA (= LBOUND(WQ3D%a3d, DIM = 2)) = " + I0(store.firstColNumPELUNA));
  if (store.firstColNumPELUNA != WQ_LOWER_COL_INDX_LIM) {
    BoundError("lower column bound of WQ array /= WQ_LOWER_COL_INDX_LIM", "InstantiateWQDataStore:  lower limit error for WQ array");
  }
  store.lastColNumPELUNA = wq.WQ3D.a3d.cols();
  LogDetail("lastColNumPELUNA  (= UBOUND(WQ3D%a3d, DIM = 2)) = " + I0(store.lastColNumPELUNA));
  if (store.lastColNumPELUNA < WQ_LOWER_COL_INDX_LIM || store.lastColNumPELUNA > WQ_UPPER_COL_INDX_LIM) {
    LogDetail("upper column bound of WQ array < WQ_LOWER_COL_INDX_LIM   OR");
    BoundError("upper column bound of WQ array > WQ_UPPER_COL_INDX_LIM", "InstantiateWQDataStore:  upper limit error for WQ array");
  }
  LogDetail("max. total number of wet rows (= maxNumWetLayersPerLL * numOfLayerLists) = " +
         I0(store.maxNumWetLayersPerLL * L));
  // The cursors are computed from N and the list number, so they hit the right rows only if the
  // model allocated exactly L * N of them.
  trutilities::ASSERT(store.totNumOfPelunaRows == wq.WQ3D.a3d.rows(), "totNumOfPelunaRows == ngrids",
                      "InstantiateWQDataStore:  number of grids calc. by TOVRAL PELUNA differ.", true);

  const int numWQ = trsetupdata::NumOfWQAttribs(wq);
  store.numTotsCols = trsetupdata::NumOfTotsAttribs(wq);
  LogDetail("number of 3D WQ attribs:  NumOfWQAttribs = " + I0(numWQ));
  LogDetail("NumOfTotsAttribs = " + I0(store.numTotsCols) + "   DoCalcTotsAttribs = " +
         ffmt::L(trsetupdata::DoCalcTotsAttribs(wq), 1));
  // Column numbers serve directly as offsets into a row, which works only when the attributes fill
  // the columns without a gap.
  if (numWQ != store.lastColNumPELUNA - store.firstColNumPELUNA + 1) {
    BoundError("NumOfWQAttribs does not equal  (lastColNumPELUNA - firstColNumPELUNA + 1)",
               "InstantiateWQDataStore:  PELUNA column numbers aren't contiguous");
  }

  std::vector<int> advected;
  // Zero entries name no column, as columns count from 1: a list of 3, 0, 7 gives 3, 7.
  for (int col : wq.cols.transportList) {
    if (col != 0) advected.push_back(col);
  }
  const int numAdvected = static_cast<int>(advected.size());
  LogDetail("numOfWQAdvectedAttribs = " + I0(numAdvected));
  LogDetail("number of WQ indices for advection:    numOfWQAdvectedAttribs = " + I0(numAdvected));
  LogDetail("Indices (WQ col. nums) of advected WQ attribs:  WQ_AdvectedIndicesV");
  TenPerLine(advected);

  // No advected column has the number 0, so the filter below drops nothing.
  store.pH_ColNum = 0;
  store.pHIsSimulated = false;
  LogDetail("pH is not simulated.");

  // Equal to the advected count only while pH_ColNum matches none of those columns. Were it set to
  // one of them, the filter would keep one fewer, the last entry would stay 0, and the assertion
  // below would stop the run.
  const int numVolConc = numAdvected;
  LogDetail("number of WQ indices mixed via volume concentration = " + I0(numVolConc));
  store.WQ_VolConcIndicesV.assign(static_cast<std::size_t>(numVolConc), 0);
  int concCntr = 0;
  for (int col : advected) {
    if (col != store.pH_ColNum) store.WQ_VolConcIndicesV[concCntr++] = col;
  }
  // Derived from the index list, so it has to be built again whenever that list changes.
  store.WQ_VolConcRunsV = layerclass::ColumnRuns(store.WQ_VolConcIndicesV);
  LogDetail("Indices (WQ col. nums) of mix via volume conc. WQ attribs:  WQ_VolConcIndicesV");
  TenPerLine(store.WQ_VolConcIndicesV);
  trutilities::ASSERT(concCntr == numVolConc, "concCntr == numOfWQVolConcAttribs",
                      "InstantiateWQDataStore:  mismatch between length of WQ_VolConcIndicesV and number of attribs to "
                      "be mixed via concentration.",
                      true);

  // As long as a wet layer's row, so that code running over all columns can treat a sediment
  // layer's view like any other.
  store.pseudoSedLayerForWQ_V.assign(static_cast<std::size_t>(numWQ), 0.0f);
  LogDetail("The dummy sediment layer 'pseudoSedLayerForWQ_V'");
  LogDetail("has been allocated and initialised to " + ES(0.0, 14, 6));
  store.pseudoSedLayerForTots_V.assign(static_cast<std::size_t>(store.numTotsCols), 0.0f);
  LogDetail("The dummy sediment layer 'pseudoSedLayerForTots_V' has");
  LogDetail("been allocated and initialised to " + ES(0.0, 14, 6));

  if (store.doBBLMixing) AllocateWQDataStores(store);
  log << " -------\n\n";
}

// Call once per layer list, before its first layer is bound. Each cursor is set to the last row of
// its block, from where Map counts down: with 10 rows per list and thisLLNum at 1, the second list
// starts at row 20. A call too many skips a whole block.
void FlagNewLLforWQData(WQDataStore& store) {
  if (!store.WQdataStructExists) zlt::Stop("FlagNewLLforWQData:  WQ parameters data structure does not exist.");
  const int n = store.thisLLNum + 1;
  const int N = store.numOfPelunaRowsPerLL;
  store.WQArrayRowIndex = n * N + store.firstRowNumPELUNA - 1;
  if (store.doBBLMixing) {
    // In the first list, with N = 10, the internal layers start at row 10 and go down to 1, and
    // the boundary layers start at 20 and go down to 11.
    store.WQArrayRowIndexBBL = 2 * n * N + store.firstRowNumPELUNA - 1;
    store.WQArrayRowIndexInternal = n * N + store.firstRowNumPELUNA - 1;
  }
  LogLine("FlagNewLLforWQData:---------");
  LogDetail("thisLLNum = " + I0(n) + "   WQArrayRowIndex = " + I0(store.WQArrayRowIndex));
  store.thisLLNum = n;
}

void MapTovralLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                      float*& totsView, int layerNum) {
  Map(store, wq, Target::Mean, store.WQArrayRowIndex, kMean, wqView, absorpView, totsView, layerNum);
}

// FlagNewLLforWQData sets this cursor only under BBL mixing, and the same holds for the cursor of
// the boundary layers.
void MapTovralInternalLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                              float*& totsView, int layerNum) {
  Map(store, wq, Target::Internal, store.WQArrayRowIndexInternal, kInternal, wqView, absorpView, totsView, layerNum);
}

void MapTovralBBLLayerWQ(WQDataStore& store, peluna::Model& wq, float*& wqView, float*& absorpView,
                         float*& totsView, int layerNum) {
  Map(store, wq, Target::BBL, store.WQArrayRowIndexBBL, kBBL, wqView, absorpView, totsView, layerNum);
}

// Column numbers run through the attributes and on into the totals: with columns 1 to 20 and 5
// totals, number 23 is the third total, at offset 2 of a totals row. The view starts at that cell
// of the first row and is given the row length to get from row to row. Without BBL mixing it
// covers the rows of all lists in WQ3D, with it the N mean rows of the store.
trtypes::ColumnView WQColumnPtr(WQDataStore& store, peluna::Model& wq, int columnNum) {
  const int lowest = LowestWQColumnNum(store);
  const int highest = HighestWQColumnNum(store);
  trutilities::ASSERT(columnNum >= lowest && columnNum <= highest + store.numTotsCols,
                      "LowestWQColumnNum <= columnNum <= HighestWQColumnNum() + NumOfTotsAttribs()",
                      "WQColumnPtr:  provided columnNum is out of range.", true);
  const int ncols = highest - lowest + 1;
  if (!store.doBBLMixing) {
    auto& s = wq.WQ3D;
    if (columnNum <= highest) return trtypes::ColumnView(s.a3d.data() + (columnNum - 1), s.a3d.rows(), s.a3d.cols());
    return trtypes::ColumnView(s.tot.data() + (columnNum - s.a3d.cols() - 1), s.tot.rows(), s.tot.cols());
  }
  const int N = store.numOfPelunaRowsPerLL;
  if (columnNum <= highest) return trtypes::ColumnView(store.WQAttribsArray.data() + (columnNum - lowest), N, ncols);
  return trtypes::ColumnView(store.WQTotalsArray.data() + (columnNum - highest - 1), N, store.numTotsCols);
}

}  // namespace wqdatastruct
