// The element sections of the geochemistry text file: tracer, dissolved
// oxygen, CNP cycling, bacteria and the metals iron, manganese, arsenic,
// sulfur, aluminium and zinc. The file's walker (pelunageochempreproc.hpp)
// passes over the line after a section keyword and calls the section's
// reader, which reads its values from the lines that follow into the
// constant records.
//
// Reading: each value stands on a line of its own and is the first value of
// that line (a text may follow it); blank lines before a value are passed
// over; a two-slot value takes two lines, slot 1 (labile) first; heading
// lines are passed over whatever they hold (skip n). Inside a section no line
// is a comment. At the first value that cannot be read the reader reports it
// under the section's group label and the value's label (sectionreading.hpp)
// and returns false; the values read before stay, the rest of the section is
// not read. A skip that meets the end of the file is ignored in the CNP
// section (the next value then fails) and an untested failure in the
// bacteria section.
//
// Section layouts (one value per line unless marked; "skip n" lines):
//   TRACER      TracerDecayRate, TracerSetVel
//   OXYGEN      PCmax, YOC, fox, YSG, YOJ, oxmin, prc
//   CNP         skip 1, POCmax x2, POPmax x2, PONmax x2, skip 1,
//               POMDiameter x2, skip 1, POMDensity x2, skip 1, tcPOM x2,
//               skip 1, KePOC x2, skip 2, DOCmax x2, DOPmax x2, DONmax x2,
//               skip 1, KeDOC x2, skip 1, Smindoc, Smaxdoc, skip 1, kfloc,
//               skip 1, kSWNP, skip 3, Kad1NH4, Kad2NH4, Kad1PO4, Kad2PO4,
//               skip 1, vN2, koN2, KN2, vON, koNH, KOn, YNH
//   IRON        vFeR, kFeR, K_FeR, kFeRpr, vFeO, kFeOb, kFeOf, tcFe
//   MANGANESE   vMnR, kMnR, K_MnR, vMnO, kMnO, K_MnO, tcMn (ARSENIC, SULFUR alike)
//   ALUMINIUM   tcAl;  ZINC  tcZn
//   BACTERIA    skip 1, KDOB, KDOBs, skip 1, fanB, fanBs, skip 2, vT, skip 1,
//               Tsta, skip 1, Topt, skip 1, Tmax, skip 2, krB, krBs, skip 1,
//               kexB, kexBs, skip 1, kOCB, kOCBs, skip 2, PbPOC x2, skip 1,
//               PbDOC x2
#pragma once

#include "common/listdirected.hpp"
#include "wq/simfile/pnconst_bac_metals.hpp"
#include "wq/simfile/pnconst_oxygen_nutrients.hpp"

namespace pelunaGeochemPreproc {

bool READTRACER(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READDISSOLVEDOXYGEN(listdirected::Input& file, pnlayout::OxygenNutrientConsts& constants);
bool READ_CNP(listdirected::Input& file, pnlayout::OxygenNutrientConsts& constants);
bool READIRON(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READMANGANESE(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READARSENIC(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READSULFUR(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READALUMINIUM(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READZINC(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);
bool READBACTERIA(listdirected::Input& file, pnlayout::BacMetalsConsts& constants);

}  // namespace pelunaGeochemPreproc
