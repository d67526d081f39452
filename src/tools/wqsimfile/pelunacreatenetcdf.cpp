/*
 * Lays out the water-quality part of a netCDF file by walking the pnlayout tables and turning
 * their entries into define calls. initPN_ncFields owns the state the steps share, an array of
 * dimension ids: the dimension steps fill it by reference and the variable steps look ids up in
 * it, so a dimension must be defined before a shape names it. Lengths and attribute values that
 * depend on the input come from the initialisation record and the forcing stores. Every netCDF
 * status passes through Checked, whose false result travels up through the definers and ends the
 * pass at that step.
 */
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/zltmethods.hpp"
#include "wq/simfile/pnconfiglayout.hpp"

namespace pelunaCreateNetCDF {

namespace {

using pnlayout::Dim;

// Hands every status to CheckNetCDFStatus, NC_NOERR included, and then reduces it to a bool the
// definers can return at once. The reporter text is therefore built on successful calls too.
bool Checked(int status, std::string_view reporter, std::optional<std::string_view> entity = std::nullopt) {
  zltmethods::CheckNetCDFStatus(status, reporter, entity);
  return status == NC_NOERR;
}

// The netCDF C calls need a terminated string, which a string_view does not promise. The copy is a
// temporary that lives until the end of the full call expression, so its c_str() must not be kept
// beyond that.
std::string Str(std::string_view s) { return std::string(s); }

// The writable overload returns the slot itself, so that DefineDimension can store the new id
// straight into the shared table.
int& IdOf(DimensionIds& dims, Dim dim) { return dims[static_cast<std::size_t>(dim)]; }
int IdOf(const DimensionIds& dims, Dim dim) { return dims[static_cast<std::size_t>(dim)]; }

// Defines a dimension. A length of 0 goes to the library unchanged (it makes
// the unlimited dimension); a negative one is refused as the library refuses
// a length it cannot hold.
int DefineDimension(int ncid, std::string_view name, long long length, int& dimId) {
  // Must come before the cast: as a size_t, -1 would become a huge positive length.
  if (length < 0) return NC_EDIMSIZE;
  return nc_def_dim(ncid, Str(name).c_str(), static_cast<std::size_t>(length), &dimId);
}

nc_type TypeOf(pnlayout::NcType type) {
  switch (type) {
    case pnlayout::NcType::Int:
      return NC_INT;
    case pnlayout::NcType::Float:
      return NC_FLOAT;
    case pnlayout::NcType::Char:
      return NC_CHAR;
  }
  // Reached by a value outside the three enumerators; NC_NAT is not a type a variable can have, so
  // nc_def_var refuses it.
  return NC_NAT;
}

int DefineVariable(int ncid, std::string_view name, pnlayout::NcType type, const pnlayout::Shape& shape,
                   const DimensionIds& dims, int& varId) {
  // Room for three dimensions, so a shape of higher rank needs a larger array here. A dimension
  // that was not defined contributes the id -1, which the library refuses.
  std::array<int, 3> ids{};
  for (std::size_t k = 0; k < shape.rank; ++k) ids[k] = IdOf(dims, shape.dims[k]);
  return nc_def_var(ncid, Str(name).c_str(), TypeOf(type), shape.rank, ids.data(), &varId);
}

int PutInts(int ncid, int varId, std::string_view name, const std::vector<int>& values) {
  return nc_put_att_int(ncid, varId, Str(name).c_str(), NC_INT, values.size(), values.data());
}

int PutText(int ncid, int varId, std::string_view name, std::string_view value) {
  // The length is passed explicitly, so the view needs no terminator and none is stored. A value
  // of blanks alone becomes an attribute of length zero.
  const std::string_view text = ftext::TrimRight(value);
  return nc_put_att_text(ncid, varId, Str(name).c_str(), text.size(), text.data());
}

void FailureLine(std::string_view line) { zlt::Out() << ' ' << line << '\n'; }

}  // namespace

DimensionIds NoDimensions() {
  DimensionIds dims;
  dims.fill(-1);
  return dims;
}

bool initPN_ncFields(int ncid, const LayoutSources& sources) {
  DimensionIds dims = NoDimensions();
  if (!defPN_ncDimID(ncid, dims, sources.init)) {
    FailureLine("defPN_ncDimID: Error intialising PELUNA dimensions in the netCDF file");
    return false;
  }
  struct ForcingStep {
    int type;
    const pnlayout::ForcingText* forcing;
    std::string_view dimensionLine;
    std::string_view variableLine;
  };
  // One table serves both loops below, which keeps a forcing type together with its store and its
  // failure lines. The array order puts 3-D before boundary in both the dimension and the variable
  // pass.
  const std::array<ForcingStep, 2> forcings{{
      {pnlayout::kThreeDimForcing, sources.forcing3D, "Error while intialising the 3D Forcing fields",
       "defPN_FORCING_FORCINGVarID: Error defining PELUNA 3D Forcing fields in the netCDF file"},
      {pnlayout::kBoundaryForcing, sources.forcingBoundary, "Error while intialising the Boundary Forcing fields",
       "defPN_FORCING_FORCINGVarID: Error defining PELUNA Boundary Forcing fields in the netCDF file"},
  }};
  for (const ForcingStep& f : forcings) {
    if (f.forcing != nullptr && !defPN_Forcing_ncDimID(ncid, dims, f.type, *f.forcing)) {
      FailureLine("defPN_Forcing_ncDimID: Error intialising PELUNA dimensions in the netCDF file");
      FailureLine(f.dimensionLine);
      return false;
    }
  }
  if (!defPN_CONFIG_CONFIGVarID(ncid, dims)) {
    FailureLine("defPN_CONFIG_CONFIGVarID: Error defining PELUNA configuration fields in the netCDF file");
    return false;
  }
  // Each group also adds its own dimensions to dims, so the table has to be passed writable here,
  // unlike in the purely variable-defining steps.
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    if (!defPNConstGroupVarID(ncid, dims, *group)) {
      FailureLine(group->failureLine);
      return false;
    }
  }
  if (!defPN_HW_HWVarID(ncid, dims)) {
    FailureLine("defPN_HW_HWVarID: Error defining PELUNA Hardwire fields in the netCDF file");
    return false;
  }
  // The dereference relies on defPN_ncDimID having returned false for a null record; moving this
  // step ahead of that call would lose the guard.
  if (!defPN_Init_InitVarID(ncid, dims, *sources.init)) {
    FailureLine("defPN_Init_InitVarID: Error defining PELUNA initialisation fields in the netCDF file");
    return false;
  }
  for (const ForcingStep& f : forcings) {
    if (f.forcing != nullptr && !defPN_FORCING_FORCINGVarID(ncid, dims, f.type, *f.forcing)) {
      FailureLine(f.variableLine);
      return false;
    }
  }
  if (!defPN_GLOBAL_Att(ncid)) {
    FailureLine("initPN_ncFields: Error in initialising PELUNA's Global Attributes");
    return false;
  }
  return true;
}

