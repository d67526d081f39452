// Run-log reports of a layer list.
#include <algorithm>

#include "common/console.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/troutput.hpp"

namespace layerlistclass {

// Walks the wet layers from the bottom up, so the sediment slot is left out and a list without wet
// layers writes nothing; the partners share their mean layer's slot number.
void OutputLayerList(const LayerList& thisLL) {
  auto& log = zlt::RunLog();
  for (int i = BOTTOM_LAYER_NUM; i <= thisLL.NumWetLayers; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    log << " ================\n Mean LL:\n";
    layerclass::OUTPUTLAYER(thisLL.Layer[slot], i);
    if (thisLL.doBBL) {
      log << " Internal LL:\n";
      layerclass::OUTPUTLAYER(thisLL.Internal[slot], i);
      log << " BBL LL:\n";
      layerclass::OUTPUTLAYER(thisLL.BBL[slot], i);
    }
  }
}

void OutputGroupOfLayers(const LayerList& thisLL, int layerNum) {
  const int top = thisLL.NumWetLayers;
  // A number outside the list is moved to its nearest end: with 12 wet layers, 15 becomes 12 and
  // layers 11 and 12 are shown. With no wet layers it becomes 0, and slot 0 is shown alone.
  const int n = std::clamp(layerNum, 0, std::max(top, 0));
  auto show = [&thisLL](int k) { layerclass::OUTPUTLAYER(thisLL.Layer[static_cast<std::size_t>(k)], k); };
  if (n == 0) {
    show(0);
    if (top > 0) show(1);
  } else if (n == top) {
    if (n > 1) show(n - 1);
    show(n);
  } else {
    show(n - 1);
    show(n);
    show(n + 1);
  }
}

void OutputLayerListDataProfiles(troutput::Output& out, trsimio::SimFile& sim, const LayerList& thisLL,
                                 double dateTime) {
  troutput::OutputProfiles(out, sim, dateTime, thisLL.NumWetLayers);
}

void OutputLayerListDailyEvap(trsimio::SimFile& sim, LayerList& thisLL) {
  troutput::OutputDailyEvap(sim, thisLL.DailyEvap);
  // Cleared once written, so a second call straight after would write 0.
  thisLL.DailyEvap = 0.0f;
}

}  // namespace layerlistclass
