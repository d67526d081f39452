// Which sections the geochemistry and sediment text files held: filled by
// their readers, read by the configuration check (CHECKPELUNACONFIG), which
// warns when a module the configuration switches on found no parameters.
// All flags are false when a file was not read.
#pragma once

namespace pelunaConfigPreproc {

struct GeochemSectionsFound {
  bool tracer = false;
  bool oxygen = false;
  bool bacteria = false;
  bool cnp = false;
  bool iron = false;
  bool manganese = false;
  bool arsenic = false;
  bool sulfur = false;
  bool aluminium = false;
  bool zinc = false;
  bool database = false;  // the GEOCHEMISTRY DATABASE section
  bool organic = false;
  int lines = 0;  // the lines of the file read
};

struct SedSectionRead {
  bool inorganicParticles = false;
  bool staticSediment = false;
  bool dynamicSediment = false;
  bool acidSulfateSoils = false;
  int lines = 0;  // the lines of the file read
};

}  // namespace pelunaConfigPreproc
