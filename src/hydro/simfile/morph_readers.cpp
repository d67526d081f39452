// Readers of the basin description: streams, elevations, outlets, the stage
// table, the initial profile, the met type, the wind sensor and the
// destratification devices.
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

using detail::kDetail;

// Length of a dimension; `lenEntity` labels the length enquiry when given.
bool DimCount(const SimFile& sim, const char* dimName, std::optional<std::string_view> lenEntity, int& count) {
  // netCDF gives a length only for a dimension id, hence two enquiries, each with its own status
  // check. `count` changes only when both succeed.
  int dimId = -1;
  int status = nc_inq_dimid(sim.ncid, dimName, &dimId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMID", dimName);
  if (status != NC_NOERR) return false;
  std::size_t length = 0;
  status = nc_inq_dimlen(sim.ncid, dimId, &length);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMLEN", lenEntity);
  if (status != NC_NOERR) return false;
  count = static_cast<int>(length);
  return true;
}

// The type of `value` selects the scalar read, as an int or a float for the callers below. A
// refused status leaves `value` as it was.
template <class T>
bool ReadGlobal(const SimFile& sim, std::string_view name, std::string_view label, T& value) {
  T scratch{};
  const int status = detail::GetGlobalScalar(sim.ncid, name, scratch);
  if (!detail::ReportAttStatus(status, name, label, "global: " + std::string(name))) return false;
  value = scratch;
  return true;
}

// A whole float variable that must hold `expected` values.
bool ReadFloatVar(const SimFile& sim, const char* varName, std::string_view idEntity, std::size_t expected,
                  std::string_view caller, std::vector<float>& values) {
  // Looks up the variable, reads all of it and compares its size with `expected`. `values` may
  // already hold data when the size test fails, so callers use it only on success.
  int varId = -1;
  int status = nc_inq_varid(sim.ncid, varName, &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID", idEntity);
  if (status != NC_NOERR) return false;
  status = detail::GetWholeVar(sim.ncid, varId, values);
  zltmethods::CheckNetCDFStatus(status, "NF_GET_VAR_REAL");
  if (status != NC_NOERR) return false;
  // The size must match exactly, not just be large enough. NextPoint and OutletElevations_OK rely
  // on this when they index or copy without further checks.
  if (values.size() != expected) {
    zlt::Out() << ' ' << caller << ":  variable " << varName << " holds "
               << ffmt::I0(static_cast<long long>(values.size())) << " values where "
               << ffmt::I0(static_cast<long long>(expected)) << " are expected.\n";
    return false;
  }
  return true;
}

// Pairs a variable's name in the file with the text that labels it in status messages. The name is
// a C string because nc_inq_varid takes one; the label may differ, as it does for the salinity.
struct PointVar {
  const char* name;
  std::string_view idEntity;
};

// Loads a point table at its first call and serves the next point.
bool NextPoint(SimFile& sim, PointTable& table, const char* dimName, std::span<const PointVar> vars,
               std::string_view caller, std::span<float> point) {
  // The first call reads every column and later calls only move the cursor kept in `table`, so the
  // file is read once per table. The table belongs to the SimFile and its position lasts between
  // calls.
  if (!table.loaded) {
    int n = 0;
    if (!DimCount(sim, dimName, std::nullopt, n)) return false;
    // Columns are gathered in a local vector and moved into the table only when all have been
    // read. A failure halfway leaves the table unloaded, and the next call starts the load again.
    std::vector<std::vector<float>> columns(vars.size());
    for (std::size_t k = 0; k < vars.size(); ++k) {
      if (!ReadFloatVar(sim, vars[k].name, vars[k].idEntity, static_cast<std::size_t>(n), caller, columns[k])) {
        return false;
      }
    }
    table.columns = std::move(columns);
    table.next = 0;
    table.loaded = true;
  }
  // The first column can stand for all, since ReadFloatVar held each of them to the same length n.
  const std::size_t count = table.columns.empty() ? 0 : table.columns[0].size();
  // Points are served once and in file order, with no way back. In a table of 3 points the calls
  // return rows 0, 1 and 2, and a fourth is refused.
  if (table.next >= count) {
    zlt::Out() << ' ' << caller << ":  all " << ffmt::I0(static_cast<long long>(count))
               << " points of the table have been served already.\n";
    return false;
  }
  // point[k] comes from the variable vars[k], so `point` must have no more elements than `vars`.
  // The two callers keep both at the same length.
  for (std::size_t k = 0; k < point.size(); ++k) point[k] = table.columns[k][table.next];
  ++table.next;
  return true;
}

// One stream's entry of a 1-D float stream variable.
bool StreamValue(const SimFile& sim, const char* varName, int streamNum, float& value) {
  // Reads the whole variable to pick a single entry, on every call. `streamNum` counts from 1 and
  // must be at least 1, which TheStreamParams_OK checks first; a 0 would pass the size test below
  // and index before the start.
  int varId = -1;
  int status = nc_inq_varid(sim.ncid, varName, &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID", varName);
  if (status != NC_NOERR) return false;
  int ndims = 0;
  status = nc_inq_var(sim.ncid, varId, nullptr, nullptr, &ndims, nullptr, nullptr);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VAR");
  // The variable must have exactly one dimension, because the stream number is used as a direct
  // index into the flat list of values.
  if (status != NC_NOERR || ndims != 1) return false;
  std::vector<float> values;
  status = detail::GetWholeVar(sim.ncid, varId, values);
  zltmethods::CheckNetCDFStatus(status, "NF_GET_VAR_REAL");
  if (status != NC_NOERR) return false;
  if (static_cast<std::size_t>(streamNum) > values.size()) {
    zlt::Out() << " TheStreamParams_OK:  stream number " << ffmt::I0(streamNum) << " is beyond the "
               << ffmt::I0(static_cast<long long>(values.size())) << " values of " << varName << ".\n";
    return false;
  }
  // Stream 1 is element 0 and stream n is element n - 1, so a stream number equal to the size is
  // still valid.
  value = values[static_cast<std::size_t>(streamNum - 1)];
  return true;
}

}  // namespace

// At least one stream is required, while the outlets and the destratification devices below may
// number zero.
bool NumOfStreams_OK(SimFile& sim, int& count) {
  return DimCount(sim, "streamNumStream", "streamNumStream", count) && count > 0;
}

// Fetches four numbers and the name of one stream, then judges the numbers together at the end.
// The outputs are filled one after another, so after a false return some or all of them may have
// been overwritten.
bool TheStreamParams_OK(SimFile& sim, int basinNum, int streamNum, float& inflowHt, float& halfAngle, float& bedSlope,
                        float& dragCoeff, int nameLen, std::string& nameOfStream) {
  auto& out = zlt::Out();
  // `basinNum` is checked but selects nothing; the stream number alone finds the entry.
  if (basinNum < 1 || streamNum < 1) {
    out << " TheStreamParams_OK pre condition failed\n";
    out << " basinNum : " << ffmt::ListInt(basinNum) << '\n';
    out << " streamNum : " << ffmt::ListInt(streamNum) << '\n';
    return false;
  }
  if (!StreamValue(sim, "morph_INFL_HT", streamNum, inflowHt)) return false;
  if (!StreamValue(sim, "morph_HALF_ANG", streamNum, halfAngle)) return false;
  if (!StreamValue(sim, "morph_BED_SLOPE", streamNum, bedSlope)) return false;
  if (!StreamValue(sim, "morph_DragCoefficient", streamNum, dragCoeff)) return false;

  int varId = -1;
  int status = nc_inq_varid(sim.ncid, "morphStreamName", &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID", "morphStreamName");
  if (status != NC_NOERR) return false;
  int ndims = 0;
  status = nc_inq_var(sim.ncid, varId, nullptr, nullptr, &ndims, nullptr, nullptr);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VAR");
  // Names are stored as a table of characters, one row per stream, hence two dimensions where the
  // numeric variables have one.
  if (status != NC_NOERR || ndims != 2) return false;
  std::vector<std::string> names;
  status = detail::GetTextRows(sim.ncid, varId, names);
  zltmethods::CheckNetCDFStatus(status, "NF_GET_VAR_TEXT");
  if (status != NC_NOERR) return false;
  if (static_cast<std::size_t>(streamNum) > names.size()) {
    out << " TheStreamParams_OK:  stream number " << ffmt::I0(streamNum) << " is beyond the "
        << ffmt::I0(static_cast<long long>(names.size())) << " names of morphStreamName.\n";
    return false;
  }
  // A negative `nameLen` becomes 0, since the cast to an unsigned type would otherwise make it
  // huge. A longer name is cut to this width before Pad gets it: with a width of 3, "River"
  // becomes "Riv".
  const std::size_t width = static_cast<std::size_t>(std::max(nameLen, 0));
  const std::string& name = names[static_cast<std::size_t>(streamNum - 1)];
  nameOfStream = ftext::Pad(std::string_view(name).substr(0, std::min(width, name.size())), width);

  // Written as conditions for refusal: a value that is not a number passes.
  const bool refused = dragCoeff <= 0.0F || bedSlope <= 0.0F || bedSlope >= 90.0F ||
                       (inflowHt < 0.0F && inflowHt != static_cast<float>(kSurfaceInflowHt)) || halfAngle <= 0.0F ||
                       halfAngle >= 90.0F;
  // Slope and half angle must lie strictly between 0 and 90, and the drag coefficient above 0. A
  // negative inflow height is refused unless it equals kSurfaceInflowHt, the one marker allowed
  // there.
  if (!refused) return true;
  out << " TheStreamParams_OK post-condition failed. One or more of the following\n";
  out << kDetail << "are out of range:\n";
  out << kDetail << "inflowHt = " << ffmt::ES(inflowHt, 14, 6) << "   halfAngle = " << ffmt::ES(halfAngle, 14, 6)
      << '\n';
  out << kDetail << "bedSlope = " << ffmt::ES(bedSlope, 14, 6) << "   V = " << ffmt::ES(dragCoeff, 14, 6) << '\n';
  return false;
}

// No range is tested here or for the crest: the two elevations are returned as stored, and the
// only failure is that of the read.
bool ZeroHtElevation_OK(SimFile& sim, int /*basinNum*/, float& elevation) {
  return ReadGlobal(sim, "morphZeroHeightElevation", "NF_GET_ATT_REAL", elevation);
}

bool CrestElevation_OK(SimFile& sim, int /*basinNum*/, float& elevation) {
  return ReadGlobal(sim, "morphCrestElevation", "NF_GET_ATT_REAL", elevation);
}

bool NumOfOutlets_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return DimCount(sim, "morphNumOutlet", std::nullopt, count) && count >= 0;
}

// The caller sets the expected number through the size of `elevations`, which has to match
// morph_ELEV. ReadFloatVar refuses any other size, so the copy can neither overrun the span nor
// leave part of it unset.
bool OutletElevations_OK(SimFile& sim, int /*basinNum*/, std::span<float> elevations) {
  std::vector<float> values;
  if (!ReadFloatVar(sim, "morph_ELEV", "morph_ELEV", elevations.size(), "OutletElevations_OK", values)) return false;
  std::copy(values.begin(), values.end(), elevations.begin());
  return true;
}

// Counts the same dimension that MorphPtAttribs_OK loads its table by, so this is the number of
// times that reader can be called.
bool NumOfStgPoints_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return DimCount(sim, "morphNumStg", std::nullopt, count) && count > 0;
}

// Each call returns the next stage point, so the caller loops and gets the points in file order
// without passing an index.
bool MorphPtAttribs_OK(SimFile& sim, int /*basinNum*/, float& elevation, float& area) {
  // The order here fixes the meaning of the slots: height goes to point[0] and area to point[1].
  static constexpr std::array<PointVar, 2> kVars{{{"morph_HEIGHT", "morph_HEIGHT"}, {"morph_AREA", "morph_AREA"}}};
  std::array<float, 2> point{};
  if (!NextPoint(sim, sim.stage, "morphNumStg", kVars, "MorphPtAttribs_OK", point)) return false;
  elevation = point[0];
  area = point[1];
  // The cursor has already moved when the area is judged, so calling again after a refused area
  // serves the following point and does not repeat this one.
  return area >= 0.0F;
}

// A profile of a single point is refused.
bool NUMOFINITPROFPOINTS_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return DimCount(sim, "initprofNumProfilePoints", std::nullopt, count) && count >= 2;
}

