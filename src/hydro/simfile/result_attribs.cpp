// Units, long name and title of every profile variable, by the enumeration
// value of the parameter it holds. The texts end up in every result file, so
// they are part of the file format and must not be "corrected".
#include <netcdf.h>

#include <string>
#include <string_view>

#include "common/fixedtext.hpp"
#include "common/simulateableclass.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

// A fixed row, found by its value and not by its position, so gaps in the numbering are harmless.
// ResultAttribsOf searches these rows before it tries ByRule, so a row added here overrides a rule
// that covers the same value.
struct Entry {
  int value;
  std::string_view units;
  std::string_view longName;
  std::string_view title;  // empty: the same as the long name
};

// Entries given one by one.
constexpr Entry kEntries[] = {
    {1, "psu", "Salinity", {}},
    {2, "Celsius", "Temperature", {}},
    {3, "kg m^_3", "Density", {}},
    {4, "kg m^_3", "Sigma-T", {}},
    {5, "kg m^_2", "Water Pressure", {}},
    {6, "m s^_1", "Characteristic Layer Speed", "Layer Speed"},
    {7, "m", "Layer Heights", {}},
    {9, "Chla mg m^-3", "Dinoflagellates", {}},
    {10, "mg m^-3", "Marine Diatoms", {}},
    {11, "mg m^-3", "Fresh water Diatoms", {}},
    {12, "ug(Chla) L^-1", "Chlorophytes", {}},
    {13, "mg m^-3", "Nodularia", {}},
    {14, "mg m^-3", "Cyanobacteria", {}},
    {15, "mg m^-3", "Cryptophytes", {}},
    {16, "ug Chla L^-1", "Total Chl a", {}},
    {20, "ug C L^-1 day^-1", "Gross Primary Production", "Gross PP"},
    {21, "ug C L^-1 day^-1", "Nett Primary Production", "Nett PP"},
    {22, "mg C L^-1", "Total Algal Carbon", {}},
    {23, "ug C L^-1 day^-1", "Phytoplankton Production per Biomass", "Phyto Prodn per Biomass"},
    {147, "mg C L^-1 day^-1", "Gross Zooplankton Production", "Gross ZP"},
    {148, "mg C L^-1 day^-1", "Nett Zooplankton Production", "Nett ZP"},
    {149, "ug C L^-1 day^-1", "Zooplankton Production per Biomass", "Zoop Prodn per Biomass"},
    {150, "-", "Gross Zooplankton Production per Gross Phytoplankton Production", "GZP / GPP"},
    {194, "mg L^-1", "Bacteria", {}},
    {195, "ug C L^-1 day^-1", "Community Respiration", {}},
    {214, "mg C L^-1", "Total Particulate Organic Carbon", {}},
    {215, "mg C L^-1", "Total Organic Carbon", {}},
    {216, "mg O L^-1", "Biological Oxygen Demand", {}},
    {217, "mg O L^-1", "Chemical Oxygen Demand", {}},
    {268, "m^-1", "Extinction Coefficient", {}},
    {270, "W m^_2", "Photosynthetically Active Radiation", {}},
    {273, "", "Tracer Concentration", {}},
    {274, "mg L^-1", "Dissolved Oxygen Concentration", {}},
    {279, "mg L^-1", "Nitrate Concentration", {}},
    {280, "mg L^-1", "Ammonium Concentration", {}},
    {289, "mg L^-1", "Particulate Inorganic Nitrogen", {}},
    {290, "mg L^-1", "Total Nitrogen", {}},
    {291, "mg N L^-1", "Total Kjeldahl Nitrogen", {}},
    {292, "mg N L^-1 day^-1", "Nitrification Rate", {}},
    {293, "mg N L^-1 day^-1", "Denitrification Rate", {}},
    {294, "mg L^-1", "Phosphate Concentration", {}},
    {296, "mg L^-1", "Particulate Inorganic Phosphorous", {}},
    {297, "mg L^-1", "Total Phosphorous", {}},
    {306, "mg L^-1", "Silica Concentration", {}},
    {307, "mg L^-1", "Dissolved Inorganic Carbon", {}},
    {328, "", "pH", {}},
    {331, "mg CaCO3 L^-1", "Total Alkalinity", {}},
    {332, "%", "Charge Balance", {}},
    {333, "mg L^-1", "Filterable Iron", {}},
    {334, "mg L^-1", "Total Iron", {}},
    {363, "mg L^-1", "Filterable Aluminium", {}},
    {364, "mg L^-1", "Total Aluminium", {}},
    {374, "mg L^-1", "Total Manganese", {}},
    {375, "mg L^-1", "Filterable Manganese", {}},
    {378, "g m^-3", "MnIV Conc", "Dissolved MnIV concentration"},
    {379, "g m^-3", "MnO2 Conc", "MnO2 concentration"},
    {444, "g m^-3", "Gaseous CO2", {}},
};

// Both ends belong to the range; a single value is written with first equal to last, as in {275,
// 275}.
struct ValueRange {
  int first;
  int last;
};

