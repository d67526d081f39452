/*
 * Defines the dimension tables and the list of constant groups, and builds the variable and
 * dimension names of a forcing. Fixed dimensions are found by using the enumerator as an index,
 * which a compile-time check of the table order protects; the few group dimensions are searched
 * for. Dimensions sized by stored data report kLengthFromData instead of a length. Forcing names
 * are not tabulated but derived from two base names that zltmethods supplies for the forcing type.
 */
#include "wq/simfile/pnlayout.hpp"

#include <array>

#include "common/fixedtext.hpp"
#include "common/inflowlabels.hpp"

namespace pnlayout {

namespace {

// Group slots of the constants: 7 phytoplankton, 1 jellyfish, 5 zooplankton,
// 3 fish, 9 egg and larvae groups, 1 seagrass, 4 macroalgae, 3
// invertebrates, 3 clams, 6 suspended solids, 3 pathogens, 1 bacteria. A
// composite size joins the slots of the kinds its letters name.
constexpr int kPhy = 7;
constexpr int kJel = 1;
constexpr int kZoo = 5;
constexpr int kFsh = 3;
constexpr int kSea = 1;
constexpr int kMac = 4;
constexpr int kInv = 3;
constexpr int kClm = 3;
constexpr int kBac = 1;

// Composite lengths are sums of the slot constants, so a changed group count carries through to
// them. PJZFMSBSize, for example, is 7 + 1 + 5 + 3 + 4 + 1 + 1 = 22. The record arrays bound to
// these dimensions have literal sizes in their headers and must be changed along with the counts.
constexpr std::array<DimensionDef, kNumFixedDims> kFixedDimensions{{
    {Dim::PhygSize, "PelunaConstPhygSize", "PELUNA_PHYG_SIZE", kPhy},
    {Dim::JelgSize, "PelunaConstJelgSize", "PELUNA_JELG_SIZE", kJel},
    {Dim::BacSize, "PelunaConstBacSize", "PELUNA_BAC_SIZE", kBac},
    {Dim::BacSize2, "PelunaConstBacSize2", "PELUNA_BAC_SIZE2", 2},
    {Dim::ZoogSize, "PelunaConstZoogSize", "PELUNA_ZOOG_SIZE", kZoo},
    {Dim::FshgSize, "PelunaConstFshgSize", "PELUNA_FSHG_SIZE", kFsh},
    {Dim::EgggSize, "PelunaConstEgggSize", "PELUNA_EGGG_SIZE", 9},
    {Dim::SeagSize, "PelunaConstSeagSize", "PELUNA_SEAG_SIZE", kSea},
    {Dim::MacgSize, "PelunaConstMacgSize", "PELUNA_MACG_SIZE", kMac},
    {Dim::InvgSize, "PelunaConstInvgSize", "PELUNA_INVG_SIZE", kInv},
    {Dim::PocgSize, "PelunaConstPocgSize", "PELUNA_POCG_SIZE", 2},
    {Dim::SolgSize, "PelunaConstSolgSize", "PELUNA_SOLG_SIZE", 6},
    {Dim::AssgSize, "PelunaConstAssgSize", "PELUNA_ASSG_SIZE", 4},
    {Dim::AsssgSize, "PelunaConstAsssgSize", "PELUNA_ASSSG_SIZE", 21},
    {Dim::BengSize, "PelunaConstBengSize", "PELUNA_BENG_SIZE", 12},
    {Dim::BenPlus1gSize, "PelunaConstBenPlus1gSize", "PELUNA_BENPLUS1G_SIZE", 13},
    {Dim::PJMSize, "PelunaConstPJMSize", "PELUNA_PJM_SIZE", kPhy + kJel + kMac},
    {Dim::PMSize, "PelunaConstPMSize", "PELUNA_PM_SIZE", kPhy + kMac},
    {Dim::PJSize, "PelunaConstPJSize", "PELUNA_PJ_SIZE", kPhy + kJel},
    {Dim::PJMSSize, "PelunaConstPJMSSize", "PELUNA_PJMS_SIZE", kPhy + kJel + kMac + kSea},
    {Dim::PJZFMSSize, "PelunaConstPJZFMSSize", "PELUNA_PJZFMS_SIZE", kPhy + kJel + kZoo + kFsh + kMac + kSea},
    {Dim::PJZMSISize, "PelunaConstPJZMSISize", "PELUNA_PJZMSI_SIZE", kPhy + kJel + kZoo + kMac + kSea + kInv},
    {Dim::PJZMSICSize, "PelunaConstPJZMSICSize", "PELUNA_PJZMSIC_SIZE",
     kPhy + kJel + kZoo + kMac + kSea + kInv + kClm},
    {Dim::PJZFMSBSize, "PelunaConstPJZFMSBSize", "PELUNA_PJZFMSB_SIZE",
     kPhy + kJel + kZoo + kFsh + kMac + kSea + kBac},
    {Dim::ScalarSize, "PelunaConstScalarSize", "PELUNA_SCALAR_SIZE", 1},
    {Dim::LineLength, "PelunaLineLength", "PelunaLineLength", kNameWidth},
    {Dim::StringLength, "PelunaStringLength", "PelunaStringLength", 64},
    {Dim::InitLineLength, "PelunaInitLineLength", "PelunaInitLineLength", kStoredLineLength},
    {Dim::InitNumLines, "PelunaInitNumLines", "PelunaInitNumLines", kLengthFromData},
    {Dim::InitNumFiles, "PelunaInitNumFiles", "PelunaInitNumFiles", kLengthFromData},
    {Dim::ForceLineLength, "PelunaForceLineLength", "PelunaForceLineLength", kStoredLineLength},
    {Dim::PathSize, "PelunaConstPathSize", "PELUNA_PATH_SIZE", 3},
    {Dim::PathLightSize, "PelunaConstPATHLIGHTSize", "PELUNA_PATHLIGHT_SIZE", 3},
}};

// The fixed table is indexed by the enumeration.
constexpr bool InEnumOrder() {
  // A missing or misplaced row would make every index lookup after it return the wrong dimension,
  // so each row's enumerator is compared with its position while compiling.
  for (std::size_t k = 0; k < kFixedDimensions.size(); ++k) {
    if (static_cast<std::size_t>(kFixedDimensions[k].dim) != k) return false;
  }
  return true;
}
static_assert(InEnumOrder());

// These dimensions lie outside the indexed table and are found by search, so their order is free
// except that the first entry doubles as the fallback of GroupDimension. The length 5 has to stay
// equal to kMethodCodeLength in pnconst_sediment.hpp.
constexpr std::array<DimensionDef, 2> kGroupDimensions{{
    {Dim::OrgCompNameLength, "PelunaOrgCompNameLength", "PelunaOrgCompNameLength", 12},
    {Dim::OMImitMethodLength, "PelunaOMImitMethodLength", "PelunaOMImitMethodLength", 5},
}};

// The groups are defined in other source files, so the list stores their addresses. Keep the count
// of 25 in step with the entries: too few entries would leave null pointers at the end, which a
// loop over ConstantGroups would then meet.
constexpr std::array<const ConstGroup*, 25> kConstantGroups{
    &kGeneralGroup, &kPhytoGroup,     &kBacGroup,       &kJFGroup,    &kZoopGroup,
    &kFishGroup,    &kBenthicGroup,   &kSSGroup,        &kNitroGroup, &kPhosGroup,
    &kSedimentGroup, &kDiagenesisGroup, &kASSGroup,     &kOrgCompGroup, &kColourGroup,
    &kFeGroup,      &kMnGroup,        &kAsGroup,        &kSuGroup,    &kAlGroup,
    &kZnGroup,      &kDOGroup,        &kCNPGroup,       &kBioConGroup, &kPathGroup,
};

}  // namespace

std::span<const DimensionDef> FixedDimensions() { return kFixedDimensions; }

const DimensionDef& GroupDimension(Dim dim) {
  for (const DimensionDef& def : kGroupDimensions) {
    if (def.dim == dim) return def;
  }
  // A reference cannot express "not found", so an unknown dimension yields the first entry.
  // Callers that may pass one must compare def.dim with their argument, as LengthOf does.
  return kGroupDimensions.front();
}

int DimensionLength(Dim dim) {
  const auto k = static_cast<std::size_t>(dim);
  // A fixed entry can itself hold kLengthFromData, as InitNumLines and InitNumFiles do, so a hit
  // in this table does not guarantee a real length.
  if (k < kFixedDimensions.size()) return kFixedDimensions[k].length;
  for (const DimensionDef& def : kGroupDimensions) {
    if (def.dim == dim) return def.length;
  }
  // Reached by dimensions in neither table, such as the line and file counts that ForcingNamesOf
  // assigns.
  return kLengthFromData;
}

std::span<const ConstGroup* const> ConstantGroups() { return kConstantGroups; }

bool ForcingNamesOf(int forcingType, ForcingNames& names) {
  std::string config;
  std::string data;
  // The lookup comes before any assignment to names, so on a false return the caller's record is
  // unchanged.
  if (!zltmethods::GetPNForcingFieldName(forcingType, config, data)) return false;
  const std::string configBase(ftext::AdjustLTrim(config));
  const std::string dataBase(ftext::AdjustLTrim(data));
  names.configVariable = configBase;
  names.dataVariable = dataBase;
  // All further names are suffixes on the two bases: a data base name X gives X_NameOfFiles,
  // X_NumLines and X_NumFiles. Readers and writers find the same items only while these suffixes
  // stay the same.
  names.namesVariable = dataBase + "_NameOfFiles";
  names.configLinesDim = configBase + "_NumLines";
  names.dataLinesDim = dataBase + "_NumLines";
  names.dataFilesDim = dataBase + "_NumFiles";
  // The enumerators separate only three-dimensional forcing from the rest. All other forcing types
  // share the Bndry enumerators, and their dimensions differ by the names built above.
  const bool threeDim = forcingType == kThreeDimForcing;
  names.configLines = threeDim ? Dim::Config3DNumLines : Dim::ConfigBndryNumLines;
  names.dataLines = threeDim ? Dim::Data3DNumLines : Dim::DataBndryNumLines;
  names.dataFiles = threeDim ? Dim::Data3DNumFiles : Dim::DataBndryNumFiles;
  return true;
}

}  // namespace pnlayout
