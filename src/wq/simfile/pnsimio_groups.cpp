// The getter of each constant group. A group's variables, their fields and
// the order in which the model takes them are its table's (pnconst_*.cpp);
// the getters only name the group, so that the constants reader of the model
// calls them one group at a time.
#include <string>

#include "wq/simfile/pnconstslots.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace pnsimio {

namespace {

// The variables of a group whose rows bind no field, read in table order into
// one value each.
bool ReadUnboundScalars(const PnSimIO& io, const pnlayout::ConstGroup& group, std::span<float> values) {
  // The table and the destination must have the same length, and this is settled before the first
  // read. On a mismatch nothing is read and `values` stays as it was; past this point `subspan(k,
  // 1)` is in range for every row.
  if (group.variables.size() != values.size()) return false;
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Row k fills element k, so the table's order is the meaning of each position: swapping two
    // rows swaps two constants without any compile error. The one-element window gives the reader
    // a destination for a single value. The first failed read ends the loop, and the elements
    // before it keep what was read.
    if (!GETPNCONSTVAR_REAL(io, group.variables[k].name, values.subspan(k, 1))) return false;
  }
  return true;
}

}  // namespace

// This getter and those after it down to GETPNCONSTCNP_OK have one form: they hand the group's
// table and the shared Constants record to GETPNCONSTGROUP_OK and pass its result on unchanged.
// Each call is independent here, so a caller that needs a whole set of groups has to check every
// result.
bool GETPNCONSTGENERAL_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kGeneralGroup, c);
}
bool GETPNCONSTPHYTO_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kPhytoGroup, c);
}
bool GETPNCONSTJF_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kJFGroup, c);
}
bool GETPNCONSTZOOP_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kZoopGroup, c);
}
bool GETPNCONSTFISH_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kFishGroup, c);
}
bool GETPNCONSTBENTHIC_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kBenthicGroup, c);
}
// The table's name is shorter than the getter's: BIOCONST reads kBioConGroup.
bool GETPNCONSTBIOCONST_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kBioConGroup, c);
}
bool GETPNCONSTPATH_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kPathGroup, c);
}
bool GETPNCONSTBAC_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kBacGroup, c);
}
bool GETPNCONSTSS_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kSSGroup, c);
}
bool GETPNCONSTSEDIMENT_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kSedimentGroup, c);
}
bool GETPNCONSTDIAGENESIS_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kDiagenesisGroup, c);
}
bool GETPNCONSTASS_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kASSGroup, c);
}
// Getter and table are named differently here too: ORGCHM reads kOrgCompGroup.
bool GETPNCONSTORGCHM_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kOrgCompGroup, c);
}
bool GETPNCONSTCOLOUR_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kColourGroup, c);
}
bool GETPNCONSTFE_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kFeGroup, c);
}
bool GETPNCONSTMN_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kMnGroup, c);
}
bool GETPNCONSTAS_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kAsGroup, c);
}
bool GETPNCONSTSU_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kSuGroup, c);
}
bool GETPNCONSTAL_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kAlGroup, c);
}
bool GETPNCONSTZN_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kZnGroup, c);
}
bool GETPNCONSTDO_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kDOGroup, c);
}
bool GETPNCONSTCNP_OK(const PnSimIO& io, pnlayout::Constants& c) {
  return GETPNCONSTGROUP_OK(io, pnlayout::kCNPGroup, c);
}

// The values go to their own record and not to Constants, because the rows of this table bind no
// field. The record is passed as a span of floats, so it must stay a contiguous run of floats with
// one element per table row.
bool GETPNCONSTNITRO_OK(const PnSimIO& io, NitroConsts& nitro) {
  return ReadUnboundScalars(io, pnlayout::kNitroGroup, nitro);
}

// Works as the nitro getter does, on its own table and record: a changed row count in kPhosGroup
// needs the same change in PhosConsts, or every call returns false before reading.
bool GETPNCONSTPHOS_OK(const PnSimIO& io, PhosConsts& phos) {
  return ReadUnboundScalars(io, pnlayout::kPhosGroup, phos);
}

// The reads are chained with &&, so they run in the order written and the first failure skips the
// rest, leaving the members before it filled. Members wrapped in Slots need that call to become a
// destination argument, while the others are accepted as they are. The variable names are
// literals, so a misspelt one shows only at run time.
bool GETPNCONSTPOC_OK(const PnSimIO& io, POCConsts& poc) {
  // No table holds this group: the layout defines none of its variables.
  return GETPNCONSTVAR_REAL(io, "pelunaConstPOCdenB", pnlayout::Slots(poc.denB)) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCdeb", poc.deb) && GETPNCONSTVAR_REAL(io, "pelunaConstPOCdib", poc.dib) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCtc", poc.tc) && GETPNCONSTVAR_REAL(io, "pelunaConstPOCalp", poc.alp) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCKmass", poc.Kmass) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCtref", pnlayout::Slots(poc.tref)) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCvOB", pnlayout::Slots(poc.vOB)) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCkoB", poc.koB) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCKBOD", pnlayout::Slots(poc.KBOD)) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCkan", pnlayout::Slots(poc.kan)) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCkdB", poc.kdB) &&
         GETPNCONSTVAR_REAL(io, "pelunaConstPOCKeBOD", poc.KeBOD);
}

}  // namespace pnsimio
