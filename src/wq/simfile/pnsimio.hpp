// The water-quality model's read access to the water-quality part of its
// simulation file: the binding to the file of the hydrodynamic driver, the
// input-mode flag, the configuration attributes, the hard-wired settings, the
// constants, and the initialisation and forcing texts stored line by line.
// Every object is found through the layout tables (pnlayout.hpp,
// pnconfiglayout.hpp), which the writer of the file uses too.
//
// State: everything a run reads once and keeps (the file handle, the flag, the
// catalogues of the stored texts, the id of pelunaHW) lives in one PnSimIO
// that the water-quality model owns; a stored text is read through a
// PnFileRecord that belongs to its reader, so every open text keeps its own
// position. The module neither opens nor closes the file: under the lake
// model (driver 2) it reads the lake's own simulation file through the handle
// the lake passes in, which is in data mode whenever the readers run and which
// the lake closes; under the other drivers it reads "PELUNA.nc" (pelunaio.hpp).
//
// Conventions of the `_OK` functions: true when every netCDF call succeeded
// and what was read fits its destination; otherwise the details are written
// to standard output (zlt::Out(), one blank before each line, four before a
// detail line), failed library calls through zltmethods::CheckNetCDFStatus
// with an operation label, and the result is false: the caller decides whether
// to stop. The only stops inside are a driver number other than 1 to 5 and a
// 0/1 switch holding another value (inside zltmethods::Integer2Logical).
//
// Sizes: a count read from the file is checked against what the file holds
// before anything is sized by it, and nothing is read into a destination that
// cannot hold it; such a mismatch is a failed read with a line of its own.
//
// netCDF ids are the library's own (variable ids count from 0); VOID marks a
// handle or a variable that is not known.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnlayout.hpp"

