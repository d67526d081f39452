/*
 * Defines, writes and reads netCDF dimensions, variables and attributes through the C library,
 * with indices counted from 1 and ids converted at the border by ToLibraryId and FromLibraryId.
 * The status of each library call goes to CheckNCStatus, which prints a report on failure and
 * stops the program when the call counts as fatal. The typed definition functions choose a VarForm
 * and share DefineVarAndAttribs; readers can look a variable up by name when no id is given.
 * Definitions belong in define mode, between ReDefineNCfile and EndNCdefMode for an existing file,
 * and data is written after it.
 */
#include "common/hlnetcdfops.hpp"

#include <netcdf.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace hlnetcdfops {

namespace {

// Procedure labels are held in 64 characters wherever a caller name is
// appended, so long caller names lose their end.
constexpr std::size_t kLabelLength = 64;

// A name as the library wants it: NUL-terminated, without trailing blanks.
std::string LibName(std::string_view name) { return std::string(ftext::TrimRight(name)); }

// The limit covers prefix and caller together: "ReadNC_var_1Dfrom2D_SP invoked by " takes 34
// characters, which leaves 30 for the caller. The second trim removes a blank that the cut, or an
// empty caller name, leaves at the end.
std::string Label(std::string_view prefix, std::string_view callerName) {
  std::string label(prefix);
  label += ftext::TrimRight(callerName);
  if (label.size() > kLabelLength) label.resize(kLabelLength);
  return std::string(ftext::TrimRight(label));
}

// The library's 0-based start of a 1-based index. A non-positive index wraps
// to a start far beyond any dimension, which the library refuses.
std::size_t StartOf(int oneBased) { return static_cast<std::size_t>(static_cast<long long>(oneBased) - 1); }

// A text attribute without trailing blanks (length 0 for an all-blank text).
int PutTextAttribute(int ncid, int libVarId, const char* attName, std::string_view text) {
  std::string_view value = ftext::TrimRight(text);
  // The length is passed along because a string_view need not end in a NUL, and an empty one may
  // hold a null pointer, hence the "" in its place.
  return nc_put_att_text(ncid, libVarId, attName, value.size(), value.empty() ? "" : value.data());
}

// A count that would take the library past the caller's storage is refused
// here, before the library sees the buffer.
void RequireCountFits(int count, std::size_t places, std::string_view what, std::string_view operation,
                      std::string_view procedure, std::string_view entity) {
  // Both 0 and a count equal to places are accepted. A negative count fails the first test, before
  // the cast could turn it into a huge size.
  if (count >= 0 && static_cast<std::size_t>(count) <= places) return;
  zlt::Out() << ' ' << procedure << ":  count = " << count << " is outside 0 to " << places << ", the size of "
             << what << ", for netCDF entity " << ftext::TrimRight(entity) << ".\n";
  zlt::Stop(std::string(operation) + ": count does not fit " + std::string(what));
}

// ---- Variable definition --------------------------------------------------

struct VarForm {
  // Serves as the type of the variable and also as the type in which the fill value is read from
  // an untyped pointer, so it must match what the typed wrapper passes.
  nc_type type;
  std::string_view name;         // the general form, the start of its labels
  std::string_view fillCommand;  // command label of the _FillValue check
  bool hasUnits;
};

constexpr VarForm kIntForm{NC_INT, "DefineNCVarAndAttribs_nD_INT", "NF_PUT_ATT_INT", true};
constexpr VarForm kFloatForm{NC_FLOAT, "DefineNCVarAndAttribs_nD_SP", "NF_PUT_ATT_REAL", true};
constexpr VarForm kDoubleForm{NC_DOUBLE, "DefineNCVarAndAttribs_nD_DP", "NF_PUT_ATT_DOUBLE", true};
// A character variable gets no units attribute, so the wrapper passes an empty text for it.
constexpr VarForm kCharForm{NC_CHAR, "DefineNCVarAndAttribs_nD_CHR", "NF_PUT_ATT_TEXT", false};

struct FormatEntry {
  nc_type type;
  std::string_view format;
};

// Must have an entry for the type of each VarForm above; a type without one would get an empty
// FORTRAN_format attribute.
constexpr FormatEntry kFormats[] = {
    {NC_CHAR, "(A)"},
    {NC_INT, "(I0)"},
    {NC_FLOAT, "(ES13.6)"},
    {NC_DOUBLE, "(ES20.13)"},
};

// Print format of a netCDF type as a 16-character blank-filled text (all
// blanks for a type without one).
std::string FormatDescriptor(nc_type type) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.type == type) return ftext::Pad(entry.format, 16);
  }
  return ftext::Pad("", 16);
}