// Dissolved species, elements and minerals: "Hydrogen ion Conc".
constexpr ValueRange kHydrogenIonRanges[] = {
    {275, 275}, {277, 277}, {281, 288}, {295, 295}, {300, 305}, {309, 316}, {318, 322}, {324, 327},
    {329, 330}, {335, 362}, {365, 373}, {376, 377}, {380, 412}, {424, 435}, {437, 443},
};

// Phytoplankton group codes and their names.
struct Group {
  std::string_view code;
  std::string_view name;
};
// Used for the internal stores and toxins only. Some names differ from those in kEntries, such as
// Chlorophyte against Chlorophytes, and both spellings go into files as they stand.
constexpr Group kGroups[] = {
    {"DIN", "Dinoflagellates"}, {"NOD", "Nodularia"},      {"CYA", "Cyanobacteria"},      {"CHL", "Chlorophyte"},
    {"CRY", "Cryptophyte"},     {"MDI", "Marine Diatoms"}, {"FDI", "Freshwater Diatoms"},
};

// A code missing from kGroups is returned unchanged, so the text then shows the bare code instead
// of failing.
std::string GroupName(std::string_view code) {
  for (const Group& g : kGroups) {
    if (g.code == code) return std::string(g.name);
  }
  return std::string(code);
}

// The title has to be filled from longName before longName is moved into the result; afterwards
// the source string could be empty.
ResultAttribTexts Texts(std::string units, std::string longName, std::string title = {}) {
  if (title.empty()) title = longName;
  return {std::move(units), std::move(longName), std::move(title)};
}

// The double blank in the long name is part of the text written to the file. The title becomes the
// same string.
ResultAttribTexts DefaultEntry() { return Texts("??", "Unrecognized  Attribute"); }

bool In(int v, int first, int last) { return v >= first && v <= last; }

// Entries given by rule over ranges of the table; `sym` is the word symbol.
bool ByRule(int v, const std::string& sym, ResultAttribTexts& texts) {
  // x is the fourth character of the symbol and n, below, is the last one; each branch uses
  // whichever applies to its range. The size tests matter because substr throws when its start
  // lies beyond the end of the string.
  const std::string x = sym.size() > 3 ? sym.substr(3, 1) : std::string();
  const bool excretion = sym.size() >= 2 && sym.substr(sym.size() - 2) == "EX";
  const std::string n = sym.empty() ? std::string() : sym.substr(sym.size() - 1);
  // With N as the fourth character and EX at the end, the title becomes "Phytoplankton N
  // Excretion" and the long name adds " Rate". Any other ending is taken as uptake.
  if (In(v, 24, 29)) {
    const std::string what = excretion ? " Excretion" : " Uptake";
    texts = Texts("mg " + x + " L^-1 day^-1", "Phytoplankton " + x + what + " Rate", "Phytoplankton " + x + what);
  } else if (In(v, 30, 57)) {
    struct Store {
      std::string_view prefix, units, name;
    };
    static constexpr Store kStores[] = {{"IN_", "g(N) m^-3", "Internal N "},
                                        {"IP_", "g(P) m^-3", "Internal P "},
                                        {"IC_", "g(C) m^-3", "Internal C "},
                                        {"TX_", "g m^-3", "Toxins "}};
    // substr shortens its count to what is there, so a symbol of fewer than three characters
    // simply matches no prefix.
    const std::string_view prefix = std::string_view(sym).substr(0, 3);
    for (const Store& s : kStores) {
      // IN_DIN gives units "g(N) m^-3" and long name "Internal N Dinoflagellates". The blank
      // between the two parts comes from the end of the store's name. A symbol with none of the
      // four prefixes leaves texts as it was passed in, though the value still counts as handled.
      if (s.prefix == prefix) texts = Texts(std::string(s.units), std::string(s.name) + GroupName(sym.substr(3)));
    }
  } else if (In(v, 65, 141)) {
    texts = Texts("g Zn m^-3", "P1 Zn Conc", "PHYTO1 Internal Zn Conc");
  } else if (In(v, 142, 146)) {
    // The size is the last character alone, so it can show a single digit only. The title is the
    // symbol itself.
    texts = Texts("g(C) m^-3", "Zooplankton Size " + n, sym);
  } else if (In(v, 151, 153)) {
    texts =
        Texts("mg " + x + " L^-1 day^-1", "Zooplankton " + x + " Excretion Rate", "Zooplankton " + x + " Excretion");
  } else if (In(v, 154, 156)) {
    texts = Texts("g(C) m^-3", "Fish Size " + n, sym);
  } else if (In(v, 157, 159)) {
    texts = Texts("g(C) m^-3", "No of Fish Size " + n, sym);
  } else if (In(v, 188, 193)) {
    // PATH1_VI gives "Pathogen Group 1 (Viable)" with the title "Pathogen1: Viable". The positions
    // are fixed: the group must be the fifth character, and any ending other than VI counts as
    // inactivated.
    const std::string group = sym.substr(4, 1);  // PATHn_VI, PATHn_DD
    const bool viable = sym.substr(sym.size() - 2) == "VI";
    texts = Texts("orgs m^-3", "Pathogen Group " + group + (viable ? " (Viable)" : " (Inactivated)"),
                  "Pathogen" + group + (viable ? ": Viable" : ": Inactivated"));
  } else if (In(v, 196, 201)) {
    const std::string what = excretion ? " Excretion" : " Uptake";
    texts = Texts("mg " + x + " L^-1 day^-1", "Bacteria " + x + what + " Rate", "Bacteria " + x + what);
  } else if (In(v, 202, 213)) {
    // POCL: particulate (PO) or dissolved (DO), element C/P/N, labile (L) or refractory (R).
    const std::string kind = sym[3] == 'L' ? "Labile" : "Refractory";
    // POCL becomes "Labile Particulate Organic Carbon" with the title "Labile POC", and DONR
    // becomes "Refractory Dissolved Organic Nitrogen" with "Refractory DON". Any letter other than
    // the one tested for falls to the last alternative.
    const std::string phase = sym[0] == 'P' ? " Particulate" : " Dissolved";
    const std::string element = sym[2] == 'C' ? "Carbon" : sym[2] == 'P' ? "Phosphorous" : "Nitrogen";
    texts = Texts("mg L^-1", kind + phase + " Organic " + element, kind + " " + sym.substr(0, 3));
  } else if (In(v, 218, 261)) {
    // POZnL ... DOMnR: the metal stands between the phase and the L / R.
    const std::string metal = sym.substr(2, sym.size() - 3);
    // For POZnL, five characters long, two are taken from the third on, giving "Particulate
    // Organic Zn Conc". The final L or R does not appear in the text, so both forms of a metal
    // share one long name and title.
    texts = Texts("g Zn m^-3", (sym[0] == 'P' ? "Particulate Organic " : "Dissolved Organic ") + metal + " Conc");
  } else if (In(v, 262, 267)) {
    texts = Texts("mg L^-1", "Particle Size " + n);
  } else if (In(v, 445, 455)) {
    // Only the units have text for these values. PutText still writes the long name and the title,
    // as attributes of length zero.
    texts = ResultAttribTexts{"g m^-3", {}, {}};
  } else if (In(v, 456, 460)) {
    texts = Texts("-", "Saturation Index of " + n + "st PurePhase", "SI of PP" + n);
  } else {
    // Tried last, after every rule above has failed to match. A value in none of these ranges,
    // such as 276, gives false, and ResultAttribsOf then falls back to the default entry.
    for (const ValueRange& r : kHydrogenIonRanges) {
      if (In(v, r.first, r.last)) {
        texts = Texts("g m^-3", "Hydrogen ion Conc", "Dissolved H+ concentration");
        return true;
      }
    }
    return false;
  }
  return true;
}