bool defPN_ncDimID(int ncid, DimensionIds& dims, const pnlayout::InitAttributes* init) {
  for (const pnlayout::DimensionDef& def : pnlayout::FixedDimensions()) {
    long long length = def.length;
    if (def.dim == Dim::InitNumLines) {
      // The stored initialisation text sizes the next two dimensions.
      if (init == nullptr) return false;
      // The longest stored file sets the length: counts of 12, 40 and 7 give 40. An empty list
      // gives 0, which makes the dimension unlimited.
      length = init->NumOfLines.empty() ? 0 : *std::max_element(init->NumOfLines.begin(), init->NumOfLines.end());
    } else if (def.dim == Dim::InitNumFiles) {
      // No null test here: InitNumLines has to precede InitNumFiles in FixedDimensions(), since
      // its branch does the test. A NumOfFileInput of 2 gives length 3; widening before the
      // addition keeps the largest int from overflowing.
      length = static_cast<long long>(init->NumOfFileInput) + 1;
    }
    if (!Checked(DefineDimension(ncid, def.name, length, IdOf(dims, def.dim)), "NF_DEF_DIM " + Str(def.reportName))) {
      return false;
    }
  }
  return true;
}

bool defPN_Forcing_ncDimID(int ncid, DimensionIds& dims, int forcingType, const pnlayout::ForcingText& forcing) {
  pnlayout::ForcingNames names;
  if (!pnlayout::ForcingNamesOf(forcingType, names)) {
    FailureLine("GetPNForcingFieldName: Error getting the Forcing configuration and data field names.");
    return false;
  }
  // The longest data file; without data files the length stays the most
  // negative integer, which no dimension can have.
  long long dataLines = INT_MIN;
  // The count is raised to at least 0 before it becomes a size_t, and then capped by the entries
  // held: a NumOfDataFiles of 3 with two entries in Data scans two. Line counts of 120 and 365
  // then give dataLines 365.
  const std::size_t numFiles = std::min(forcing.Data.size(), static_cast<std::size_t>(std::max(forcing.NumOfDataFiles, 0)));
  for (std::size_t k = 0; k < numFiles; ++k) dataLines = std::max<long long>(dataLines, forcing.Data[k].NumOfLines);
  const std::array<std::pair<const std::string*, long long>, 3> defs{{
      {&names.configLinesDim, forcing.Config.NumOfLines},
      {&names.dataLinesDim, dataLines},
      {&names.dataFilesDim, forcing.NumOfDataFiles},
  }};
  // The slots run parallel to defs, so both lists must keep the same order. Without data files the
  // loop defines the configuration-lines dimension, then stops at k = 1 with NC_EDIMSIZE.
  const std::array<Dim, 3> slots{names.configLines, names.dataLines, names.dataFiles};
  for (std::size_t k = 0; k < defs.size(); ++k) {
    const std::string& name = *defs[k].first;
    if (!Checked(DefineDimension(ncid, name, defs[k].second, IdOf(dims, slots[k])), "NF_DEF_DIM", name)) {
      return false;
    }
  }
  return true;
}

