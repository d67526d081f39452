// The layer: a horizontal slab of water of the lake model.
//
// A layer of a layer list owns none of its values: its fields view one row of
// the physical store (13 attributes), one absorption coefficient and, with
// water quality coupled, one row of the water-quality state and of the
// derived totals. The stores bind these views once, when the lake is built,
// and never re-aim them. Scratch layers (inflow and outflow aliquots, plume
// parcels, work copies) view storage of their own.
//
// Attribute numbers: 501 height of the top [m], 502 temperature [deg C],
// 503 salinity [mass fraction], 504 area [m2], 505 cumulative volume [m3],
// 506 centre-of-mass height [m], 507 density [kg m-3], 508 sigma-t
// [kg m-3], 509 thickness [m], 510 volume [m3], 511 mass [kg], 512 speed
// [m s-1], 513 gauge pressure [Pa]; 499 short-wave absorption coefficient
// [m-1]; 1..numWQ water-quality columns; numWQ+1..numWQ+numTots derived
// totals; 498 all columns mixed by volume concentration.
//
// Everything here runs inside the time step: attribute dispatch is integer
// arithmetic on the number, nothing allocates (only CreateLayerObj, called
// while the lake is built), and text is formatted only on the way to a stop
// or a report.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstring>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <vector>

namespace physdatastruct {
struct PhysDataStore;
}
namespace wqdatastruct {
struct WQDataStore;
}
namespace trforcingdata {
struct ForcingData;
}
namespace trsetupdata {
struct SetupData;
}
namespace trsimio {
struct SimFile;
}
namespace peluna {
struct Model;
}
namespace trutilities {
struct DensityMemo;
}

namespace layerclass {

inline constexpr int kNumPhysAttribs = 13;

struct Layer {
  float* PhysAttrib = nullptr;   // PhysAttrib[i - 1] is attribute 500 + i
  float* AbsorpCoeff = nullptr;  // attribute 499
  float* WQAttrib = nullptr;     // WQAttrib[j - 1] is water-quality column j
  float* TotsAttrib = nullptr;   // TotsAttrib[k - 1] is derived total k
  int numWQ = 0;
  int numTots = 0;
  std::unique_ptr<float[]> owned;  // the values of a scratch layer
};

// The layer's value of an attribute; an unknown number writes its report to
// the run log and stops.
float Value(const Layer& layer, int attribNum);
// Attribute 510, the layer's volume [m3].
inline float LAYERVOLUME(const Layer& layer) { return layer.PhysAttrib[9]; }

// ---- Attribute numbers ----------------------------------------------------
inline constexpr int kVolConcWQ = 498;   // every column mixed by volume (add, multiply)
inline constexpr int kAbsorpCoeff = 499; // [m-1]
inline constexpr int kHeight = 501;      // top of the layer [m]
inline constexpr int kTemp = 502;        // [deg C]
inline constexpr int kSalinity = 503;    // mass fraction (psu x 0.001)
inline constexpr int kArea = 504;        // [m2]
inline constexpr int kCumulVol = 505;    // [m3]
inline constexpr int kCofMHt = 506;      // centre-of-mass height [m]
inline constexpr int kDensity = 507;     // [kg m-3]
inline constexpr int kSigmaT = 508;      // density - 1000 [kg m-3]
inline constexpr int kThickness = 509;   // [m]
inline constexpr int kVolume = 510;      // [m3]
inline constexpr int kMass = 511;        // [kg]
inline constexpr int kSpeed = 512;       // [m s-1]
inline constexpr int kPressure = 513;    // gauge pressure at the centre of mass [Pa]

inline constexpr float kSpecificHeatH2O = 4185.8f;  // J kg-1 K-1
inline constexpr float kAtmosPressure_Pa = 101325.0f;

// Shape of the water-quality part of a layer: the counts of the coupled
// model, its extinction column and the columns the lake mixes by volume
// concentration. Without water quality every count is 0 and the column
// list is empty.
struct WQShape {
  bool coupled = false;            // the water-quality model is coupled
  int numWQ = 0;                   // state columns (NumOfWQAttribs)
  int numTots = 0;                 // derived totals (NumOfTotsAttribs)
  int colEXTC = 0;                 // extinction column, 1-based; 0 when absent
};

// A run of consecutive water-quality columns first .. first + count - 1
// (1-based).
struct ColumnRun {
  int first = 0;
  int count = 0;
};

// The water-quality columns mixed by volume concentration (1-based), the
// list the water-quality store keeps; empty without water quality. The store
// also keeps the list cut into runs of consecutive columns, so that the
// per-step loops over it work on contiguous blocks of a layer's row; a list
// given without its runs is worked column by column, with the same result.
class VolConcCols {
 public:
  VolConcCols() = default;
  VolConcCols(std::span<const int> cols, std::span<const ColumnRun> runs) : cols_(cols), runs_(runs) {
    if (runs.size() == 1) {
      oneRun_ = true;
      runLo_ = std::max(runs.front().first, 1);
      runHi_ = runs.front().first + runs.front().count - 1;
    }
  }
  // A bare list of column numbers (a vector, an array, a span).
  template <std::ranges::contiguous_range R>
    requires(!std::same_as<std::remove_cvref_t<R>, VolConcCols> &&
             std::same_as<std::ranges::range_value_t<R>, int>)
  VolConcCols(const R& cols) : cols_(std::ranges::data(cols), std::ranges::size(cols)) {}
  auto begin() const { return cols_.begin(); }
  auto end() const { return cols_.end(); }
  std::size_t size() const { return cols_.size(); }
  bool empty() const { return cols_.empty(); }
  std::span<const ColumnRun> runs() const { return runs_; }
  // The usual list is one run (the advected constituents side by side):
  // its bounds (the first column at least 1) are kept at hand.
  bool oneRun() const { return oneRun_; }
  int runLo() const { return runLo_; }
  int runHi() const { return runHi_; }
  // The columns of the one run that a row of numWQ columns holds, as a block
  // of the row: offset first (0-based) and count (0 when the run lies
  // outside the row). For a list that is one run.
  struct Block {
    int first = 0;
    int count = 0;
  };
  Block oneRunBlock(int numWQ) const {
    const int hi = std::min(runHi_, numWQ);
    return {runLo_ - 1, std::max(hi - runLo_ + 1, 0)};
  }

