// Helpers shared by the layer-list sources; not part of the module's
// interface.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass::detail {

inline layerclass::Layer& L(LayerList& thisLL, int i) { return thisLL.Layer[static_cast<std::size_t>(i)]; }
inline const layerclass::Layer& L(const LayerList& thisLL, int i) {
  return thisLL.Layer[static_cast<std::size_t>(i)];
}
inline layerclass::Layer& BBL(LayerList& thisLL, int i) { return thisLL.BBL[static_cast<std::size_t>(i)]; }
inline layerclass::Layer& Internal(LayerList& thisLL, int i) {
  return thisLL.Internal[static_cast<std::size_t>(i)];
}

inline bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The density of water (S, T) at pressure P. Water that is the same to the
// bit as a layer's whose density `known` was just worked out at the same
// pressure takes that density: within the equation's range it comes without
// a report, so working it out again would only give the same value.
inline float DensityOfSameWater(const LayerList& thisLL, bool sameWater, float S, float T, float P, float known) {
  return sameWater && trutilities::InFormulaRange(S, T, P) ? known : trutilities::Density(thisLL.densityMemo, S, T, P);
}

// Bits of LayerList::slotsInBlock: the lists whose slots view consecutive
// rows of their stores, slot i + 1 the row just before slot i's.
inline constexpr int kMeanSlotsInBlock = 1;
inline constexpr int kBBLSlotsInBlock = 2;
inline constexpr int kInternalSlotsInBlock = 4;
// LayerList::slotsInBlock, looked at first if it is not yet known.
int LookAtSlotsInBlock(LayerList& thisLL);
inline int SlotsInBlock(LayerList& thisLL) {
  return thisLL.slotsInBlock >= 0 ? thisLL.slotsInBlock : LookAtSlotsInBlock(thisLL);
}
// LayerList::rowsInBlock, looked at first if it is not yet known.
inline int RowsInBlock(LayerList& thisLL) {
  if (thisLL.slotsInBlock < 0) LookAtSlotsInBlock(thisLL);
  return thisLL.rowsInBlock;
}

// One layer's values into another slot of its list: CopyLayerObj without
// its self-copy test (two slots of a list never view the same row), and the
// water-quality copy only where the source carries values to copy.
inline void CopySlot(const layerclass::Layer& source, layerclass::Layer& target) {
  std::memcpy(target.PhysAttrib, source.PhysAttrib, sizeof(float) * layerclass::kNumPhysAttribs);
  *target.AbsorpCoeff = *source.AbsorpCoeff;
  if (source.WQAttrib != nullptr || source.numTots > 0) layerclass::CopyWQValues(source, target);
}

// With bottom-boundary-layer mixing slot i of the three lists describes one
// height band, so the three counts must stay equal. The test build checks
// this after every split, merge and deletion and stops, naming the routine,
// as soon as they differ; a release build leaves the check out.
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
void CheckPartnerCounts(const LayerList& thisLL, std::string_view routine);
#else
inline void CheckPartnerCounts(const LayerList&, std::string_view) {}
#endif

