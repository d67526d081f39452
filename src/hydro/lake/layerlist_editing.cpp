// Finding, opening, deleting and moving layers of a layer list.
//
// The slots are views onto store rows and never move, so every edit copies
// layer values between slots: opening a slot at k copies layers k..top one
// slot up (top first, so nothing is overwritten before it is copied);
// deleting layer k copies k+1..top one slot down.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerlistclass {

using namespace layerclass;

namespace {

// Inline: a split moves only the few layers above it in each of three lists,
// and a deletion mostly none (the layer deleted is the top one), where a
// call would cost more than the copies.
[[gnu::always_inline]] inline void CopySlots(std::vector<Layer>& layers, int startLayerNum, int topLayerNum,
                                             bool moveUp) {
  Layer* const slots = layers.data();
  if (moveUp) {
    for (int i = topLayerNum; i >= startLayerNum; --i) detail::CopySlot(slots[i], slots[i + 1]);
  } else {
    for (int i = startLayerNum; i <= topLayerNum; ++i) detail::CopySlot(slots[i], slots[i - 1]);
  }
}

// The stores bind the slots of a list to consecutive rows, counting down:
// slot i + 1 views the row just before slot i's, and likewise for the
// absorption coefficients. Whether every slot of `layers` does so, with no
// water-quality row (whose absorption coefficient is a column of it); with
// rowsOnly, whether every slot's physical row does so, whatever else it views.
bool ViewsInBlock(const std::vector<Layer>& layers, bool rowsOnly = false) {
  if (layers.size() < 2) return false;
  const auto at = [](const float* p) { return reinterpret_cast<std::uintptr_t>(p); };
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    if (l.PhysAttrib == nullptr) return false;
    if (!rowsOnly && (l.AbsorpCoeff == nullptr || l.WQAttrib != nullptr || l.numTots > 0)) return false;
    if (i == 0) continue;
    const Layer& below = layers[i - 1];
    if (at(below.PhysAttrib) - at(l.PhysAttrib) != kNumPhysAttribs * sizeof(float)) return false;
    if (!rowsOnly && at(below.AbsorpCoeff) - at(l.AbsorpCoeff) != sizeof(float)) return false;
  }
  return true;
}

// Whether slots 1 up of `layers` view consecutive rows of each of their
// stores, water-quality and totals rows included (see
// LayerList::wqRowsInBlock). A copy of a slot then moves its physical row,
// its water-quality row, which holds its absorption coefficient, and its
// totals row whole, and nothing else.
bool WQRowsInBlock(const std::vector<Layer>& layers) {
  if (layers.size() < 3) return false;
  const Layer& first = layers[1];
  const int numWQ = first.numWQ;
  const int numTots = first.numTots;
  const bool tots = numTots > 0;
  if (first.PhysAttrib == nullptr || first.WQAttrib == nullptr || numWQ <= 0 || (tots && first.TotsAttrib == nullptr)) {
    return false;
  }
  // Addresses compared as numbers: the views may point into different stores.
  const auto at = [](const float* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const auto floats = [](int count) { return static_cast<std::uintptr_t>(count) * sizeof(float); };
  const std::uintptr_t muAt = at(first.AbsorpCoeff) - at(first.WQAttrib);
  if (first.AbsorpCoeff == nullptr || at(first.AbsorpCoeff) < at(first.WQAttrib) || muAt >= floats(numWQ)) {
    return false;
  }
  for (std::size_t i = 2; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    const Layer& below = layers[i - 1];
    if (l.PhysAttrib == nullptr || l.WQAttrib == nullptr || l.numWQ != numWQ || l.numTots != numTots ||
        at(below.PhysAttrib) - at(l.PhysAttrib) != floats(kNumPhysAttribs) ||
        at(below.WQAttrib) - at(l.WQAttrib) != floats(numWQ) || at(l.AbsorpCoeff) - at(l.WQAttrib) != muAt) {
      return false;
    }
    if (tots && (l.TotsAttrib == nullptr || at(below.TotsAttrib) - at(l.TotsAttrib) != floats(numTots))) {
      return false;
    }
  }
  return true;
}

// CopySlots(layers, startLayerNum, topLayerNum, true) for slots whose rows
// lie in blocks (WQRowsInBlock), startLayerNum at least 1: each store's
// rows of those slots move one row down the store in one piece, as the
// copies, the top slot's first, leave them.
[[gnu::always_inline]] inline void MoveWQRowsUp(std::vector<Layer>& layers, int startLayerNum, int topLayerNum) {
  const Layer& top = layers[static_cast<std::size_t>(topLayerNum)];
  const auto slots = static_cast<std::size_t>(topLayerNum - startLayerNum + 1);
  std::memmove(top.PhysAttrib - kNumPhysAttribs, top.PhysAttrib, sizeof(float) * kNumPhysAttribs * slots);
  const auto numWQ = static_cast<std::size_t>(top.numWQ);
  std::memmove(top.WQAttrib - numWQ, top.WQAttrib, sizeof(float) * numWQ * slots);
  if (top.numTots > 0) {
    const auto numTots = static_cast<std::size_t>(top.numTots);
    std::memmove(top.TotsAttrib - numTots, top.TotsAttrib, sizeof(float) * numTots * slots);
  }
}

// CopySlots(layers, startLayerNum, topLayerNum, true) for slots in one block:
// each row moves to the row before it, the top one first, without looking
// at each slot's views.
[[gnu::always_inline]] inline void MoveRowsUp(std::vector<Layer>& layers, int startLayerNum, int topLayerNum) {
  float* row = layers[static_cast<std::size_t>(topLayerNum)].PhysAttrib;
  float* mu = layers[static_cast<std::size_t>(topLayerNum)].AbsorpCoeff;
  for (int i = topLayerNum; i >= startLayerNum; --i, row += kNumPhysAttribs, ++mu) {
    std::memcpy(row - kNumPhysAttribs, row, sizeof(float) * kNumPhysAttribs);
    mu[-1] = mu[0];
  }
}

}  // namespace