// Works like MorphPtAttribs_OK but on its own table, so the stage points and the profile points
// can be read in any order without disturbing each other's position.
bool ProfPtAttribsPhyscl_OK(SimFile& sim, int /*basinNum*/, float& height, float& temperature, float& salinity) {
  static constexpr std::array<PointVar, 3> kVars{{{"initprofHeight", "initprofHeight"},
                                                  {"initprofTemperature", "initprofTemperature"},
                                                  {"initprofSalinity", "varID: initprofSalinity"}}};
  std::array<float, 3> point{};
  if (!NextPoint(sim, sim.initProfile, "initprofNumProfilePoints", kVars, "ProfPtAttribsPhyscl_OK", point)) {
    return false;
  }
  height = point[0];
  temperature = point[1];
  salinity = point[2];  // psu, as stored
  // Written as conditions for refusal: a value that is not a number passes.
  return !(salinity < 0.0F || height < 0.0F || temperature < 0.0F);
}

// Only the types 1, 2 and 3 are accepted, though `type` also holds the number read when it is
// refused.
bool MetDataInfoType_OK(SimFile& sim, int& type) {
  return ReadGlobal(sim, "metDataTYPE", "NF_GET_ATT_INT", type) && type >= 1 && type <= 3;
}

// Reads the sensor's height type and then its height. If the height fails, `typeText` already
// holds the text read; if the text fails, it is left as blanks and the height is untouched.
bool WindSpeedSensorInfo_OK(SimFile& sim, int /*basinNum*/, std::string& typeText, float& height) {
  typeText.assign(kTextLen, ' ');
  std::string text;
  int status = detail::GetGlobalText(sim.ncid, "WindSpeedSensorHtTYPE", text, kTextLen);
  if (!detail::ReportAttStatus(status, "WindSpeedSensorHtTYPE", "NF_GET_ATT_TEXT", "global: windSpeedSensorHtType")) {
    return false;
  }
  typeText = text;
  float value = 0.0F;
  status = detail::GetGlobalScalar(sim.ncid, "WindSpeedSensorHt", value);
  if (!detail::ReportAttStatus(status, "WindSpeedSensorHt", "NF_GET_ATT_REAL", "global: windSpeedSensorHt")) {
    return false;
  }
  height = value;
  // Zero is a valid height; a negative one, or one that is not a number, is refused after being
  // stored.
  return height >= 0.0F;
}