// Where the values of slot i of a list lie: through the slot's views, or
// (RowBlock), for a list whose slots view consecutive rows of their store
// (slot i + 1 the row just before slot i's, and likewise for the absorption
// coefficients), from slot 0's row by the slot's number, without reading
// the slot.
struct SlotViews {
  layerclass::Layer* slots;
  template <std::integral I>
  float* Row(I i) const {
    return slots[i].PhysAttrib;
  }
  template <std::integral I>
  float* Mu(I i) const {
    return slots[i].AbsorpCoeff;
  }
  template <std::integral I>
  layerclass::Layer& Slot(I i) const {
    return slots[i];
  }
};
struct RowBlock {
  float* row0;
  float* mu0;
  explicit RowBlock(const layerclass::Layer& slot0) : row0(slot0.PhysAttrib), mu0(slot0.AbsorpCoeff) {}
  template <std::integral I>
  float* Row(I i) const {
    return row0 - static_cast<std::ptrdiff_t>(i) * layerclass::kNumPhysAttribs;
  }
  template <std::integral I>
  float* Mu(I i) const {
    return mu0 - static_cast<std::ptrdiff_t>(i);
  }
};
// The same for the slots from 1 up of a list whose slots view blocks of
// physical and water-quality rows (LayerList::wqRowsInBlock): slot i's rows
// from slot 1's by the slot's number, its absorption coefficient a column
// of its water-quality row.
struct WQRowBlock {
  float* row1;
  float* wq1;
  std::ptrdiff_t mu;
  std::ptrdiff_t numWQ;
  explicit WQRowBlock(const layerclass::Layer& slot1)
      : row1(slot1.PhysAttrib), wq1(slot1.WQAttrib), mu(slot1.AbsorpCoeff - slot1.WQAttrib), numWQ(slot1.numWQ) {}
  template <std::integral I>
  float* Row(I i) const {
    return row1 - (static_cast<std::ptrdiff_t>(i) - 1) * layerclass::kNumPhysAttribs;
  }
  template <std::integral I>
  float* WQ(I i) const {
    return wq1 - (static_cast<std::ptrdiff_t>(i) - 1) * numWQ;
  }
  template <std::integral I>
  float* Mu(I i) const {
    return WQ(i) + mu;
  }
};

// One band's rows in the three lists where each list's slots view a block
// of store rows (slot i + 1 views the row just before slot i's): the rows of
// the slot it stands at, moved from slot to slot as a split opens a slot or
// a deletion closes one.
struct BandRowsInBlocks {
  static constexpr std::ptrdiff_t kRow = layerclass::kNumPhysAttribs;
  float* mean;
  float* meanMu;
  float* bbl;
  float* bblMu;
  float* internal;
  float* internalMu;
  BandRowsInBlocks(LayerList& thisLL, std::size_t slot)
      : mean(thisLL.Layer[slot].PhysAttrib),
        meanMu(thisLL.Layer[slot].AbsorpCoeff),
        bbl(thisLL.BBL[slot].PhysAttrib),
        bblMu(thisLL.BBL[slot].AbsorpCoeff),
        internal(thisLL.Internal[slot].PhysAttrib),
        internalMu(thisLL.Internal[slot].AbsorpCoeff) {}
  // The three rows `to` slots above this one take those `from` slots above.
  void Copy(std::ptrdiff_t to, std::ptrdiff_t from) {
    std::memcpy(mean - to * kRow, mean - from * kRow, sizeof(float) * kRow);
    meanMu[-to] = meanMu[-from];
    std::memcpy(bbl - to * kRow, bbl - from * kRow, sizeof(float) * kRow);
    bblMu[-to] = bblMu[-from];
    std::memcpy(internal - to * kRow, internal - from * kRow, sizeof(float) * kRow);
    internalMu[-to] = internalMu[-from];
  }
  // Stands `slots` slots higher (lower for a negative count).
  void Up(std::ptrdiff_t slots) {
    mean -= slots * kRow;
    bbl -= slots * kRow;
    internal -= slots * kRow;
    meanMu -= slots;
    bblMu -= slots;
    internalMu -= slots;
  }
};

