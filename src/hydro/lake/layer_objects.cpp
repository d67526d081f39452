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
#include <span>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerclass.hpp"

namespace layerclass {

namespace {

constexpr int kValuesPerLine = 5;

// Five values to a line, each three blanks and ES14.6 (written as ES17.6:
// no value fills 14 characters). The lines are put together in a buffer
// kept from call to call, so that a diffuser reporting its parcel within
// the time step allocates nothing once the buffer has grown.
void WriteValues(std::string& text, const float* values, int count) {
  for (int i = 0; i < count; i += kValuesPerLine) {
    const auto n = static_cast<std::size_t>(std::min(kValuesPerLine, count - i));
    ffmt::AppendES(text, std::span<const float>(values + i, n), 17, 6);
    text += '\n';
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
  static std::string text;
  text.clear();
  if (layerNum) {
    text += " ---Layer ";
    ffmt::AppendI(text, *layerNum, 0);
    text += ":\n";
  }
  text += " Physical attributes:\n";
  WriteValues(text, layer.PhysAttrib, kNumPhysAttribs);
  WriteValues(text, layer.AbsorpCoeff, 1);
  if (layer.WQAttrib != nullptr) {
    text += " WQ attributes:\n";
    WriteValues(text, layer.WQAttrib, layer.numWQ);
  }
  text += '\n';
  zlt::RunLog().write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace layerclass
