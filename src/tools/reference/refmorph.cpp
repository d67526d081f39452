// Morphometry group of the reference file: the lake's fixed geometry. It has
// no dates and takes no part in the common period.

#include <netcdf.h>

#include <array>
#include <vector>

#include "tools/reference/refgroups.hpp"

namespace createTRref::detail {

namespace {

// Dimensions in order of definition.
enum Dim { kStream, kOutlet, kStg, kNameLen, kNumDims };

// One row of kVars, holding what is needed to define a variable and later to write it, so that
// both phases can loop over the same table. The name goes into the file; the labels only go into
// reports and may spell it differently, as with morph_HALF_ANG and morph_HALF_ANGLE.
struct VarSpec {
  const char* name;
  nc_type type;
  // The first dimension. A variable of type NC_CHAR also gets kNameLen as its second one.
  Dim dim;
  CallLabels define;
  // Kept apart from the define labels because WriteData reports a different call and failure line
  // for the same variable.
  CallLabels write;
  // Values of a float variable in the record (unused for the names).
  const std::vector<float> morphSTRUCT::*values;
};

// The position in this table matters: vars_ runs parallel to it, and kStreamNameVar and the var
// member of AttSpec are indexes into it. A row put in or taken out shifts all later ones, so those
// indexes and the length of vars_ have to change with it.
const std::array<VarSpec, 8> kVars{{
    {"morph_INFL_HT", NC_FLOAT, kStream,
     {"NF_DEF_VAR", "morph_INFL_HT",
      "reference2netCDF:  Unable to define the morphometry variable morph_INFL_HT in the reference file, "},
     {"NF_PUT_VAR_REAL morph_INFL_HT", std::nullopt,
      "reference2netCDF:  Unable to write the morph_INFL_HT value(s) to the reference file, "},
     &morphSTRUCT::InflowHeight},
    {"morph_HALF_ANG", NC_FLOAT, kStream,
     {"NF_DEF_VAR", "morph_HALF_ANGLE",
      "reference2netCDF:  Unable to define the morphometry variable morph_HALF_ANG in the reference file, "},
     {"NF_PUT_VAR_REAL morph_HALF_ANGLE", std::nullopt,
      "reference2netCDF:  Unable to write the morph_HALF_ANGLE value(s) to the reference file, "},
     &morphSTRUCT::HalfAngle},
    {"morph_BED_SLOPE", NC_FLOAT, kStream,
     {"NF_DEF_VAR", "morph_BED_SLOPE",
      "reference2netCDF:  Unable to define the morphometry variable morph_BED_SLOPE in the reference file, "},
     {"NF_PUT_VAR_REAL morph_BED_SLOPE", std::nullopt,
      "reference2netCDF:  Unable to write the morph_BED_SLOPE value(s) to the reference file, "},
     &morphSTRUCT::BedSlope},
    {"morph_DragCoefficient", NC_FLOAT, kStream,
     {"NF_DEF_VAR", "morph_DragCoefficient",
      "reference2netCDF:  Unable to define the morphometry variable morph_DragCoefficient in the reference file, "},
     {"NF_PUT_VAR_REAL morph_DragCoefficient", std::nullopt,
      "reference2netCDF:  Unable to write the morph_DragCoefficient value(s) to the reference file, "},
     &morphSTRUCT::DragCoefficient},
    {"morphStreamName", NC_CHAR, kStream,
     {"NF_DEF_VAR", "morphStreamName",
      "reference2netCDF:  Unable to define the morphometry variable morphStreamName in the reference file, "},
     {"NF_PUT_VAR_TEXT morphStreamName", std::nullopt,
      "reference2netCDF:  Unable to write the name of the inflow(s) to the reference file, "},
     nullptr},
    {"morph_ELEV", NC_FLOAT, kOutlet,
     {"NF_DEF_VAR", "morph_ELEV",
      "reference2netCDF:  Unable to define the morphometry variable morph_ELEV in the reference file, "},
     {"NF_PUT_VAR_REAL morph_ELEV", std::nullopt,
      "reference2netCDF:  Unable to write the outlet elevation(s) to the reference file, "},
     &morphSTRUCT::OutletElevation},
    {"morph_HEIGHT", NC_FLOAT, kStg,
     {"NF_DEF_VAR", "morph_HEIGHT",
      "reference2netCDF:  Unable to define the morphometry variable  morph_HEIGHT in the reference file, "},
     {"NF_PUT_VAR_REAL morph_Height", std::nullopt,
      "reference2netCDF:  Unable to write the morphometry elevation values to the reference file, "},
     &morphSTRUCT::Height},
    {"morph_AREA", NC_FLOAT, kStg,
     {"NF_DEF_VAR", "morph_AREA",
      "reference2netCDF:  Unable to define the morphometry variable morph_Area in the reference file, "},
     {"NF_PUT_VAR_REAL morph_Area", std::nullopt,
      "reference2netCDF:  Unable to write the morphometry area values to the reference file, "},
     &morphSTRUCT::Area},
}};
// Index of morphStreamName in kVars, counted from 0. It is the one row of characters, and its
// values pointer is null.
constexpr int kStreamNameVar = 4;

// The entries follow the order of Dim, as do kDimLines and the lengths in DefineDimensions.
const std::array<const char*, kNumDims> kDimNames{"morphNumStream", "morphNumOutlet", "morphNumStg",
                                                  "morphLengthStreamName"};
const std::array<std::string_view, kNumDims> kDimLines{
    "reference2netCDF:  Unable to define the morphometry dimension morphNumStream in the reference file, ",
    "reference2netCDF:  Unable to define the morphometry dimension morphNumOutlet in the reference file, ",
    "reference2netCDF:  Unable to define the morphometry dimension morphNumStg in the reference file, ",
    "reference2netCDF:  Unable to define the morphometry dimension morphLengthStreamName in the reference file, "};

// long_name and unit of the six variables that carry them.
struct AttSpec {
  int var;  // index into kVars
  std::string_view longName;
  std::string_view unit;
  CallLabels longNameLabels;
  CallLabels unitLabels;
};
// Rows 0 and 4 of kVars, morph_INFL_HT and morphStreamName, have no entry and so get neither
// attribute. The second and third members are what is stored; the label texts serve reports only
// and can differ, as "BedSlope" does from "streamBedSlope".
const std::array<AttSpec, 6> kAtts{{
    {1, "streamHalfAngle", "deg",
     {"NF_PUT_ATT_TEXT", "morph_HALF_ANG:long_name = streamHalfAngle",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_HALF_ANG:long_name in the "
      "reference file, "},
     {"NF_PUT_ATT_TEXT", "morph_HALF_ANG:unit = deg",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_HALF_ANG:unit in the reference "
      "file, "}},
    {2, "BedSlope", "deg",
     {"NF_PUT_ATT_TEXT", "morph_BED_SLOPE:long_name = streamBedSlope",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_BED_SLOPE:long_name in the "
      "reference file, "},
     {"NF_PUT_ATT_TEXT", "morph_BED_SLOPE:unit = deg",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_BED_SLOPE:unit in the reference "
      "file, "}},
    {3, "none", "none",
     {"NF_PUT_ATT_TEXT", "morph_DragCoefficient:long_name = DragCoefficient",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_DragCoefficient:long_name in the "
      "reference file, "},
     {"NF_PUT_ATT_TEXT", "morph_DragCoefficient:unit = none",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_DragCoefficient:unit in the "
      "reference file, "}},
    {5, "Outlet Elevation", "m",
     {"NF_PUT_ATT_TEXT", "morph_ELEV:long_name = Outlet Elevation",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_ELEV:long_name in the reference "
      "file, "},
     {"NF_PUT_ATT_TEXT", "morph_ELEV:unit = m ",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_ELEV:unit in the reference "
      "file, "}},
    {6, "Height", "m",
     {"NF_PUT_ATT_TEXT", "morph_HEIGHT:long_name = Height",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_HEIGHT:long_name in the "
      "reference file, "},
     {"NF_PUT_ATT_TEXT", "morph_HEIGHT:unit = m",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_HEIGHT:unit in the reference "
      "file, "}},
    {7, "Area", "m^2",
     {"NF_PUT_ATT_TEXT", "morph_AREA:long_name = Area",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_AREA:long_name in the reference "
      "file, "},
     {"NF_PUT_ATT_TEXT", "morph_AREA:unit = m^2",
      "reference2netCDF:  Unable to define the morphometry variable attribute morph_AREA:unit in the reference "
      "file, "}},
}};

// The float global attributes, in order of writing (after the file name).
struct FloatGlobal {
  const char* name;
  // A pointer to member rather than a value, so the table can be constant and the number is taken
  // from the writer's record when it is written.
  float morphSTRUCT::*value;
  CallLabels labels;
};
// The first two have an empty line text, so a failure there gives the status report without a line
// from the writer after it.
const std::array<FloatGlobal, 4> kFloatGlobals{{
    {"tovralLakeLatitude", &morphSTRUCT::Latitude, {"NF_PUT_ATT_REAL", "Global attribute:tovralLakeLatitude", ""}},
    {"tovralLakeElev", &morphSTRUCT::Elevation, {"NF_PUT_ATT_REAL", "Global attribute:tovralLakeElev", ""}},
    {"morphZeroHeightElevation", &morphSTRUCT::ZeroHtElevation,
     {"NF_PUT_ATT_REAL", "Global attribute:morphZeroHeightElevation",
      "reference2netCDF:  Unable to define the GLOBAL attribute morphZeroHeightElevation in the reference file, "}},
    {"morphCrestElevation", &morphSTRUCT::CrestElevation,
     {"NF_PUT_ATT_REAL", "Global attribute:morphCrestElevation",
      "reference2netCDF:  Unable to define the GLOBAL attribute morphCrestElevation in the reference file, "}},
}};

// The phases are loops over the tables above, linked by ids: DefineDimensions fills dims_,
// DefineVariables turns them into vars_, and the attribute and data phases look up vars_ by table
// position. A new float variable mostly means a new row in kVars, with the indexes and array sizes
// adjusted.
class MorphWriter : public GroupWriter {
 public:
  explicit MorphWriter(const morphSTRUCT& morph) : m_(morph) {}