// Opens slot n + 1 of the mean list and, with bottom-boundary-layer mixing,
// of both partner lists for a split of layer n: the layers from n up move
// one slot up, so that each new slot starts as a copy of slot n. The same as
// CREATENEWLAYER(n + 1), CREATENEWBBL(n + 1) and CREATENEWINTERNAL(n + 1),
// each followed by a copy of slot n into the new slot, in one pass.
void OpenSplitSlot(LayerList& thisLL, int n);
// OpenSplitSlot's usual case, in line for the split: with room in the lists,
// bottom-boundary-layer mixing, the three lists holding one count and each
// viewing a block of rows, a band's three rows move up together, the top
// band first, with its slot's last look-up, and true is returned. Any other
// list is left as it was, and false returned.
inline bool OpenSplitSlotInBlocks(LayerList& thisLL, int n) {
  constexpr int kAllInBlock = kMeanSlotsInBlock | kBBLSlotsInBlock | kInternalSlotsInBlock;
  const int top = thisLL.NumWetLayers;
  if (top >= thisLL.MaxNumWetLayers || !thisLL.doBBL || SlotsInBlock(thisLL) != kAllInBlock || n > top ||
      thisLL.NumWetBBLs != top || thisLL.NumWetInternals != top || top > thisLL.topToOpenInBlocks) {
    return false;
  }
  BandRowsInBlocks rows(thisLL, static_cast<std::size_t>(top));
  morphclass::LookupMemo::HtArea* const memo = thisLL.morphSlot_V.data();
  for (int i = top; i >= n; --i) {
    rows.Copy(1, 0);
    memo[i + 1] = memo[i];
    rows.Up(-1);
  }
  ++thisLL.NumWetLayers;
  if (thisLL.NumWetLayers > thisLL.TopSlotSinceGather) thisLL.TopSlotSinceGather = thisLL.NumWetLayers;
  ++thisLL.NumWetBBLs;
  ++thisLL.NumWetInternals;
  return true;
}
// Mean layer layerNum and, with bottom-boundary-layer mixing, its two
// partners leave their lists (anyCount lets the last layer go).
void DeleteLayerAndPartners(LayerList& thisLL, int layerNum, bool anyCount = false);
// Whether slot layerNum of the three lists can leave them in one pass, as
// DeleteLayerSlotsInBlocks does: with bottom-boundary-layer mixing, the
// three lists holding one count of two or more and each viewing a block of
// rows, and a wet layer below the top. Nothing then stops or reports.
inline bool LayerSlotsLeaveInBlocks(LayerList& thisLL, int layerNum) {
  constexpr int kAllInBlock = kMeanSlotsInBlock | kBBLSlotsInBlock | kInternalSlotsInBlock;
  const int top = thisLL.NumWetLayers;
  return thisLL.doBBL && layerNum >= BOTTOM_LAYER_NUM && layerNum < top && thisLL.NumWetBBLs == top &&
         thisLL.NumWetInternals == top && SlotsInBlock(thisLL) == kAllInBlock;
}
// DeleteMeanLayer, then DeleteAncilliaryLayer of both partner lists, for a
// layer where LayerSlotsLeaveInBlocks holds: the three rows of each band
// above it move down together, the lowest band first.
void DeleteLayerSlotsInBlocks(LayerList& thisLL, int layerNum);
// Mean layer upperLayerNum is combined into the layer below it, and so are
// its partners.
void CombineLayerAndPartners(LayerList& thisLL, int upperLayerNum,
                             const std::optional<float>& centroidHt = std::nullopt);

// Densities and heights of the slots of a list as they were before a run of
// combinations: a combination touches only its lower slot and those above,
// so each slot's values are kept just before it is first touched, and the
// slots below `lowest` still hold theirs in the list.
struct FormerLayers {
  float* rho = nullptr;  // kg m-3, entries lowest.. of slots 0..NumWetLayers
  float* ht = nullptr;   // m, likewise
  int lowest = 0;        // the lowest slot kept: NumWetLayers + 1 until the first combination
  void KeepFrom(const LayerList& thisLL, int slot) {
    for (int i = slot; i < lowest; ++i) {
      rho[i] = layerclass::LAYERDENSITY(L(thisLL, i));
      ht[i] = layerclass::LAYERHEIGHT(L(thisLL, i));
    }
    if (slot < lowest) lowest = slot;
  }
  float Density(const LayerList& thisLL, int i) const {
    return i >= lowest ? rho[i] : layerclass::LAYERDENSITY(L(thisLL, i));
  }
  float Height(const LayerList& thisLL, int i) const {
    return i >= lowest ? ht[i] : layerclass::LAYERHEIGHT(L(thisLL, i));
  }
};