namespace {

// The reports of the look-up and of the edits, kept out of line: these run
// several times per step and should not carry the reports' set-up with them.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnHeightOutsideWater(const LayerList& thisLL, float height,
                                                                     float surfHeight) {
  zlt::StopReport report;
  report << " ***!  LayerNumber:  height = " << ffmt::ES(height, 13, 6)
         << "   surface height = " << ffmt::ES(surfHeight, 13, 6) << '\n'
         << "      surfLayerNum = " << ffmt::I0(thisLL.NumWetLayers) << '\n'
         << "    Given height is not within a (wet) layer.\n";
  if (height > 0.0f) {
    report << "    (This MAY be due to an outlet going dry during the simulation run.)\n";
  } else {
    report << "    Physically invalid height occurred during this simulation run.\n"
           << "    (All heights must be non-negative.)\n";
  }
  report.WriteToRunLog();
  OutputLayerList(thisLL);
  report.Stop("LayerNumber:  given height doesn't correspond to a wet layer");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnLayerNumber(const LayerList& thisLL, float height, int i) {
  zlt::StopReport report;
  report << " ***!  LayerNumber:  Calculated layer number is out of valid range.\n"
         << "    BOTTOM_LAYER_NUM = " << ffmt::I0(BOTTOM_LAYER_NUM)
         << "   surfLayerNum = " << ffmt::I0(thisLL.NumWetLayers)
         << '\n'
         << "    height = " << ffmt::ES(height, 13, 6) << "   layerNum = " << ffmt::I0(i) << '\n';
  report.Stop("LayerNumber:  calculated layer number has gone out of valid range.");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnFullList(const LayerList& thisLL) {
  zlt::StopReport report;
  report << " ***!  CreateLayer:  not enough memory available in layer list array for extra layer\n"
         << "    thisLL%NumWetLayers = " << ffmt::I0(thisLL.NumWetLayers)
         << "   thisLL%MaxNumWetLayers = " << ffmt::I(thisLL.MaxNumWetLayers, 6) << '\n';
  report.Stop("CreateLayer:  not enough space for new layer");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnLastMeanLayer(int numWetLayers) {
  zlt::StopReport report;
  report << " ***!  DeleteMeanLayer:  there is currently less than  2 layers in the layer list.\n"
         << "    Cannot reduce this any further.\n"
         << "    thisLL%NumWetLayers = " << ffmt::I0(numWetLayers) << '\n';
  report.Stop("DeleteMeanLayer:  can't reduce the number of layers below one");
}

[[noreturn, gnu::cold, gnu::noinline]] void StopOnLastPartner(int numOfWetLayers) {
  zlt::StopReport report;
  report << " ***!  DeleteAncilliaryLayer:  there is currently less than 2 layers in the layer list.\n"
         << "    Cannot reduce this any further.\n"
         << "    numOfWetLayers = " << ffmt::I0(numOfWetLayers) << '\n';
  report.Stop("DeleteAncilliaryLayer: can't reduce the number of layers below one");
}

}  // namespace

int LayerNumber(const LayerList& thisLL, float height) {
  const float surfHeight = LAYERHEIGHT(thisLL.Layer[static_cast<std::size_t>(thisLL.NumWetLayers)]);
  if (height < 0.0f || height > surfHeight) StopOnHeightOutsideWater(thisLL, height, surfHeight);
  // The lowest layer whose top is at or above the height: a height on a
  // boundary belongs to the layer below it. The tops never decrease upward
  // (they follow the cumulative volumes). Most heights asked about lie in
  // the top few layers (the surface is cut there every step), so those are
  // tried from the surface down first; bisection finds any other.
  int i = 0;
  if (!detail::TopLayerHolding(thisLL.Layer.data(), thisLL.NumWetLayers, height, i)) {
    const auto first = thisLL.Layer.begin() + BOTTOM_LAYER_NUM;
    const auto found = std::partition_point(first, thisLL.Layer.begin() + i,
                                            [height](const Layer& l) { return height > LAYERHEIGHT(l); });
    i = BOTTOM_LAYER_NUM + static_cast<int>(found - first);
  }
  if (i < BOTTOM_LAYER_NUM || i > thisLL.NumWetLayers) StopOnLayerNumber(thisLL, height, i);
  return i;
}

void CREATENEWLAYER(LayerList& thisLL, int layerNum) {
  if (thisLL.NumWetLayers >= thisLL.MaxNumWetLayers) StopOnFullList(thisLL);
  MOVEMEANLAYERS(thisLL, layerNum, true);
  ++thisLL.NumWetLayers;
  // The partner lists open their slot after the mean list (their counts
  // never pass its count), so the mean list's count marks theirs too.
  if (thisLL.NumWetLayers > thisLL.TopSlotSinceGather) thisLL.TopSlotSinceGather = thisLL.NumWetLayers;
}

int detail::LookAtSlotsInBlock(LayerList& thisLL) {
  thisLL.slotsInBlock = (ViewsInBlock(thisLL.Layer) ? kMeanSlotsInBlock : 0) |
                        (ViewsInBlock(thisLL.BBL) ? kBBLSlotsInBlock : 0) |
                        (ViewsInBlock(thisLL.Internal) ? kInternalSlotsInBlock : 0);
  thisLL.rowsInBlock = (ViewsInBlock(thisLL.Layer, true) ? kMeanSlotsInBlock : 0) |
                       (ViewsInBlock(thisLL.BBL, true) ? kBBLSlotsInBlock : 0) |
                       (ViewsInBlock(thisLL.Internal, true) ? kInternalSlotsInBlock : 0);
  thisLL.wqRowsInBlock = (WQRowsInBlock(thisLL.Layer) ? kMeanSlotsInBlock : 0) |
                         (WQRowsInBlock(thisLL.BBL) ? kBBLSlotsInBlock : 0) |
                         (WQRowsInBlock(thisLL.Internal) ? kInternalSlotsInBlock : 0);
  constexpr int kAllInBlock = kMeanSlotsInBlock | kBBLSlotsInBlock | kInternalSlotsInBlock;
  const std::size_t slots = std::min({thisLL.BBL.size(), thisLL.Internal.size(), thisLL.morphSlot_V.size()});
  thisLL.topToOpenInBlocks = thisLL.slotsInBlock == kAllInBlock && slots >= 2 ? static_cast<int>(slots) - 2 : -1;
  return thisLL.slotsInBlock;
}

namespace {

// OpenSplitSlot's usual case with water quality: with bottom-boundary-layer
// mixing, the three lists holding one count, each with its slots from 1 up
// in blocks of store rows (LayerList::wqRowsInBlock), room above the top in
// each list and a look-up slot above it, each store's rows from slot n up
// move in one piece, each layer's last look-up with it, and true is
// returned. Any other list is left as it was, and false returned.
bool OpenSplitSlotInWQRows(LayerList& thisLL, int n) {
  constexpr int kAllInBlock = detail::kMeanSlotsInBlock | detail::kBBLSlotsInBlock | detail::kInternalSlotsInBlock;
  const int top = thisLL.NumWetLayers;
  const auto above = static_cast<std::size_t>(top) + 1;
  auto& memo = thisLL.morphSlot_V;
  if (!thisLL.doBBL || thisLL.wqRowsInBlock != kAllInBlock || n < BOTTOM_LAYER_NUM || n > top ||
      thisLL.NumWetBBLs != top || thisLL.NumWetInternals != top || thisLL.BBL.size() <= above ||
      thisLL.Internal.size() <= above || memo.size() <= above) {
    return false;
  }
  MoveWQRowsUp(thisLL.Layer, n, top);
  MoveWQRowsUp(thisLL.BBL, n, top);
  MoveWQRowsUp(thisLL.Internal, n, top);
  std::copy_backward(memo.begin() + n, memo.begin() + top + 1, memo.begin() + top + 2);
  ++thisLL.NumWetLayers;
  if (thisLL.NumWetLayers > thisLL.TopSlotSinceGather) thisLL.TopSlotSinceGather = thisLL.NumWetLayers;
  ++thisLL.NumWetBBLs;
  ++thisLL.NumWetInternals;
  return true;
}

}  // namespace

void detail::OpenSplitSlot(LayerList& thisLL, int n) {
  if (thisLL.NumWetLayers >= thisLL.MaxNumWetLayers) StopOnFullList(thisLL);
  const int inBlock = detail::SlotsInBlock(thisLL);
  const int top = thisLL.NumWetLayers;
  if (detail::OpenSplitSlotInBlocks(thisLL, n)) return;
  if (OpenSplitSlotInWQRows(thisLL, n)) return;
  const int wqInBlock = thisLL.wqRowsInBlock;
  if ((inBlock & detail::kMeanSlotsInBlock) != 0) {
    MoveRowsUp(thisLL.Layer, n, std::max(top, n));
  } else if ((wqInBlock & detail::kMeanSlotsInBlock) != 0 && n >= BOTTOM_LAYER_NUM) {
    MoveWQRowsUp(thisLL.Layer, n, std::max(top, n));
  } else {
    CopySlots(thisLL.Layer, n, std::max(top, n), true);
  }
  // Each layer's last geometry look-up goes with it (see MOVEMEANLAYERS);
  // the new slot starts with its parent's.
  auto& memo = thisLL.morphSlot_V;
  const auto from = static_cast<std::size_t>(n);
  if (memo.size() > static_cast<std::size_t>(top) + 1) {
    std::copy_backward(memo.begin() + from, memo.begin() + top + 1, memo.begin() + top + 2);
  } else if (memo.size() > from + 1) {
    memo[from + 1] = memo[from];
  }
  ++thisLL.NumWetLayers;
  if (thisLL.NumWetLayers > thisLL.TopSlotSinceGather) thisLL.TopSlotSinceGather = thisLL.NumWetLayers;
  if (!thisLL.doBBL) return;
  auto openPartner = [n](std::vector<Layer>& layers, int& count, bool rowsInBlock, bool wqRowsInBlock) {
    trutilities::ASSERT(count + 1 < static_cast<int>(layers.size()), "numOfWetLayers < UBOUND(layers)",
                        "MoveAncilliaryLayers:  move layers up: no free slot in the layer list", true);
    if (rowsInBlock) {
      MoveRowsUp(layers, n, std::max(count, n));
    } else if (wqRowsInBlock && n >= BOTTOM_LAYER_NUM) {
      MoveWQRowsUp(layers, n, std::max(count, n));
    } else {
      CopySlots(layers, n, std::max(count, n), true);
    }
    ++count;
  };
  openPartner(thisLL.BBL, thisLL.NumWetBBLs, (inBlock & detail::kBBLSlotsInBlock) != 0,
              (wqInBlock & detail::kBBLSlotsInBlock) != 0);
  openPartner(thisLL.Internal, thisLL.NumWetInternals, (inBlock & detail::kInternalSlotsInBlock) != 0,
              (wqInBlock & detail::kInternalSlotsInBlock) != 0);
}

void CREATENEWBBL(LayerList& thisLL, int layerNum) {
  MOVEANCILLIARYLAYERS(thisLL.BBL, thisLL.NumWetBBLs, layerNum, true);
  ++thisLL.NumWetBBLs;
}

void CREATENEWINTERNAL(LayerList& thisLL, int layerNum) {
  MOVEANCILLIARYLAYERS(thisLL.Internal, thisLL.NumWetInternals, layerNum, true);
  ++thisLL.NumWetInternals;
}

void DeleteMeanLayer(LayerList& thisLL, int layerNum, bool anyCount) {
  // Even with anyCount an empty list has nothing left to delete.
  if ((!anyCount && thisLL.NumWetLayers < 2) || thisLL.NumWetLayers < 1) StopOnLastMeanLayer(thisLL.NumWetLayers);
  // Mostly the top layer goes (a combination from the surface down), which
  // leaves nothing to move (and a layer number that passes the move's checks).
  if (layerNum < thisLL.NumWetLayers) MOVEMEANLAYERS(thisLL, layerNum + 1, false);
  Set(thisLL.Layer[static_cast<std::size_t>(thisLL.NumWetLayers)], kThickness, 0.0f);
  --thisLL.NumWetLayers;
}

void DeleteAncilliaryLayer(std::vector<Layer>& layers, int& numOfWetLayers, int layerNum, bool anyCount) {
  if ((!anyCount && numOfWetLayers < 2) || numOfWetLayers < 1) StopOnLastPartner(numOfWetLayers);
  if (layerNum < numOfWetLayers) MOVEANCILLIARYLAYERS(layers, numOfWetLayers, layerNum + 1, false);
  Set(layers[static_cast<std::size_t>(numOfWetLayers)], kThickness, 0.0f);
  --numOfWetLayers;
}

void detail::DeleteLayerSlotsInBlocks(LayerList& thisLL, int layerNum) {
  const int top = thisLL.NumWetLayers;
  BandRowsInBlocks rows(thisLL, static_cast<std::size_t>(layerNum));
  for (int i = layerNum; i < top; ++i) {
    rows.Copy(0, 1);
    rows.Up(1);
  }
  // The former top slots, now the rows the band stands at.
  rows.mean[kThickness - kHeight] = 0.0f;
  rows.bbl[kThickness - kHeight] = 0.0f;
  rows.internal[kThickness - kHeight] = 0.0f;
  --thisLL.NumWetLayers;
  --thisLL.NumWetBBLs;
  --thisLL.NumWetInternals;
}

void detail::DeleteLayerAndPartners(LayerList& thisLL, int layerNum, bool anyCount) {
  if (LayerSlotsLeaveInBlocks(thisLL, layerNum)) {
    DeleteLayerSlotsInBlocks(thisLL, layerNum);
    return;
  }
  DeleteMeanLayer(thisLL, layerNum, anyCount);
  if (thisLL.doBBL) {
    DeleteAncilliaryLayer(thisLL.BBL, thisLL.NumWetBBLs, layerNum, anyCount);
    DeleteAncilliaryLayer(thisLL.Internal, thisLL.NumWetInternals, layerNum, anyCount);
  }
  CheckPartnerCounts(thisLL, "DeleteLayerAndPartners");
}

void MOVEMEANLAYERS(LayerList& thisLL, int startLayerNum, bool moveUp) {
  using trutilities::ASSERT;
  if (moveUp) {
    ASSERT(thisLL.NumWetLayers < thisLL.MaxNumWetLayers, "thisLL%NumWetLayers < thisLL%MaxNumWetLayers",
           "MoveLayers:  move layers up: not enough layers allocated in physclParamArray", true);
    ASSERT(startLayerNum > SEDMNT_LAYER_NUM, "startLayerNum > SEDMNT_LAYER_NUM",
           "MoveLayers:  move layers up: can't move sediment layer upwards", true);
  } else {
    ASSERT(startLayerNum > SEDMNT_LAYER_NUM, "startLayerNum > SEDMNT_LAYER_NUM",
           "MoveLayers:  move layers down: not enough layers allocated in physclParamArray", true);
    ASSERT(startLayerNum > BOTTOM_LAYER_NUM, "startLayerNum > BOTTOM_LAYER_NUM",
           "MoveLayers:  move layers down: can't move bottom layer into sediment layer", true);
  }
  CopySlots(thisLL.Layer, startLayerNum, thisLL.NumWetLayers, moveUp);
  // A split (which opens a slot) refreshes the geometry from the split layer
  // up at once: each layer's last geometry look-up goes with it, so that the
  // refresh finds the layers that only moved up at their own volumes. (A
  // deletion's refresh is left to its caller, which mostly changes the
  // volumes below first: there the look-ups are not worth moving.)
  auto& memo = thisLL.morphSlot_V;
  const auto top = static_cast<std::size_t>(thisLL.NumWetLayers);
  const auto start = static_cast<std::size_t>(startLayerNum);
  if (moveUp && memo.size() > top + 1) {
    std::copy_backward(memo.begin() + start, memo.begin() + top + 1, memo.begin() + top + 2);
  }
}

void MOVEANCILLIARYLAYERS(std::vector<Layer>& layers, int numOfWetLayers, int startLayerNum, bool moveUp) {
  // The partner lists follow the mean list, whose checks keep them in
  // bounds; these guard the slots themselves.
  using trutilities::ASSERT;
  if (moveUp) {
    ASSERT(numOfWetLayers + 1 < static_cast<int>(layers.size()), "numOfWetLayers < UBOUND(layers)",
           "MoveAncilliaryLayers:  move layers up: no free slot in the layer list", true);
    ASSERT(startLayerNum > SEDMNT_LAYER_NUM, "startLayerNum > SEDMNT_LAYER_NUM",
           "MoveAncilliaryLayers:  move layers up: can't move sediment layer upwards", true);
  } else {
    ASSERT(startLayerNum > SEDMNT_LAYER_NUM, "startLayerNum > SEDMNT_LAYER_NUM",
           "MoveAncilliaryLayers:  move layers down: no slot below the sediment layer", true);
  }
  CopySlots(layers, startLayerNum, numOfWetLayers, moveUp);
}

void GETLL_BOTTOMSTRESSMAGNITUDES(const LayerList& thisLL, std::span<float> stressV) {
  if (thisLL.BottomStressMags_V.empty()) return;
  // Entries 1..n (index = row); the water-quality rows run from the surface
  // down, so the bottom layer goes to the last position of its block. With
  // the bottom boundary layer the stress under a mean layer is the bed's
  // under both its partners: the boundary-layer cell (second block) and the
  // internal cell (first block), which holds the layer's water, and touches
  // the bed, wherever the boundary layer has thinned to nothing.
  const int n = static_cast<int>(thisLL.BottomStressMags_V.size()) - 1;
  for (int i = 1; i <= n - 1; ++i) {
    const float stress = thisLL.BottomStressMags_V[static_cast<std::size_t>(i)];
    stressV[static_cast<std::size_t>(n - i) - 1] = stress;
    if (thisLL.doBBL) stressV[static_cast<std::size_t>(2 * n - 1 - i) - 1] = stress;
  }
}

void ReportLayerAssertion(const LayerList& thisLL, std::string_view conditionText, std::string_view message,
                          int layerNum, int rawAttribNum) {
  auto& log = zlt::RunLog();
  log << " ***! LayerAssert:  Assertion Failure:   " << conditionText << '\n'
      << "    " << message << '\n'
      << "    layerNum = " << ffmt::I0(layerNum) << "   Layer raw attrib number: " << ffmt::I0(rawAttribNum) << '\n';
  const int maxSlot = static_cast<int>(thisLL.Layer.size()) - 1;
  auto show = [&](int k) {
    log << " Layer: " << ffmt::I0(k) << '\n';
    if (k >= 0 && k <= maxSlot) OUTPUTLAYER(thisLL.Layer[static_cast<std::size_t>(k)]);
  };
  if (layerNum >= 1) show(layerNum - 1);
  show(layerNum);
  if (layerNum < thisLL.NumWetLayers) show(layerNum + 1);
  log << " ----------\n";
}

}  // namespace layerlistclass