// fill points to one value of the form's type.
void DefineVarAndAttribs(int ncid, const VarForm& form, std::string_view varName, std::span<const int> dimIds,
                         std::string_view longName, std::string_view units, const void* fill,
                         std::string_view callerName, int& varId) {
  const std::string procedure = Label(std::string(form.name) + " invoked by ", callerName);
  const std::string name = LibName(varName);
  // Failures in here are fatal, so a later step can rely on the earlier ones: the attributes need
  // the id that nc_def_var delivers.
  auto check = [&](int status, std::string_view command) {
    CheckNCStatus(status, true, command, procedure, name);
  };

  // A list of the single id 0 stands for "no dimension": a scalar.
  std::vector<int> libDims;
  // The ids {0} and an empty list both leave libDims empty and define a scalar. Other lists keep
  // their order, which is the library's order with the slowest varying dimension first.
  if (!(dimIds.size() == 1 && dimIds[0] == 0)) {
    libDims.reserve(dimIds.size());
    for (int id : dimIds) libDims.push_back(ToLibraryId(id));
  }

  int libVarId = -1;
  check(nc_def_var(ncid, name.c_str(), form.type, static_cast<int>(libDims.size()), libDims.data(), &libVarId),
        "NF_DEF_VAR");
  varId = FromLibraryId(libVarId);

  check(PutTextAttribute(ncid, libVarId, "long_name", longName), "NF_PUT_ATT_TEXT");
  if (form.hasUnits) check(PutTextAttribute(ncid, libVarId, "units", units), "NF_PUT_ATT_TEXT");
  // netCDF requires _FillValue to have the type of its variable and exactly one value, which is
  // why form.type is used for both.
  check(nc_put_att(ncid, libVarId, "_FillValue", form.type, 1, fill), form.fillCommand);
  // PutTextAttribute trims the 16-character padding again, so an integer variable stores just
  // "(I0)".
  check(PutTextAttribute(ncid, libVarId, "FORTRAN_format", FormatDescriptor(form.type)), "NF_PUT_ATT_TEXT");
}

// ---- Readers --------------------------------------------------------------

int LibVarIdFor(int ncid, std::string_view varName, std::optional<int> varId) {
  // The lookup runs only when no id was given. When it fails, NC_VarID reports without stopping
  // and returns kMissingId; the reader's own library call then follows with that id, and its
  // status is checked as fatal.
  return ToLibraryId(varId ? *varId : NC_VarID(ncid, varName));
}

}  // namespace

// ---- Status, modes, dimensions, enquiries --------------------------------

void CheckNCStatus(int status, bool fatal, std::string_view command, std::string_view procedure,
                   std::optional<std::string_view> entity) {
  // Success returns without a word, so calls can be wrapped directly. After a failure that is not
  // fatal this function prints and returns, and the caller has to look at the status itself, as
  // NC_DimSize and NC_VarID do.
  if (status == NC_NOERR) return;
  std::ostream& out = zlt::Out();
  out << " CheckNCStatus:  An error occurred whilst executing netCDF command " << ftext::TrimRight(command)
      << ".\n";
  out << "    This occurred in procedure " << ftext::TrimRight(procedure) << '\n';
  // The entity line appears only when a name was passed; an empty optional leaves it out, while an
  // empty name would still print the line.
  if (entity) out << "    while operating on netCDF entity " << ftext::TrimRight(*entity) << ".\n";
  out << "    netCDF status value = " << ffmt::I0(status) << '\n';
  out << "    " << ftext::TrimRight(nc_strerror(status)) << '\n';
  if (fatal) {
    out << "\n FATAL ERROR. Program halts.\n";
    zlt::Stop("CheckNCStatus: fatal error");
  }
}

void ReDefineNCfile(int ncid, std::optional<std::string_view> entity) {
  // Returns a file to define mode, which the library asks for before new dimensions or variables.
  // Failure is fatal, and that includes a file that is already in define mode.
  CheckNCStatus(nc_redef(ncid), true, "NF_REDEF", "ReDefineNCfile", entity);
}

void EndNCdefMode(int ncid, std::optional<std::string_view> entity) {
  // Ends define mode, so that values can be written next.
  CheckNCStatus(nc_enddef(ncid), true, "NF_ENDDEF", "EndNCdefMode", entity);
}

