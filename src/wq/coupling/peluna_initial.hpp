// The configuration's set-up steps of the coupling: descriptive group names,
// the keywords of every state column, the identifier table of the forcing
// data, the transport codes and the preview of the configuration.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/core/peluna_columns.hpp"
#include "wq/coupling/peluna_identifiers.hpp"

namespace peluna {
struct Model;
}

namespace peluna_initial {

// ---- group names -------------------------------------------------------------
// Fixed descriptive names (at most 50 characters, unpadded) by group number;
// an empty text for a number without a name. Benthic slots: macroalga m is
// slot m, seagrass s slot s + 4, invertebrate v slot v + 5, clam c slot c + 8.
inline constexpr std::size_t kGroupNameWidth = 50;
std::string_view AlgaeName(int code);
std::string_view ZooName(int code);
std::string_view JellyName(int code);
std::string_view FishName(int code);
std::string_view BenthicName(int slot);
std::string_view SsolName(int position);
std::string_view PocName(int pool);  // 1 labile, 2 refractory
std::string_view DocName(int pool);
// Gives the model's groups their descriptive names, which the reports and
// the groups' debug lines print: phytoplankton, zooplankton and fish by
// group number, the jellyfish, and the benthic kinds by benthic slot.
void SET_GNAME(peluna::Model& model);

// ---- keywords ----------------------------------------------------------------
// Keyword and abbreviation of phytoplankton group number 1..7 ("DINOF", "DIN");
// empty outside.
std::string_view PhytoKeyword(int code);
std::string_view PhytoAbbreviation(int code);

// A component of the geochemistry with its molar mass (g/mol).
struct ComponentMass {
  std::string name;
  double molWeight = 0.0;
};

// Names every numbered three-dimensional column (keyword, kind, molar mass)
// and fills names3D with the na3d keywords and the spare entries "NULL". A
// column that no block names keeps "NULL", kind 0 and molar mass 0. The
// chemistry names must be words of the simulatable parameter table; the
// first that is not stops the run with " Geochem Name is not recognized as a
// valid keyword (DICHM): " (PICHM, DOCHM, POCHM, IACHM) and the name. The
// molar mass of a dissolved inorganic component comes from `components`.
void SET3DIDENTIFIERS(peluna::Model& model, const peluna::ChemistryLists& chem,
                      std::span<const ComponentMass> components);

// Fills names2D with the keywords of the benthic columns: MACA1-4, SEAGR,
// INVE1-3, IN_MC1-4, IP_MC1-4, CLAM1-3, NCLM1-3, SUBSTRATE ("NULL" where a
// group number has no keyword).
void SET2DIDENTIFIERS(peluna::Model& model);

// Every water-quality word of the simulatable parameter table (words 9
// "DINOF" to 461 "VOL", 453 entries), cut or blank-filled to `width`.
inline constexpr int kNumAllIden = 453;
std::vector<std::string> SET_ALLIDEN(std::size_t width = peluna::kIdentWidth);

// ---- transport ---------------------------------------------------------------
// Transport code of every three-dimensional column (codes[c - 1] for column
// c, na3d entries): 1 transported by the driver, 2 moved by the motile
// scheme (a column of the motile table), 0 not transported (the extinction,
// and columns of groups that are configured but not simulated).
inline constexpr int kNotTransported = 0;
inline constexpr int kTransported = 1;
inline constexpr int kMotile = 2;
void SET_TRANSPORTABLES(const peluna::Model& model, std::span<int> codes);

// The motile table: with the hard-wired mtranf, the phytoplankton groups
// whose vertical-velocity flag phvel (by group number) is 2, 3 or 4 with
// their IN_, IP_, IC_, CN_, CX_ and DN_ stores; then the jellyfish. Nothing
// in a run builds it.
void MOTILE_TRANS(peluna::Model& model, std::span<const int> phvel);

// ---- preview -----------------------------------------------------------------
// Echoes switches, file names, the time-series location, time steps and the
// configured groups with their names to standard output.
void PREVIEWCONFIGURATION(const peluna::Model& model);

// ---- temperature functions -------------------------------------------------------
// Fits k, a and b of the temperature function of every temperature slot
// (and c of the seagrass form) from vT, Tsta, Topt and Tmax; three negative
// temperatures give the coefficients directly and are replaced by the values
// read off the curve. Writes the coefficients of the configured groups and
// the table of fT from 0 to 40 degC to the configuration report. A configured
// group whose curve cannot be fitted stops the run naming its keyword.
void TEMPC(peluna::Model& model);

// ---- lake model ------------------------------------------------------------------
// After the lake's first packing: the surface map again, then the initial
// conditions, the initial equilibrium and the initial sediment on the lake's
// layers (depths: the lake's nominal row depths, m).
// Built with the entry operations (library zlt_wqmain), whose steps it repeats.
void REINITIALISEPELUNA(peluna::Model& model, std::span<const float> depths, int restart = 0);

}  // namespace peluna_initial