  bool DefineDimensions(const WriterContext& ctx) override {
    // In the order of Dim. A count of 0 passes the check below and reaches netCDF as NC_UNLIMITED,
    // which makes a record dimension that has no records yet.
    const std::array<int, kNumDims> lengths{m_.NumOfStreams, m_.NumOfOutlets, m_.NumOfStgPoints,
                                            static_cast<int>(kNameWidth)};
    for (int d = 0; d < kNumDims; ++d) {
      const auto k = static_cast<std::size_t>(d);
      // A negative count is refused by the library like any bad length.
      const int status = lengths[k] < 0 ? NC_EDIMSIZE
                                        : nc_def_dim(ctx.ncid, kDimNames[k], static_cast<size_t>(lengths[k]), &dims_[k]);
      // A refused count and an error from the library end in the same report. The phase stops
      // here, since the variables need all four ids.
      if (!Checked(ctx, status, {"NF_DEF_DIM", kDimNames[k], kDimLines[k]})) return false;
    }
    return true;
  }

  bool DefineVariables(const WriterContext& ctx) override {
    for (std::size_t v = 0; v < kVars.size(); ++v) {
      const VarSpec& spec = kVars[v];
      // Both ids are always filled in, but a float variable has rank 1 and uses only the first.
      // morph_AREA gets {morphNumStg}, while morphStreamName gets {morphNumStream,
      // morphLengthStreamName}, one row of characters per stream.
      const int shape[2] = {dims_[static_cast<std::size_t>(spec.dim)], dims_[kNameLen]};
      const int rank = spec.type == NC_CHAR ? 2 : 1;
      if (!Checked(ctx, nc_def_var(ctx.ncid, spec.name, spec.type, rank, shape, &vars_[v]), spec.define)) return false;
    }
    return true;
  }

