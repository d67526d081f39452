// The sections of the biological constants file, each a table of items that
// slotsection::ReadItems reads into the record of all constants: LIGHT (the
// General group), PHYTOPLANKTON, JELLYFISH, ZOOPLANKTON, FISH, BENTHIC and
// PATHOGEN (also "PATHOGEN/MICROBIAL", quoted). A section starts on the line
// after the one the keyword walker passes over after the keyword and reads
// every slot it holds, whatever groups the configuration simulates.
//
// Slots of the composite BioCon fields that the sections fill: phytoplankton
// 1-7, jellyfish 8, zooplankton 9-13 (temperature), fish 14-16
// (temperature), macroalgae and seagrass after them in each order
// (pnconst_benthic_biocon_path.hpp); the slots no section fills stay 0.
#pragma once

#include <span>
#include <string_view>

#include "tools/wqtext/slotsection.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace pelunaBioConstPreproc {

struct BioConstSection {
  std::string_view keyword;
  std::string_view alias;  // a second keyword of the section, or none
  std::string_view group;  // the group label of its read-error reports
  std::span<const slotsection::Item> items;
  // The configured groups that cannot run without the section: they would
  // run on zero rates and zero half-saturation constants.
  std::string_view groups;
  bool (*needed)(const pnlayout::ConfigValues&);
};

// The sections in the order their keywords are compared.
std::span<const BioConstSection> BioConstSections();

}  // namespace pelunaBioConstPreproc
