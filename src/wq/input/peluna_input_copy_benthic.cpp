// Copies of the benthic and pathogen constants into the parameter store.
// Every slot is copied whatever groups the configuration simulates; nothing
// is converted.
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// The twelve benthic slots, the four macroalgae slots and the scalars; the
// macroalgae's UNmax and UPmax go to their slots of the composite uptake
// arrays. cTn is left behind.
bool Benthic(const ConstantsTarget& t) {
  const pnlayout::BenthicConsts& r = t.constants.benthicBioConPath.benthic;
  pp::BenthicParams& p = t.params.benthic;
  p.Vmax = r.Vmax;
  p.vB = r.vB;
  p.kb = r.kb;
  p.Yes = r.Yes[0];
  p.Hmac = r.Hmac;
  p.Kmac = r.Kmac;
  p.Pcm = r.Pcm;
  Place(r.UNmax, t.params.biocon.UNmax, pp::kNutSlotMacroalgae);
  Place(r.UPmax, t.params.biocon.UPmax, pp::kNutSlotMacroalgae);
  p.fresm = r.fresm;
  p.IZ = r.IZ;
  p.KIZ = r.KIZ;
  p.KDOi = r.KDOi;
  p.BDOi = r.BDOi;
  p.BSmin = r.BSmin;
  p.BSmax = r.BSmax;
  p.km = r.km;
  p.ke = r.ke;
  return true;
}

// Vectors of the three pathogen groups and tables of three groups by three
// light bands, element by element; MortDOCLFrac is left behind.
bool Path(const ConstantsTarget& t) {
  const pnlayout::PathConsts& r = t.constants.benthicBioConPath.path;
  pp::PathogenParams& p = t.params.path;
  p.PathGthMaxRate = r.PathGthMaxRate;
  p.PathGthTempc1 = r.PathGthTempc1;
  p.PathGthTempc2 = r.PathGthTempc2;
  p.PathGthTempMin = r.PathGthTempMin;
  p.PathGthTempMax = r.PathGthTempMax;
  p.PathGthDOCLHalfSat = r.PathGthDOCLHalfSat;
  p.PathGthCellsToC = r.PathGthCellsToC;
  p.PathMortTempMult = r.PathMortTempMult;
  p.PathMortAt20C = r.PathMortAt20C;
  p.PathMortSalConst = r.PathMortSalConst;
  p.PathMortAlpha = r.PathMortAlpha;
  p.PathMortBeta = r.PathMortBeta;
  p.PathMortPHConst = r.PathMortPHConst;
  p.PathMortDelta = r.PathMortDelta;
  p.PathMortPHHalfSat = r.PathMortPHHalfSat;
  Place(r.PathLightInvRate, p.PathLightInvRate.values);
  Place(r.PathLightSalConst, p.PathLightSalConst.values);
  Place(r.PathLightPHConst, p.PathLightPHConst.values);
  Place(r.PathLightDOHalfSat, p.PathLightDOHalfSat.values);
  Place(r.PathLightPHHalfSat, p.PathLightPHHalfSat.values);
  Place(r.PathLightDelta, p.PathLightDelta.values);
  p.PathSettAt20C = r.PathSettAt20C;
  p.PathSettAttachedFrac = r.PathSettAttachedFrac;
  p.PathResusRate = r.PathResusRate;
  p.PathResusCritStress = r.PathResusCritStress;
  p.PathResusHalfSat = r.PathResusHalfSat;
  p.PathResusAttachedFrac = r.PathResusAttachedFrac;
  p.PathPredRateAt20C = r.PathPredRateAt20C;
  p.PathPredTempMult = r.PathPredTempMult;
  return true;
}

}  // namespace peluna_input::copy
