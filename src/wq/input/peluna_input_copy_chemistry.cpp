// Copies of the bacteria, suspended-solid, oxygen, nutrient and sediment
// constants into the parameter store. The metal, tracer, diagenesis and
// acid-sulfate-soil groups are only fetched: the model reads their records.
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// The sediment variants (krBs ... fanBs) are left behind; the temperature
// constants go to the bacteria slot alone (the composite group, loaded
// later, sets that slot again to the same values).
bool Bac(const ConstantsTarget& t) {
  const pnlayout::BacConsts& r = t.constants.bacMetals.bac;
  pp::BacteriaParams& p = t.params.bac;
  p.krB = r.krB;
  p.PbPOC = r.PbPOC;
  p.PbDOC = r.PbDOC;
  p.kexB = r.kexB;
  p.kOCB = r.kOCB;
  p.KDOB = r.KDOB;
  p.fanB = r.fanB;
  pp::TemperatureParams& temp = t.params.temperature;
  temp.vT[pp::kTempSlotBacteria] = r.vT;
  temp.Tsta[pp::kTempSlotBacteria] = r.Tsta;
  temp.Topt[pp::kTempSlotBacteria] = r.Topt;
  temp.Tmax[pp::kTempSlotBacteria] = r.Tmax;
  return true;
}

// All six particle slots, whatever number of groups is configured; denSS is
// left behind.
bool SS(const ConstantsTarget& t) {
  const pnlayout::SSConsts& r = t.constants.ssAss.ss;
  pp::SSParams& p = t.params.ss;
  Place(r.des, p.des);
  Place(r.diaSS, p.diaSS);
  Place(r.tcs, p.tcs);
  Place(r.KeSS, p.KeSS);
  return true;
}

// Its vON, koNH, KOn and YNH are left behind: the CNP group gives those.
bool DO(const ConstantsTarget& t) {
  const pnlayout::DOConsts& r = t.constants.oxygenNutrients.dissolvedOxygen;
  pp::OxygenParams& p = t.params.oxygen;
  p.YOC = r.YOC;
  p.prc = r.prc;
  p.fox = r.fox;
  p.YSG = r.YSG;
  p.YOJ = r.YOJ;
  return true;
}

// Both pool slots, whether or not the refractory pools are simulated;
// alpPOM, KTPOM and Kad3/Kad4 are left behind.
bool CNP(const ConstantsTarget& t) {
  const pnlayout::CNPConsts& r = t.constants.oxygenNutrients.cnp;
  pp::CNPParams& p = t.params.cnp;
  p.POCmax = r.POCmax;
  p.POPmax = r.POPmax;
  p.PONmax = r.PONmax;
  p.DOCmax = r.DOCmax;
  p.DOPmax = r.DOPmax;
  p.DONmax = r.DONmax;
  p.tcPOM = r.tcPOM;
  p.KePOC = r.KePOC;
  p.KeDOC = r.KeDOC;
  p.POMDensity = r.POMDensity;
  p.POMDiameter = r.POMDiameter;
  p.Smindoc = r.Smindoc;
  p.Smaxdoc = r.Smaxdoc;
  p.kfloc = r.kfloc;
  p.kSWNP = r.kSWNP;
  p.vN2 = r.vN2;
  p.koN2 = r.koN2;
  p.KN2 = r.KN2;
  p.vON = r.vON;
  p.koNH = r.koNH;
  p.KOn = r.KOn;
  p.YNH = r.YNH;
  p.Kad1NH4 = r.Kad1NH4;
  p.Kad2NH4 = r.Kad2NH4;
  p.Kad1PO4 = r.Kad1PO4;
  p.Kad2PO4 = r.Kad2PO4;
  return true;
}

// The metal-release fields stay in the record, where the geochemistry reads
// them.
bool Sediment(const ConstantsTarget& t) {
  const pnlayout::StaticSedimentConsts& r = t.constants.sediment.staticRelease;
  pp::SedimentParams& p = t.params.sediment;
  p.SmpdocL = r.SmpdocL;
  p.SmpdocR = r.SmpdocR;
  p.KDOSdoc = r.KDOSdoc;
  p.SmpdopL = r.SmpdopL;
  p.SmpdopR = r.SmpdopR;
  p.KDOSdop = r.KDOSdop;
  p.SmpdonL = r.SmpdonL;
  p.SmpdonR = r.SmpdonR;
  p.KDOSdon = r.KDOSdon;
  p.Smpsi = r.Smpsi;
  p.KDOSsi = r.KDOSsi;
  p.Smpnh4 = r.Smpnh4;
  p.KDOSnh4 = r.KDOSnh4;
  p.Smpno3 = r.Smpno3;
  p.KDOSno3 = r.KDOSno3;
  p.Smppo4 = r.Smppo4;
  p.KDOSpo4 = r.KDOSpo4;
  p.rSOs = r.rSOs;
  p.KSOs = r.KSOs;
  p.Thetased = r.Thetased;
  p.sedOrganicFrac = r.sedOrganicFrac;
  p.sedPorosity = r.sedPorosity;
  p.resusRate = r.resusRate;
  p.resusKT = r.resusKT;
  return true;
}

}  // namespace peluna_input::copy
