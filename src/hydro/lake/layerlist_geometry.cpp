// Geometry of the mean layers from their volumes, and whole-list sums.
//
// A layer's volume is primary: its cumulative volume is the sum of the
// volumes below and including it, and its height and area are where the
// basin's morphometry holds that cumulative volume. Its centre of mass is
// that of the slab between its bottom and top; the bottom layer is taken as
// a cone-shaped bowl.
#include <algorithm>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerlist_internal.hpp"
#include "hydro/lake/layerlistclass.hpp"

namespace layerlistclass {

using namespace layerclass;

namespace {

void WriteGeometry(Layer& layer, float cumulVol, float height, float area, float belowHeight) {
  Set(layer, kCumulVol, cumulVol);
  Set(layer, kHeight, height);
  Set(layer, kArea, area);
  Set(layer, kThickness, height - belowHeight);
}

}  // namespace

void UpdateMorphAttribs(LayerList& thisLL, int beginLayerNum, const std::optional<int>& endLayerNum) {
  if (beginLayerNum < BOTTOM_LAYER_NUM || beginLayerNum > thisLL.NumWetLayers) {
    zlt::StopReport report;
    report << " ***! UpdateMorphAttribs:  beginLayerNum out of bounds:\n"
           << std::string(26, ' ') << "beginLayerNum = " << ffmt::I0(beginLayerNum)
           << "   thisLL%NumWetLayers = " << ffmt::I0(thisLL.NumWetLayers) << '\n';
    report.Stop("UpdateMorphAttribs:  start layer number is outside bounds");
  }
  const int last = std::min(endLayerNum.value_or(thisLL.NumWetLayers), thisLL.NumWetLayers);
  if (last < beginLayerNum) return;
  Layer* const layers = thisLL.Layer.data();
  // The layer below each one is the one just written: its cumulative volume
  // and height are carried along instead of read back.
  float belowCumulVol = LAYERCUMULVOL(layers[beginLayerNum - 1]);
  float belowHeight = LAYERHEIGHT(layers[beginLayerNum - 1]);
  if (thisLL.morphSlot_V.size() <= static_cast<std::size_t>(last)) {
    for (int i = beginLayerNum; i <= last; ++i) {
      Layer& layer = layers[i];
      const float cumulVol = belowCumulVol + LAYERVOLUME(layer);
      float height = 0.0f;
      float area = 0.0f;
      morphclass::CalcHtAreaFromCumulVol(thisLL.Morph, cumulVol, height, area);
      WriteGeometry(layer, cumulVol, height, area, belowHeight);
      belowCumulVol = cumulVol;
      belowHeight = height;
    }
    return;
  }
  // Layer and slot are walked side by side; most slots still hold their
  // layer's cumulative volume, and the loop is kept to what they need.
  morphclass::LookupMemo::HtArea* slot = thisLL.morphSlot_V.data() + beginLayerNum;
  Layer* layer = layers + beginLayerNum;
  Layer* const end = layers + last + 1;
  // Two layers per pass, written out, so that each one's values pass to the
  // next one without a copy between them.
#pragma GCC unroll 1
  for (; end - layer >= 2; layer += 2, slot += 2) {
    detail::RefreshLayerGeometry(thisLL.Morph, layer[0], slot[0], belowCumulVol, belowHeight);
    detail::RefreshLayerGeometry(thisLL.Morph, layer[1], slot[1], belowCumulVol, belowHeight);
  }
  if (layer != end) detail::RefreshLayerGeometry(thisLL.Morph, *layer, *slot, belowCumulVol, belowHeight);
}

namespace {

template <typename F>
float SumOverWetLayers(const LayerList& thisLL, F f) {
  double sum = 0.0;
  for (int i = BOTTOM_LAYER_NUM; i <= thisLL.NumWetLayers; ++i) sum += f(thisLL.Layer[static_cast<std::size_t>(i)]);
  return static_cast<float>(sum);
}

}  // namespace

float CurrentLayerListVolume(const LayerList& thisLL) {
  return SumOverWetLayers(thisLL, [](const Layer& l) { return LAYERVOLUME(l); });
}

float CurrentLayerListMass(const LayerList& thisLL) {
  return SumOverWetLayers(thisLL, [](const Layer& l) { return LAYERMASS(l); });
}

float CurrentLayerListH2OMass(const LayerList& thisLL) {
  return SumOverWetLayers(thisLL, [](const Layer& l) { return MASSOFH2O(l); });
}

float CurrentLayerListSaltMass(const LayerList& thisLL) {
  return SumOverWetLayers(thisLL, [](const Layer& l) { return MASSOFSALT(l); });
}

float CurrentLayerListSurfHeight(const LayerList& thisLL) {
  return LAYERHEIGHT(thisLL.Layer[static_cast<std::size_t>(thisLL.NumWetLayers)]);
}

}  // namespace layerlistclass
