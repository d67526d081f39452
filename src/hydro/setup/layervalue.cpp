// The attribute query of the layer record. It lives in the set-up library
// because the result output reads outflow aliquots through it, and the set-up
// library sits below the lake model's library.
#include "hydro/lake/layerclass.hpp"

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace layerclass {

float Value(const Layer& layer, int attribNum) {
  if (attribNum >= 501 && attribNum <= 513) return layer.PhysAttrib[attribNum - 501];
  if (attribNum >= 1 && attribNum <= layer.numWQ) return layer.WQAttrib[attribNum - 1];
  if (attribNum > layer.numWQ && attribNum <= layer.numWQ + layer.numTots) {
    return layer.TotsAttrib[attribNum - layer.numWQ - 1];
  }
  if (attribNum == 499) return *layer.AbsorpCoeff;
  zlt::StopReport report;
  report << " ***! Value:  attribNum = " << ffmt::I0(attribNum) << "   Invalid attribute.\n";
  report.Stop("Value:  invalid attribute number.");
}

}  // namespace layerclass