  bool PutVariableAttributes(const WriterContext& ctx) override {
    for (const auto& a : kAtts) {
      // Goes from the attribute row through the table position to the netCDF id: the "Area" entry
      // has var 7, and vars_[7] holds the id of morph_AREA.
      const int varId = vars_[static_cast<std::size_t>(a.var)];
      if (!PutText(ctx, varId, "long_name", a.longName, a.longNameLabels)) return false;
      if (!PutText(ctx, varId, "unit", a.unit, a.unitLabels)) return false;
    }
    return true;
  }

  bool PutGlobalAttributes(const WriterContext& ctx) override {
    // The file name is written first, then the four floats in table order, then the comment line;
    // a failure leaves out all that follow.
    if (!PutText(ctx, NC_GLOBAL, "TovralMorphFilename", m_.FileName,
                 {"NF_PUT_ATT_TEXT", "Global attribute:TovralMorphFilename",
                  "reference2netCDF:  Unable to define the GLOBAL attribute TovralMorphFilename in the reference "
                  "file, "})) {
      return false;
    }
    for (const auto& g : kFloatGlobals) {
      // PutFloats takes a span, so the member picked by the table is copied to a local that lives
      // through the call and is passed as a span of length 1.
      const float value = m_.*(g.value);
      if (!PutFloats(ctx, NC_GLOBAL, g.name, std::span<const float>(&value, 1), g.labels)) return false;
    }
    return PutText(ctx, NC_GLOBAL, "morphComment", m_.Comment,
                   {"NF_PUT_ATT_TEXT", "Global attribute:morphComment",
                    "reference2netCDF:  Unable to store the comment line of the morphometry text file as a GLOBAL "
                    "attribute in the reference file, "});
  }

