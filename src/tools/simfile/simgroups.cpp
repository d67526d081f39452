/*
 * Defines the contents of a new simulation file as netCDF dimensions, variables and global
 * attributes. INITTR_NCFIELDS runs the steps in a fixed order: initial profile, model parameters,
 * configuration, then two integer attributes set to 0. The variables get only their definition
 * here, while the attributes get their values. The configuration attributes come from a table
 * whose member pointers tell both where a value sits in the record and which netCDF type it gets.
 * Each netCDF status goes to CheckNetCDFStatus before it is tested, and the first failure ends the
 * pass with false, leaving whatever was defined before it.
 */
#include "tools/simfile/simgroups.hpp"

#include <netcdf.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/zltmethods.hpp"

namespace tovralCreateNetCDF {

namespace {

using tovralConfigPreproc::ConfigRecord;

// One configuration attribute: its name, the entity that labels a failure,
// the record field it comes from, and the extra line of a failure (if any).
struct ConfigAttribute {
  std::string_view name;
  std::string_view entity;
  // The alternative held here picks the netCDF type in PutConfigAttribute: text for a string,
  // NC_INT for an int or a bool, NC_FLOAT for a float and NC_DOUBLE for a double. Changing a field
  // in ConfigRecord to another of these types therefore changes the type stored in the file
  // without an edit to the table.
  std::variant<std::string ConfigRecord::*, double ConfigRecord::*, int ConfigRecord::*, bool ConfigRecord::*,
               float ConfigRecord::*>
      field;
  std::string_view failureLine = {};
  bool onlyWithWaterQuality = false;
};

// Rows are written from top to bottom, so a failure leaves the rows above it stored. The array
// size must equal the number of rows: a surplus element would have an empty name and a null member
// pointer, which PutConfigAttribute would then dereference.
const std::array<ConfigAttribute, 23> kConfigAttributes{{
    {"configTitle", "configTitle", &ConfigRecord::title},
    {"configProject", "configProject", &ConfigRecord::project},
    {"configOrganisation", "configOrganisation", &ConfigRecord::organisation},
    {"configInvestigators", "configInvestigators", &ConfigRecord::investigators},
    {"configGeneral", "configGeneral", &ConfigRecord::general},
    {"configStartDate", "configStartDate", &ConfigRecord::startDate},
    {"configNumModelDays", "configNumModelDays", &ConfigRecord::numModelDays},
    {"configDoWaterQuality", "configDoWaterQuality", &ConfigRecord::doWaterQuality},
    {"configOutputTimeStep", "configOutputTimeStep", &ConfigRecord::outputTimeStep},
    {"configAbsorpCoeffs", "configAbsorpCoeffs", &ConfigRecord::absorpCoeff},
    {"configMinLayerThickness", "configMinLayerThickness", &ConfigRecord::minLayerThickness},
    {"configMaxLayerThickness", "configMaxLayerThickness", &ConfigRecord::maxLayerThickness},
    {"tovralSimulationTimeStep", "tovralSimulationTimeStep", &ConfigRecord::simulationTimeStep},
    {"configNumOutputSelections", "configNumOutputSelections", &ConfigRecord::numOutputSelections},
    {"configDoDestrat", "configDoDestrat", &ConfigRecord::doDestrat,
     "Unable to store configDoDestrat as a Global Attribute"},
    {"destratOpPeriod", "Global attribute:OpPeriod", &ConfigRecord::opPeriod,
     "initTR_ncConfigAtts:  Unable to store the destrat operating period as a GLOBAL attribute"},
    {"configDoNonNeutralAtmosCalc", "DoNonNeutralAtmosCalc", &ConfigRecord::doNonNeutralAtmosCalc,
     "Unable to store DoNonNeutralAtmosCalc as a Global Attribute"},
    {"tovralDisplayParam", "tovralDisplayParam", &ConfigRecord::displayParam},
    {"configWindMult", "configWindMult", &ConfigRecord::windMult},
    {"configBaseWindSpeed", "configBaseWindSpeed", &ConfigRecord::baseWindSpeed},
    {"configHighWindStartTime", "configHighWindStartTime", &ConfigRecord::highWindStartTime},
    {"configHighWindStopTime", "configHighWindStopTime", &ConfigRecord::highWindStopTime},
    {"pelunaAbstractInput", "pelunaAbstractInput", &ConfigRecord::abstractWQInput,
     "Unable to store pelunaAbstractInput as a Global Attribute", true},
}};

// Global attribute puts, each reported under the netCDF call's name.
int PutText(int ncid, std::string_view name, std::string_view value, std::string_view entity) {
  // The length is passed explicitly, so no terminating null is stored, and a value of blanks alone
  // becomes an attribute of length 0.
  const std::string text(ftext::TrimRight(value));
  // A string_view need not end in a null, which netCDF expects of a name; the temporary string
  // supplies it and lives until the call returns.
  int status = nc_put_att_text(ncid, NC_GLOBAL, std::string(name).c_str(), text.size(), text.data());
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_TEXT", entity);
  return status;
}

int PutInt(int ncid, std::string_view name, int value, std::string_view entity) {
  int status = nc_put_att_int(ncid, NC_GLOBAL, std::string(name).c_str(), NC_INT, 1, &value);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_INT", entity);
  return status;
}

int PutFloat(int ncid, std::string_view name, float value, std::string_view entity) {
  int status = nc_put_att_float(ncid, NC_GLOBAL, std::string(name).c_str(), NC_FLOAT, 1, &value);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_REAL", entity);
  return status;
}

int PutDouble(int ncid, std::string_view name, double value, std::string_view entity) {
  int status = nc_put_att_double(ncid, NC_GLOBAL, std::string(name).c_str(), NC_DOUBLE, 1, &value);
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_DOUBLE", entity);
  return status;
}

// std::visit hands the lambda the member pointer the row holds. Every branch returns the int
// status, as std::visit needs one return type for all alternatives.
int PutConfigAttribute(int ncid, const ConfigAttribute& att, const ConfigRecord& config) {
  return std::visit(
      [&](auto member) {
        const auto& value = config.*member;
        using T = std::decay_t<decltype(value)>;
        // if constexpr compiles only the branch that fits T; with a plain if, the text branch
        // would not compile for a number. The text is cut before PutText trims it, so a field with
        // 60 characters, 10 blanks and more text is stored as 60 characters.
        if constexpr (std::is_same_v<T, std::string>) {
          // The record's texts are fields of 64 characters.
          return PutText(ncid, att.name, std::string_view(value).substr(0, tovralConfigPreproc::kTextWidth),
                         att.entity);
        } else if constexpr (std::is_same_v<T, bool>) {
          return PutInt(ncid, att.name, zltmethods::LOGICAL2INTEGER(value), att.entity);
        } else if constexpr (std::is_same_v<T, int>) {
          return PutInt(ncid, att.name, value, att.entity);
        } else if constexpr (std::is_same_v<T, float>) {
          return PutFloat(ncid, att.name, value, att.entity);
        } else {
          return PutDouble(ncid, att.name, value, att.entity);
        }
      },
      att.field);
}

constexpr int kNumSelectionsCapacity = tovralConfigPreproc::kMaxOutputSelections;

}  // namespace

bool INITTR_NCINITPROFFIELDS(int ncid, const tovralInitProfPreproc::InitProfile& profile) {
  // A length of 0 would define the unlimited dimension; the reader never
  // hands out a profile without points.
  if (profile.numPoints < 1) return false;
  int dimId = -1;
  // The test above also shuts out negative counts, which the cast would turn into huge lengths.
  // With 20 points, each of the three variables below holds 20 floats.
  int status = nc_def_dim(ncid, "initprofNumProfilePoints", static_cast<std::size_t>(profile.numPoints), &dimId);
  zltmethods::CheckNetCDFStatus(status, "NF_DEF_DIM", "initprofNumProfilePoints");
  if (status != NC_NOERR) return false;
  struct Variable {
    const char* name;
    std::string_view entity;
  };
  const std::array<Variable, 3> variables{{
      {"initprofHeight", "initprofileHeight"},
      {"initprofTemperature", "initprofileTemperature"},
      {"initprofSalinity", "initprofileSalinity"},
  }};
  for (const Variable& v : variables) {
    int varId = -1;
    status = nc_def_var(ncid, v.name, NC_FLOAT, 1, &dimId, &varId);
    zltmethods::CheckNetCDFStatus(status, "NF_DEF_VAR", v.entity);
    if (status != NC_NOERR) return false;
  }
  return true;
}

bool INITTR_NCPARAMFIELDS(int ncid, const tovralParamPreproc::ParamRecord& params) {
  for (const tovralParamPreproc::ParamRow& row : tovralParamPreproc::ParameterTable()) {
    // The pointer held by the row decides between NC_INT and NC_FLOAT. Whatever is not an int
    // member is taken to be a float one; std::get throws std::bad_variant_access if that does not
    // hold.
    int status = std::holds_alternative<int tovralParamPreproc::ParamRecord::*>(row.field)
                     ? PutInt(ncid, row.attribute, params.*std::get<int tovralParamPreproc::ParamRecord::*>(row.field),
                              row.attribute)
                     : PutFloat(ncid, row.attribute,
                                params.*std::get<float tovralParamPreproc::ParamRecord::*>(row.field), row.attribute);
    if (status != NC_NOERR) return false;
  }
  return true;
}

// The dimension comes first because the variable is built on its id. The selections themselves are
// not written here.
bool INITTR_NCCONFIGFIELDS(int ncid, const tovralConfigPreproc::ConfigRecord& config) {
  int dimId = -1;
  int status = nc_def_dim(ncid, "configOutputSelectionsSize", kNumSelectionsCapacity, &dimId);
  zltmethods::CheckNetCDFStatus(status, "NF_DEF_DIM", "configOutputSelectionsSize");
  if (status != NC_NOERR) return false;
  int varId = -1;
  status = nc_def_var(ncid, "configOutputSelections", NC_INT, 1, &dimId, &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_DEF_VAR", "configOutputSelections");
  if (status != NC_NOERR) return false;
  if (!initTR_ncConfigAtts(ncid, config)) {
    zlt::Out() << " Unable to define all of the configuration global  attributes in the simulation file.\n";
    return false;
  }
  return true;
}

bool initTR_ncConfigAtts(int ncid, const tovralConfigPreproc::ConfigRecord& config) {
  for (const ConfigAttribute& att : kConfigAttributes) {
    // A skipped row puts nothing, so a new file lacks the attribute instead of holding an empty
    // one.
    if (att.onlyWithWaterQuality && !config.doWaterQuality) continue;
    if (PutConfigAttribute(ncid, att, config) != NC_NOERR) {
      if (!att.failureLine.empty()) zlt::Out() << ' ' << att.failureLine << '\n';
      return false;
    }
  }
  return true;
}

// Uses the same table as the first definition. Putting an attribute that already exists replaces
// its value, whereas INITTR_NCCONFIGFIELDS could not run twice on one file, since netCDF refuses a
// dimension name already in use.
bool REINITTR_NCCONFIGATTS(int ncid, const tovralConfigPreproc::ConfigRecord& config) {
  if (!initTR_ncConfigAtts(ncid, config)) {
    zlt::Out() << " Uable to define all of the configuration global  attributes in the simulation file.\n";
    return false;
  }
  return true;
}

bool INITTR_NCFIELDS(int ncid, const tovralParamPreproc::ParamRecord& params,
                     const tovralInitProfPreproc::InitProfile& profile,
                     const tovralConfigPreproc::ConfigRecord& config) {
  // config has no such test: a caller may leave it out, and a default record then supplies the
  // attributes.
  if (!params.loaded || !profile.loaded) return false;
  if (!INITTR_NCINITPROFFIELDS(ncid, profile)) return false;
  if (!INITTR_NCPARAMFIELDS(ncid, params)) return false;
  if (!INITTR_NCCONFIGFIELDS(ncid, config)) return false;
  // These two come last, so a new file whose earlier steps failed does not have them.
  if (PutInt(ncid, "tovralOutputAttempted", 0, "tovralOutputAttempted") != NC_NOERR) return false;
  return PutInt(ncid, "numProfsWritten", 0, "numProfsWritten") == NC_NOERR;
}

}  // namespace tovralCreateNetCDF
