// Copies of the light, phytoplankton and composite biological constants into
// the parameter store. Every slot is copied whatever groups the
// configuration simulates; nothing is converted.
#include <algorithm>
#include <string>

#include "common/stop.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

// The band order of the store is NIR, PAR, UVA, UVB, whatever the order of
// the record's fields.
bool General(const ConstantsTarget& t) {
  const pnlayout::GeneralConsts& r = t.constants.lightPhytoJF.general;
  pp::GeneralParams& p = t.params.general;
  p.baseExtinction = {r.base_NIRext, r.base_PARext, r.base_UVAext, r.base_UVBext};
  p.shortwaveFraction = {r.frac_SWThatIsNIR, r.frac_SWThatIsPAR, r.frac_SWThatIsUVA, r.frac_SWThatIsUVB};
  return true;
}

// KSi and Sio go to the nutrient parameters, UNmax and UPmax to the
// phytoplankton slots of the composite uptake arrays (the jellyfish slot
// and the macroalgae slots are not the phytoplankton's).
bool Phyto(const ConstantsTarget& t) {
  const pnlayout::PhytoConsts& r = t.constants.lightPhytoJF.phyto;
  pp::PhytoParams& p = t.params.phyto;
  p.Pmax = r.Pmax;
  p.Kep = r.Kep;
  p.Sicon = r.Sicon;
  t.params.nutrient.KSi = r.KSi;
  t.params.nutrient.Sio = r.Sio;
  p.KCa = r.KCa;
  p.INcon = r.INcon;
  p.IPcon = r.IPcon;
  Place(r.UNmax, t.params.biocon.UNmax, pp::kNutSlotPhyto);
  Place(r.UPmax, t.params.biocon.UPmax, pp::kNutSlotPhyto);
  p.fres = r.fres;
  p.fdom = r.fdom;
  p.kr = r.kr;
  p.krp = r.krp;
  p.vR = r.vR;
  p.maxSP = r.maxSP;
  p.phsal = r.phsal;
  p.phvel = r.phvel;
  p.c1 = r.c1;
  p.c3 = r.c3;
  p.c4 = r.c4;
  p.c5 = r.c5;
  p.IKm = r.IKm;
  p.min_pd = r.min_pd;
  p.max_pd = r.max_pd;
  p.pw20 = r.pw20;
  p.dia = r.dia;
  p.ws = r.ws;
  p.oth = r.oth;
  p.tcpy = r.tcpy;
  p.alpPy = r.alpPy;
  p.KTPy = r.KTPy;
  p.DTphy = r.DTphy;
  p.IXmin = r.IXmin;
  p.IXmax = r.IXmax;
  p.mX = r.mX;
  p.NFixationRate = r.NFixationRate;
  p.gthRedNFix = r.gthRedNFix;
  return true;
}

// The temperature arrays take their bacteria slot from the Bac record
// (loaded before this group), never from the composite record. The
// record's UNmax and UPmax are not copied: the phytoplankton and benthic
// groups fill those slots.
bool BioCon(const ConstantsTarget& t) {
  const pnlayout::BioConConsts& r = t.constants.benthicBioConPath.bioCon;
  const pnlayout::BacConsts& bac = t.constants.bacMetals.bac;
  pp::BioConParams& p = t.params.biocon;
  pp::NutrientParams& n = t.params.nutrient;
  pp::TemperatureParams& temp = t.params.temperature;
  p.IK = r.IK;
  p.Ist = r.Ist;
  p.algt = r.algt;
  n.KP = r.KP;
  n.Po = r.Po;
  n.KN = r.KN;
  n.No = r.No;
  n.INmin = r.INmin;
  n.INmax = r.INmax;
  n.IPmin = r.IPmin;
  n.IPmax = r.IPmax;
  p.ICmin = r.ICmin;
  p.ICmax = r.ICmax;
  p.UCmax = r.UCmax;
  CompositeTemperature(r.vT, bac.vT, temp.vT);
  CompositeTemperature(r.Tsta, bac.Tsta, temp.Tsta);
  CompositeTemperature(r.Topt, bac.Topt, temp.Topt);
  CompositeTemperature(r.Tmax, bac.Tmax, temp.Tmax);
  p.Sop = r.Sop;
  p.Bep = r.Bep;
  p.Aep = r.Aep;
  p.Ycc = r.Ycc;
  return true;
}

void CompositeTemperature(std::span<const float> composite, float bacteria, pp::TempSlotArray& slots) {
  if (composite.size() != slots.size()) {
    zlt::Stop("CompositeTemperature:  " + std::to_string(composite.size()) + " values for " +
              std::to_string(slots.size()) + " temperature slots");
  }
  std::copy(composite.begin(), composite.end(), slots.begin());
  slots[pp::kTempSlotBacteria] = bacteria;
}

}  // namespace peluna_input::copy
