// Water transfer between layers and the mixing of their contents.
//
// Every movement of water in the lake model (an inflow aliquot entering a
// layer, an outlet drawing from one, plume entrainment, exchange with the
// bottom boundary layer) goes through TransferWater. Temperature and salinity
// mix by mass, so water mass, heat (mass x temperature) and salt are kept
// exactly between the two layers; the target's volume is recomputed from its
// mass and its density (UNESCO equation at the target's pressure). The
// water-quality columns the lake advects mix by volume.
#include <algorithm>
#include <cstring>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/widevectors.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/trutilities.hpp"

namespace layerclass {

namespace {

// The stops are kept out of line, so that the checks of the per-step
// transfers inline into them.
[[noreturn, gnu::noinline, gnu::cold]] void StopOnMixedMass(float combinedMass) {
  zlt::StopReport report;
  report << " CalcMixedTempAndSalinity:  combinedMass = " << ffmt::ES(combinedMass, 14, 6) << '\n'
         << "    combinedMass must be positive.\n";
  report.Stop("CalcMixedTempAndSalinity: combinedMass is non-positive");
}

[[noreturn, gnu::noinline, gnu::cold]] void StopOnTransferVolume(float origSourceVol, float xferVol) {
  zlt::StopReport report;
  report << " ***! FATAL ERROR:  TransferWater:  source volume = " << ffmt::ES(origSourceVol, 14, 6)
         << "   xferVol = " << ffmt::ES(xferVol, 14, 6) << '\n'
         << "     transfer volume < 0  OR  transfer volume > source volume\n";
  report.Stop("TransferWater:  xferVol < 0  OR  xferVol > origSourceVol");
}

// Mass-weighted temperature and salinity of two parcels (kg, deg C, fraction).
inline void MixByMass(float t1, float s1, float m1, float t2, float s2, float m2, float& mixedTemp,
                      float& mixedSal) {
  const float combinedMass = m1 + m2;
  if (combinedMass <= 0.0f) StopOnMixedMass(combinedMass);
  mixedTemp = (t1 * m1 + t2 * m2) / combinedMass;
  mixedSal = (s1 * m1 + s2 * m2) / combinedMass;
}

}  // namespace

void CalcMixedTempAndSalinity(const Layer& layer1, const Layer& layer2, float& mixedTemp,
                              float& mixedSal) {
  MixByMass(LAYERTEMPTURE(layer1), LAYERSALINITY(layer1), LAYERMASS(layer1), LAYERTEMPTURE(layer2),
            LAYERSALINITY(layer2), LAYERMASS(layer2), mixedTemp, mixedSal);
}

namespace {

// The checked volume of a transfer: the whole source when none is given.
inline float TransferVolume(const Layer& source, const std::optional<float>& transferVolume) {
  const float origSourceVol = LAYERVOLUME(source);
  const float xferVol = transferVolume.value_or(origSourceVol);
  if (xferVol < 0.0f || xferVol > origSourceVol) StopOnTransferVolume(origSourceVol, xferVol);
  return xferVol;
}

// The target takes in xferVol [m3] of the source's water, of mass xferMass
// [kg]; the source is not changed. In line in its two callers: it runs
// for every transfer of the step.
[[gnu::always_inline]] inline void MixInto(trutilities::DensityMemo* memo, const Layer& source, Layer& target, const VolConcCols& volConc,
             float xferVol, float xferMass, bool withTotals) {
  float mixedTemp = 0.0f;
  float mixedSal = 0.0f;
  MixByMass(LAYERTEMPTURE(source), LAYERSALINITY(source), xferMass, LAYERTEMPTURE(target),
            LAYERSALINITY(target), LAYERMASS(target), mixedTemp, mixedSal);
  const float targetMass = LAYERMASS(target) + xferMass;
  Set(target, kTemp, mixedTemp);
  Set(target, kSalinity, mixedSal);
  Set(target, kMass, targetMass);

  // The mixture is mostly new to the memo.
  const float pressure = LAYERPRESSURE(target);
  const float density = memo != nullptr ? trutilities::DensityOfNewWater(*memo, mixedSal, mixedTemp, pressure)
                                        : trutilities::Density(mixedSal, mixedTemp, pressure);
  // The target's mass and its volume before the transfer are read back
  // from it, so that they need not wait across the density.
  Set(target, kDensity, density);
  Set(target, kSigmaT, density - 1000.0f);
  const float newTargetVol = LAYERMASS(target) / density;
  if (target.WQAttrib != nullptr && source.WQAttrib != nullptr) {
    COMBINEWQATTRIBS(newTargetVol, xferVol, source, LAYERVOLUME(target), target, volConc, withTotals);
  }
  Set(target, kVolume, newTargetVol);
}

// A source lighter than its density says gives up no more than it holds.
float TransferMass(const Layer& source, float xferVol) {
  return std::min(LAYERDENSITY(source) * xferVol, LAYERMASS(source));
}

void Transfer(trutilities::DensityMemo* memo, Layer& source, Layer& target, const VolConcCols& volConc,
              const std::optional<float>& transferVolume, bool withTotals) {
  const float xferVol = TransferVolume(source, transferVolume);
  if (xferVol == 0.0f) return;
  const float xferMass = TransferMass(source, xferVol);
  // What the source keeps, worked out from its values before the transfer.
  const float keptVol = LAYERVOLUME(source) - xferVol;
  const float keptMass = LAYERMASS(source) - xferMass;
  MixInto(memo, source, target, volConc, xferVol, xferMass, withTotals);
  Set(source, kVolume, keptVol);
  Set(source, kMass, keptMass);
}

}  // namespace

void TransferWater(Layer& source, Layer& target, const VolConcCols& volConc, const std::optional<float>& transferVolume,
                   bool withTotals) {
  Transfer(nullptr, source, target, volConc, transferVolume, withTotals);
}

void TransferWater(trutilities::DensityMemo& memo, Layer& source, Layer& target, const VolConcCols& volConc,
                   const std::optional<float>& transferVolume, bool withTotals) {
  Transfer(&memo, source, target, volConc, transferVolume, withTotals);
}

namespace {

// Water on its way through an emptied work layer: the values of it that a
// transfer into and out of that layer reads.
struct Parcel {
  float temp = 0.0f;      // deg C
  float salinity = 0.0f;  // fraction
  float mass = 0.0f;      // kg
  float density = 0.0f;   // kg m-3
  float volume = 0.0f;    // m3
};

// Transfer of xferVol from source into a work layer holding zero in every
// value (its pressure too), as Transfer and MixInto work it out. With water
// quality (kWQ) the work layer holds the parcel's constituents: its columns
// are zero and its volume is zero, as COMBINEWQATTRIBS reads them.
template <bool kWQ>
[[gnu::always_inline]] inline void TakeParcel(trutilities::DensityMemo& memo, Layer& source, Parcel& parcel,
                                              float xferVol, const VolConcCols& volConc, Layer* work) {
  const float origSourceVol = LAYERVOLUME(source);
  if (xferVol < 0.0f || xferVol > origSourceVol) StopOnTransferVolume(origSourceVol, xferVol);
  if (xferVol == 0.0f) return;
  const float sourceMass = LAYERMASS(source);
  const float xferMass = TransferMass(source, xferVol);
  MixByMass(LAYERTEMPTURE(source), LAYERSALINITY(source), xferMass, parcel.temp, parcel.salinity, parcel.mass,
            parcel.temp, parcel.salinity);
  parcel.mass += xferMass;
  parcel.density = trutilities::DensityAtZeroPressure(memo, parcel.salinity, parcel.temp);
  parcel.volume = parcel.mass / parcel.density;
  if constexpr (kWQ) COMBINEWQATTRIBS(parcel.volume, xferVol, source, 0.0f, *work, volConc);
  Set(source, kVolume, origSourceVol - xferVol);
  Set(source, kMass, sourceMass - xferMass);
}

// Transfer of the whole of a work layer's water into target; with water
// quality (kWQ) the work layer holds the parcel's constituents.
template <bool kWQ>
[[gnu::always_inline]] inline void GiveParcel(trutilities::DensityMemo& memo, const Parcel& parcel, Layer& target,
                                              const VolConcCols& volConc, const Layer* work) {
  const float xferVol = parcel.volume;
  if (xferVol < 0.0f || xferVol > parcel.volume) StopOnTransferVolume(parcel.volume, xferVol);
  if (xferVol == 0.0f) return;
  const float xferMass = std::min(parcel.density * xferVol, parcel.mass);
  float mixedTemp = 0.0f;
  float mixedSal = 0.0f;
  MixByMass(parcel.temp, parcel.salinity, xferMass, LAYERTEMPTURE(target), LAYERSALINITY(target), LAYERMASS(target),
            mixedTemp, mixedSal);
  const float targetMass = LAYERMASS(target) + xferMass;
  Set(target, kTemp, mixedTemp);
  Set(target, kSalinity, mixedSal);
  Set(target, kMass, targetMass);
  const float density = trutilities::DensityOfNewWater(memo, mixedSal, mixedTemp, LAYERPRESSURE(target));
  Set(target, kDensity, density);
  Set(target, kSigmaT, density - 1000.0f);
  const float newTargetVol = targetMass / density;
  if constexpr (kWQ) COMBINEWQATTRIBS(newTargetVol, xferVol, *work, LAYERVOLUME(target), target, volConc);
  Set(target, kVolume, newTargetVol);
}

}  // namespace

void ExchangeThroughParcels(trutilities::DensityMemo& memo, Layer& a, Layer& b, float volume) {
  Parcel fromA;
  Parcel fromB;
  TakeParcel<false>(memo, a, fromA, volume, {}, nullptr);
  TakeParcel<false>(memo, b, fromB, volume, {}, nullptr);
  GiveParcel<false>(memo, fromB, a, {}, nullptr);
  GiveParcel<false>(memo, fromA, b, {}, nullptr);
}

// The four mixtures of the constituents in line with the parcels' arithmetic
// (flatten): each is a few columns, which a call would cost more than.
[[gnu::flatten]] void ExchangeThroughParcels(trutilities::DensityMemo& memo, Layer& a, Layer& b, float volume,
                                             const VolConcCols& volConc, Layer& workA, Layer& workB) {
  // Only the work layers' constituents are read: they alone are emptied.
  for (Layer* work : {&workA, &workB}) {
    if (work->WQAttrib != nullptr) std::fill_n(work->WQAttrib, work->numWQ, 0.0f);
  }
  Parcel fromA;
  Parcel fromB;
  TakeParcel<true>(memo, a, fromA, volume, volConc, &workA);
  TakeParcel<true>(memo, b, fromB, volume, volConc, &workB);
  GiveParcel<true>(memo, fromB, a, volConc, &workB);
  GiveParcel<true>(memo, fromA, b, volConc, &workA);
}

namespace {

[[gnu::noinline]] void TakeInWholeLayerOf(trutilities::DensityMemo& memo, const Layer& source, Layer& target,
                                          const VolConcCols& volConc) {
  const float xferVol = TransferVolume(source, std::nullopt);
  if (xferVol == 0.0f) return;
  MixInto(&memo, source, target, volConc, xferVol, TransferMass(source, xferVol), false);
}

}  // namespace

// An empty source (about half of them: boundary layers that hold no water)
// passes the volume checks and gives nothing: it returns before any
// register is saved.
void TakeInWholeLayer(trutilities::DensityMemo& memo, const Layer& source, Layer& target, const VolConcCols& volConc) {
  if (LAYERVOLUME(source) == 0.0f) return;
  TakeInWholeLayerOf(memo, source, target, volConc);
}

void CombineWQTotals(float combinedVol, float vol1, const Layer& layer1, float vol2, Layer& layer2) {
  if (layer1.TotsAttrib == nullptr || layer2.TotsAttrib == nullptr) return;
  const int numTots = std::min(layer1.numTots, layer2.numTots);
  for (int k = 0; k < numTots; ++k) {
    const float t1 = layer1.TotsAttrib[k];
    float& t2 = layer2.TotsAttrib[k];
    t2 = combinedVol > 0.0f ? (vol1 * t1 + vol2 * t2) / combinedVol : t1;
  }
}

namespace {

// COMBINEWQATTRIBS block by block, for any list of columns: out of line, so
// that the usual combination does not keep the registers its walk needs.
[[gnu::noinline]] void CombineWQAttribsByBlocks(float combinedVol, float vol1, const Layer& layer1, float vol2,
                                                Layer& layer2, const VolConcCols& volConc, bool withTotals) {
  const int numCols = std::min(layer1.numWQ, layer2.numWQ);
  // Each listed column depends only on its own two entry values, so the
  // update can be made in place, a block of columns at a time.
  const float* c1 = layer1.WQAttrib;
  float* c2 = layer2.WQAttrib;
  if (combinedVol > 0.0f) {
    const auto mix = [=](int k) { c2[k] = (vol1 * c1[k] + vol2 * c2[k]) / combinedVol; };
    ForEachVolConcBlock(volConc, numCols, [=](int first, int count) {
      if (count >= kLongColumnBlock) {
        MixColumnBlock(c2 + first, c1 + first, vol1, vol2, combinedVol, count);
      } else {
        ForEachColumnOfBlock(first, count, mix);
      }
    });
  } else {
    // Nothing to mix by: layer 1's values are taken over, a long block as
    // one copy.
    ForEachVolConcBlock(volConc, numCols, [=](int first, int count) {
      if (count >= kLongColumnBlock) {
        std::memmove(c2 + first, c1 + first, sizeof(float) * static_cast<std::size_t>(count));
      } else {
        ForEachColumnOfBlock(first, count, [=](int k) { c2[k] = c1[k]; });
      }
    });
  }
  if (withTotals) CombineWQTotals(combinedVol, vol1, layer1, vol2, layer2);
}

}  // namespace

void COMBINEWQATTRIBS(float combinedVol, float vol1, const Layer& layer1, float vol2, Layer& layer2,
                      const VolConcCols& volConc, bool withTotals) {
  if (layer1.WQAttrib == nullptr || layer2.WQAttrib == nullptr) return;
  // The usual list, one long run of columns, as one block: mixed by volume
  // or, with nothing to mix by (mostly two empty boundary layers), layer
  // 1's values taken over in one copy. Each column depends only on its own
  // two entry values, so the update is made in place.
  if (volConc.oneRun() && !withTotals) {
    const VolConcCols::Block b = volConc.oneRunBlock(std::min(layer1.numWQ, layer2.numWQ));
    if (b.count >= kLongColumnBlock) {
      const float* c1 = layer1.WQAttrib + b.first;
      float* c2 = layer2.WQAttrib + b.first;
      if (combinedVol > 0.0f) {
        MixColumnBlock(c2, c1, vol1, vol2, combinedVol, b.count);
      } else {
        std::memmove(c2, c1, sizeof(float) * static_cast<std::size_t>(b.count));
      }
      return;
    }
  }
  CombineWQAttribsByBlocks(combinedVol, vol1, layer1, vol2, layer2, volConc, withTotals);
}

ZLT_WIDE_VECTORS void MixColumnBlock(float* __restrict c2, const float* __restrict c1, float vol1, float vol2,
                                     float combinedVol, int count) {
  for (int k = 0; k < count; ++k) c2[k] = (vol1 * c1[k] + vol2 * c2[k]) / combinedVol;
}

ZLT_WIDE_VECTORS void ScaleColumnBlock(float* __restrict c, float factor, int count) {
  for (int k = 0; k < count; ++k) c[k] *= factor;
}

namespace {

// ScaleColumnBlock on the same block of two rows (the halves of a split) in
// one pass.
ZLT_WIDE_VECTORS void ScaleTwoColumnBlocks(float* __restrict c1, float factor1, float* __restrict c2, float factor2,
                                           int count) {
  for (int k = 0; k < count; ++k) {
    c1[k] *= factor1;
    c2[k] *= factor2;
  }
}

// SPLITWQATTRIBS layer by layer and block by block: out of line, so that
// the usual split does not keep the registers its walk needs.
[[gnu::noinline]] void SplitWQAttribsByBlocks(float oldVol1, float oldVol2, Layer& layer1, Layer& layer2,
                                              const VolConcCols& volConc);

}  // namespace

void SPLITWQATTRIBS(float oldVol1, float oldVol2, Layer& layer1, Layer& layer2, const VolConcCols& volConc) {
  // The usual split: both halves hold water and carry the one long block of
  // columns, rescaled together.
  const float vol1 = LAYERVOLUME(layer1);
  const float vol2 = LAYERVOLUME(layer2);
  if (volConc.oneRun() && layer1.WQAttrib != nullptr && layer2.WQAttrib != nullptr && vol1 > 0.0f && vol2 > 0.0f &&
      layer1.numWQ == layer2.numWQ && layer1.WQAttrib != layer2.WQAttrib) {
    const VolConcCols::Block b = volConc.oneRunBlock(layer1.numWQ);
    if (b.count >= kLongColumnBlock) {
      ScaleTwoColumnBlocks(layer1.WQAttrib + b.first, oldVol1 / vol1, layer2.WQAttrib + b.first, oldVol2 / vol2,
                           b.count);
      return;
    }
  }
  SplitWQAttribsByBlocks(oldVol1, oldVol2, layer1, layer2, volConc);
}

namespace {

void SplitWQAttribsByBlocks(float oldVol1, float oldVol2, Layer& layer1, Layer& layer2, const VolConcCols& volConc) {
  // A layer left without volume keeps its concentrations: there is no amount
  // to rescale and the ratio would not be finite.
  auto rescale = [&volConc](Layer& layer, float oldVol) {
    const float vol = LAYERVOLUME(layer);
    if (layer.WQAttrib == nullptr || vol <= 0.0f) return;
    const float ratio = oldVol / vol;
    float* c = layer.WQAttrib;
    ForEachVolConcBlock(volConc, layer.numWQ, [=](int first, int count) {
      if (count >= kLongColumnBlock) {
        ScaleColumnBlock(c + first, ratio, count);
      } else {
        ForEachColumnOfBlock(first, count, [=](int k) { c[k] *= ratio; });
      }
    });
  };
  rescale(layer1, oldVol1);
  rescale(layer2, oldVol2);
}

}  // namespace

}  // namespace layerclass