void WriteNCGlobalAttrib(int ncid, std::string_view name, std::string_view value) {
  const std::string attName = LibName(name);
  // NC_GLOBAL is already a library id and must not go through ToLibraryId. A failed attribute is
  // only reported, and the run goes on without it.
  CheckNCStatus(PutTextAttribute(ncid, NC_GLOBAL, attName.c_str(), value), false, "NF_PUT_ATT_TEXT",
                "WriteNCGlobalAttrib", attName);
}

void DefineNCdimension(int ncid, std::string_view name, int length, std::string_view callerName, int& dimId) {
  const std::string dimName = LibName(name);
  // The length goes to the library unchanged: 0 is the unlimited dimension,
  // a negative length wraps to a size the library refuses.
  int libDimId = -1;
  int status = nc_def_dim(ncid, dimName.c_str(), static_cast<std::size_t>(static_cast<long long>(length)),
                          &libDimId);
  // The caller name is added in full here, without the 64-character cut that Label makes.
  CheckNCStatus(status, true, "NF_DEF_DIM", "DefineNCdimension invoked by " + LibName(callerName), dimName);
  dimId = FromLibraryId(libDimId);
}

int NC_DimSize(int ncid, std::string_view name) {
  const std::string dimName = LibName(name);
  int libDimId = 0;
  int status = nc_inq_dimid(ncid, dimName.c_str(), &libDimId);
  CheckNCStatus(status, false, "NF_INQ_DIMID", "NC_DimSize", dimName);
  // A failed lookup does not return early: kMissingId goes on into the length enquiry, so a second
  // report can follow, and the status of that enquiry decides the result.
  const int dimId = status == NC_NOERR ? FromLibraryId(libDimId) : kMissingId;

  std::size_t length = 0;
  status = nc_inq_dimlen(ncid, ToLibraryId(dimId), &length);
  CheckNCStatus(status, false, "NF_INQ_DIMLEN", "NC_DimSize", dimName);
  return status == NC_NOERR ? static_cast<int>(length) : kMissingId;
}

int NC_VarID(int ncid, std::string_view name) {
  const std::string varName = LibName(name);
  int libVarId = 0;
  int status = nc_inq_varid(ncid, varName.c_str(), &libVarId);
  CheckNCStatus(status, false, "NF_INQ_VARID", "NC_VarID", varName);
  // An unknown name is reported but does not stop the program; the caller gets kMissingId and can
  // pass it to CheckIDValue to stop there.
  return status == NC_NOERR ? FromLibraryId(libVarId) : kMissingId;
}

void CheckIDValue(int id, bool stopOnInvalid, std::string_view callerName, std::string_view entityName) {
  // Ids count from 1, so 0 and negative values are reported. With stopOnInvalid false the function
  // returns after printing, and the caller still holds the bad id.
  if (id >= 1) return;
  std::ostream& out = zlt::Out();
  out << '\n';
  out << " CheckIDValue:  called from " << ftext::TrimRight(callerName) << '\n';
  out << " ***!  Invalid netCDF ID value obtained for " << ftext::TrimRight(entityName) << " .\n";
  out << "       netCDF_ID = " << ffmt::I0(id) << '\n';
  out << '\n';
  if (stopOnInvalid) zlt::Stop("CheckIDValue: netCDF ID value is invalid.");
}

// ---- Variable definition with attributes ---------------------------------

void DefineNCVarAndAttribs_nD_INT(int ncid, std::string_view varName, std::span<const int> dimIds,
                                  std::string_view longName, std::string_view units, int fillValue,
                                  std::string_view callerName, int& varId) {
  // The address of the parameter holds only for this call, which is enough because the library
  // stores the attribute value before returning.
  DefineVarAndAttribs(ncid, kIntForm, varName, dimIds, longName, units, &fillValue, callerName, varId);
}

void DefineNCVarAndAttribs_nD_SP(int ncid, std::string_view varName, std::span<const int> dimIds,
                                 std::string_view longName, std::string_view units, float fillValue,
                                 std::string_view callerName, int& varId) {
  DefineVarAndAttribs(ncid, kFloatForm, varName, dimIds, longName, units, &fillValue, callerName, varId);
}