bool defPN_CONFIG_CONFIGVarID(int ncid, const DimensionIds& dims) {
  for (const pnlayout::ConfigListDef& def : pnlayout::ConfigLists()) {
    // The kind of member the list points to decides its form: a list of strings becomes a
    // two-dimensional Char variable, and the other kind a one-dimensional Int variable.
    const bool names = std::holds_alternative<std::vector<std::string> pnlayout::ConfigValues::*>(def.values);
    const pnlayout::Shape shape =
        names ? pnlayout::Shape{Dim::StringLength, Dim::LineLength} : pnlayout::Shape{Dim::LineLength};
    int varId = -1;
    const int status =
        DefineVariable(ncid, def.variable, names ? pnlayout::NcType::Char : pnlayout::NcType::Int, shape, dims, varId);
    if (!Checked(status, "NF_DEF_VAR " + Str(def.variable))) return false;
  }
  return true;
}

bool defPNConstGroupVarID(int ncid, DimensionIds& dims, const pnlayout::ConstGroup& group) {
  // These dimensions come first because the shapes of the group's variables may name them and need
  // their ids.
  for (Dim dim : group.ownDimensions) {
    const pnlayout::DimensionDef& def = pnlayout::GroupDimension(dim);
    if (!Checked(DefineDimension(ncid, def.name, def.length, IdOf(dims, dim)), "NF_DEF_DIM " + Str(def.reportName))) {
      return false;
    }
  }
  for (const pnlayout::ConstVariable& v : group.variables) {
    int varId = -1;
    if (!Checked(DefineVariable(ncid, v.name, v.type, v.shape, dims, varId), "NF_DEF_VAR " + Str(v.name))) {
      return false;
    }
    // A failure here is reported in steps: the netCDF call, the variable's name, and finally the
    // group's failure line from initPN_ncFields.
    if (!defPNConstVarAtt(ncid, varId, v.title, v.units, v.longName)) {
      ReportVarAttError(v.name);
      return false;
    }
  }
  return true;
}

bool defPN_HW_HWVarID(int ncid, const DimensionIds& dims) {
  int varId = -1;
  const int status =
      DefineVariable(ncid, pnlayout::kHardwireVariable, pnlayout::NcType::Int, {Dim::ScalarSize}, dims, varId);
  return Checked(status, "NF_DEF_VAR " + Str(pnlayout::kHardwireVariable));
}

bool defPN_Init_InitVarID(int ncid, const DimensionIds& dims, const pnlayout::InitAttributes& init) {
  const std::string var = Str(pnlayout::kInitVariable);
  int varId = -1;
  int status = DefineVariable(ncid, var, pnlayout::NcType::Char,
                              {Dim::InitNumFiles, Dim::InitNumLines, Dim::InitLineLength}, dims, varId);
  if (!Checked(status, "NF_DEF_VAR " + var)) return false;
  // The attribute keeps the count as read, while the dimension is one longer: 2 here goes with an
  // InitNumFiles length of 3.
  status = PutInts(ncid, varId, pnlayout::kNumOfFileInputAttribute, {init.NumOfFileInput});
  if (!Checked(status, "NF_PUT_ATT_INT " + var + ":" + Str(pnlayout::kNumOfFileInputAttribute))) return false;
  status = PutInts(ncid, varId, pnlayout::kNumOfLinesAttribute, init.NumOfLines);
  if (!Checked(status, "NF_PUT_ATT_INT  " + var + ":" + Str(pnlayout::kNumOfLinesAttribute))) return false;
  // This reuses varId, so the attributes of the text variable have to be written before this
  // point.
  status = DefineVariable(ncid, pnlayout::kInitNamesVariable, pnlayout::NcType::Char,
                          {Dim::InitNumFiles, Dim::LineLength}, dims, varId);
  return Checked(status, "NF_DEF_VAR " + Str(pnlayout::kInitNamesVariable));
}

