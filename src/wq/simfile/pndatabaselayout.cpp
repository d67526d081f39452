/*
 * Holds the names, types, shapes and units of the chemical database in two compile-time tables and
 * hands them out as read-only views. The tables have static storage, so the views stay valid for
 * the whole run and need no setup call. The two list functions give the rows in order of
 * definition, while DatabaseVariable turns an enumerator straight into a row index. That shortcut
 * rests on a compile-time comparison of each row's enumerator with its position.
 */
#include "wq/simfile/pndatabaselayout.hpp"

namespace pnlayout {

namespace {

constexpr std::array<DbDimensionDef, kNumDbDims> kDimensions{{
    {DbDim::StrLen, "GCHM_STR_LEN"},
    {DbDim::NumComps, "Num_Comps"},
    {DbDim::NumSpecies, "Num_Species"},
    {DbDim::NumStoichSpecies, "Num_Stoich_Coeffs_Species"},
    {DbDim::NumPhases, "Num_Phases"},
    {DbDim::NumStoichPhases, "Num_Stoich_Coeffs_Phases"},
}};

// Stands in the units column of both logKat25 rows, where the other numeric rows have a unit or a
// dash.
constexpr std::string_view kLogK = "indeterminate a priori";
constexpr std::string_view kStoichLongName = "stoichiometric coeffs. of this chem reaction";

// Rows of rank 1 name a single dimension, and the second element of dims is then zero-initialized,
// which equals DbDim::StrLen. Loops over dims must therefore stop at rank: COMP_MolWeight has one
// dimension, not a name width as its second.
constexpr std::array<DbVariableDef, kNumDbVars> kVariables{{
    {DbVar::COMP_EltName, DbKind::Component, "COMP_EltName", DbType::Char, {DbDim::NumComps, DbDim::StrLen}, 2,
     "chem component element-name", ""},
    {DbVar::COMP_CompName, DbKind::Component, "COMP_CompName", DbType::Char, {DbDim::NumComps, DbDim::StrLen}, 2,
     "chem component component-name", ""},
    {DbVar::COMP_MolWeight, DbKind::Component, "COMP_MolWeight", DbType::Double, {DbDim::NumComps}, 1,
     "molecular/atomic weight", "[u]"},
    {DbVar::COMP_Charge, DbKind::Component, "COMP_Charge", DbType::Int, {DbDim::NumComps}, 1,
     "charge of this chem component", "-"},
    {DbVar::SPEC_Name, DbKind::Species, "SPEC_Name", DbType::Char, {DbDim::NumSpecies, DbDim::StrLen}, 2,
     "chem species element-name", ""},
    {DbVar::SPEC_Charge, DbKind::Species, "SPEC_Charge", DbType::Int, {DbDim::NumSpecies}, 1,
     "charge of this chem species", "-"},
    {DbVar::SPEC_logKat25, DbKind::Species, "SPEC_logKat25", DbType::Double, {DbDim::NumSpecies}, 1,
     "log of the chemical equilibrium constant", kLogK},
    {DbVar::SPEC_deltaH, DbKind::Species, "SPEC_deltaH", DbType::Double, {DbDim::NumSpecies}, 1,
     "change in Gibbs free energy", "[J]"},
    {DbVar::SPEC_StoichCoeffs, DbKind::Species, "SPEC_StoichCoeffs", DbType::Float,
     {DbDim::NumSpecies, DbDim::NumStoichSpecies}, 2, kStoichLongName, "-"},
    {DbVar::PP_EltName, DbKind::Phase, "PP_EltName", DbType::Char, {DbDim::NumPhases, DbDim::StrLen}, 2,
     "pure phase element-name", ""},
    {DbVar::PP_CompName, DbKind::Phase, "PP_CompName", DbType::Char, {DbDim::NumPhases, DbDim::StrLen}, 2,
     "pure phase component-name", ""},
    {DbVar::PP_Charge, DbKind::Phase, "PP_Charge", DbType::Int, {DbDim::NumPhases}, 1,
     "charge of this chem pure phase", "-"},
    {DbVar::PP_logKat25, DbKind::Phase, "PP_logKat25", DbType::Double, {DbDim::NumPhases}, 1,
     "log of chem. reaction equilibrium constant", kLogK},
    {DbVar::PP_deltaH, DbKind::Phase, "PP_deltaH", DbType::Double, {DbDim::NumPhases}, 1,
     "change in Gibbs free energy", "[J]"},
    {DbVar::PP_SettlingVel, DbKind::Phase, "PP_SettlingVel", DbType::Double, {DbDim::NumPhases}, 1,
     "settling velocity of particulate", "[m s^-1]"},
    {DbVar::PP_StoichCoeffs, DbKind::Phase, "PP_StoichCoeffs", DbType::Float,
     {DbDim::NumPhases, DbDim::NumStoichPhases}, 2, kStoichLongName, "-"},
}};

// Both tables are indexed by their enumeration.
constexpr bool InEnumOrder() {
  // A forgotten row does not go unnoticed: the array fills up with a zeroed last row, whose
  // enumerator 0 differs from its index, and the check fails. A surplus row is already rejected by
  // the array size.
  for (std::size_t k = 0; k < kDimensions.size(); ++k) {
    if (static_cast<std::size_t>(kDimensions[k].dim) != k) return false;
  }
  for (std::size_t k = 0; k < kVariables.size(); ++k) {
    if (static_cast<std::size_t>(kVariables[k].var) != k) return false;
  }
  return true;
}
static_assert(InEnumOrder());

}  // namespace

std::span<const DbDimensionDef> DatabaseDimensions() { return kDimensions; }

std::span<const DbVariableDef> DatabaseVariables() { return kVariables; }

// There is no search and no range check, so var must be a declared enumerator. PP_Charge, for
// example, has the value 11 and selects the twelfth row.
const DbVariableDef& DatabaseVariable(DbVar var) { return kVariables[static_cast<std::size_t>(var)]; }

}  // namespace pnlayout