void DefineNCVarAndAttribs_nD_DP(int ncid, std::string_view varName, std::span<const int> dimIds,
                                 std::string_view longName, std::string_view units, double fillValue,
                                 std::string_view callerName, int& varId) {
  // The fill reaches the library as an untyped pointer, so nothing but this pairing of kDoubleForm
  // with a double keeps the types in step: a float passed here would be read as eight bytes.
  DefineVarAndAttribs(ncid, kDoubleForm, varName, dimIds, longName, units, &fillValue, callerName, varId);
}

void DefineNCVarAndAttribs_nD_CHR(int ncid, std::string_view varName, std::span<const int> dimIds,
                                  std::string_view longName, std::string_view fillText,
                                  std::string_view callerName, int& varId) {
  // An empty fill text is a blank-padded text of no length: its first
  // character reads as a blank.
  const char fill = fillText.empty() ? ' ' : fillText.front();
  // Only one character can be a fill value: "ab" fills with 'a'.
  DefineVarAndAttribs(ncid, kCharForm, varName, dimIds, longName, {}, &fill, callerName, varId);
}

void DefineNCVarAndAttribs_1D_INT(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                  std::string_view units, int fillValue, std::string_view callerName,
                                  int& varId) {
  // The single id is seen as a list of one, so dimId 0 defines a scalar through the rule in
  // DefineVarAndAttribs.
  DefineNCVarAndAttribs_nD_INT(ncid, varName, std::span<const int>(&dimId, 1), longName, units, fillValue,
                               callerName, varId);
}

void DefineNCVarAndAttribs_1D_SP(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                 std::string_view units, float fillValue, std::string_view callerName,
                                 int& varId) {
  // Error reports name the nD form, not this function, because the label is built from the name in
  // the VarForm.
  DefineNCVarAndAttribs_nD_SP(ncid, varName, std::span<const int>(&dimId, 1), longName, units, fillValue,
                              callerName, varId);
}

void DefineNCVarAndAttribs_1D_DP(int ncid, std::string_view varName, int dimId, std::string_view longName,
                                 std::string_view units, double fillValue, std::string_view callerName,
                                 int& varId) {
  DefineNCVarAndAttribs_nD_DP(ncid, varName, std::span<const int>(&dimId, 1), longName, units, fillValue,
                              callerName, varId);
}

// ---- Writers -------------------------------------------------------------

void WriteNC_var_0Dinto1D_INT(int ncid, int value, int varId, int index, std::string_view entity) {
  // Index 5 becomes start 4. The call writes one element and leaves its neighbours alone.
  const std::size_t start[1] = {StartOf(index)};
  CheckNCStatus(nc_put_var1_int(ncid, ToLibraryId(varId), start, &value), true, "NF_PUT_VAR1_INT",
                "WriteNC_var_0Dinto1D_INT", entity);
}

void WriteNC_var_0Dinto1D_DP(int ncid, double value, int varId, int index, std::string_view entity) {
  const std::size_t start[1] = {StartOf(index)};
  CheckNCStatus(nc_put_var1_double(ncid, ToLibraryId(varId), start, &value), true, "NF_PUT_VAR1_DOUBLE",
                "WriteNC_var_0Dinto1D_DP", entity);
}

void WriteNC_var_1Dinto2D_SP(int ncid, std::span<const float> values, int count, int varId, int row,
                             std::string_view entity) {
  constexpr std::string_view kName = "WriteNC_var_1Dinto2D_SP";
  // Has to come before the cast of count below, which would turn a negative count into an enormous
  // edge length.
  RequireCountFits(count, values.size(), "the values given", kName, kName, entity);
  // The row is the first, slowest varying dimension. Row 3 with count 4 gives start {2, 0} and
  // edges {1, 4}, that is columns 1 to 4 of the third row.
  const std::size_t start[2] = {StartOf(row), 0};
  const std::size_t edges[2] = {1, static_cast<std::size_t>(count)};
  const float none = 0.0F;  // the library wants a buffer even for no values
  CheckNCStatus(nc_put_vara_float(ncid, ToLibraryId(varId), start, edges, values.empty() ? &none : values.data()),
                true, "NF_PUT_VARA_REAL", kName, entity);
}

void WriteNC_var_1Dinto2D_CHR(int ncid, std::string_view text, int varId, int row, std::string_view entity) {
  // Only up to the last non-blank character: the rest of the row keeps its
  // fill, so an all-blank text writes nothing (the row is still checked).
  const std::string_view written = ftext::TrimRight(text);
  const std::size_t start[2] = {StartOf(row), 0};
  // Characters behind the written part are not touched: "ab" written over a row that holds "wxyz"
  // leaves "abyz".
  const std::size_t edges[2] = {1, written.size()};
  CheckNCStatus(nc_put_vara_text(ncid, ToLibraryId(varId), start, edges, written.empty() ? "" : written.data()),
                true, "NF_PUT_VARA_TEXT", "WriteNC_var_1Dinto2D_CHR", entity);
}

