// Layout of the chemical database in the water-quality part of a simulation
// file: its dimensions, its variables over the components, aqueous species
// and pure phases, and its global note. The geochemistry writer defines and
// fills them from the database of the geochemistry text file; the model's
// reader finds them again through these tables.
//
// The arrays are parallel: row i of every COMP_ variable describes component
// i, row i of every SPEC_ variable species i and of every PP_ variable phase
// i, in the order of the geochemistry file. Column c of a stoichiometric row
// belongs to component c. Names are written without trailing blanks over a
// blank fill, so they read back blank-padded to 32 characters.
//
// A database without phases has neither the Num_Phases dimension nor any PP_
// variable: in a classic file a dimension of length 0 would be the file's
// one unlimited dimension, which the simulation file may need elsewhere (a
// lake without inflow streams). A reader takes their absence as 0 phases.
//
// Attributes by type: CHAR long_name, _FillValue " ", FORTRAN_format;
// INT, DOUBLE and FLOAT long_name, units, _FillValue (-9999, -9999.9,
// -9999.9f), FORTRAN_format.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pnlayout {

// Width of every name of the database.
inline constexpr int kChemNameLength = 32;

enum class DbDim : std::uint8_t {
  StrLen,            // GCHM_STR_LEN: the width of a name
  NumComps,          // components
  NumSpecies,        // aqueous species
  NumStoichSpecies,  // coefficients per species: the number of components
  NumPhases,         // pure phases (absent without phases)
  NumStoichPhases,   // coefficients per phase: the number of components
};

inline constexpr std::size_t kNumDbDims = static_cast<std::size_t>(DbDim::NumStoichPhases) + 1;

struct DbDimensionDef {
  DbDim dim;
  std::string_view name;
};

// The dimensions in their order of definition.
std::span<const DbDimensionDef> DatabaseDimensions();

// What a variable describes.
enum class DbKind : std::uint8_t { Component, Species, Phase };

enum class DbType : std::uint8_t { Char, Int, Double, Float };

enum class DbVar : std::uint8_t {
  COMP_EltName,
  COMP_CompName,
  COMP_MolWeight,
  COMP_Charge,
  SPEC_Name,
  SPEC_Charge,
  SPEC_logKat25,
  SPEC_deltaH,
  SPEC_StoichCoeffs,
  PP_EltName,
  PP_CompName,
  PP_Charge,
  PP_logKat25,
  PP_deltaH,
  PP_SettlingVel,
  PP_StoichCoeffs,
};

inline constexpr std::size_t kNumDbVars = static_cast<std::size_t>(DbVar::PP_StoichCoeffs) + 1;

struct DbVariableDef {
  DbVar var;
  DbKind kind;
  std::string_view name;
  DbType type;
  std::array<DbDim, 2> dims;  // netCDF order, slowest first
  std::uint8_t rank;
  std::string_view longName;
  std::string_view units;  // none for CHAR
};

// The variables in their order of definition (also indexed by DbVar).
std::span<const DbVariableDef> DatabaseVariables();
const DbVariableDef& DatabaseVariable(DbVar var);

// Fill values of the database variables.
inline constexpr std::string_view kDbFillText = " ";
inline constexpr int kDbFillInt = -9999;
inline constexpr double kDbFillDouble = -9999.9;
inline constexpr float kDbFillFloat = -9999.9F;

// Global text attribute put after the variables.
inline constexpr std::string_view kGeochemNoteAttribute = "GEOCHEM_NOTE";
inline constexpr std::string_view kGeochemNote =
    "Geochem data for the same chem type (e.g., species) are contained in parallel arrays.";

}  // namespace pnlayout
