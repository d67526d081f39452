/*
 * Moves the model parameters from their text file into a ParamRecord and from there into global
 * netCDF attributes. Both directions walk the same table, whose rows tie a label, an attribute
 * name and a record field together. The reader fills a local record and hands it over only when
 * complete; the writer takes the record as it is and does not look at its loaded flag.
 */
#include "tools/simfile/paramfile.hpp"

#include <netcdf.h>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeform.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/textinput.hpp"

namespace tovralParamPreproc {

namespace {

// Row order is the line order of the text file: swapping two rows would load each value into the
// other's field without any error. The field's type decides how the value is read and which
// attribute type is written; the output time is the one integer row.
constexpr std::array<ParamRow, kNumParams> kParameterTable{{
    {"Aerodynamic momentum transport coeff.", "tovralAeroMmtTranspCoeff", &ParamRecord::aeroMmtTranspCoeff},
    {"Mean albedo of water", "tovralMeanAlbedoOfWater", &ParamRecord::meanAlbedoOfWater},
    {"Emissivity of water", "tovralEmissivityOfWater", &ParamRecord::emissivityOfWater},
    {"Critical wind speed", "tovralCriticalWindSpeed", &ParamRecord::criticalWindSpeed},
    {"Output time of day", "OutputTime", &ParamRecord::outputTime},
    {"Bubbler plume entrainment coefficient", "tovralBubPlumeEntrainCoeff", &ParamRecord::bubPlumeEntrainCoeff},
    {"Buoyant plume entrainment coefficient", "tovralBuoyantPlumeEntrainCoeff", &ParamRecord::buoyantPlumeEntrainCoeff},
    {"Shear production efficiency", "tovralShearProdEffic", &ParamRecord::shearProdEffic},
    {"Potential energy mixing coefficient", "tovralPotEnMixingEffic", &ParamRecord::potEnMixingEffic},
    {"Wind stirring efficiency", "tovralWindStirringEffic", &ParamRecord::windStirringEffic},
    {"Effective surface area coefficient", "tovralEffectiveSurfAreaCoeff", &ParamRecord::effectiveSurfAreaCoeff},
    {"BBL dissipation coefficient", "tovralBBLDissipationCoeff", &ParamRecord::bblDissipationCoeff},
    {"Vertical mixing coefficient", "tovralVerticalMixCoeff", &ParamRecord::verticalMixCoeff},
}};

constexpr std::size_t kVersionLineWidth = 80;

[[noreturn]] void StopOnWrongVersion(const std::string& versionLine) {
  auto& out = zlt::Out();
  out << " readTovralParam:  parameter file version string read:  " << versionLine << '\n';
  out << "    ***  Wrong parameter text file version. Expected version string:  " << kVersion << '\n';
  out << "    You will need to update the parameter text file before continuing.\n";
  zlt::Stop("readTovralParam:  wrong parameter file version");
}

}  // namespace

std::span<const ParamRow, kNumParams> ParameterTable() { return kParameterTable; }

bool readTovralParam(const std::string& fileName, ParamRecord& record) {
  // The caller's record is reset first and assigned again only at the end, so each return of false
  // leaves the defaults.
  record = ParamRecord{};
  freeform::TextFile file;
  if (int ioStatus = textinput::OpenExisting(file, fileName); ioStatus != 0) {
    auto& out = zlt::Out();
    out << " readTovralParam:  Error while attempting to open " << fileName << '\n';
    out << "    IOSTAT = " << ffmt::I0(ioStatus) << '\n';
    return false;
  }

  // An end of file is reported and the read goes on; any end of file makes
  // the read a failure, since a parameter left at its void value must never
  // reach the simulation file as if it had been read.
  bool complete = true;
  std::string line;
  int status = file.ReadLine(line);
  zltmethods::VerifyReadStatus(status, "Parameter file version", fileName, true);
  complete = complete && status == freeform::kReadOK;
  const std::string versionLine = textinput::FixedLine(line, kVersionLineWidth);
  // Blanks around the version string are ignored, but the rest must match exactly. This is checked
  // before any parameter is read, because another layout could put values into the wrong fields.
  if (ftext::TrimRight(ftext::TrimLeft(versionLine)) != kVersion) StopOnWrongVersion(versionLine);

  ParamRecord read;
  status = file.ReadLine(line);
  zltmethods::VerifyReadStatus(status, "Parameter file comment line", fileName, true);
  complete = complete && status == freeform::kReadOK;
  if (status == freeform::kReadOK) read.comment = textinput::FixedLine(line, kCommentWidth);

  for (const ParamRow& row : kParameterTable) {
    // The visit passes a float or an int pointer to the reader according to the row's field type.
    status = std::visit([&](auto member) { return freeform::ReadValues(file, {&(read.*member)}); }, row.field);
    zltmethods::VerifyReadStatus(status, row.label, fileName, true);
    complete = complete && status == freeform::kReadOK;
    // The loop goes on after an end of file, so the later parameters are reported too. The finite
    // check is skipped because the field still holds its void value.
    if (status != freeform::kReadOK) continue;
    const double value = std::visit([&](auto member) { return static_cast<double>(read.*member); }, row.field);
    // Only finiteness is tested: an albedo of -5 passes, a NaN or an infinity ends the read.
    if (!textinput::FiniteValue("readTovralParam", row.label, value, fileName, file.lineNumber())) return false;
  }
  file.Close();

  if (!complete) {
    zlt::Out() << " readTovralParam:  the parameter file ends before all " << ffmt::I0(kNumParams)
               << " parameters have been read.\n";
    return false;
  }
  read.loaded = true;
  record = std::move(read);
  return true;
}

// In data mode netCDF lets an attribute be rewritten only if it needs no more space than before,
// which is why the define pass must have created each one with its final type and length.
bool WRITETRPARAMNCFIELDS(int ncid, const ParamRecord& record) {
  for (const ParamRow& row : kParameterTable) {
    const std::string name(row.attribute);
    int status = NC_NOERR;
    if (std::holds_alternative<int ParamRecord::*>(row.field)) {
      status =
          nc_put_att_int(ncid, NC_GLOBAL, name.c_str(), NC_INT, 1, &(record.*std::get<int ParamRecord::*>(row.field)));
      zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_INT", row.attribute);
    } else {
      status = nc_put_att_float(ncid, NC_GLOBAL, name.c_str(), NC_FLOAT, 1,
                                &(record.*std::get<float ParamRecord::*>(row.field)));
      zltmethods::CheckNetCDFStatus(status, "NF_PUT_ATT_REAL", row.attribute);
    }
    // The first failure ends the loop; attributes already put stay in the file.
    if (status != NC_NOERR) return false;
  }
  return true;
}

}  // namespace tovralParamPreproc
