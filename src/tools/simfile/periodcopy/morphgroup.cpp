/*
 * Copies the lake morphometry, meaning stream, outlet and storage tables with their global
 * attributes, from a reference netCDF file into a simulation file. Tables of names and member
 * pointers drive the extraction, which reads dimensions first because they size the arrays, and
 * fills a local record that becomes the shared one only on full success. The definer creates
 * dimensions, attributes and variables from that record, and the writer then finds the variables
 * by name and fills them. Extraction, definition and writing must run in this order; no simulation
 * period is involved, since these data do not vary with the day.
 */
#include "tools/simfile/periodcopy/morphgroup.hpp"

#include <netcdf.h>

#include <climits>
#include <string_view>

#include "tools/simfile/periodcopy/ncsupport.hpp"

namespace tovralMorphProc {

namespace {

using periodcopy::Line;
using periodcopy::Report;
using periodcopy::StatusOK;

// Tells which of the three dimensions gives a variable its length; CountOf turns it into a number.
enum class Count { Streams, Outlets, StoragePoints };

// One variable of the group, in definition order.
struct MorphVar {
  // Key for the lookup in both files; the definer's own list has to use the same spelling.
  std::string_view name;
  std::string_view label;  // names the variable in the extraction's lines
  // Decides how many values are allocated and read.
  Count count;
  // A pointer to member, so one loop can serve the float arrays of any MorphData object: the local
  // one while reading, the shared one while writing.
  std::vector<float> MorphData::*values;  // null for the stream names
  std::string_view longName;              // empty: no attributes
  std::string_view unit;
  std::string_view writeLine;  // the writer's line when the write fails
};

constexpr std::string_view kWriteNamesLine =
    "writeTRncMorphFields: Unable to write the name of the inflow(s) to the file.";

// The row index is also the index in MorphVarIds. Moving a row is harmless to the lookup but
// kStreamNameVar must keep pointing at morphStreamName.
const MorphVar kVars[kNumMorphVars] = {
    {"morph_INFL_HT", "Inflow Height", Count::Streams, &MorphData::inflowHeight, "streamInflowHeight", "m",
     "writeTRncMorphFields: Unable to write the morph_INFL_HT value(s) to the file."},
    {"morph_HALF_ANG", "Half Angle", Count::Streams, &MorphData::halfAngle, "streamHalfAngle", "deg",
     "writeTRncMorphFields: Unable to write the morph_HALF_ANGLE value(s) to the file."},
    {"morph_BED_SLOPE", "Bed Slope", Count::Streams, &MorphData::bedSlope, "BedSlope", "deg",
     "writeTRncMorphFields: Unable to write the morph_BED_SLOPE value(s) to the file."},
    {"morph_DragCoefficient", "Drag Coefficient", Count::Streams, &MorphData::dragCoefficient, "none", "none",
     "writeTRncMorphFields: Unable to write the morph_DragCoefficient value(s) to the file."},
    {"morphStreamName", "Stream Name", Count::Streams, nullptr, "", "", kWriteNamesLine},
    {"morph_ELEV", "Outlet Elevation", Count::Outlets, &MorphData::outletElevation, "Outlet Elevation", "m",
     "writeTRncMorphFields: Unable to write the outlet elevation(s) to the file."},
    {"morph_HEIGHT", "Height", Count::StoragePoints, &MorphData::height, "Height", "m",
     "writeTRncMorphFields: Unable to write the morphometry elevation values to the file."},
    {"morph_AREA", "Area", Count::StoragePoints, &MorphData::area, "Area", "m^2",
     "writeTRncMorphFields: Unable to write the morphometry area values to the file."},
};

// Position of morphStreamName in kVars. The loops branch on it before they use the member pointer,
// which is null for this row.
constexpr int kStreamNameVar = 4;

// Ties a dimension name to the count it fills, with separate lines for a failed ID lookup and a
// failed length inquiry.
struct MorphDim {
  std::string_view name;
  int MorphAtts::*count;
  std::string_view idLine;
  std::string_view lengthLine;
};

const MorphDim kDims[3] = {
    {"morphNumStream", &MorphAtts::numStreams,
     "extractTovralMorph: Unable to inquire the Morphometry number of stream dimension ID.",
     "extractTovralMorph: Unable to inquire the Morphometry number of stream dimension value."},
    {"morphNumOutlet", &MorphAtts::numOutlets,
     "extractTovralMorph: Unable to inquire the Morphometry number of Outlet dimension ID.",
     "extractTovralMorph: Unable to get the Morphometry number of outlet dimension value."},
    {"morphNumStg", &MorphAtts::numStoragePoints,
     "extractTovralMorph: Unable to inquire the Morphometry number of Stg dimension ID.",
     "extractTovralMorph: Unable to inquire the Morphometry number of Stg dimension value."},
};

// Ties a global float attribute to its member in MorphAtts and to the line reported when it cannot
// be read.
struct MorphFloatAtt {
  std::string_view name;
  float MorphAtts::*value;
  std::string_view line;
};

const MorphFloatAtt kFloatAtts[4] = {
    {"tovralLakeLatitude", &MorphAtts::lakeLatitude,
     "extractTovralMorph: Unable to get the Morphometry Lake Latitude."},
    {"tovralLakeElev", &MorphAtts::lakeElevation, "extractTovralMorph: Unable to get the Morphometry Lake Elevation."},
    {"morphZeroHeightElevation", &MorphAtts::zeroHeightElevation,
     "extractTovralMorph: Unable to get the Morphometry Zero Height Elevation."},
    {"morphCrestElevation", &MorphAtts::crestElevation,
     "extractTovralMorph: Unable to get the Morphometry Crest Elevation."},
};

// The last complete extraction, replaced as a whole; definer and writer both draw on it.
MorphData gMorph;
bool gExtracted = false;

// Maps a variable's kind to the length read from the file. The final return covers a value outside
// the three enumerators.
int CountOf(const MorphAtts& att, Count c) {
  switch (c) {
    case Count::Streams:
      return att.numStreams;
    case Count::Outlets:
      return att.numOutlets;
    case Count::StoragePoints:
      return att.numStoragePoints;
  }
  return 0;
}

}  // namespace

const MorphData& MorphRecord() { return gMorph; }
bool MorphExtracted() { return gExtracted; }

// Returns to the state before any extraction, in which definer and writer both refuse to run.
void ResetTovralMorph() {
  gMorph = MorphData{};
  gExtracted = false;
}

// Fills the IDs in table order for whichever file is given and stops at the first missing name.
// For the simulation file it can succeed only after the variables have been defined.
bool getTovralMorphVarID(int ncid, MorphVarIds& ids) {
  for (int k = 0; k < kNumMorphVars; ++k) {
    int id = -1;
    // The temporary string supplies the terminating null that netCDF needs and a string_view does
    // not promise.
    int status = nc_inq_varid(ncid, std::string(kVars[k].name).c_str(), &id);
    std::string line = "getTovralMorphVarID: Unable to inquire the variable ID of the Morphometry " +
                       std::string(kVars[k].label) + ".";
    if (!StatusOK(status, Report{"NF_INQ_VARID", kVars[k].name, line})) return false;
    ids[static_cast<std::size_t>(k)] = id;
  }
  return true;
}

// Hands out a copy of the scalar part. The caller's structure is reset first, so a refusal does
// not leave old values behind.
bool getTovralMorphAtts(MorphAtts& att) {
  att = MorphAtts{};
  if (!gExtracted) {
    Line("getTovralMorphAtts: The morphometry data structure is not populated.");
    return false;
  }
  att = gMorph.att;
  return true;
}

// Reads dimensions, then global attributes, then variables. Each failure returns false with gMorph
// and the flag still as they were.
bool extractTovralMorph(int refNcid) {
  MorphData m;
  for (const MorphDim& d : kDims) {
    int dimId = -1;
    int status = nc_inq_dimid(refNcid, std::string(d.name).c_str(), &dimId);
    if (!StatusOK(status, Report{"NF_INQ_DIMID", d.name, d.idLine})) return false;
    std::size_t len = 0;
    status = nc_inq_dimlen(refNcid, dimId, &len);
    if (!StatusOK(status, Report{"NF_INQ_DIMLEN", d.name, d.lengthLine})) return false;
    // netCDF gives lengths as size_t while the counts are int, so a larger length is refused
    // before the cast.
    if (len > static_cast<std::size_t>(INT_MAX)) {
      Line(d.lengthLine);
      return false;
    }
    // The table row chooses the member: a morphNumStream length of 3 sets numStreams to 3.
    m.att.*(d.count) = static_cast<int>(len);
  }
  for (const MorphFloatAtt& a : kFloatAtts) {
    // The value goes straight into the member named by the table row.
    if (!periodcopy::GetFloatAtt1(refNcid, NC_GLOBAL, a.name, m.att.*(a.value),
                                  Report{"NF_GET_ATT_REAL", a.name, a.line})) {
      return false;
    }
  }
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "morphComment", 512, m.att.comment,
                              Report{"NF_GET_ATT_TEXT", "morphComment",
                                     "extractTovralMorph: Unable to get the Morphometry comment line."})) {
    return false;
  }
  if (!periodcopy::GetTextAtt(refNcid, NC_GLOBAL, "TovralMorphFilename", 64, m.att.fileName,
                              Report{"NF_GET_ATT_TEXT", "TovralMorphFilename",
                                     "extractTovralMorph: Unable to get the Morphometry file name."})) {
    return false;
  }

  // IDs of the reference file, valid for the reads below and not for the simulation file.
  MorphVarIds ids{};
  if (!getTovralMorphVarID(refNcid, ids)) {
    Line("extractTovralMorph: Unable to inquire all of the Morphometry variable IDs.");
    return false;
  }
  for (int k = 0; k < kNumMorphVars; ++k) {
    const MorphVar& v = kVars[k];
    // With 50 storage points, for example, morph_HEIGHT and morph_AREA are each sized to 50
    // values, while the stream variables follow numStreams.
    auto count = static_cast<std::size_t>(CountOf(m.att, v.count));
    std::string label(v.label);
    std::string allocLine = "extractTovralMorph: Not enough memory to allocate for the " + label + " variable";
    // Stream names are text, read as one row of 64 characters per stream, and so leave the float
    // path here.
    if (k == kStreamNameVar) {
      Report report{"NF_GET_VAR_TEXT", v.name, "extractTovralMorph: Unable to get the Morphometry Stream name."};
      if (!periodcopy::GetTextRows(refNcid, ids[static_cast<std::size_t>(k)], v.name, count, 64, m.streamName,
                                   report)) {
        return false;
      }
      continue;
    }
    // Picks the array of the local record; it is sized before the read because the read receives
    // it as its destination.
    std::vector<float>& values = m.*(v.values);
    if (!periodcopy::Allocate(values, count)) {
      Line(allocLine);
      return false;
    }
    std::string readLine = "extractTovralMorph: Unable to get the Morphometry " + label + " data.";
    if (!periodcopy::GetWholeFloat(refNcid, ids[static_cast<std::size_t>(k)], v.name, values,
                                   Report{"NF_GET_VAR_REAL", v.name, readLine})) {
      return false;
    }
  }
  // Publishing comes last, so other code never sees a record with only some of its arrays filled.
  gMorph = std::move(m);
  gExtracted = true;
  return true;
}

