// Pieces shared by the consumers of the water column (zooplankton and fish):
// the salinity curve, the food saturation and the excretion that keeps a
// consumer at its fixed nitrogen and phosphorus contents per unit carbon.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "common/fortranformat.hpp"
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
// limiting one decides when both are short, nothing when they limit
// equally) and the other's surplus over the reduced biomass goes out. eN
// and eP return the surplus per day (per unit biomass when both are short).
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
    if (eP < eN) {
      DOC -= eP;
      B += eP * c.dt;
      DON += (heldN - c.IN * B) / c.dt;
    } else if (eN < eP) {
      DOC -= eN;
      B += eN * c.dt;
      DOP += (heldP - c.IP * B) / c.dt;
    }
  }
}

// The same on row r of the step record, at the columns c names.
inline void KeepFixedContents(peluna::StateTable& F, int r, const FixedContents& c, float heldN, float heldP,
                              float& B, float& eN, float& eP) {
  KeepFixedContents(F(r, c.doc), F(r, c.don), F(r, c.dop), c, heldN, heldP, B, eN, eP);
}

}  // namespace peluna_3dbiology::consumers