 private:
  std::span<const int> cols_;
  std::span<const ColumnRun> runs_;
  bool oneRun_ = false;
  int runLo_ = 0;
  int runHi_ = -1;
};

// The runs of consecutive columns of cols, in the list's order (set-up).
inline std::vector<ColumnRun> ColumnRuns(std::span<const int> cols) {
  std::vector<ColumnRun> runs;
  for (int col : cols) {
    if (!runs.empty() && col == runs.back().first + runs.back().count) {
      ++runs.back().count;
    } else {
      runs.push_back(ColumnRun{col, 1});
    }
  }
  return runs;
}

// Calls block(offset, count) for each block of consecutive columns of
// volConc that a row of numWQ columns holds (offset 0-based), in the list's
// order; columns outside 1..numWQ are passed over.
template <typename Block>
inline void ForEachVolConcBlock(const VolConcCols& volConc, int numWQ, Block&& block) {
  // One run is one block, without the walk over the runs.
  if (volConc.oneRun()) {
    const VolConcCols::Block b = volConc.oneRunBlock(numWQ);
    if (b.count > 0) block(b.first, b.count);
    return;
  }
  const std::span<const ColumnRun> runs = volConc.runs();
  if (runs.empty()) {
    for (int col : volConc) {
      if (col >= 1 && col <= numWQ) block(col - 1, 1);
    }
    return;
  }
  for (const ColumnRun& run : runs) {
    const int lo = std::max(run.first, 1);
    const int hi = std::min(run.first + run.count - 1, numWQ);
    if (lo <= hi) block(lo - 1, hi - lo + 1);
  }
}

// Calls column(k) for each column k of the block first .. first + count - 1
// (0-based, count at least 1). A block of up to three columns (the usual
// rows) is worked one column after the other without a loop: a loop that
// short costs more in its set-up than in its work.
template <typename Column>
inline void ForEachColumnOfBlock(int first, int count, Column&& column) {
  switch (count) {
    case 1:
      column(first);
      return;
    case 2:
      column(first);
      column(first + 1);
      return;
    case 3:
      column(first);
      column(first + 1);
      column(first + 2);
      return;
    default:
      for (int k = first; k < first + count; ++k) column(k);
  }
}

// Calls column(k) for each column k (0-based) of volConc that a row of numWQ
// columns holds, as ForEachVolConcBlock orders them, block by block
// (ForEachVolConcBlock hands on no empty block).
template <typename Column>
inline void ForEachVolConcColumn(const VolConcCols& volConc, int numWQ, Column&& column) {
  ForEachVolConcBlock(volConc, numWQ,
                      [&column](int first, int count) { ForEachColumnOfBlock(first, count, column); });
}

// ---- Predicates on attribute numbers --------------------------------------
inline bool ISA_PHYSICALATTRIBUTE(int n) { return n >= kHeight && n <= kPressure; }
inline bool ISA_WQATTRIBUTE(int n, int numWQ) { return n > 0 && n <= numWQ; }
inline bool ISA_TOTALSATTRIBUTE(int n, int numWQ, int numTots) {
  return n >= numWQ + 1 && n <= numWQ + numTots;
}
inline bool IS_SHORTWAVEABSORPCOEFF(int n) { return n == kAbsorpCoeff; }

// ---- Accessors ------------------------------------------------------------
inline float LAYERHEIGHT(const Layer& l) { return l.PhysAttrib[0]; }
inline float LAYERTEMPTURE(const Layer& l) { return l.PhysAttrib[1]; }
inline float LAYERSALINITY(const Layer& l) { return l.PhysAttrib[2]; }
inline float LAYERAREA(const Layer& l) { return l.PhysAttrib[3]; }
inline float LAYERCUMULVOL(const Layer& l) { return l.PhysAttrib[4]; }
inline float LAYERCOFMHT(const Layer& l) { return l.PhysAttrib[5]; }
inline float LAYERDENSITY(const Layer& l) { return l.PhysAttrib[6]; }
inline float LAYERTHICKNESS(const Layer& l) { return l.PhysAttrib[8]; }
inline float LAYERMASS(const Layer& l) { return l.PhysAttrib[10]; }
inline float LAYERSPEED(const Layer& l) { return l.PhysAttrib[11]; }
inline float LAYERPRESSURE(const Layer& l) { return l.PhysAttrib[12]; }
inline float LAYERSW_ABSRPCOEFF(const Layer& l) { return *l.AbsorpCoeff; }
inline float LAYERABSPRESSURE(const Layer& l) { return l.PhysAttrib[12] + kAtmosPressure_Pa; }

// ---- Change by number -----------------------------------------------------
// Physical numbers 501..513, water-quality columns 1..numWQ and 499; derived
// totals cannot be written. Set stops on any other number; AddValue reports
// it in the run log and changes nothing; MultiplyValue stops. 498 (add and
// multiply only) acts on every column of volConc.
// The physical numbers, written many times per layer and step, are handled
// here inline (a constant number folds to a plain store); every other number
// goes through the out-of-line forms.
void SetOther(Layer& layer, int attribNum, float value);
void AddOtherValue(Layer& layer, int attribNum, float increment, const VolConcCols& volConc);
void MultiplyOtherValue(Layer& layer, int attribNum, float factor, const VolConcCols& volConc);

inline void Set(Layer& layer, int attribNum, float value) {
  if (ISA_PHYSICALATTRIBUTE(attribNum)) {
    layer.PhysAttrib[attribNum - kHeight] = value;
  } else {
    SetOther(layer, attribNum, value);
  }
}
inline void AddValue(Layer& layer, int attribNum, float increment, const VolConcCols& volConc = {}) {
  if (ISA_PHYSICALATTRIBUTE(attribNum)) {
    layer.PhysAttrib[attribNum - kHeight] += increment;
  } else {
    AddOtherValue(layer, attribNum, increment, volConc);
  }
}
// op(value) on each volConc column the layer carries.
template <typename Op>
inline void ForEachVolConcValue(Layer& layer, const VolConcCols& volConc, Op op) {
  if (layer.WQAttrib == nullptr) return;
  float* c = layer.WQAttrib;
  ForEachVolConcColumn(volConc, layer.numWQ, [=](int k) { op(c[k]); });
}
// The volConc columns follow their water as it expands or contracts
// (heating, rain, evaporation): inline, as it runs for every layer and step.
inline void MultiplyValue(Layer& layer, int attribNum, float factor, const VolConcCols& volConc = {}) {
  if (ISA_PHYSICALATTRIBUTE(attribNum)) {
    layer.PhysAttrib[attribNum - kHeight] *= factor;
  } else if (attribNum == kVolConcWQ) {
    ForEachVolConcValue(layer, volConc, [factor](float& v) { v *= factor; });
  } else {
    MultiplyOtherValue(layer, attribNum, factor, volConc);
  }
}

// ---- Derived quantities (the layer's own volume when none is given) --------
float MASSOFH2O(const Layer& layer);              // kg of water
float MASSOFH2O(const Layer& layer, float vol_m3);
float MASSOFSALT(const Layer& layer);             // kg of salt
float MASSOFSALT(const Layer& layer, float vol_m3);
float MASSOFVOLUME(const Layer& layer, float vol_m3);  // kg
float THERMALENERGYOFVOLUME(const Layer& layer);  // J, relative to 0 deg C
float THERMALENERGYOFVOLUME(const Layer& layer, float vol_m3);

// ---- Bound layers (views onto the stores' rows) ---------------------------
// The stores a bound layer views; wq and wqModel are null without water
// quality.
struct LayerStores {
  physdatastruct::PhysDataStore& phys;
  wqdatastruct::WQDataStore* wq = nullptr;
  peluna::Model* wqModel = nullptr;
};
// Each takes the store's next row for the current layer list; with water
// quality coupled also the next water-quality row, whose extinction column
// becomes the absorption coefficient.
void NewLayer(const LayerStores& stores, Layer& layer, int layerNum);
void NewBBL(const LayerStores& stores, Layer& layer, int layerNum);
void NewInternal(const LayerStores& stores, Layer& layer, int layerNum);
// The shape of a scratch layer for the coupled water-quality model.
WQShape ScratchWQShape(const peluna::Model& wqModel);

// ---- Scratch layers and whole-layer operations ----------------------------
// Allocates and zeroes a scratch layer (set-up only). With water quality its
// absorption coefficient is the extinction column of its own water-quality
// vector.
void CreateLayerObj(Layer& layerObj, const WQShape& wq);
// Every attribute (physical, absorption, water quality, totals) set to value.
inline void INITIALISELAYEROBJ(Layer& layer, float value = 0.0f) {
  std::fill_n(layer.PhysAttrib, kNumPhysAttribs, value);
  *layer.AbsorpCoeff = value;
  if (layer.WQAttrib != nullptr) std::fill_n(layer.WQAttrib, layer.numWQ, value);
  if (layer.TotsAttrib != nullptr) std::fill_n(layer.TotsAttrib, layer.numTots, value);
}
// Copies the values (never the views) from source to target: the
// water-quality values, the physical attributes alone, or every value.
// The water-quality copy runs for nearly every layer of every step and its
// rows are short: inline, element by element (the target's extent decides,
// but never more than the source holds; rows of the stores never overlap).
inline void CopyValues(const float* source, float* target, int count) {
  if (source == target || count <= 0) return;
  // The usual row of four is one move.
  if (count == 4) {
    std::memcpy(target, source, 4 * sizeof(float));
    return;
  }
  // A long row (a model with many constituents) is one block copy.
  if (count > 8) {
    std::memcpy(target, source, sizeof(float) * static_cast<std::size_t>(count));
    return;
  }
  int k = 0;
  for (; count - k >= 4; k += 4) std::memcpy(target + k, source + k, 4 * sizeof(float));
  for (; k < count; ++k) target[k] = source[k];
}
inline void CopyWQValues(const Layer& source, Layer& target) {
  if (source.WQAttrib != nullptr && target.WQAttrib != nullptr) {
    CopyValues(source.WQAttrib, target.WQAttrib, std::min(source.numWQ, target.numWQ));
  }
  // Most models derive no totals: the counts are looked at first.
  if (source.numTots > 0 && target.numTots > 0 && source.TotsAttrib != nullptr && target.TotsAttrib != nullptr) {
    CopyValues(source.TotsAttrib, target.TotsAttrib, std::min(source.numTots, target.numTots));
  }
}
// The same out of line.
void COPYLAYERWQOBJ(const Layer& source, Layer& target);
// Layers are copied many times per step (every split and merge moves the
// layers above by a slot), so the copy is inline, water-quality values
// included: rows of the stores never overlap, and a layer copied onto
// itself is left as it is.
inline void CopyPhysAttribs(const Layer& source, Layer& target) {
  if (source.PhysAttrib != target.PhysAttrib) {
    std::memcpy(target.PhysAttrib, source.PhysAttrib, sizeof(float) * kNumPhysAttribs);
  }
}
inline void CopyLayerObj(const Layer& source, Layer& target) {
  CopyPhysAttribs(source, target);
  *target.AbsorpCoeff = *source.AbsorpCoeff;
  CopyWQValues(source, target);
}

// Fills a scratch layer with the forcing reader's next inflow record and
// returns its ordinal date in inflowDate. The reader serves the streams of a
// day in turn; streamNum takes no part in choosing the record.
void READINFLOWALIQUOT(trforcingdata::ForcingData& forcing, trsimio::SimFile& sim,
                       const trsetupdata::SetupData& setup, int streamNum, Layer& aliquot, int& inflowDate);

// Writes the layer to the run log (with a "---Layer n:" line when given).
void OUTPUTLAYER(const Layer& layer, std::optional<int> layerNum = std::nullopt);

// ---- Water transfer and mixing --------------------------------------------
// Temperature [deg C] and salinity of the mixture of two layers, by mass.
void CalcMixedTempAndSalinity(const Layer& layer1, const Layer& layer2, float& mixedTemp,
                              float& mixedSal);
// Moves transferVolume [m3] (the whole source when absent) from source into
// target: temperature and salinity mix by mass, the target's volume follows
// from its new mass and density at its pressure, the volConc columns mix by
// volume (and, withTotals, the derived totals). Mass, heat and salt are
// conserved; the target's geometry is left to the caller. (Optional
// arguments of the per-step routines are taken by reference: an optional
// passed by value is packed in a register through memory, which stalls.)
void TransferWater(Layer& source, Layer& target, const VolConcCols& volConc,
                   const std::optional<float>& transferVolume = std::nullopt, bool withTotals = false);
// The same with the target's density through a layer list's density memo.
void TransferWater(trutilities::DensityMemo& memo, Layer& source, Layer& target, const VolConcCols& volConc,
                   const std::optional<float>& transferVolume = std::nullopt, bool withTotals = false);
// Swaps volume [m3] between layers a and b as four TransferWater calls
// through two work layers emptied to zero (all values 0, no water quality)
// do it: from a and from b into the two work layers, then the one from b
// into a and the one from a into b. The water in between is kept in two
// parcels rather than in layers, which need no emptying; same values, same
// stops.
void ExchangeThroughParcels(trutilities::DensityMemo& memo, Layer& a, Layer& b, float volume);
// The same between layers with water quality, through work layers workA
// and workB that carry it: their constituents are emptied to zero and take
// those of the water on its way, mixed by volume (volConc) as the transfers
// mix them; their other values are left as they were.
void ExchangeThroughParcels(trutilities::DensityMemo& memo, Layer& a, Layer& b, float volume,
                            const VolConcCols& volConc, Layer& workA, Layer& workB);
// The target takes in all of the source's water as TransferWater does, but
// the source is left as it was: for a source about to be dropped, which
// need not be copied to be emptied.
void TakeInWholeLayer(trutilities::DensityMemo& memo, const Layer& source, Layer& target, const VolConcCols& volConc);
// layer2's volConc columns (and totals) become those of vol1 of layer1 mixed
// with vol2 of layer2 occupying combinedVol; layer1 is not changed. A
// mixture without volume takes layer1's values. Inline: it runs for every
// merge, transfer and partner rebuild, on rows of a few columns.
void CombineWQTotals(float combinedVol, float vol1, const Layer& layer1, float vol2, Layer& layer2);
// A block of count columns of two distinct rows: c2[k] becomes
// (vol1 * c1[k] + vol2 * c2[k]) / combinedVol; and a block scaled by
// factor. Out of line and built for the wide vector instructions too (the
// same operations per column, rounded alike): the rows of a model of many
// constituents are long, and every merge and split of the lake's layers
// mixes or scales each of them.
void MixColumnBlock(float* c2, const float* c1, float vol1, float vol2, float combinedVol, int count);
void ScaleColumnBlock(float* c, float factor, int count);
// Blocks at least this long go through the functions above; shorter ones
// (the usual rows of a few columns) are worked in line.
inline constexpr int kLongColumnBlock = 8;
// Layer 2's volConc columns become the mixture by volume of layer 1's
// (vol1) and its own (vol2) over combinedVol, or layer 1's where
// combinedVol is not above 0; with withTotals the derived totals as well.
// Out of line: the mixing loops of the hydrodynamic runs, which never call
// it, are not built around it.
void COMBINEWQATTRIBS(float combinedVol, float vol1, const Layer& layer1, float vol2, Layer& layer2,
                      const VolConcCols& volConc, bool withTotals = false);
// Rescales the volConc columns of two layers whose volumes changed from
// oldVol1 and oldVol2, so that each constituent's amount is kept.
void SPLITWQATTRIBS(float oldVol1, float oldVol2, Layer& layer1, Layer& layer2,
                    const VolConcCols& volConc);

}  // namespace layerclass