// Layers LayerNumber tries from the surface down before it bisects.
inline constexpr int kTopLayersTried = 4;
// LayerNumber's first try, for a height inside the water: the top layers
// (wet layers down to top) from the surface down. True with i the lowest
// layer whose top is at or above the height; false with i the lowest layer
// tried, when the height lies below it (the layers under i hold it).
inline bool TopLayerHolding(const layerclass::Layer* layers, int top, float height, int& i) {
  const int lowestTried = std::max(BOTTOM_LAYER_NUM, top - kTopLayersTried);
  i = top;
  while (i > lowestTried && layerclass::LAYERHEIGHT(layers[i - 1]) >= height) --i;
  return !(i > BOTTOM_LAYER_NUM && layerclass::LAYERHEIGHT(layers[i - 1]) >= height);
}
// LayerNumber(thisLL, height), in line for a height that mostly lies in the
// top few layers (the regrid's first cut): those are tried as LayerNumber
// tries them, and any other height is handed to it (so is a height outside
// the water, which it reports).
inline int LayerNumberNearTop(const LayerList& thisLL, float height) {
  const layerclass::Layer* const layers = thisLL.Layer.data();
  const int top = thisLL.NumWetLayers;
  int i = 0;
  if (!(height >= 0.0f && height <= layerclass::LAYERHEIGHT(layers[top])) || !TopLayerHolding(layers, top, height, i)) {
    return LayerNumber(thisLL, height);
  }
  return i;
}

// LayerNumber(thisLL, height) for a caller that keeps a wet layer `from`
// that held its height at an earlier step: only the layers from `from` down,
// or up from it to the one holding the height, are looked at. Any other
// `from` is answered by LayerNumber (so is a height outside the water, which
// it reports, or not a number). In line: the callers ask every step, and
// mostly `from` itself or a layer next to it holds the height.
inline int LayerNumberFrom(const LayerList& thisLL, float height, int from) {
  const layerclass::Layer* const layers = thisLL.Layer.data();
  const int n = thisLL.NumWetLayers;
  const float surfHeight = layerclass::LAYERHEIGHT(layers[n]);
  if (height < 0.0f || height > surfHeight || from < BOTTOM_LAYER_NUM || from > n) {
    return LayerNumber(thisLL, height);
  }
  // The tops never decrease upward, so the layer sought is the lowest whose
  // top is at or above the height: `from` or one below it, or one above it.
  int i = from;
  if (!(layerclass::LAYERHEIGHT(layers[from]) >= height)) {
    if (!(layerclass::LAYERHEIGHT(layers[from]) < height)) return LayerNumber(thisLL, height);
    while (i < n && layerclass::LAYERHEIGHT(layers[i]) < height) ++i;
    return i;
  }
  while (i > BOTTOM_LAYER_NUM && layerclass::LAYERHEIGHT(layers[i - 1]) >= height) --i;
  return i;
}

// LayerNumberFrom for a caller whose `from` is a wet layer and whose height
// is positive or not a number (the regrid's later cuts, from the layer that
// held the last one): the tests those make sure of are left out.
inline int LayerNumberFromWet(const LayerList& thisLL, float height, int from) {
  const layerclass::Layer* const layers = thisLL.Layer.data();
  if (height > layerclass::LAYERHEIGHT(layers[thisLL.NumWetLayers]) ||
      !(layerclass::LAYERHEIGHT(layers[from]) >= height)) {
    return LayerNumber(thisLL, height);
  }
  int i = from;
  while (i > BOTTOM_LAYER_NUM && layerclass::LAYERHEIGHT(layers[i - 1]) >= height) --i;
  return i;
}