// The length is passed explicitly, so the view needs no terminating zero and none is stored. An
// empty view may have a null data pointer, hence the literal in its place.
int PutText(int ncid, int varid, const char* name, std::string_view text) {
  const std::string_view value = ftext::TrimRight(text);
  return nc_put_att_text(ncid, varid, name, value.size(), value.empty() ? "" : value.data());
}

}  // namespace

ResultAttribTexts ResultAttribsOf(int paramEnumVal) {
  // 461 ("VOL") and everything outside the table take the default entry.
  if (paramEnumVal < 1 || paramEnumVal >= kVolumeParam) return DefaultEntry();
  for (const Entry& e : kEntries) {
    if (e.value == paramEnumVal) {
      return Texts(std::string(e.units), std::string(e.longName), std::string(e.title));
    }
  }
  std::string symbol;
  simulateableclass::ParamToName(paramEnumVal, symbol);
  ResultAttribTexts texts;
  // ByRule picks characters by their position from either end, so blanks around the symbol must go
  // first; a leading blank would shift every position by one.
  if (ByRule(paramEnumVal, std::string(ftext::AdjustLTrim(symbol)), texts)) return texts;
  return DefaultEntry();
}

// Adds the attributes to a variable that has just been defined, while the file is in define mode.
// It stops at the first failure, and attributes already written stay on the variable.
// DefineResultPart_OK ignores the result, so a failure here does not abandon the definitions.
bool SetNCVarAttribs_OK(int paramEnumVal, int ncid, int varid) {
  const ResultAttribTexts texts = ResultAttribsOf(paramEnumVal);
  struct TextAtt {
    const char* name;
    // A reference into the local texts, which must therefore outlive the array below.
    const std::string& text;
  };
  const TextAtt textAtts[] = {{"units", texts.units}, {"long_name", texts.longName}, {"title", texts.title}};
  for (const TextAtt& att : textAtts) {
    const int status = PutText(ncid, varid, att.name, att.text);
    zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_TEXT", att.name);
    if (status != NC_NOERR) return false;
  }
  // Both names carry the same value. NetCDF requires _FillValue to have the type of its variable,
  // so this function suits NC_FLOAT variables only. ReserveProfileBlocks later asks the library
  // for the fill value and presets its buffers with it.
  for (const char* name : {"_FillValue", "missing_value"}) {
    const int status = nc_put_att_float(ncid, varid, name, NC_FLOAT, 1, &kResultFill);
    zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_REAL", name);
    if (status != NC_NOERR) return false;
  }
  return true;
}

}  // namespace trsimio