bool defPN_FORCING_FORCINGVarID(int ncid, const DimensionIds& dims, int forcingType,
                                const pnlayout::ForcingText& forcing) {
  pnlayout::ForcingNames names;
  if (!pnlayout::ForcingNamesOf(forcingType, names)) {
    FailureLine("GetPNForcingFieldName: Error getting the Forcing configuration and data field names.");
    return false;
  }
  const std::string numOfLines = " NF_PUT_ATT_INT " + Str(pnlayout::kNumOfLinesAttribute);
  int varId = -1;
  int status = DefineVariable(ncid, names.configVariable, pnlayout::NcType::Char,
                              {names.configLines, Dim::ForceLineLength}, dims, varId);
  if (!Checked(status, "NF_DEF_VAR", names.configVariable)) return false;
  status = PutInts(ncid, varId, pnlayout::kNumOfDataFilesAttribute, {forcing.NumOfDataFiles});
  if (!Checked(status, " NF_PUT_ATT_INT " + Str(pnlayout::kNumOfDataFilesAttribute))) return false;
  status = PutText(ncid, varId, pnlayout::kNameOfFileAttribute, forcing.Config.FileName);
  if (!Checked(status, " NF_PUT_ATT_TEXT FileName")) return false;
  status = PutInts(ncid, varId, pnlayout::kNumOfLinesAttribute, {forcing.Config.NumOfLines});
  if (!Checked(status, numOfLines)) return false;

  status = DefineVariable(ncid, names.dataVariable, pnlayout::NcType::Char,
                          {names.dataFiles, names.dataLines, Dim::ForceLineLength}, dims, varId);
  if (!Checked(status, "NF_DEF_VAR", names.dataVariable)) return false;
  std::vector<int> lineCounts;
  for (const pnlayout::StoredTextFile& data : forcing.Data) lineCounts.push_back(data.NumOfLines);
  // Makes the attribute exactly NumOfDataFiles long, matching the dataFiles dimension. Counts 120
  // and 365 with a NumOfDataFiles of 3 become 120, 365, 0; with 1, just 120 remains.
  lineCounts.resize(static_cast<std::size_t>(std::max(forcing.NumOfDataFiles, 0)), 0);
  if (!Checked(PutInts(ncid, varId, pnlayout::kNumOfLinesAttribute, lineCounts), numOfLines)) return false;

  status = DefineVariable(ncid, names.namesVariable, pnlayout::NcType::Char, {names.dataFiles, Dim::LineLength},
                          dims, varId);
  return Checked(status, "NF_DEF_VAR", names.namesVariable);
}

bool defPNConstVarAtt(int ncid, int varId, std::string_view title, std::string_view units,
                      std::string_view longName) {
  const std::array<std::pair<std::string_view, std::string_view>, 3> atts{{
      {"title", title},
      {"units", units},
      {"long_name", longName},
  }};
  for (const auto& [name, text] : atts) {
    if (!Checked(PutText(ncid, varId, name, text), " NF_PUT_ATT_TEXT " + Str(name))) return false;
  }
  return true;
}

void ReportVarAttError(std::string_view varName) {
  zlt::Out() << "    defPNConstVarAtt: Unable to label field, " << varName << ", with a title, unit and long name\n";
}

bool defPN_GLOBAL_Att(int ncid) {
  const std::string name = Str(pnlayout::kAbstractInputAttribute);
  const int one = 1;
  // Written on NC_GLOBAL, so it belongs to the file and needs no variable id. On failure the line
  // below is followed by another from initPN_ncFields.
  if (Checked(nc_put_att_int(ncid, NC_GLOBAL, name.c_str(), NC_INT, 1, &one), " NF_PUT_ATT_INT " + name)) {
    return true;
  }
  FailureLine("defPN_GLOBAL_Att: Error in initialising PELUNA's Global Attributes, " + name);
  return false;
}

}  // namespace pelunaCreateNetCDF