// The cumulative volume [m3] at the bottom of the last layer a caller's
// splits cut, kept across the splits of one caller.
struct KeptBottom {
  bool valid = false;
  float height = 0.0f;   // m
  float cumulVol = 0.0f;  // m3, from the morphometry at that height
};
// Split(thisLL, n, splitHt) for a caller that already knows the layer that
// holds splitHt: holderLayerNum must be LayerNumber(thisLL, splitHt), and
// splitHt must lie inside the water, above 0 and below the surface (the
// test build stops on any other height, as Split does; a release build
// trusts the caller). With kept, a bottom met again is not looked up again.
void SplitHeldLayer(LayerList& thisLL, int holderLayerNum, float splitHt, KeptBottom* kept = nullptr);

// The combining part of StabiliseLayers, without its geometry refresh:
// returns the lowest slot whose layer changed (NumWetLayers + 1 when the
// list was stable). A caller whose geometry was up to date before refreshes
// it from that slot up and gets what StabiliseLayers gives. With `former`
// given, the slots keep their values there before they change.
int CombineUnstableLayers(LayerList& thisLL, FormerLayers* former = nullptr);

// Texts of a squared-buoyancy-frequency routine's reports.
struct BuoyFreqTexts {
  std::string_view outOfBounds;  // first line of the interface-out-of-range report
  std::string_view outOfBoundsStop;
  std::string_view negative;     // start of the negative-value line, before the value
  std::string_view negativeEnd;  // after the value
  std::string_view fatal;        // second line when the centres of mass are out of order
  std::string_view fatalStop;
};
// Squared buoyancy frequency [s-2] of the interface between mean layers k
// and k + 1 from their densities and centres of mass; an unstable interface
// is reported and counts as unstratified (0).
float BuoyancyFreqSq(const LayerList& thisLL, int k, const BuoyFreqTexts& texts);
// Nsq_V filled with BuoyancyFreqSq of each interface of the wet layers, in
// order from the bottom up, and zeros elsewhere; returns the largest (0 when
// there is none, and a value that is not a number passed over). A stable
// interface is worked out in line; only an unstable one, to be reported, is
// handed to BuoyancyFreqSq.
float FillBuoyancyFreqsSq(LayerList& thisLL, const BuoyFreqTexts& texts);

// A layer's geometry as its look-up gives it (slot): its cumulative volume,
// top, area and thickness above the layer below's top, belowHeight.
// Returns the top.
[[gnu::always_inline]] inline float SetLayerGeometry(float* attribs, float cumulVol,
                                                     const morphclass::LookupMemo::HtArea& slot, float belowHeight) {
  using layerclass::kHeight;
  const float height = slot.ht;
  attribs[layerclass::kCumulVol - kHeight] = cumulVol;
  attribs[kHeight - kHeight] = height;
  attribs[layerclass::kArea - kHeight] = slot.area;
  attribs[layerclass::kThickness - kHeight] = height - belowHeight;
  return height;
}

// One layer's geometry from its volume, as UpdateMorphAttribs writes it, in
// a list that keeps a geometry slot for the layer: belowCumulVol and
// belowHeight are the layer below's on entry and this layer's on return, for
// the layer above. rowHint, where the caller knows a table row close to the
// layer's new top, is where a look-up that the slot and the memo do not
// answer starts. slotMayHold: as for morphclass::RefreshHtAreaSlot.
template <bool slotMayHold = true>
[[gnu::always_inline]] inline void RefreshLayerGeometry(const morphclass::Morph& morph, layerclass::Layer& layer,
                                                        morphclass::LookupMemo::HtArea& slot, float& belowCumulVol,
                                                        float& belowHeight,
                                                        std::optional<int> rowHint = std::nullopt) {
  using layerclass::kHeight;
  float* const attribs = layer.PhysAttrib;
  const float cumulVol = belowCumulVol + attribs[layerclass::kVolume - kHeight];
  morphclass::RefreshHtAreaSlot<slotMayHold>(morph, cumulVol, slot, rowHint);
  belowHeight = SetLayerGeometry(attribs, cumulVol, slot, belowHeight);
  belowCumulVol = cumulVol;
}

}  // namespace layerlistclass::detail