// Expects the variables to exist already and the file to accept data. Unlike the meteorological
// writer, it returns false when nothing has been extracted and does not stop the program.
bool writeTRncMorphFields(int simNcid) {
  if (!gExtracted) {
    Line("writeTRncMorphFields: The morphometry data structure is not populated.");
    return false;
  }
  // Looked up afresh, because the simulation file assigns its own IDs.
  MorphVarIds ids{};
  if (!getTovralMorphVarID(simNcid, ids)) {
    Line("writeTRncMorphFields: Unable to inquire all of the Morphometry variable IDs.");
    return false;
  }
  for (int k = 0; k < kNumMorphVars; ++k) {
    const MorphVar& v = kVars[k];
    int id = ids[static_cast<std::size_t>(k)];
    if (k == kStreamNameVar) {
      // The row width of 64 has to agree with the morphLengthStreamName dimension created by the
      // definer.
      int status = periodcopy::PutTextRows(simNcid, id, gMorph.streamName, 64);
      if (!StatusOK(status, Report{"NF_PUT_VAR_TEXT", v.name, v.writeLine})) return false;
      continue;
    }
    // Writes the whole array of the shared record; its length comes from the same count that the
    // definer used for the dimension.
    int status = periodcopy::PutRowsFloat(simNcid, id, gMorph.*(v.values));
    if (!StatusOK(status, Report{"NF_PUT_VAR_REAL", v.name, v.writeLine})) return false;
  }
  return true;
}

}  // namespace tovralMorphProc