  bool WriteData(const WriterContext& ctx) override {
    for (std::size_t v = 0; v < kVars.size(); ++v) {
      const VarSpec& spec = kVars[v];
      int status = NC_NOERR;
      // The names must be handled apart: their row has no values pointer to follow, and they need
      // the text call.
      if (v == kStreamNameVar) {
        // Blocks of kNameWidth characters, one per stream, to fit the two dimensions of the
        // variable. The call reads NumOfStreams times kNameWidth characters, so StreamName must
        // have an entry for each stream.
        const std::string block = NameBlock(m_.StreamName, kNameWidth);
        status = nc_put_var_text(ctx.ncid, vars_[v], block.c_str());
      } else {
        // The length written comes from the variable's dimension and not from the vector. Each
        // vector needs at least as many values as its count: streams for the first four rows,
        // outlets for morph_ELEV, stage points for morph_HEIGHT and morph_AREA.
        const std::vector<float>& values = m_.*(spec.values);
        // data() of an empty vector may be a null pointer, so a valid address is passed instead.
        // It stands for no value: an empty vector is in order only where its dimension count is 0
        // and there is nothing to read.
        static const float kNothing = 0.0F;
        status = nc_put_var_float(ctx.ncid, vars_[v], values.empty() ? &kNothing : values.data());
      }
      if (!Checked(ctx, status, spec.write)) return false;
    }
    return true;
  }

 private:
  // Only referred to, so it has to outlive the writer; the tables reach into it through pointers
  // to members in the later phases.
  const morphSTRUCT& m_;
  std::array<int, kNumDims> dims_{};
  // Ids by position in kVars. They start as 0, which is itself a valid netCDF variable id, so a
  // phase run before DefineVariables would address the file's first variable and need not fail.
  std::array<int, 8> vars_{};
};

}  // namespace

// Takes no index range, unlike the met and inflow groups. The caller keeps ownership of morph and
// must hold it until the writer is finished.
std::unique_ptr<GroupWriter> MorphGroup(const morphSTRUCT& morph) { return std::make_unique<MorphWriter>(morph); }

}  // namespace createTRref::detail
