// Scratch layers and whole-layer operations: creation, initialisation,
// copying and the run-log report of a layer.
//
// A scratch layer keeps its values in one block of its own: 13 physical
// attributes, its absorption coefficient, then the water-quality columns and
// the derived totals. With water quality coupled its absorption coefficient
// is the extinction column of its own water-quality vector, as a bound
// layer's is the extinction column of its water-quality row.
#include <algorithm>
#include <new>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerclass.hpp"

namespace layerclass {

namespace {

constexpr int kValuesPerLine = 5;

// Written value by value: a diffuser reports its parcel within the time
// step, which allocates nothing.
void WriteValues(std::ostream& log, const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    log << "   " << ffmt::ES(values[i], 14, 6);
    if ((i + 1) % kValuesPerLine == 0 || i + 1 == count) log << '\n';
  }
}

}  // namespace

void CreateLayerObj(Layer& layerObj, const WQShape& wq) {
  auto& log = zlt::RunLog();
  log << " CreateLayerObj:-------\n";
  const int numWQ = wq.coupled ? std::max(wq.numWQ, 0) : 0;
  const int numTots = wq.coupled ? std::max(wq.numTots, 0) : 0;
  const std::size_t size = static_cast<std::size_t>(kNumPhysAttribs + 1 + numWQ + numTots);
  layerObj.owned.reset(new (std::nothrow) float[size]());
  if (!layerObj.owned) zlt::Stop("CreateLayerObj: error on attempt to allocate layerObj%PhysAttrib");
  float* block = layerObj.owned.get();
  layerObj.PhysAttrib = block;
  log << "    Physical attibutes vector created; size = " << ffmt::I0(kNumPhysAttribs) << '\n';
  layerObj.AbsorpCoeff = block + kNumPhysAttribs;
  layerObj.WQAttrib = nullptr;
  layerObj.TotsAttrib = nullptr;
  layerObj.numWQ = 0;
  layerObj.numTots = 0;
  if (wq.coupled) {
    layerObj.WQAttrib = block + kNumPhysAttribs + 1;
    layerObj.numWQ = numWQ;
    log << "          WQ attibutes vector created; size = " << ffmt::I0(numWQ) << '\n';
    // Without an extinction column the layer keeps a coefficient of its own.
    if (wq.colEXTC >= 1 && wq.colEXTC <= numWQ) layerObj.AbsorpCoeff = layerObj.WQAttrib + (wq.colEXTC - 1);
    log << "    layerObj%AbsropCoeff mapped to PELUNA EXTC column.\n";
    layerObj.TotsAttrib = layerObj.WQAttrib + numWQ;
    layerObj.numTots = numTots;
    log << "   WQ totals attibutes vector created; size = " << ffmt::I0(numTots) << '\n';
  }
}

void COPYLAYERWQOBJ(const Layer& source, Layer& target) { CopyWQValues(source, target); }

void OUTPUTLAYER(const Layer& layer, std::optional<int> layerNum) {
  auto& log = zlt::RunLog();
  if (layerNum) log << " ---Layer " << ffmt::I0(*layerNum) << ":\n";
  log << " Physical attributes:\n";
  WriteValues(log, layer.PhysAttrib, kNumPhysAttribs);
  WriteValues(log, layer.AbsorpCoeff, 1);
  if (layer.WQAttrib != nullptr) {
    log << " WQ attributes:\n";
    WriteValues(log, layer.WQAttrib, layer.numWQ);
  }
  log << '\n';
}

}  // namespace layerclass
