// Pieces shared by the consumers of the water column (zooplankton and fish):
// the salinity curve, the food saturation and the excretion that keeps a
// consumer at its fixed nitrogen and phosphorus contents per unit carbon.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>

#include "common/fortranformat.hpp"
#include "wq/biology/bio_step.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_state.hpp"

namespace peluna_3dbiology::consumers {

// The limitation curve about a salinity limit L: 1 at L, B at 0 and at 2L.
inline float SalinityCurve(float S, float L, float B) {
  return (B - 1.0f) * S * S / (L * L) - 2.0f * (B - 1.0f) * S / L + B;
}

// One row of a series file: the model time, then the values, in the layout
// given (formed in line, which is reused).
inline void WriteRow(std::ostream& out, const ffmt::Format& layout, std::string& line, double time,
                     std::span<const float> values) {
  line.clear();
  ffmt::FormatWriter row(layout, line);
  row << time;
  for (float value : values) row << value;
  row.End();
  out << line;
}

// Food saturation F / (K + F); 0 where a half-saturation of 0 meets no food.
inline float Saturation(float food, float K) { return K + food != 0.0f ? food / (K + food) : 0.0f; }

// The depth over which the pellets of a cell are laid on the bed of its
// sediment point sp (m): the cell's volume over the point's bed area, so
// that a concentration times it is the amount per unit bed area. Under the
// lake model a layer's volume is its thickness times its plan area, which
// differs from the bed area of its point; under the other drivers a cell
// stands on the bed of its column. 0 where the point has no bed.
inline float PelletDepth(const peluna::Model& m, const peluna::BioStepInputs& in, std::size_t cell, std::size_t sp) {
  const float dz = in.DZ[cell];
  if (m.run.DriverID != peluna::kDriverTOVRAL) return dz;
  const float area = sp < in.sedArea.size() ? in.sedArea[sp] : 0.0f;
  return area > 0.0f ? dz * in.layerArea[cell] / area : 0.0f;
}

// Where the labile dissolved organic matter goes, the consumer's fixed
// contents and the step [days].
struct FixedContents {
  int doc = 0, don = 0, dop = 0;  // columns of WQ3F
  float IN = 0.0f, IP = 0.0f;     // mg N, mg P per mg C
  float dt = 0.0f;
};

// The consumer holds heldN and heldP over the step against a new biomass B;
// DOC, DON and DOP are its cell's labile dissolved organic rates [per day]
// in the step record. A surplus of both goes to DON and DOP; where one is
// short, the biomass that nutrient cannot hold goes to DOC (the more
// limiting one decides when both are short) and the other's surplus over
// the reduced biomass goes out. eN and eP return the surplus per day (per
// unit biomass when both are short).
inline void KeepFixedContents(float& DOC, float& DON, float& DOP, const FixedContents& c, float heldN, float heldP,
                              float& B, float& eN, float& eP) {
  eN = (heldN - c.IN * B) / c.dt;
  eP = (heldP - c.IP * B) / c.dt;
  if (eN >= 0.0f && eP >= 0.0f) {
    DON += eN;
    DOP += eP;
  } else if (eN < 0.0f && eP >= 0.0f) {
    DOC -= eN / c.IN;
    B += eN * c.dt / c.IN;
    DOP += (heldP - c.IP * B) / c.dt;
  } else if (eN >= 0.0f && eP < 0.0f) {
    DOC -= eP / c.IP;
    B += eP * c.dt / c.IP;
    DON += (heldN - c.IN * B) / c.dt;
  } else {
    // Both short, as biomass equivalents: the more limiting one decides.
    eN /= c.IN;
    eP /= c.IP;
    // Where they limit equally, cutting by either leaves nothing of both.
    if (eP < eN) {
      DOC -= eP;
      B += eP * c.dt;
      DON += (heldN - c.IN * B) / c.dt;
    } else {
      DOC -= eN;
      B += eN * c.dt;
      DOP += (heldP - c.IP * B) / c.dt;
    }
  }
}

// A consumer at or near its minimum biomass, whose budget leaves biomass B
// against heldN and heldP: it keeps the biomass its nitrogen and phosphorus
// in hand can hold at its fixed contents (B at most) and hands the rest
// back, the carbon it cannot hold to DOC, the nitrogen and phosphorus
// beyond the kept biomass to DON and DOP. Every hand-back is a gain of the
// water: the consumer never draws on the dissolved pools. Returns the
// biomass kept; the minimum biomass, where it applies, is the caller's.
inline float HandBackNearMinimum(float& DOC, float& DON, float& DOP, const FixedContents& c, float heldN,
                                 float heldP, float B) {
  float kept = B;
  if (c.IN > 0.0f) kept = std::min(kept, heldN / c.IN);
  if (c.IP > 0.0f) kept = std::min(kept, heldP / c.IP);
  DOC += (B - kept) / c.dt;
  DON += std::max(0.0f, heldN - c.IN * kept) / c.dt;
  DOP += std::max(0.0f, heldP - c.IP * kept) / c.dt;
  return kept;
}

// The same on row r of the step record, at the columns c names.
inline void KeepFixedContents(peluna::StateTable& F, int r, const FixedContents& c, float heldN, float heldP,
                              float& B, float& eN, float& eP) {
  KeepFixedContents(F(r, c.doc), F(r, c.don), F(r, c.dop), c, heldN, heldP, B, eN, eP);
}

}  // namespace peluna_3dbiology::consumers
