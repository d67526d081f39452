// Every water-quality constant as one record of records, one per family of
// constant groups. The constants text reader fills it, the writer puts it
// into a simulation file and the model's readers fill it again from the
// file, all through the field bindings of the group tables (pnlayout.hpp).
#pragma once

#include "wq/simfile/pnlayout.hpp"
#include "wq/simfile/pnconst_light_phyto_jf.hpp"
#include "wq/simfile/pnconst_zoop_fish.hpp"
#include "wq/simfile/pnconst_benthic_biocon_path.hpp"
#include "wq/simfile/pnconst_bac_metals.hpp"
#include "wq/simfile/pnconst_orgcomp.hpp"
#include "wq/simfile/pnconst_oxygen_nutrients.hpp"
#include "wq/simfile/pnconst_ss_ass.hpp"
#include "wq/simfile/pnconst_sediment.hpp"

namespace pnlayout {

struct Constants {
  LightPhytoJFConsts lightPhytoJF;
  ZoopFishConsts zoopFish;
  BenthicBioConPathConsts benthicBioConPath;
  BacMetalsConsts bacMetals;
  OrgCompConsts orgComp;
  OxygenNutrientConsts oxygenNutrients;
  SSASSConsts ssAss;
  SedimentConsts sediment;
};

}  // namespace pnlayout
