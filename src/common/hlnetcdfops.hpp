// High-level netCDF operations: a thin layer over the netCDF C library that
// switches define and data mode, defines dimensions and variables with their
// standard attributes, writes and reads single elements and rows, and hands
// every library status to one status check, CheckNCStatus.
//
// Ids. Variable and dimension ids in this interface count from 1, so that any
// id below 1 (the -9999 of a failed enquiry in particular) is recognisably
// invalid. The library counts from 0; ToLibraryId and FromLibraryId are the one
// place where the two meet, for modules that mix this layer with direct calls
// to the C library. The file id is the library's own ncid (nc::File::id()).
//
// Indices and rows are 1-based: index i is the library's element i-1. Shapes
// are in netCDF order, outermost first; a "row" j of a 2-D variable is its
// outermost index j.
//
// Failures. Mode switches, definitions, writes and reads stop the program
// through CheckNCStatus (fatal); the enquiries by name (NC_DimSize, NC_VarID)
// only report and return kMissingId; WriteNCGlobalAttrib only reports;
// CheckIDValue stops only when asked to. Names are given to the library
// without their trailing blanks. Every message goes to zlt::Out().
#pragma once

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hlnetcdfops {

// The result of an enquiry that failed, and the value of an id or length
// that the library has not set.
inline constexpr int kMissingId = -9999;

// Id of this interface (1, 2, ...) -> the library's id (0, 1, ...). Ids below
// 1 map to negative library ids, which the library refuses for variables and
// dimensions (0 maps to -1, which only attribute calls read as "global"; no
// operation of this module passes a variable id to an attribute call).
constexpr int ToLibraryId(int id) noexcept { return id == INT_MIN ? id : id - 1; }
// The library's id -> the id of this interface.
constexpr int FromLibraryId(int libId) noexcept { return libId == INT_MAX ? libId : libId + 1; }

// ---- Status, modes, dimensions, enquiries --------------------------------

// Status 0 does nothing. Any other status writes the report lines (command,
// procedure, the entity when given, status value, the library's error text);
// when fatal it then writes an empty line and " FATAL ERROR. Program halts."
// and stops with "CheckNCStatus: fatal error".
void CheckNCStatus(int status, bool fatal, std::string_view command, std::string_view procedure,
                   std::optional<std::string_view> entity = std::nullopt);

// Enter / leave define mode; any failure is fatal.
void ReDefineNCfile(int ncid, std::optional<std::string_view> entity = std::nullopt);
void EndNCdefMode(int ncid, std::optional<std::string_view> entity = std::nullopt);

// A global text attribute holding the value without trailing blanks (length
// 0 for an all-blank value). A failure is reported and the caller goes on.
void WriteNCGlobalAttrib(int ncid, std::string_view name, std::string_view value);

// Defines a dimension of the given length (0: the unlimited dimension);
// dimId receives its id. Any failure is fatal.
void DefineNCdimension(int ncid, std::string_view name, int length, std::string_view callerName,
                       int& dimId);

// Length of the named dimension (the current record count for the unlimited
// one); kMissingId, after the reports, when it cannot be found or read.
int NC_DimSize(int ncid, std::string_view name);

// Id of the named variable; kMissingId, after the report, when not found.
int NC_VarID(int ncid, std::string_view name);

// An id of 1 or more passes silently; any other is reported and, when
// stopOnInvalid is set, stops with "CheckIDValue: netCDF ID value is invalid.".
void CheckIDValue(int id, bool stopOnInvalid, std::string_view callerName, std::string_view entityName);

// ---- Variable definition with attributes ---------------------------------
//
// Each defines one variable (file in define mode) and gives it, in this
// order, the attributes long_name, units (not for char), _FillValue and
// FORTRAN_format. dimIds are in netCDF order; a list of the single id 0
// defines a scalar. The procedure label of a failure report is the form's
// name, " invoked by " and the caller name, cut to 64 characters. varId
// receives the new variable's id. Any failure is fatal.

void DefineNCVarAndAttribs_nD_INT(int ncid, std::string_view varName, std::span<const int> dimIds,
                                  std::string_view longName, std::string_view units, int fillValue,
                                  std::string_view callerName, int& varId);
void DefineNCVarAndAttribs_nD_SP(int ncid, std::string_view varName, std::span<const int> dimIds,
                                 std::string_view longName, std::string_view units, float fillValue,
                                 std::string_view callerName, int& varId);
void DefineNCVarAndAttribs_nD_DP(int ncid, std::string_view varName, std::span<const int> dimIds,
                                 std::string_view longName, std::string_view units, double fillValue,
                                 std::string_view callerName, int& varId);
// _FillValue is the first character of fillText (a blank when it is empty).
void DefineNCVarAndAttribs_nD_CHR(int ncid, std::string_view varName, std::span<const int> dimIds,
                                  std::string_view longName, std::string_view fillText,
                                  std::string_view callerName, int& varId);

// One-dimension forms: the general form with a list of the one id.
void DefineNCVarAndAttribs_1D_INT(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                  std::string_view units, int fillValue, std::string_view callerName,
                                  int& varId);
void DefineNCVarAndAttribs_1D_SP(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                 std::string_view units, float fillValue, std::string_view callerName,
                                 int& varId);
void DefineNCVarAndAttribs_1D_DP(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                 std::string_view units, double fillValue, std::string_view callerName,
                                 int& varId);

// ---- Writers -------------------------------------------------------------
//
// The entity only labels a failure report (callers pass the variable name);
// the procedure label is the writer's name. Any failure is fatal.

// Element `index` of a 1-D int / double variable.
void WriteNC_var_0Dinto1D_INT(int ncid, int value, int varId, int index, std::string_view entity);
void WriteNC_var_0Dinto1D_DP(int ncid, double value, int varId, int index, std::string_view entity);

// Elements 1..count of row `row` of a 2-D float variable, from the first
// `count` values. A count outside 0..values.size() stops the program before
// anything is written (it would read past the caller's values).
void WriteNC_var_1Dinto2D_SP(int ncid, std::span<const float> values, int count, int varId, int row,
                             std::string_view entity);

// The text without trailing blanks as the first characters of row `row` of
// a 2-D char variable; the rest of the row keeps what the file held there
// (an all-blank text writes nothing).
void WriteNC_var_1Dinto2D_CHR(int ncid, std::string_view text, int varId, int row, std::string_view entity);

// ---- Readers -------------------------------------------------------------
//
// Without a variable id the variable is looked up by name with NC_VarID (a
// missing variable is reported there, and the read with the invalid id then
// fails); with an id the name only labels a failure report. The procedure
// label is the reader's name, " invoked by " and the caller name, cut to 64
// characters. Any failed read is fatal.

// Element `index` of a 1-D int / double variable.
void ReadNC_var_0Dfrom1D_INT(int ncid, std::string_view varName, int index, std::string_view callerName,
                             int& value, std::optional<int> varId = std::nullopt);
void ReadNC_var_0Dfrom1D_DP(int ncid, std::string_view varName, int index, std::string_view callerName,
                            double& value, std::optional<int> varId = std::nullopt);

// Elements 1..count of row `row` of a 2-D float variable into values[0..count).
// A count outside 0..values.size() stops the program before the read: the
// values are never written past their end.
void ReadNC_var_1Dfrom2D_SP(int ncid, std::string_view varName, int count, int row,
                            std::string_view callerName, std::span<float> values, int varId);

// As ReadNC_var_1Dfrom2D_SP with count = values.size().
void ReadNC_var_1Dfrom2D_FULL_SP(int ncid, std::string_view varName, int row, std::string_view callerName,
                                 std::span<float> values, std::optional<int> varId = std::nullopt);

// Characters 1..count of row `row` of a 2-D char variable into the first
// `count` characters of text; the rest of text is left as it was. The
// library's NUL fill reads as blanks. A count outside 0..text.size() stops
// the program before the read (the text is never written past its end).
void ReadNC_var_1Dfrom2D_CHR(int ncid, std::string_view varName, int count, int row,
                             std::string_view callerName, std::string& text,
                             std::optional<int> varId = std::nullopt);

}  // namespace hlnetcdfops
