// The water-quality configuration as a simulation file stores it: the
// configuration record and the hard-wired settings, the configuration
// attributes, the eleven group lists and the attributes of pelunaHW.
//
// The records are plain data: the configuration text reader fills them, the
// configuration writer puts them into a simulation file, and the model's
// readers take them back out, each going through the tables below, so that
// every attribute and variable name is spelled here only. A table row names
// the record field it carries; its netCDF type follows from the field's type
// (int: INT, float: FLOAT, bool: INT 0 or 1, text: TEXT without trailing
// blanks).
//
// Items the configuration text file does not hold keep their initial values
// (0, false, blank) and are written as such.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wq/simfile/pnlayout.hpp"

namespace pnlayout {

// Entries of a group list variable (PelunaLineLength).
inline constexpr int kListCapacity = 64;

struct ConfigValues {
  float version = 0.0F;   // version number of the configuration file; not used
  std::string const_name;  // file names: at most 64 characters, no leading or
  std::string gchm_name;   // trailing blanks; "NULL" for an absent optional file
  std::string sedf_name;
  std::string init_name;
  std::string bnd_name;
  std::string for_name;
  bool pmode = false;
  bool debug = false;
  bool itsf = false;   // cell-weighted means in the time series
  float DTprt = 0.0F;  // print interval, minutes
  float DTtim = 0.0F;
  int is = 0;  // time-series output point: cell indexes and depth (m)
  int js = 0;
  float ks = 0.0F;
  int nphy = 0;  // group counts as read (negative counts included) and the
  std::vector<int> aphy;  // group numbers; a list holds max(count, 0) entries
  int CorChla = 0;
  int gs = 0;
  int zs = 0;
  int fs = 0;
  int nzoo = 0;
  std::vector<int> azoo;
  int nfsh = 0;
  std::vector<int> afsh;
  int negg = 0;
  int npath = 0;
  std::vector<int> apth;
  int njel = 0;
  std::vector<int> ajel;
  int nsea = 0;
  std::vector<int> asea;
  int nmac = 0;
  std::vector<int> amac;
  int nclm = 0;
  std::vector<int> aclm;
  int ninv = 0;
  std::vector<int> ainv;
  int nsol = 0;  // suspended-solid groups
  bool reff = false;
  bool bacf = false;
  int sednf = 0;  // 0 static, 1 dynamic diagenesis
  bool metf = false;
  float DTgch = 0.0F;
  int ngch = 0;  // geochemical components: names of at most 64 characters
  std::vector<std::string> agch;
  int npps = 0;
  std::vector<std::string> apps;
  bool colf = false;
  int obf = 0;
  // Not in the configuration text file.
  int tmode = 0;
  int nsdiv = 0;
  int jes = 0;
  int ss = 0;
  int ms = 0;
  int ivs = 0;
  bool dicf = false;
  float DTben = 0.0F;
};

struct HardwireValues {
  int ning = 0;  // counts are never negative; each list holds `count` entries
  std::vector<int> pgin;
  int nipg = 0;
  std::vector<int> pgip;
  int nicg = 0;
  std::vector<int> pgic;
  int nixg = 0;
  std::vector<int> pgix;
  int nnfx = 0;
  std::vector<int> pgnf;
  int nern = 0;
  std::vector<int> nera;
  float minbioP = 0.0F;
  float minbioZ = 0.0F;
  float minbioO = 0.0F;
  bool mtranf = false;
  bool stoke_sed = false;
  bool motil_sed = false;
  bool osedm = false;
  bool settf = false;
  bool resuf = false;
  int exrf = 0;
  bool for3df = false;
  bool inflag = false;
  int wmode = 0;
  // Not in the configuration text file.
  bool intef = false;
  bool omode = false;
  bool phynf = false;
  int start_lo = 0;
  int start_up = 0;
  int search_dir_s = 0;
  int end_lo = 0;
  int end_up = 0;
  int search_dir_e = 0;
};

// ---- group lists -----------------------------------------------------------

enum class ConfigList : std::uint8_t {
  Phyto,
  Zoop,
  JF,
  Fish,
  Seagrass,
  Macroalgae,
  Clams,
  Invert,
  ChmComp,
  PPComp,
  Paths,
};

// A group list variable: 64 group numbers (INT over PelunaLineLength) or 64
// names of 64 characters (CHAR over PelunaStringLength, PelunaLineLength).
struct ConfigListDef {
  ConfigList list;
  std::string_view variable;
  int ConfigValues::*count;
  std::variant<std::vector<int> ConfigValues::*, std::vector<std::string> ConfigValues::*> values;
  std::string_view word;  // the list's name in the readers' messages ("aphy")
};

// The eleven lists in their order of definition.
std::span<const ConfigListDef> ConfigLists();
const ConfigListDef& ConfigListOf(ConfigList list);

// ---- configuration attributes ---------------------------------------------

using ConfigField = std::variant<int ConfigValues::*, float ConfigValues::*, bool ConfigValues::*,
                                 std::string ConfigValues::*>;

struct ConfigAttributeDef {
  std::string_view name;
  std::optional<ConfigList> on;  // the list variable it sits on; none: global
  ConfigField field;
};

// The configuration attributes in their order of writing.
std::span<const ConfigAttributeDef> ConfigAttributes();
// The attribute that holds a list's count.
const ConfigAttributeDef& CountAttributeOf(const ConfigListDef& list);

// The number of salinity divisions, the last configuration attribute.
inline constexpr std::string_view kNsdivAttribute = "peluna_nsdiv";
// Global FLOAT attribute: the nsdiv + 1 lower bounds of the salinity
// divisions, present only when nsdiv is above 0.
inline constexpr std::string_view kSalLowerBoundsAttribute = "peluna_SalLowerBounds";

// ---- hard-wired settings ---------------------------------------------------

// INT over PelunaConstScalarSize; its value is never written, its attributes
// carry the hard-wired settings.
inline constexpr std::string_view kHardwireVariable = "pelunaHW";

// A list attribute: its count's values, or the single value 0 for a count of 0.
struct HardwireList {
  int HardwireValues::*count;
  std::vector<int> HardwireValues::*values;
};

using HardwireField =
    std::variant<int HardwireValues::*, float HardwireValues::*, bool HardwireValues::*, HardwireList>;

struct HardwireAttributeDef {
  std::string_view name;
  HardwireField field;
};

// The attributes of pelunaHW in their order of writing.
std::span<const HardwireAttributeDef> HardwireAttributes();

}  // namespace pnlayout
