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
#pragma once

#include <memory>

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

}  // namespace layerclass