namespace pnsimio {

inline constexpr int kVoid = -9999;
// The id that addresses a file's global attributes (the library's NC_GLOBAL).
inline constexpr int kGlobalAttributes = -1;
// Width of a stored text line and of a stored name.
inline constexpr std::size_t kLineLength = pnlayout::kStoredLineLength;
inline constexpr std::size_t kNameWidth = pnlayout::kNameWidth;

// Hydrodynamic drivers of the water-quality model.
inline constexpr int kFirstDriver = 1;
inline constexpr int kLakeDriver = 2;  // reads the lake's simulation file
inline constexpr int kLastDriver = 5;

// ---- State -----------------------------------------------------------------

// The reader's handle of one open stored text.
struct PnFileRecord {
  int var_id = kVoid;  // the variable that stores the text; VOID: not opened
  int file_id = 0;     // initialisation text: 1..NumOfFileInput+1; forcing: 0 configuration, 1.. data file
  int line_num = 0;    // lines delivered so far; the next line is line_num + 1
};

// The stored initialisation texts: the main initial-conditions text first,
// then the NumOfFileInput files it names.
struct InitCatalogue {
  int varId = kVoid;       // pelunaINIT; VOID while the catalogue is not read
  int namesVarId = kVoid;  // pelunaINIT_NameOfFiles
  pnlayout::InitAttributes files;  // names of kNameWidth characters
};

// The stored texts of one forcing type.
struct ForcingCatalogue {
  bool FieldExists = false;  // the type's configuration variable is in the file
  int ConfigVarID = kVoid;
  int DataVarID = kVoid;
  int NumOfDataFiles = 0;
  int NumOfLines = 0;  // of the configuration text
  std::vector<int> DataNumOfLines;
  std::string NameOfFile = std::string(kNameWidth, ' ');
  std::vector<std::string> DataFileNames;  // kNameWidth characters each
};

struct PnSimIO {
  int ncid = kVoid;
  std::string idSource;  // the routine the id came from, for its message
  int abstractInputValue = 0;
  bool abstractInput = false;
  InitCatalogue init;
  // Indexed by forcing type - 1 (pnlayout::kThreeDimForcing, kBoundaryForcing).
  std::array<ForcingCatalogue, 2> forcing{};
  int hardwireVarId = kGlobalAttributes;  // pelunaHW once looked up
};

// ---- Binding and catalogues ------------------------------------------------

// Binds the readers to the file of the driver: the lake's simulation file
// (`trSimFileId`, from the lake's file access) under driver 2, "PELUNA.nc"
// (`pnSimFileId`, pelunaio::GETSIMFILEID_OK) under drivers 1, 3, 4 and 5; any
// other driver stops. Then reads the input-mode flag and, when it is set, the
// catalogues of the stored initialisation and forcing texts.
bool InitPNSimIO_OK(PnSimIO& io, int driver, int trSimFileId, int pnSimFileId);
// The global flag pelunaAbstractInput (0 or 1; another value stops).
bool GetPNAbstractInput_OK(PnSimIO& io, bool& flag);
// The catalogue of the stored initialisation texts.
bool InitPNInit_OK(PnSimIO& io);
// The catalogues of both forcing types; a type not stored is skipped.
bool INITPNFORCING_OK(PnSimIO& io);
// The catalogue of one forcing type (1 or 2), with its progress lines.
bool GetPNForcingSimFile(PnSimIO& io, int forcingType);

// ---- Configuration (table-driven over pnconfiglayout.hpp) --------------------

// One configuration attribute into its field of `config`; the field keeps its
// value on failure, except a name, which is 64 blanks then. Names come
// blank-padded to 64 characters. A count that sizes a group list and exceeds
// the list's 64 entries is refused. The number of salinity divisions reports
// under the bare call label with the attribute as entity.
bool ConfigAttribute_OK(const PnSimIO& io, const pnlayout::ConfigAttributeDef& att, pnlayout::ConfigValues& config);
// A group list: the list variable whole, then its count (read again), then
// entries 1..count into the entries the caller's list already has (never
// more). The list is unchanged on failure.
bool ConfigList_OK(const PnSimIO& io, const pnlayout::ConfigListDef& list, pnlayout::ConfigValues& config);
// The n lower bounds of the salinity divisions into bounds[0..n-1]; the
// attribute must hold exactly n values. Unchanged on failure.
bool SALLOWERBOUNDS_OK(const PnSimIO& io, int n, std::span<float> bounds);

// ---- Hard-wired settings (table-driven over pnconfiglayout.hpp) --------------

// Looks pelunaHW up and keeps its id; the settings are its attributes.
bool GETPNHARDWIREID(PnSimIO& io);
// One setting into its field of `hardwire`, unchanged on failure. A count is
// checked against the length of its list attribute; a list is read into the
// entries the caller's list already has and refused when it holds more.
bool HardwireAttribute_OK(const PnSimIO& io, const pnlayout::HardwireAttributeDef& att,
                          pnlayout::HardwireValues& hardwire);

// ---- Constants -----------------------------------------------------------------

// A constant variable read whole into the slots of its field, one reader per
// value type: a scalar, a vector or a matrix passes its slots as one span,
// first index fastest (the variable's last netCDF dimension). A variable with
// more values than the slots is refused before anything is read; one with
// fewer fills the leading slots and leaves the others. A missing variable
// leaves the slots untouched.
bool GETPNCONSTVAR_REAL(const PnSimIO& io, std::string_view name, std::span<float> slots);
bool GETPNCONSTVAR_INTEGER(const PnSimIO& io, std::string_view name, std::span<int> slots);
// Text: the characters run through the texts as one sequence of
// texts.size() x width characters (each text made `width` long first, its
// earlier characters kept); characters not delivered keep their values.
bool GETPNCONSTVAR_CHAR(const PnSimIO& io, std::string_view name, std::span<std::string> texts, std::size_t width);

// A constant group: every variable of the group's table that is bound to a
// field of `constants`, in the group's order of reading, each by the reader
// of its type. False at the first variable that cannot be read: the fields
// read before keep their new values, the later ones their old.
bool GETPNCONSTGROUP_OK(const PnSimIO& io, const pnlayout::ConstGroup& group, pnlayout::Constants& constants);
// The first bound variable of the group whose field holds the netCDF fill
// value in any slot (a group the file defines but was never given), or null.
const pnlayout::ConstVariable* FirstVariableAtFill(const pnlayout::ConstGroup& group,
                                                   pnlayout::Constants& constants);

// ---- Constant groups, one getter each ------------------------------------------
//
// Each fills the fields its group's table binds in `constants`, in the
// group's order of reading (GETPNCONSTGROUP_OK): false at the first variable
// that cannot be read, after the reader's report; the fields read before keep
// their new values, the later ones their old. No value is checked: a group
// the file defines but never received holds the netCDF fill values
// (FirstVariableAtFill names the first).

bool GETPNCONSTGENERAL_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTPHYTO_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTJF_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTZOOP_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTFISH_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTBENTHIC_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTBIOCONST_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTPATH_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTBAC_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTSS_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTSEDIMENT_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTDIAGENESIS_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTASS_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTORGCHM_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTCOLOUR_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTFE_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTMN_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTAS_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTSU_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTAL_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTZN_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTDO_OK(const PnSimIO& io, pnlayout::Constants& constants);
bool GETPNCONSTCNP_OK(const PnSimIO& io, pnlayout::Constants& constants);

// The Nitro and Phos groups are defined in every file, but no step writes
// them and the model reads none of them, so the record of all constants has
// no field for them: their getters fill records of their own, one value per
// variable of the group's table, in table order (all at the fill value in
// every file the writer makes).
inline constexpr std::size_t kNitroConstants = 17;
inline constexpr std::size_t kPhosConstants = 13;
using NitroConsts = std::array<float, kNitroConstants>;
using PhosConsts = std::array<float, kPhosConstants>;
bool GETPNCONSTNITRO_OK(const PnSimIO& io, NitroConsts& nitro);
bool GETPNCONSTPHOS_OK(const PnSimIO& io, PhosConsts& phos);

// The particulate organic carbon group: no file defines it (its constants
// moved to CNP), so its getter fails at its first variable, pelunaConstPOCdenB,
// in every file the writer makes. Pairs: one slot per POC group.
struct POCConsts {
  float denB = 0.0F;  // mean density in the sediment
  std::array<float, 2> deb{};  // density of the water-column particles
  std::array<float, 2> dib{};  // particle diameter
  std::array<float, 2> tc{};   // critical shear stress
  std::array<float, 2> alp{};  // resuspension rate
  std::array<float, 2> Kmass{};  // half saturation of resuspension
  float tref = 0.0F;  // reference shear stress
  float vOB = 0.0F;   // temperature multiplier
  std::array<float, 2> koB{};  // water-column mineralisation rate
  float KBOD = 0.0F;  // half saturation of mineralisation
  float kan = 0.0F;   // anaerobic relative to aerobic decomposition
  std::array<float, 2> kdB{};    // sediment decay rate
  std::array<float, 2> KeBOD{};  // specific attenuation coefficient
};
bool GETPNCONSTPOC_OK(const PnSimIO& io, POCConsts& poc);

// ---- Constant printers: the layouts of the group printers ----------------------

// The heading, a rule of 45 asterisks and an empty line.
void DumpHeading(std::string_view heading);
// V: the label line, then the values five to a line, each as two blanks and
// the number in 14 columns of scientific form (1.000000E-03).
void DumpValues(std::string_view label, std::span<const float> values);
// I: the label line, then the values ten to a line, each as two blanks and the
// integer in 3 columns.
void DumpIntegers(std::string_view label, std::span<const int> values);
// S: one line per value: the label as given (trailing blanks kept) and the
// number in the 14-column scientific form.
void DumpLabelled(std::string_view label, std::span<const float> values);
// F: the label line, then the value alone in list-directed form.
void DumpFree(std::string_view label, float value);

// ---- Constant printers: what each group prints ---------------------------------
//
// For inspection: the group's heading, then the members it prints in its
// layouts. Several print part of their record, some nothing but the heading.

void DUMPPNCONSTGENERAL_OK(const pnlayout::GeneralConsts& general);
void DUMPPNCONSTPHYTO_OK(const pnlayout::PhytoConsts& phyto);
void DUMPPNCONSTBAC_OK(const pnlayout::BacConsts& bac);
void DUMPPNCONSTJF_OK(const pnlayout::JFConsts& jf);
void DUMPPNCONSTZOOP_OK(const pnlayout::ZoopConsts& zoop);
void DUMPPNCONSTFISH_OK(const pnlayout::FishConsts& fish);
void DUMPPNCONSTBENTHIC_OK(const pnlayout::BenthicConsts& benthic);
void DUMPPNCONSTNITRO_OK(const NitroConsts& nitro);
void DUMPPNCONSTPHOS_OK(const PhosConsts& phos);
void DUMPPNCONSTSS_OK(const pnlayout::SSConsts& ss);
void DUMPPNCONSTSEDIMENT_OK(const pnlayout::StaticSedimentConsts& sediment);
void DUMPPNCONSTCOLOUR_OK(const pnlayout::ColourConsts& colour);
void DUMPPNCONSTFE_OK(const pnlayout::FeConsts& fe);
void DUMPPNCONSTMN_OK(const pnlayout::RedoxMetalConsts& mn);
void DUMPPNCONSTAL_OK(float tcAl);
void DUMPPNCONSTDO_OK(const pnlayout::DOConsts& dissolvedOxygen);
void DUMPPNCONSTPOC_OK(const POCConsts& poc);
void DUMPPNCONSTCNP_OK(const pnlayout::CNPConsts& cnp);
void DUMPPNCONSTBIOCONST_OK(const pnlayout::BioConConsts& bioCon);
// Writes no field: the rule, the heading, an empty line, the rule again and
// a second empty line.
void DUMPPNCONSTPATH_OK(const pnlayout::PathConsts& path);

// ---- Stored initialisation texts ---------------------------------------------

// Opens the stored initialisation text of that name (compared without leading
// and trailing blanks, case significant; the first match wins).
bool OpenPNInit_OK(const PnSimIO& io, std::string_view name, PnFileRecord& record);
// The next line, all 600 stored characters. Past the last line of the text:
// false with the record unchanged. The status is 0 when a line was delivered
// and -1 otherwise.
bool GetPNInitNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line);
bool GetPNInitNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status);
// Steps back one line, not below line 0.
bool BackPNInitOneLine_OK(const PnSimIO& io, PnFileRecord& record);

// ---- Stored forcing texts ------------------------------------------------------

// Status of GetPNForcingNextLine_OK.
inline constexpr int kLineDelivered = 0;
inline constexpr int kEndOfText = -1;   // every stored line has been delivered
inline constexpr int kLineFailed = 1;   // the record names no stored text, or the read failed

// Opens the stored forcing text of that name, configuration or data file of
// either type; of several matches the last in the order configuration of type
// 1, data files of type 1, configuration of type 2, data files of type 2 wins.
// No match: false.
bool OpenPNForcing_OK(const PnSimIO& io, std::string_view name, PnFileRecord& record);
// The next line, all 600 stored characters. Past the last line of the text it
// is the end of the text: false with the record unchanged and the status
// kEndOfText; without the status argument the end is also reported. A record
// that names no stored forcing text or a failed read gives kLineFailed.
bool GetPNForcingNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line);
bool GetPNForcingNextLine_OK(const PnSimIO& io, PnFileRecord& record, std::string& line, int& status);
// Steps back one line; false, with the record unchanged, at line 0.
bool BackPNForcingOneLine_OK(PnFileRecord& record);

}  // namespace pnsimio
