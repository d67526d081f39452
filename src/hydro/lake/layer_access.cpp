// Writing layer attributes by number, and the water, salt and heat content
// of a layer.
//
// The writable numbers are the physical attributes 501..513, the absorption
// coefficient 499 and the water-quality columns the layer carries; derived
// totals are written only by the water-quality model. A water-quality number
// beyond the layer's columns (or any, without water quality) has no element
// and is treated like an unknown number rather than written past the row.
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerclass.hpp"

namespace layerclass {

namespace {

constexpr int kMaxWQNumber = 497;  // highest number the water-quality range may take

// The single element an attribute number names, or nullptr.
float* Element(Layer& layer, int n) {
  if (n >= kHeight && n <= kPressure) return &layer.PhysAttrib[n - kHeight];
  if (n >= 1 && n <= kMaxWQNumber) {
    if (layer.WQAttrib != nullptr && n <= layer.numWQ) return &layer.WQAttrib[n - 1];
    return nullptr;
  }
  if (n == kAbsorpCoeff) return layer.AbsorpCoeff;
  return nullptr;
}

}  // namespace

void SetOther(Layer& layer, int attribNum, float value) {
  if (float* e = Element(layer, attribNum)) {
    *e = value;
    return;
  }
  zlt::StopReport report;
  report << " ***! Set:  attribute = " << ffmt::I0(attribNum) << "   Invalid attribute number\n";
  report.Stop("Set:  invalid attribute number detected");
}

void AddOtherValue(Layer& layer, int attribNum, float increment, const VolConcCols& volConc) {
  if (attribNum == kVolConcWQ) {
    ForEachVolConcValue(layer, volConc, [increment](float& v) { v += increment; });
    return;
  }
  if (float* e = Element(layer, attribNum)) {
    *e += increment;
    return;
  }
  zlt::RunLog() << " ***! AddValue:  attribute number = " << ffmt::I0(attribNum)
                << "   Invalid attribute number\n";
}

void MultiplyOtherValue(Layer& layer, int attribNum, float factor, const VolConcCols& volConc) {
  if (attribNum == kVolConcWQ) {
    ForEachVolConcValue(layer, volConc, [factor](float& v) { v *= factor; });
    return;
  }
  if (float* e = Element(layer, attribNum)) {
    *e *= factor;
    return;
  }
  zlt::StopReport report;
  report << " MultiplyValue:  attribute = " << ffmt::I0(attribNum) << "   Invalid attribute number\n";
  report.Stop("MultiplyValue:  invalid attribute number detected");
}

float MASSOFH2O(const Layer& layer, float vol_m3) {
  return vol_m3 * LAYERDENSITY(layer) * (1.0f - LAYERSALINITY(layer));
}
float MASSOFH2O(const Layer& layer) { return MASSOFH2O(layer, LAYERVOLUME(layer)); }

float MASSOFSALT(const Layer& layer, float vol_m3) {
  return vol_m3 * LAYERDENSITY(layer) * LAYERSALINITY(layer);
}
float MASSOFSALT(const Layer& layer) { return MASSOFSALT(layer, LAYERVOLUME(layer)); }

float MASSOFVOLUME(const Layer& layer, float vol_m3) { return LAYERDENSITY(layer) * vol_m3; }

float THERMALENERGYOFVOLUME(const Layer& layer, float vol_m3) {
  return MASSOFVOLUME(layer, vol_m3) * kSpecificHeatH2O * LAYERTEMPTURE(layer);
}
float THERMALENERGYOFVOLUME(const Layer& layer) { return THERMALENERGYOFVOLUME(layer, LAYERVOLUME(layer)); }

}  // namespace layerclass