namespace tovralCreateNetCDF {

namespace {

using periodcopy::Report;
using periodcopy::StatusOK;
using tovralMorphProc::MorphAtts;

// The definer's own copy of the record's scalar part.
MorphAtts gMorphAtts;

// Returns the new dimension's ID through dimId, which the variable definitions need afterwards.
bool DefineDim(int ncid, std::string_view name, int length, int& dimId) {
  int status = nc_def_dim(ncid, std::string(name).c_str(), static_cast<std::size_t>(length), &dimId);
  std::string line =
      "initTRncMorphFields: Unable to define the morphometry dimension " + std::string(name) + " in the file.";
  return StatusOK(status, Report{"NF_DEF_DIM", name, line});
}

// Keeps the wording the same for the global attributes that share this message.
std::string GlobalLine(std::string_view name) {
  return "initTRncMorphFields: Unable to define the GLOBAL attribute " + std::string(name) + " in the file.";
}

// The span refers to the by-value parameter, which exists until the function returns, and so
// covers the call that uses it.
bool PutGlobalFloat(int ncid, std::string_view name, float value) {
  std::string entity = "Global attribute:" + std::string(name);
  int status = periodcopy::PutFloatAtt(ncid, NC_GLOBAL, name, std::span<const float>(&value, 1));
  return StatusOK(status, Report{"NF_PUT_ATT_REAL", entity, GlobalLine(name)});
}

}  // namespace

// Needs define mode and a completed extraction. It returns at the first failure without removing
// what has been defined up to that point.
bool initTRncMorphFields(int simNcid) {
  // Refreshes the copy on each call and fails before the file is touched when no record exists.
  if (!tovralMorphProc::getTovralMorphAtts(gMorphAtts)) return false;
  const MorphAtts& a = gMorphAtts;

  int dimStream = -1;
  int dimOutlet = -1;
  int dimStg = -1;
  int dimName = -1;
  // Dimensions come before variables, since nc_def_var takes their IDs.
  if (!DefineDim(simNcid, "morphNumStream", a.numStreams, dimStream)) return false;
  if (!DefineDim(simNcid, "morphNumOutlet", a.numOutlets, dimOutlet)) return false;
  if (!DefineDim(simNcid, "morphNumStg", a.numStoragePoints, dimStg)) return false;
  if (!DefineDim(simNcid, "morphLengthStreamName", a.streamNameLength, dimName)) return false;

  // Attribute names are the ones the extraction reads, so the values carry over under unchanged
  // names.
  int status = periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "TovralMorphFilename", a.fileName);
  if (!StatusOK(status,
                Report{"NF_PUT_ATT_TEXT", "Global attribute:TovralMorphFilename", GlobalLine("TovralMorphFilename")})) {
    return false;
  }
  if (!PutGlobalFloat(simNcid, "tovralLakeLatitude", a.lakeLatitude)) return false;
  if (!PutGlobalFloat(simNcid, "tovralLakeElev", a.lakeElevation)) return false;
  if (!PutGlobalFloat(simNcid, "morphZeroHeightElevation", a.zeroHeightElevation)) return false;
  if (!PutGlobalFloat(simNcid, "morphCrestElevation", a.crestElevation)) return false;
  status = periodcopy::PutTextAtt(simNcid, NC_GLOBAL, "morphComment", a.comment);
  if (!StatusOK(status, Report{"NF_PUT_ATT_TEXT", "Global attribute:morphComment",
                               "initTRncMorphFields: Unable to store the comment line of the morphometry text "
                               "file as a GLOBAL attribute in the file."})) {
    return false;
  }