// ---- Readers -------------------------------------------------------------

void ReadNC_var_0Dfrom1D_INT(int ncid, std::string_view varName, int index, std::string_view callerName,
                             int& value, std::optional<int> varId) {
  const std::string procedure = Label("ReadNC_var_0Dfrom1D_INT invoked by ", callerName);
  // A given id saves the lookup by name; varName then serves only the error report.
  const int libVarId = LibVarIdFor(ncid, varName, varId);
  const std::size_t start[1] = {StartOf(index)};
  CheckNCStatus(nc_get_var1_int(ncid, libVarId, start, &value), true, "NF_GET_VAR1_INT", procedure, varName);
}

void ReadNC_var_0Dfrom1D_DP(int ncid, std::string_view varName, int index, std::string_view callerName,
                            double& value, std::optional<int> varId) {
  const std::string procedure = Label("ReadNC_var_0Dfrom1D_DP invoked by ", callerName);
  const int libVarId = LibVarIdFor(ncid, varName, varId);
  const std::size_t start[1] = {StartOf(index)};
  // Stops the program on failure, so a return means that value was read.
  CheckNCStatus(nc_get_var1_double(ncid, libVarId, start, &value), true, "NF_GET_VAR1_DOUBLE", procedure,
                varName);
}

void ReadNC_var_1Dfrom2D_SP(int ncid, std::string_view varName, int count, int row,
                            std::string_view callerName, std::span<float> values, int varId) {
  const std::string procedure = Label("ReadNC_var_1Dfrom2D_SP invoked by ", callerName);
  // The label with the caller goes into the printed line, the bare function name into the stop
  // message.
  RequireCountFits(count, values.size(), "the output list", "ReadNC_var_1Dfrom2D_SP", procedure, varName);
  const std::size_t start[2] = {StartOf(row), 0};
  const std::size_t edges[2] = {1, static_cast<std::size_t>(count)};
  float none = 0.0F;  // the library wants a buffer even for no values
  // Fills the first count places of values; places beyond them keep what they held.
  CheckNCStatus(nc_get_vara_float(ncid, ToLibraryId(varId), start, edges, values.empty() ? &none : values.data()),
                true, "NF_GET_VARA_REAL", procedure, varName);
}

void ReadNC_var_1Dfrom2D_FULL_SP(int ncid, std::string_view varName, int row, std::string_view callerName,
                                 std::span<float> values, std::optional<int> varId) {
  // The size of the list is the count, so the caller chooses how much of the row is read by sizing
  // it. A list longer than the row makes the library refuse the read, which is fatal.
  const int id = varId ? *varId : NC_VarID(ncid, varName);
  ReadNC_var_1Dfrom2D_SP(ncid, varName, static_cast<int>(values.size()), row, callerName, values, id);
}

void ReadNC_var_1Dfrom2D_CHR(int ncid, std::string_view varName, int count, int row,
                             std::string_view callerName, std::string& text, std::optional<int> varId) {
  const std::string procedure = Label("ReadNC_var_1Dfrom2D_CHR invoked by ", callerName);
  const int libVarId = LibVarIdFor(ncid, varName, varId);
  // The text must have its size before the call, as it is not resized here: a text of 10
  // characters takes a count up to 10, and 12 is refused. Characters behind count stay as they
  // were.
  RequireCountFits(count, text.size(), "the output text", "ReadNC_var_1Dfrom2D_CHR", procedure, varName);
  const std::size_t start[2] = {StartOf(row), 0};
  const std::size_t edges[2] = {1, static_cast<std::size_t>(count)};
  CheckNCStatus(nc_get_vara_text(ncid, libVarId, start, edges, text.data()), true, "NF_GET_VARA_TEXT", procedure,
                varName);
  // Characters never written hold the library's NUL fill: texts are blank-padded.
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    // Covers NULs anywhere in the part just read, not only at its end: 'a', 'b', NUL, NUL with
    // count 4 becomes "ab" and two blanks.
    if (text[k] == '\0') text[k] = ' ';
  }
}

}  // namespace hlnetcdfops
