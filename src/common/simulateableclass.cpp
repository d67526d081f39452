/*
 * Translates between parameter numbers and their symbols, and picks out of a user's selection the
 * symbols that count as derived totals. Two constant tables hold the symbols, and a parameter's
 * number is simply its 1-based place in the first. Look-ups by symbol run through one search
 * function that gives a position or 0, which the public functions turn into a number, a yes or no,
 * or a filtered list. The tables are fixed at compile time and no call changes them, so the
 * functions can be called in any order; only the extraction of used totals prints.
 */
#include "common/simulateableclass.hpp"

#include <algorithm>
#include <array>
#include <ostream>

#include "common/console.hpp"
#include "common/fixedtext.hpp"

namespace simulateableclass {

namespace {

// The order is the numbering: parameter n stands at index n - 1, so TCHLA, the sixth entry of the
// second group, is parameter 16. Inserting or removing an entry in the middle renumbers everything
// after it, and the range comments between the groups must then be moved along. The array size
// comes from kNumSimulateable, so a new entry needs that constant raised too, or the initialiser
// no longer compiles.
constexpr std::array<std::string_view, kNumSimulateable> kParameterTable = {
    // 1 to 10
    "SALINITY", "TEMPTURE", "DENSITY", "SIGMA_T", "PRESSURE", "SPEED", "LAYER_HTS", "NIL",
    "DINOF", "MDIAT",
    // 11 to 20
    "FDIAT", "CHLOR", "NODUL", "CYANO", "CRYPT", "TCHLA", "SLOUGH", "IN_SLH", "IP_SLH", "GPP",
    // 21 to 30
    "NPP", "TAC", "PPB", "PHYPEX", "PHYNEX", "PHYCEX", "PHYPUP", "PHYNUP", "PHYCUP", "IN_DIN",
    // 31 to 40
    "IN_NOD", "IN_CYA", "IN_CHL", "IN_CRY", "IN_MDI", "IN_FDI", "IP_DIN", "IP_NOD", "IP_CYA",
    "IP_CHL",
    // 41 to 50
    "IP_CRY", "IP_MDI", "IP_FDI", "IC_DIN", "IC_NOD", "IC_CYA", "IC_CHL", "IC_CRY", "IC_MDI",
    "IC_FDI",
    // 51 to 60
    "TX_DIN", "TX_NOD", "TX_CYA", "TX_CHL", "TX_CRY", "TX_MDI", "TX_FDI", "DN_DIN", "DN_CYA",
    "DN_NOD",
    // 61 to 70
    "DN_CHL", "DN_CRY", "DN_MDI", "DN_FDI", "IZn_1", "IZn_2", "IZn_3", "IZn_4", "IZn_5",
    "IZn_6",
    // 71 to 80
    "IZn_7", "IPb_1", "IPb_2", "IPb_3", "IPb_4", "IPb_5", "IPb_6", "IPb_7", "ICd_1", "ICd_2",
    // 81 to 90
    "ICd_3", "ICd_4", "ICd_5", "ICd_6", "ICd_7", "IFe_1", "IFe_2", "IFe_3", "IFe_4", "IFe_5",
    // 91 to 100
    "IFe_6", "IFe_7", "IAl_1", "IAl_2", "IAl_3", "IAl_4", "IAl_5", "IAl_6", "IAl_7", "ICa_1",
    // 101 to 110
    "ICa_2", "ICa_3", "ICa_4", "ICa_5", "ICa_6", "ICa_7", "ISi_1", "ISi_2", "ISi_3", "ISi_4",
    // 111 to 120
    "ISi_5", "ISi_6", "ISi_7", "IAs_1", "IAs_2", "IAs_3", "IAs_4", "IAs_5", "IAs_6", "IAs_7",
    // 121 to 130
    "IHg_1", "IHg_2", "IHg_3", "IHg_4", "IHg_5", "IHg_6", "IHg_7", "ICu_1", "ICu_2", "ICu_3",
    // 131 to 140
    "ICu_4", "ICu_5", "ICu_6", "ICu_7", "IMn_1", "IMn_2", "IMn_3", "IMn_4", "IMn_5", "IMn_6",
    // 141 to 150
    "IMn_7", "ZOOP1", "ZOOP2", "ZOOP3", "ZOOP4", "ZOOP5", "GZP", "NZP", "ZPB", "ZPR",
    // 151 to 160
    "ZOONEX", "ZOOPEX", "ZOOCEX", "FISH1", "FISH2", "FISH3", "NFSH1", "NFSH2", "NFSH3", "EGG1",
    // 161 to 170
    "EGG2", "EGG3", "EGG4", "EGG5", "EGG6", "EGG7", "EGG8", "EGG9", "LARVAE1", "LARVAE2",
    // 171 to 180
    "LARVAE3", "LARVAE4", "LARVAE5", "LARVAE6", "LARVAE7", "LARVAE8", "LARVAE9", "LARVMN",
    "YOLK1", "YOLK2",
    // 181 to 190
    "YOLK3", "YOLK4", "YOLK5", "YOLK6", "YOLK7", "YOLK8", "YOLK9", "PATH1_VI", "PATH1_DD",
    "PATH2_VI",
    // 191 to 200
    "PATH2_DD", "PATH3_VI", "PATH3_DD", "BAC", "CMR", "BACPEX", "BACNEX", "BACCEX", "BACPUP",
    "BACNUP",
    // 201 to 210
    "BACCUP", "POCL", "POCR", "DOCL", "DOCR", "POPL", "POPR", "DOPL", "DOPR", "PONL",
    // 211 to 220
    "PONR", "DONL", "DONR", "TPOC", "TOC", "BOD", "COD", "POZnL", "POZnR", "POPbL",
    // 221 to 230
    "POPbR", "POCdL", "POCdR", "POFeL", "POFeR", "POAlL", "POAlR", "POCaL", "POCaR", "POSiL",
    // 231 to 240
    "POSiR", "POAsL", "POAsR", "POHgL", "POHgR", "POCuL", "POCuR", "POMnL", "POMnR", "DOZnL",
    // 241 to 250
    "DOZnR", "DOPbL", "DOPbR", "DOCdL", "DOCdR", "DOFeL", "DOFeR", "DOAlL", "DOAlR", "DOCaL",
    // 251 to 260
    "DOCaR", "DOSiL", "DOSiR", "DOAsL", "DOAsR", "DOHgL", "DOHgR", "DOCuL", "DOCuR", "DOMnL",
    // 261 to 270
    "DOMnR", "SSOL1", "SSOL2", "SSOL3", "SSOL4", "SSOL5", "SSOL6", "EXTC", "NIR", "PAR",
    // 271 to 280
    "UVA", "UVB", "COL", "DO", "O2", "N", "N2", "NO2", "NO3", "NH4",
    // 281 to 290
    "NH3", "N+III", "N+V", "N-III", "NO2-", "NO3-", "NH4+", "NH4SO4-", "PIN", "TN",
    // 291 to 300
    "TKN", "NITRF", "DENIT", "PO4", "PO4-3", "PIP", "TP", "FRP", "DRP", "HPO4-2",
    // 301 to 310
    "H2PO4-", "Si", "H3SiO4-", "H2SiO4-2", "H4SiO4", "SiO2", "DIC", "CO3", "CO3-2", "H2CO3",
    // 311 to 320
    "CO2", "HCO3-", "CH4", "C+IV", "C-IV", "H2S", "SO4", "SO4-2", "HSO4-", "S+VI",
    // 321 to 330
    "S-II", "H+", "H", "H2", "e-", "e", "H2O", "pH", "pe", "OH-",
    // 331 to 340
    "TA", "CHGBAL", "FE2", "TFE", "FeII", "FeIII", "Fe+2", "Fe+3", "FeOH+2", "FeOH+",
    // 341 to 350
    "Fe(OH)3-", "FeSO4+", "FeCl+2", "FeCl2+", "FeCl3", "FeSO4", "Fe(OH)2+", "Fe(OH)3",
    "Fe(OH)4-", "Fe(OH)2",
    // 351 to 360
    "FeH2PO4+", "FeHPO4", "FeHPO4+", "FeHSO4+", "FeH2PO4+2", "FeHSO4+2", "FeCl+", "FeHCO3+",
    "FeCO3", "Fe(SO4)2-",
    // 361 to 370
    "Fe2(OH)2+4", "Fe3(OH)4+5", "AL2", "TAL", "Al", "Al+3", "AlOH+2", "Al(OH)2+", "Al(OH)3",
    "Al(OH)4-",
    // 371 to 380
    "AlSO4+", "Al(SO4)2-", "AlHSO4+2", "TMN", "MN2", "MnII", "MnIII", "MnIV", "MnO2", "Cl",
    // 381 to 390
    "Cl-", "Na", "Na+", "NaHPO4-", "NaCO3-", "NaHCO3", "NaSO4-", "K", "K+", "KSO4-",
    // 391 to 400
    "KHPO4-", "Mg", "MgHPO4", "Mg+2", "MgOH+", "MgCO3", "MgHCO3+", "MgSO4", "MgPO4-",
    "MgH2PO4+",
    // 401 to 410
    "Ca", "Ca+2", "CaHPO4", "CaSO4", "CaOH+", "CaHCO3+", "CaPO4-", "CaH2PO4+", "CaHSO4+",
    "CaCO3",
    // 411 to 420
    "AsIII", "AsV", "H3AsO3", "H3AsO4", "H2AsO3-", "HAsO3-2", "AsO3-3", "H4AsO3+", "H2AsO4-",
    "HAsO4-2",
    // 421 to 430
    "AsO43-", "As3S4(HS)-2", "AsS(OH)(HS)-", "Ag", "Cd", "Cs", "CuI", "CuII", "F", "I",
    // 431 to 440
    "Li", "Ni", "Pb", "Sr", "Zn", "Zn+2", "Gibbsite", "Gypsum", "Calcite", "Silicagel",
    // 441 to 450
    "Fe(OH)3_a", "Jarosite_K", "Jurbanite", "CO2(g)", "Hematite", "Maghemite", "Goethite",
    "Magnetite", "FeS(ppt)", "Pyrite",
    // 451 to 460
    "Rhodchros", "Siderite", "Aragonite", "Pyrolusite", "Birnessite", "SI_PP1", "SI_PP2",
    "SI_PP3", "SI_PP4", "SI_PP5",
    // 461 to 461
    "VOL",
};

// Only membership counts here; a place in this list is not a parameter number. TCHLA is first here
// but parameter 16 in the table above. A symbol has to be spelled as in the parameter table for
// both look-ups to recognise it.
constexpr std::array<std::string_view, kNumTotals> kTotalsList = {
    // 1 to 10
    "TCHLA", "GPP", "NPP", "TAC", "PPB", "PHYPEX", "PHYNEX", "PHYCEX", "PHYPUP", "PHYNUP",
    // 11 to 20
    "PHYCUP", "GZP", "NZP", "ZPB", "ZPR", "ZOONEX", "ZOOPEX", "ZOOCEX", "LARVMN", "CMR",
    // 21 to 30
    "BACPEX", "BACNEX", "BACCEX", "BACPUP", "BACNUP", "BACCUP", "TPOC", "TOC", "BOD", "COD",
    // 31 to 40
    "NIR", "PAR", "UVA", "UVB", "NO2", "NH3", "NO2-", "NO3-", "NH4+", "NH4SO4-",
    // 41 to 50
    "TN", "TKN", "NITRF", "DENIT", "PO4-3", "TP", "FRP", "DRP", "HPO4-2", "H2PO4-",
    // 51 to 60
    "Si", "H3SiO4-", "H2SiO4-2", "H4SiO4", "CO3-2", "H2CO3", "CO2", "HCO3-", "SO4-2", "HSO4-",
    // 61 to 70
    "H+", "H2", "e-", "OH-", "TA", "Fe+2", "Fe+3", "FeOH+2", "FeOH+", "Fe(OH)3-",
    // 71 to 80
    "FeSO4+", "FeCl+2", "FeCl2+", "FeCl3", "FeSO4", "Fe(OH)2+", "Fe(OH)3", "Fe(OH)4-",
    "Fe(OH)2", "FeH2PO4+",
    // 81 to 90
    "FeHPO4", "FeHPO4+", "FeHSO4+", "FeH2PO4+2", "FeHSO4+2", "FeCl+", "FeHCO3+", "FeCO3",
    "Fe(SO4)2-", "Fe2(OH)2+4",
    // 91 to 100
    "Fe3(OH)4+5", "Al+3", "AlOH+2", "Al(OH)2+", "Al(OH)3", "Al(OH)4-", "AlSO4+", "Al(SO4)2-",
    "AlHSO4+2", "H3AsO3",
    // 101 to 110
    "H3AsO4", "H2AsO3-", "HAsO3-2", "AsO3-3", "H4AsO3+", "H2AsO4-", "HAsO4-2", "AsO43-",
    "As3S4(HS)-2", "AsS(OH)(HS)-",
    // 111 to 120
    "Cl-", "Na+", "NaHPO4-", "NaCO3-", "NaHCO3", "NaSO4-", "K+", "KSO4-", "KHPO4-", "MgHPO4",
    // 121 to 130
    "Mg+2", "MgOH+", "MgCO3", "MgHCO3+", "MgSO4", "MgPO4-", "MgH2PO4+", "Ca+2", "CaHPO4",
    "CaSO4",
    // 131 to 140
    "CaOH+", "CaHCO3+", "CaPO4-", "CaH2PO4+", "CaHSO4+", "CaCO3", "Zn+2", "SI_PP1", "SI_PP2",
    "SI_PP3",
    // 141 to 142
    "SI_PP4", "SI_PP5",
};

// A short initialiser list would leave empty entries behind unnoticed; the
// symbols are stored unpadded and none is longer than 12 characters.
constexpr bool WellFormed(std::span<const std::string_view> table) {
  // The emptiness test must stay first, because front() and back() are undefined on an empty view.
  // The limit of 12 is reached by "AsS(OH)(HS)-", so a longer symbol stops the build until the
  // limit is changed.
  return std::ranges::all_of(table, [](std::string_view s) {
    return !s.empty() && s.size() <= 12 && s.front() != ' ' && s.back() != ' ';
  });
}
// Checked while compiling, so a bad table never reaches a running program. Each entry is looked at
// by itself: a repeated symbol or two swapped entries pass, and the numbering has to be kept right
// by hand.
static_assert(WellFormed(kParameterTable));
static_assert(WellFormed(kTotalsList));

// Entries never carry leading blanks, so only the given symbol is shifted left.
bool SameSymbol(std::string_view given, std::string_view entry) {
  // Both tables are searched through this one comparison, so a symbol accepted with leading blanks
  // by the parameter look-up is accepted the same way by the totals look-up.
  return ftext::EqualPadded(ftext::TrimLeft(given), entry);
}

// 1-based position of the first match, 0 when none.
int FindIn(std::span<const std::string_view> table, std::string_view wordSymb) {
  // The scan goes from the front and stops at the first hit, so a second copy of a symbol further
  // down could never be found. Adding 1 keeps 0 free to mean "not found": DENSITY at index 2 gives
  // 3.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (SameSymbol(wordSymb, table[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

// Both spans view static storage and stay valid for the whole run. They are indexed from 0, so
// parameter n is element n - 1.
std::span<const std::string_view> ParameterTable() { return kParameterTable; }
std::span<const std::string_view> TotalsList() { return kTotalsList; }

bool ParamToName(int param, std::string& wordSymb) {
  // This also turns away the 0 that NameToParam stores for an unknown symbol, and it must come
  // before the subtraction below, which would make a huge index of it. On false the caller's text
  // stays as it was.
  if (param < 1 || param > kNumSimulateable) return false;
  // The largest valid number, 461, reads index 460, which is VOL. The symbol is copied without
  // padding, so a caller that needs a fixed width has to pad it.
  wordSymb = kParameterTable[static_cast<std::size_t>(param) - 1];
  return true;
}

bool NameToParam(std::string_view wordSymb, int& param) {
  // Unlike ParamToName, this overwrites its output on failure too: an unknown symbol leaves 0 in
  // param, not the earlier value.
  param = FindIn(kParameterTable, wordSymb);
  return param != 0;
}

bool IsInSimulateableClass(std::string_view wordSymb, int* param) {
  // A local takes the result because NameToParam needs a real variable to write to, while the
  // caller may pass a null pointer when only the answer matters.
  int value = 0;
  const bool found = NameToParam(wordSymb, value);
  // Written whether or not the symbol was found, so a caller that passes a pointer gets 0 for an
  // unknown symbol.
  if (param != nullptr) *param = value;
  return found;
}

bool IsInTotalsParamList_WordSymb(std::string_view wordSymb) {
  return FindIn(kTotalsList, wordSymb) != 0;
}

// Keeps the order of the selection, not that of the totals list, and reports as it goes. Given
// "TN", "DO", "TN", it skips DO, which is a parameter but not a total, and returns two entries for
// TN.
std::vector<std::string> ExtractTotalsWordSymbsUsed(std::span<const std::string> selected) {
  // The list grows with the selection, so a selection repeating totals more
  // than 142 times is kept whole rather than overrunning a fixed list.
  std::vector<std::string> used;
  std::ostream& out = zlt::Out();
  for (const std::string& symb : selected) {
    if (!IsInTotalsParamList_WordSymb(symb)) continue;
    // The stored copy has the fixed symbol width, while the message below trims the blanks so that
    // the closing quote follows the symbol directly.
    used.push_back(ftext::Pad(symb, kWordSymbWidth));
    out << "     derived variable '" << ftext::TrimRight(symb) << "' has been user-selected.\n";
  }
  // The heading and the bounds line are printed even when no total was selected; the bounds then
  // read LBOUND = 1, UBOUND = 0 and SIZE = 0.
  out << "     TotalsWordSymbsUsedV:\n";
  for (const std::string& entry : used) out << "     " << entry << '\n';
  // The bounds are worded for a list counted from 1, so the upper bound equals the size; the
  // returned vector itself is indexed from 0.
  out << "     LBOUND = 1   UBOUND = " << used.size() << "   SIZE = " << used.size() << '\n';
  return used;
}

}  // namespace simulateableclass