// The total and the counts of diffusers and impellers are three separate attributes, each tested
// alone; none of the three readers compares the total with the other two.
bool NumOfDestratDevices_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return ReadGlobal(sim, "destratNumOfDevices", "NF_GET_ATT_INT", count) && count >= 0;
}

bool NumOfDiffusers_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return ReadGlobal(sim, "destratNumOfDiffusers", "NF_GET_ATT_INT", count) && count >= 0;
}

bool NumOfImpellers_OK(SimFile& sim, int /*basinNum*/, int& count) {
  return ReadGlobal(sim, "destratNumOfImpellers", "NF_GET_ATT_INT", count) && count >= 0;
}

// The caller provides both spans. Heights are read first, and a failure there skips the port
// numbers, so `ports` is then not touched. The values themselves are not range-tested in this
// function.
bool DiffuserDevicesParams_OK(SimFile& sim, int /*basinNum*/, std::span<float> heights, std::span<int> ports) {
  return detail::ReadGlobalArray_OK(sim.ncid, "destratHeightsOfDiffusers", heights, "NF_GET_ATT_REAL",
                                    "global: destratHeightsOfDiffusers", "DiffuserDevicesParams_OK") &&
         detail::ReadGlobalArray_OK(sim.ncid, "destratNumOfDiffuserPorts", ports, "NF_GET_ATT_INT",
                                    "global: destratNumOfDiffuserPorts", "DiffuserDevicesParams_OK");
}

// Same pattern for the impellers: diameters are read only if the lengths succeeded, and entry k of
// both spans describes the same device.
bool ImpellerDevicesParams_OK(SimFile& sim, int /*basinNum*/, std::span<float> lengths, std::span<float> diameters) {
  return detail::ReadGlobalArray_OK(sim.ncid, "destratLengthsOfImpellers", lengths, "NF_GET_ATT_REAL",
                                    "global: destratLengthsOfImpellers", "ImpellerDevicesParams_OK") &&
         detail::ReadGlobalArray_OK(sim.ncid, "destratDiametersOfImpellers", diameters, "NF_GET_ATT_REAL",
                                    "global: destratDiametersOfImpellers", "ImpellerDevicesParams_OK");
}

}  // namespace trsimio