  // A definition row with the dimension ID already resolved, which is why the list is built inside
  // the function and not as a file constant.
  struct VarDef {
    std::string_view name;
    int dimId;
    std::string_view longName;
    std::string_view unit;
  };
  // Names and dimensions must agree with kVars: the writer looks up those names and sends as many
  // values as the matching count.
  const VarDef defs[tovralMorphProc::kNumMorphVars] = {
      {"morph_INFL_HT", dimStream, "streamInflowHeight", "m"},
      {"morph_HALF_ANG", dimStream, "streamHalfAngle", "deg"},
      {"morph_BED_SLOPE", dimStream, "BedSlope", "deg"},
      {"morph_DragCoefficient", dimStream, "none", "none"},
      {"morphStreamName", dimStream, "", ""},
      {"morph_ELEV", dimOutlet, "Outlet Elevation", "m"},
      {"morph_HEIGHT", dimStg, "Height", "m"},
      {"morph_AREA", dimStg, "Area", "m^2"},
  };
  for (const VarDef& d : defs) {
    std::string name(d.name);
    // An empty long name marks the text variable. The drag coefficient carries the word "none",
    // which is not empty, so it is defined as a float and gets both attributes.
    bool isText = d.longName.empty();
    int varId = -1;
    if (isText) {
      // In the C interface the last dimension varies fastest, so this order stores each stream
      // name as one run of characters.
      int dims[2] = {dimStream, dimName};
      status = nc_def_var(simNcid, name.c_str(), NC_CHAR, 2, dims, &varId);
    } else {
      // One dimension only, so the address of the single ID serves as the array of dimension IDs.
      status = nc_def_var(simNcid, name.c_str(), NC_FLOAT, 1, &d.dimId, &varId);
    }
    // The storage heights' line has always carried a second blank.
    std::string gap = name == "morph_HEIGHT" ? "  " : " ";
    std::string line = "initTRncMorphFields: Unable to define the morphometry variable" + gap + name + " in the file.";
    if (!StatusOK(status, Report{"NF_DEF_VAR", d.name, line})) return false;
    // The stream names get no long_name or unit.
    if (isText) continue;
    const std::pair<std::string_view, std::string_view> atts[2] = {{"long_name", d.longName}, {"unit", d.unit}};
    for (const auto& [att, text] : atts) {
      status = periodcopy::PutTextAtt(simNcid, varId, att, text);
      // Only the message for morph_AREA:unit starts with a colon; the prefix affects the reported
      // text and not the file.
      std::string prefix = (name == "morph_AREA" && att == "unit") ? ":" : "";
      std::string attLine = prefix + "initTRncMorphFields: Unable to define the morphometry variable attribute " +
                            name + ":" + std::string(att) + " in the file.";
      if (!StatusOK(status, Report{"NF_PUT_ATT_TEXT", att, attLine})) return false;
    }
  }
  return true;
}

}  // namespace tovralCreateNetCDF
