/*
 * Turns short codes into the texts that describe them: an inflow column symbol into a long name
 * and a unit, and a forcing type number into a pair of field names. Both lookups read constant
 * tables and keep no state between calls, so they may be called in any order. The symbol lookup
 * scans its table row by row, while the forcing lookup checks the number and uses it as an index.
 * Found texts go through ftext::Pad with kLabelFieldWidth before they reach the caller's strings.
 * An unknown symbol is reported on zlt::Out() and gets placeholder texts; an unknown forcing type
 * is refused silently through the return value.
 */
#include "common/inflowlabels.hpp"

#include <array>
#include <ostream>

#include "common/console.hpp"
#include "common/fixedtext.hpp"

namespace zltmethods {

namespace {

// Each row is symbol, long name, unit. Symbols are compared exactly, case included, so a second
// accepted spelling needs its own row: both "PH" and "pH" are listed, but "Ca" is found while "CA"
// is not. Long names are not unique: "SLOUGH", "IN_SLH" and "IP_SLH" all read "Sloughed Veg" and
// differ only in unit, and "YOLK1" to "YOLK3" share both texts, so a symbol cannot be recovered
// from its labels. The array size has to change with the number of rows: one row too many does not
// compile, and one too few is caught by the assertion below the table.
constexpr std::array<InflowLabel, 314> kInflowLabels = {{
    // Volume
    {"VOL", "Volume", "m^3"},
    {"VOLUME", "Volume", "m^3"},
    // Temperature
    {"TEMP", "Temperature", "celcius"},
    {"WTR_TEMP", "Temperature", "celcius"},
    {"TEMPTURE", "Temperature", "celcius"},
    {"TEMPERATURE", "Temperature", "celcius"},
    // Salinity
    {"SAL", "Salinity", "psu"},
    {"SALINITY", "Salinity", "psu"},
    {"WTR_SALINITY", "Salinity", "psu"},
    // Velocity components
    {"U_VELOCITY", "u-velocity", "m/s"},
    {"V_VELOCITY", "v-velocity", "m/s"},
    {"W_VELOCITY", "w-velocity", "m/s"},
    // Dimensionless
    {"PH", "pH", "dimensionless"},
    {"pH", "pH", "dimensionless"},
    {"COL", "COL", "dimensionless"},
    // Charge balance
    {"CHGBAL", "Charge Balance", "%"},
    // Phytoplankton as chlorophyll a
    {"FDIAT", "Freshwater Diatoms", "ug Chla L^-1"},
    {"MDIAT", "Marine Diatoms", "ug Chla L^-1"},
    {"DINOF", "Dinoflagellates", "ug Chla L^-1"},
    {"CHLOR", "Chlorophytes", "ug Chla L^-1"},
    {"NODUL", "Nodularia", "ug Chla L^-1"},
    {"CYANO", "Cyanophytes", "ug Chla L^-1"},
    {"CRYPT", "Cryptophytes", "ug Chla L^-1"},
    {"TCHLA", "Total Chl a", "ug Chla L^-1"},
    // Concentrations with their own long names
    {"DO", "Dissolved Oxygen", "mg L^-1"},
    {"DOCL", "Labile DOC", "mg L^-1"},
    {"DOCR", "Refractory DOC", "mg L^-1"},
    {"POCL", "Labile POC", "mg L^-1"},
    {"POCR", "Refractory POC", "mg L^-1"},
    {"BAC", "Bacteria", "mg L^-1"},
    {"Bacteria", "Bacteria", "mg L^-1"},
    {"DIC", "Dissolved Inorganic Carbon", "mg L^-1"},
    {"DONL", "Labile DON", "mg L^-1"},
    {"DONR", "Refractory DON", "mg L^-1"},
    {"PONL", "Labile PON", "mg L^-1"},
    {"PONR", "Refractory PON", "mg L^-1"},
    {"PIN", "Particulate Inorganic Nitrogen", "mg L^-1"},
    {"DOPL", "Labile DOP", "mg L^-1"},
    {"DOPR", "Refractory DOP", "mg L^-1"},
    {"POPL", "Labile POP", "mg L^-1"},
    {"POPR", "Refractory POP", "mg L^-1"},
    {"PIP", "Particulate Inorganic Phosphorous", "mg L^-1"},
    {"SIO2", "SiO2", "mg L^-1"},
    {"SiO2", "SiO2", "mg L^-1"},
    {"FE2", "Fe2", "mg L^-1"},
    {"Fe2", "Fe2", "mg L^-1"},
    {"TFE", "Total Fe", "mg L^-1"},
    {"TFe", "Total Fe", "mg L^-1"},
    {"MN2", "Mn2", "mg L^-1"},
    {"Mn2", "Mn2", "mg L^-1"},
    {"TMN", "Total Mn", "mg L^-1"},
    {"TMn", "Total Mn", "mg L^-1"},
    {"AL2", "Al2", "mg L^-1"},
    {"Al2", "Al2", "mg L^-1"},
    {"TAL", "Total Al", "mg L^-1"},
    {"TAl", "Total Al", "mg L^-1"},
    {"SSOL1", "Particle Size 1", "mg L^-1"},
    {"SSOL2", "Particle Size 2", "mg L^-1"},
    {"SSOL3", "Particle Size 3", "mg L^-1"},
    {"SSOL4", "Particle Size 4", "mg L^-1"},
    {"SSOL5", "Particle Size 5", "mg L^-1"},
    {"SSOL6", "Particle Size 6", "mg L^-1"},
    {"YOLK1", "Yolk", "mg L^-1"},
    {"YOLK2", "Yolk", "mg L^-1"},
    {"YOLK3", "Yolk", "mg L^-1"},
    // Nutrients and toxins
    {"NO3", "NO3", "mg L^-1"},
    {"NH4", "NH4", "mg L^-1"},
    {"PO4", "PO4", "mg L^-1"},
    {"TX_DIN", "TX_DIN", "mg L^-1"},
    {"TX_CYA", "TX_CYA", "mg L^-1"},
    {"TX_NOD", "TX_NOD", "mg L^-1"},
    {"TX_CHL", "TX_CHL", "mg L^-1"},
    {"TX_CRY", "TX_CRY", "mg L^-1"},
    {"TX_MDI", "TX_MDI", "mg L^-1"},
    {"TX_FDI", "TX_FDI", "mg L^-1"},
    // Internal metal stores
    {"IZn_1", "IZn_1", "mg L^-1"},
    {"IZn_2", "IZn_2", "mg L^-1"},
    {"IZn_3", "IZn_3", "mg L^-1"},
    {"IZn_4", "IZn_4", "mg L^-1"},
    {"IZn_5", "IZn_5", "mg L^-1"},
    {"IZn_6", "IZn_6", "mg L^-1"},
    {"IZn_7", "IZn_7", "mg L^-1"},
    {"IPb_1", "IPb_1", "mg L^-1"},
    {"IPb_2", "IPb_2", "mg L^-1"},
    {"IPb_3", "IPb_3", "mg L^-1"},
    {"IPb_4", "IPb_4", "mg L^-1"},
    {"IPb_5", "IPb_5", "mg L^-1"},
    {"IPb_6", "IPb_6", "mg L^-1"},
    {"IPb_7", "IPb_7", "mg L^-1"},
    {"ICd_1", "ICd_1", "mg L^-1"},
    {"ICd_2", "ICd_2", "mg L^-1"},
    {"ICd_3", "ICd_3", "mg L^-1"},
    {"ICd_4", "ICd_4", "mg L^-1"},
    {"ICd_5", "ICd_5", "mg L^-1"},
    {"ICd_6", "ICd_6", "mg L^-1"},
    {"ICd_7", "ICd_7", "mg L^-1"},
    {"IFe_1", "IFe_1", "mg L^-1"},
    {"IFe_2", "IFe_2", "mg L^-1"},
    {"IFe_3", "IFe_3", "mg L^-1"},
    {"IFe_4", "IFe_4", "mg L^-1"},
    {"IFe_5", "IFe_5", "mg L^-1"},
    {"IFe_6", "IFe_6", "mg L^-1"},
    {"IFe_7", "IFe_7", "mg L^-1"},
    {"IAl_1", "IAl_1", "mg L^-1"},
    {"IAl_2", "IAl_2", "mg L^-1"},
    {"IAl_3", "IAl_3", "mg L^-1"},
    {"IAl_4", "IAl_4", "mg L^-1"},
    {"IAl_5", "IAl_5", "mg L^-1"},
    {"IAl_6", "IAl_6", "mg L^-1"},
    {"IAl_7", "IAl_7", "mg L^-1"},
    {"ICa_1", "ICa_1", "mg L^-1"},
    {"ICa_2", "ICa_2", "mg L^-1"},
    {"ICa_3", "ICa_3", "mg L^-1"},
    {"ICa_4", "ICa_4", "mg L^-1"},
    {"ICa_5", "ICa_5", "mg L^-1"},
    {"ICa_6", "ICa_6", "mg L^-1"},
    {"ICa_7", "ICa_7", "mg L^-1"},
    {"ISi_1", "ISi_1", "mg L^-1"},
    {"ISi_2", "ISi_2", "mg L^-1"},
    {"ISi_3", "ISi_3", "mg L^-1"},
    {"ISi_4", "ISi_4", "mg L^-1"},
    {"ISi_5", "ISi_5", "mg L^-1"},
    {"ISi_6", "ISi_6", "mg L^-1"},
    {"ISi_7", "ISi_7", "mg L^-1"},
    {"IAs_1", "IAs_1", "mg L^-1"},
    {"IAs_2", "IAs_2", "mg L^-1"},
    {"IAs_3", "IAs_3", "mg L^-1"},
    {"IAs_4", "IAs_4", "mg L^-1"},
    {"IAs_5", "IAs_5", "mg L^-1"},
    {"IAs_6", "IAs_6", "mg L^-1"},
    {"IAs_7", "IAs_7", "mg L^-1"},
    {"IHg_1", "IHg_1", "mg L^-1"},
    {"IHg_2", "IHg_2", "mg L^-1"},
    {"IHg_3", "IHg_3", "mg L^-1"},
    {"IHg_4", "IHg_4", "mg L^-1"},
    {"IHg_5", "IHg_5", "mg L^-1"},
    {"IHg_6", "IHg_6", "mg L^-1"},
    {"IHg_7", "IHg_7", "mg L^-1"},
    {"ICu_1", "ICu_1", "mg L^-1"},
    {"ICu_2", "ICu_2", "mg L^-1"},
    {"ICu_3", "ICu_3", "mg L^-1"},
    {"ICu_4", "ICu_4", "mg L^-1"},
    {"ICu_5", "ICu_5", "mg L^-1"},
    {"ICu_6", "ICu_6", "mg L^-1"},
    {"ICu_7", "ICu_7", "mg L^-1"},
    {"IMn_1", "IMn_1", "mg L^-1"},
    {"IMn_2", "IMn_2", "mg L^-1"},
    {"IMn_3", "IMn_3", "mg L^-1"},
    {"IMn_4", "IMn_4", "mg L^-1"},
    {"IMn_5", "IMn_5", "mg L^-1"},
    {"IMn_6", "IMn_6", "mg L^-1"},
    {"IMn_7", "IMn_7", "mg L^-1"},
    // Particulate and dissolved organic metals
    {"POZnL", "POZnL", "mg L^-1"},
    {"POZnR", "POZnR", "mg L^-1"},
    {"POPbL", "POPbL", "mg L^-1"},
    {"POPbR", "POPbR", "mg L^-1"},
    {"POCdL", "POCdL", "mg L^-1"},
    {"POCdR", "POCdR", "mg L^-1"},
    {"POFeL", "POFeL", "mg L^-1"},
    {"POFeR", "POFeR", "mg L^-1"},
    {"POAlL", "POAlL", "mg L^-1"},
    {"POAlR", "POAlR", "mg L^-1"},
    {"POCaL", "POCaL", "mg L^-1"},
    {"POCaR", "POCaR", "mg L^-1"},
    {"POSiL", "POSiL", "mg L^-1"},
    {"POSiR", "POSiR", "mg L^-1"},
    {"POAsL", "POAsL", "mg L^-1"},
    {"POAsR", "POAsR", "mg L^-1"},
    {"POHgL", "POHgL", "mg L^-1"},
    {"POHgR", "POHgR", "mg L^-1"},
    {"POCuL", "POCuL", "mg L^-1"},
    {"POCuR", "POCuR", "mg L^-1"},
    {"POMnL", "POMnL", "mg L^-1"},
    {"POMnR", "POMnR", "mg L^-1"},
    {"DOZnL", "DOZnL", "mg L^-1"},
    {"DOZnR", "DOZnR", "mg L^-1"},
    {"DOPbL", "DOPbL", "mg L^-1"},
    {"DOPbR", "DOPbR", "mg L^-1"},
    {"DOCdL", "DOCdL", "mg L^-1"},
    {"DOCdR", "DOCdR", "mg L^-1"},
    {"DOFeL", "DOFeL", "mg L^-1"},
    {"DOFeR", "DOFeR", "mg L^-1"},
    {"DOAlL", "DOAlL", "mg L^-1"},
    {"DOAlR", "DOAlR", "mg L^-1"},
    {"DOCaL", "DOCaL", "mg L^-1"},
    {"DOCaR", "DOCaR", "mg L^-1"},
    {"DOSiL", "DOSiL", "mg L^-1"},
    {"DOSiR", "DOSiR", "mg L^-1"},
    {"DOAsL", "DOAsL", "mg L^-1"},
    {"DOAsR", "DOAsR", "mg L^-1"},
    {"DOHgL", "DOHgL", "mg L^-1"},
    {"DOHgR", "DOHgR", "mg L^-1"},
    {"DOCuL", "DOCuL", "mg L^-1"},
    {"DOCuR", "DOCuR", "mg L^-1"},
    {"DOMnL", "DOMnL", "mg L^-1"},
    {"DOMnR", "DOMnR", "mg L^-1"},
    // Geochemical components
    {"Al", "Al", "mg L^-1"},
    {"Ag", "Ag", "mg L^-1"},
    {"AsIII", "AsIII", "mg L^-1"},
    {"AsV", "AsV", "mg L^-1"},
    {"C+IV", "C+IV", "mg L^-1"},
    {"C-IV", "C-IV", "mg L^-1"},
    {"CO3", "CO3", "mg L^-1"},
    {"CH4", "CH4", "mg L^-1"},
    {"Ca", "Ca", "mg L^-1"},
    {"Cd", "Cd", "mg L^-1"},
    {"Cl", "Cl", "mg L^-1"},
    {"Cs", "Cs", "mg L^-1"},
    {"CuI", "CuI", "mg L^-1"},
    {"CuII", "CuII", "mg L^-1"},
    {"F", "F", "mg L^-1"},
    {"FeII", "FeII", "mg L^-1"},
    {"FeIII", "FeIII", "mg L^-1"},
    {"I", "I", "mg L^-1"},
    {"K", "K", "mg L^-1"},
    {"Li", "Li", "mg L^-1"},
    {"Mg", "Mg", "mg L^-1"},
    {"MnII", "MnII", "mg L^-1"},
    {"MnIII", "MnIII", "mg L^-1"},
    {"Na", "Na", "mg L^-1"},
    {"N+III", "N+III", "mg L^-1"},
    {"N+V", "N+V", "mg L^-1"},
    {"N-III", "N-III", "mg L^-1"},
    {"NO2", "NO2", "mg L^-1"},
    {"Ni", "Ni", "mg L^-1"},
    {"Pb", "Pb", "mg L^-1"},
    {"S+VI", "S+VI", "mg L^-1"},
    {"S-II", "S-II", "mg L^-1"},
    {"SO4", "SO4", "mg L^-1"},
    {"H2S", "H2S", "mg L^-1"},
    {"Si", "Si", "mg L^-1"},
    {"Sr", "Sr", "mg L^-1"},
    {"Zn", "Zn", "mg L^-1"},
    {"pe", "pe", "mg L^-1"},
    // Minerals and gases
    {"Gibbsite", "Gibbsite", "mg L^-1"},
    {"Gypsum", "Gypsum", "mg L^-1"},
    {"Calcite", "Calcite", "mg L^-1"},
    {"Silicagel", "Silicagel", "mg L^-1"},
    {"Fe(OH)3(a)", "Fe(OH)3(a)", "mg L^-1"},
    {"Jarosite-K", "Jarosite-K", "mg L^-1"},
    {"Jurbanite", "Jurbanite", "mg L^-1"},
    {"CO2(g)", "CO2(g)", "mg L^-1"},
    {"Hematite", "Hematite", "mg L^-1"},
    {"Maghemite", "Maghemite", "mg L^-1"},
    {"Goethite", "Goethite", "mg L^-1"},
    {"Magnetite", "Magnetite", "mg L^-1"},
    {"FeS(ppt)", "FeS(ppt)", "mg L^-1"},
    {"Pyrite", "Pyrite", "mg L^-1"},
    {"Rhodchros", "Rhodchros", "mg L^-1"},
    {"Siderite", "Siderite", "mg L^-1"},
    {"Aragonite", "Aragonite", "mg L^-1"},
    {"Pyrolusite", "Pyrolusite", "mg L^-1"},
    {"Birnessite", "Birnessite", "mg L^-1"},
    {"MnIV", "MnIV", "mg L^-1"},
    {"MnO2", "MnO2", "mg L^-1"},
    // Pathogens
    {"PATH1_VI", "Pathogen Group 1 (Viable)", "organisms/m3"},
    {"PATH1_DD", "Pathogen Group 1 (Inactivated)", "organisms/m3"},
    {"PATH2_VI", "Pathogen Group 2 (Viable)", "organisms/m3"},
    {"PATH2_DD", "Pathogen Group 2 (Inactivated)", "organisms/m3"},
    {"PATH3_VI", "Pathogen Group 3 (Viable)", "organisms/m3"},
    {"PATH3_DD", "Pathogen Group 3 (Inactivated)", "organisms/m3"},
    // Carbon pools
    {"ZOOP1", "ZOOP1", "mg C L^-1"},
    {"ZOOP2", "ZOOP2", "mg C L^-1"},
    {"ZOOP3", "ZOOP3", "mg C L^-1"},
    {"ZOOP4", "ZOOP4", "mg C L^-1"},
    {"ZOOP5", "ZOOP5", "mg C L^-1"},
    {"FISH1", "FISH1", "mg C L^-1"},
    {"FISH2", "FISH2", "mg C L^-1"},
    {"FISH3", "FISH3", "mg C L^-1"},
    {"TOC", "Total Organic Carbon", "mg C L^-1"},
    {"TPOC", "Total Particulate Organic Carbon", "mg C L^-1"},
    {"TAC", "Total Algal Carbon", "mg C L^-1"},
    {"SLOUGH", "Sloughed Veg", "mg C L^-1"},
    // Fish numbers
    {"NFSH1", "NFSH1", "# fish"},
    {"NFSH2", "NFSH2", "# fish"},
    {"NFSH3", "NFSH3", "# fish"},
    // Ratios and indices
    {"SI_PP1", "SI_PP1", "-"},
    {"SI_PP2", "SI_PP2", "-"},
    {"SI_PP3", "SI_PP3", "-"},
    {"SI_PP4", "SI_PP4", "-"},
    {"SI_PP5", "SI_PP5", "-"},
    {"ZPR", "GZP / GPP", "-"},
    // Nitrogen totals
    {"TN", "Total Nitrogen", "mg N L^-1"},
    {"TKN", "Total Kjeldahl Nitrogen", "mg N L^-1"},
    {"IN_SLH", "Sloughed Veg", "mg N L^-1"},
    // Phosphorus totals
    {"TP", "Total Phosphorous", "mg P L^-1"},
    {"IP_SLH", "Sloughed Veg", "mg P L^-1"},
    // Alkalinity
    {"TA", "Total Alkalinity", "mg CaCO3 L^-1"},
    // Oxygen demand
    {"BOD", "Biological Oxygen Demand", "mg O L^-1"},
    {"COD", "Chemical Oxygen Demand", "mg O L^-1"},
    // Primary production
    {"GPP", "Gross Primary Production", "ug Chla day^-1"},
    {"NPP", "Nett Primary Production", "ug Chla day^-1"},
    // Specific production
    {"ZPB", "Zoop Production per Biomass", "mg C day^-1 /mg C"},
    {"PPB", "Phyto Production per Biomass", "mg C day^-1 /mg C"},
    // Zooplankton production and respiration
    {"NZP", "Nett Zooplankton Production", "mg C day^-1"},
    {"GZP", "Gross Zooplankton Production", "mg C day^-1"},
    {"CMR", "Community Respiration", "mg C day^-1"},
    // Excretion and uptake rates, unit after the element
    {"ZOONEX", "Zoop N Excretion", "mg N day^-1"},
    {"ZOOPEX", "Zoop P Excretion", "mg P day^-1"},
    {"ZOOCEX", "Zoop C Excretion", "mg C day^-1"},
    {"BACNEX", "Bac N Excretion", "mg N day^-1"},
    {"BACPEX", "Bac P Excretion", "mg P day^-1"},
    {"BACCEX", "Bac C Excretion", "mg C day^-1"},
    {"PHYNEX", "Phyto N Excretion", "mg N day^-1"},
    {"PHYPEX", "Phyto P Excretion", "mg P day^-1"},
    {"PHYCEX", "Phyto C Excretion", "mg C day^-1"},
    {"PHYNUP", "Phyto N Uptake", "mg N day^-1"},
    {"PHYPUP", "Phyto P Uptake", "mg P day^-1"},
    {"PHYCUP", "Phyto C Uptake", "mg C day^-1"},
    {"BACNUP", "Bac N Uptake", "mg N day^-1"},
    {"BACPUP", "Bac P Uptake", "mg P day^-1"},
    {"BACCUP", "Bac C Uptake", "mg C day^-1"},
    {"NITRF", "Nitrification", "mg N day^-1"},
    {"DENIT", "Denitrification", "mg N day^-1"},
}};

// An initialiser list that falls short would leave empty rows behind.
constexpr bool AllRowsFilled() {
  for (const InflowLabel& row : kInflowLabels) {
    // With 313 initialisers for 314 elements, the last element would hold three empty texts and
    // fail here. The test also rejects a row with a single blank entry, so a quantity without a
    // unit has to say so in words or with a sign, as "dimensionless" and "-" do in the table.
    if (row.symbol.empty() || row.longName.empty() || row.unit.empty()) return false;
  }
  return true;
}
// Runs the check during compilation, which is possible because both the table and the function are
// constexpr. A gap in the table therefore stops the build instead of showing up as an empty label
// at run time. The lookup also relies on it: with no empty symbol in the table, a blank symbol can
// never match a row.
static_assert(AllRowsFilled());

// The two names that belong to one forcing type, kept in one row so that they cannot get out of
// step. The members are views and own no text; the table below fills them from string literals,
// which live as long as the program.
struct ForcingFieldNames {
  std::string_view configVar;
  std::string_view dataVar;
};

// Indexed by forcing type - 1.
constexpr std::array<ForcingFieldNames, 2> kForcingFieldNames = {{
    {"pelunaFConfig3D", "pelunaFData3D"},         // 1: three-dimensional forcing
    {"pelunaFConfigBNDRY", "pelunaFDataBNDRY"},  // 2: boundary forcing
}};

// The symbol as the report shows it: trailing blanks removed, then leading
// blanks moved to the end.
std::string ReportedSymbol(std::string_view symbol) {
  // Two steps, because the number of leading blanks is needed later. For two blanks, "TEMP" and
  // three more blanks, this leaves 6 characters and the next line leaves 4.
  const std::string_view trimmed = ftext::TrimRight(symbol);
  const std::string_view shifted = ftext::TrimLeft(trimmed);
  std::string shown(shifted);
  // The length difference is the number of leading blanks removed, and that many are put back at
  // the end. In the example 6 - 4 = 2, giving "TEMP" and two blanks, so the text between the
  // quotes keeps the length of the right-trimmed symbol. An all-blank symbol has length 0 in both
  // views and is shown as an empty pair of quotes.
  shown.append(trimmed.size() - shifted.size(), ' ');
  return shown;
}

}  // namespace

// Hands out a read-only view of the table itself, not a copy, in the order of the rows above. The
// table has static storage, so the span stays valid for the whole run.
std::span<const InflowLabel> TovralInflowLabels() { return kInflowLabels; }

// Looks the symbol up and fills both output strings on every path. The result is true for an
// unknown symbol as well, so a caller that must tell the cases apart has to look at the texts,
// where "Unrecognized" and "Unknown" mark a symbol that is not in the table.
bool getTovralInflowLabels(std::string_view symbol, std::string& longName, std::string& unit) {
  // Trailing blanks are dropped so that a symbol from a blank-padded field still matches: "TEMP"
  // followed by four blanks finds the row "TEMP". Leading blanks stay and prevent a match,
  // although the report then shows them moved to the end. An all-blank symbol becomes empty and
  // ends up as unrecognized.
  const std::string_view wanted = ftext::TrimRight(symbol);
  for (const InflowLabel& row : kInflowLabels) {
    // The first equal row wins and ends the search, so a second row with the same symbol further
    // down would never be reached.
    if (row.symbol == wanted) {
      longName = ftext::Pad(row.longName, kLabelFieldWidth);
      unit = ftext::Pad(row.unit, kLabelFieldWidth);
      return true;
    }
  }
  // The report comes before the output strings are assigned. The symbol is only a view, and if it
  // refers to the text of one of those strings, assigning first would change or invalidate what is
  // printed here.
  zlt::Out() << "    getTovralInflowLabels:  stream header label '" << ReportedSymbol(symbol)
             << "' not recognized.\n";
  longName = ftext::Pad("Unrecognized", kLabelFieldWidth);
  unit = ftext::Pad("Unknown", kLabelFieldWidth);
  return true;
}

// Gives the field names for forcing type 1 or 2. For any other number it returns false and leaves
// both strings as they were, without a message, so the caller has to test the result before using
// them.
bool GetPNForcingFieldName(int forcingType, std::string& configVarName, std::string& dataVarName) {
  // The upper limit follows the table size, so a row added there is accepted without a change
  // here. The lower limit protects the index below: type 0 would turn into 0 - 1 in std::size_t,
  // which wraps to a huge value far outside the array.
  if (forcingType < 1 || forcingType > static_cast<int>(kForcingFieldNames.size())) return false;
  // Types count from 1 and the array from 0, so type 2 reads element 1, the boundary pair.
  const ForcingFieldNames& names = kForcingFieldNames[static_cast<std::size_t>(forcingType) - 1];
  configVarName = ftext::Pad(names.configVar, kLabelFieldWidth);
  dataVarName = ftext::Pad(names.dataVar, kLabelFieldWidth);
  return true;
}

}  // namespace zltmethods
