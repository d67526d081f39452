// Inflow group of the reference file: one series per stream and parameter,
// the stream and parameter names and the water-quality enumeration values.

#include <netcdf.h>

#include <array>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/refgroups.hpp"

namespace createTRref::detail {

namespace {

// Writes the inflow record into the open netCDF file: one date variable, one float series for each
// pair of stream and parameter along the same streamRows dimension, and two tables of names.
// InflowWriter hands netCDF ids from phase to phase: DefineDimensions fills dims_, DefineVariables
// needs them and stores the variable ids, and PutVariableAttributes and WriteData need those ids,
// so the phases must run in that order. The label tables supply the texts for failed calls. The
// first failure ends a phase with false and leaves the rest of that phase undone.
enum Dim { kWordSize, kRows, kNumStream, kNumParameter, kNumDims };

// Read by Dim value, like kDimLines and dims_, so the order of the entries must follow the
// enumerators.
const std::array<const char*, kNumDims> kDimNames{"streamWordSize", "streamRows", "streamNumStream",
                                                  "streamNumParameter"};
const std::array<std::string_view, kNumDims> kDimLines{
    "reference2netCDF:  Unable to define the inflow dimension streamWordSize in the reference file, ",
    "reference2netCDF:  Unable to define the inflow dimension streamRows in the reference file, ",
    "reference2netCDF:  Unable to define the inflow dimension streamNumStream in the reference file, ",
    "reference2netCDF:  Unable to define the inflow dimension streamNumParameter in the reference file, "};

// The order is the one PutSeriesAttributes expects. The limits are reported as NF_PUT_ATT_DOUBLE
// because a date variable has double limits; the float series below use NF_PUT_ATT_REAL.
const SeriesLabels kDateLabels{{
    {"NF_PUT_ATT_TEXT", "stream_DATE:long_name = Yr_Day_Number",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:long_name in the reference "
     "file, "},
    {"NF_PUT_ATT_TEXT", "stream_DATE:unit = dimensionless",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:unit in the reference file, "},
    {"NF_PUT_ATT_DOUBLE", "stream_DATE:min_value",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:min_value in the reference "
     "file, "},
    {"NF_PUT_ATT_DOUBLE", "stream_DATE:max_value",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:max_value in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "stream_DATE:min_index",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:min_index in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "stream_DATE:max_index",
     "reference2netCDF:  Unable to define the inflow variable attribute stream_DATE:max_index in the reference "
     "file, "},
}};

// One set serves all the stream and parameter series, so these texts name the attribute that
// failed but not the series.
const SeriesLabels kDataLabels{{
    {"NF_PUT_ATT_TEXT", "stream_data long_name",
     "reference2netCDF:  Unable to define the long_name attribute of the inflow data in the reference file, "},
    {"NF_PUT_ATT_TEXT", "stream_data unit",
     "reference2netCDF:  Unable to define the unit attribute of the inflow data in the reference file, "},
    {"NF_PUT_ATT_REAL", "stream_data min_value",
     "reference2netCDF:  Unable to define the min_value attribute of the inflow data in the reference file, "},
    {"NF_PUT_ATT_REAL", "stream_data max_value",
     "reference2netCDF:  Unable to define the max_value attribute of the inflow data in the reference file, "},
    {"NF_PUT_ATT_INT", "stream_data min_index",
     "reference2netCDF:  Unable to define the min_index attribute of the inflow data in the reference file, "},
    {"NF_PUT_ATT_INT", "stream_data max_index",
     "reference2netCDF:  Unable to define the max_index attribute of the inflow data in the reference file, "},
}};

// "stream_" + stream number + "_" + parameter name, within 64 characters.
std::string DataVariableName(int stream, const std::string& param) {
  // Trailing blanks of the parameter name are dropped before joining: stream 2 with "TEMP   "
  // gives "stream_2_TEMP".
  const std::string name = "stream_" + ffmt::I0(stream) + "_" + std::string(ftext::TrimRight(param));
  // The pass through the fixed width is what holds the name to its limit; a shorter name comes
  // back unchanged. Names must still differ after this step, because netCDF refuses a second
  // variable of the same name.
  return std::string(ftext::TrimRight(Padded(name, kNameWidth)));
}

// Streams and parameters are counted from 0 in all the loops and indexes here; only the variable
// names count streams from 1.
class InflowWriter : public GroupWriter {
 public:
  InflowWriter(const inflowSTRUCT& inflow, IndexRange range) : m_(inflow), range_(range) {}

  bool DefineDimensions(const WriterContext& ctx) override {
    // Listed in the order of Dim. A length of 0 has the value of NC_UNLIMITED, so a zero count
    // would define a record dimension instead of an empty fixed one.
    const std::array<int, kNumDims> lengths{static_cast<int>(kNameWidth), m_.numDateSTREAM, m_.numSTREAM,
                                            m_.numParamSTREAM};
    for (std::size_t d = 0; d < kNumDims; ++d) {
      if (!Checked(ctx, nc_def_dim(ctx.ncid, kDimNames[d], static_cast<size_t>(lengths[d]), &dims_[d]),
                   {"NF_DEF_DIM", kDimNames[d], kDimLines[d]})) {
        return false;
      }
    }
    return true;
  }

  bool DefineVariables(const WriterContext& ctx) override {
    // A variable of rank 1 takes an array of one dimension id, so the address of the streamRows id
    // serves as its shape.
    if (!Checked(ctx, nc_def_var(ctx.ncid, "stream_DATE", NC_DOUBLE, 1, &dims_[kRows], &varDate_),
                 {"NF_DEF_VAR", "stream_DATE",
                  "reference2netCDF:  Unable to define the inflow variable stream_DATE in the reference file, "})) {
      return false;
    }
    // The ids need their place before the loop, because nc_def_var stores each one straight
    // through col(s, p). The product is formed as long long so that it cannot overflow int; 3
    // streams with 4 parameters need 12 ids.
    Allocate(colSTREAM_, static_cast<long long>(m_.numSTREAM) * m_.numParamSTREAM, 0,
             "*** Memory Allocation Error for structINFLOW%colSTREAM***");
    for (int s = 0; s < m_.numSTREAM; ++s) {
      for (int p = 0; p < m_.numParamSTREAM; ++p) {
        // The parameter names are shared by all streams, so only the stream number keeps the
        // variables of different streams apart: s = 0 and s = 1 with the same p give
        // "stream_1_..." and "stream_2_...".
        const std::string name = DataVariableName(s + 1, m_.headerSTREAM[static_cast<std::size_t>(p)]);
        if (!Checked(ctx, nc_def_var(ctx.ncid, name.c_str(), NC_FLOAT, 1, &dims_[kRows], &col(s, p)),
                     {"NF_DEF_VAR", "stream_DATA",
                      "reference2netCDF:  Unable to define the inflow data in the reference file, "})) {
          return false;
        }
      }
    }
    // In the C interface the last dimension varies fastest, so the width comes second. This
    // matches NameBlock, which lays out one whole name after another.
    const int nameShape[2] = {dims_[kNumStream], dims_[kWordSize]};
    const int paramShape[2] = {dims_[kNumParameter], dims_[kWordSize]};
    return Checked(ctx, nc_def_var(ctx.ncid, "streamName", NC_CHAR, 2, nameShape, &varName_),
                   {"NF_DEF_VAR", "streamName",
                    "reference2netCDF:  Unable to define the inflow variable streamName in the reference file, "}) &&
           Checked(ctx, nc_def_var(ctx.ncid, "streamParameter", NC_CHAR, 2, paramShape, &varParam_),
                   {"NF_DEF_VAR", "streamParameter",
                    "reference2netCDF:  Unable to define the inflow variable streamParameter in the reference "
                    "file, "});
  }

  bool PutVariableAttributes(const WriterContext& ctx) override {
    if (!PutSeriesAttributes(ctx, varDate_, "Yr_Day_Number", "dimensionless", m_.minDate_STREAM, m_.maxDate_STREAM,
                             range_, kDateLabels)) {
      return false;
    }
    // missing_value is stored as a single int of value 0, although the series themselves are
    // float.
    static const int kMissing = 0;
    for (int s = 0; s < m_.numSTREAM; ++s) {
      for (int p = 0; p < m_.numParamSTREAM; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // The limits belong to one stream and parameter, so they need the combined index, with the
        // parameter given first. Label and unit depend on the parameter alone and use i.
        const std::size_t mm = m_.atParamStream(p, s);
        if (!PutSeriesAttributes(ctx, col(s, p), m_.GraphicLabelSTREAM[i], m_.GraphicUnitSTREAM[i],
                                 m_.minData_STREAM[mm], m_.maxData_STREAM[mm], range_, kDataLabels) ||
            !PutInts(ctx, col(s, p), "missing_value", std::span<const int>(&kMissing, 1),
                     {"NF_PUT_ATT_INT", "stream_data missing_value",
                      "reference2netCDF:  Unable to define the missing_value attribute of the inflow data in the "
                      "reference file, "})) {
          return false;
        }
      }
    }
    return true;
  }

  // params must hold at least numWQSTREAM values, since the span below only points into it. With
  // no water-quality parameters the span is empty.
  bool PutGlobalAttributes(const WriterContext& ctx) override {
    // The reader guarantees volume, temperature and salinity, so the
    // water-quality list is never of negative length.
    const std::span<const int> enumerated(m_.params.data(),
                                          static_cast<std::size_t>(std::max(m_.numWQSTREAM, 0)));
    // The && chain fixes the order of writing and skips the remaining attributes once one has
    // failed.
    return PutText(ctx, NC_GLOBAL, "TovralInflowFilename", m_.fileName,
                   {"NF_PUT_ATT_TEXT", "Global attribute:TovralInflowFilename",
                    "reference2netCDF:  Unable to define the GLOBAL attribute TovralInflowFilename in the reference "
                    "file, "}) &&
           PutInts(ctx, NC_GLOBAL, "num_of_stream", std::span<const int>(&m_.numSTREAM, 1),
                   {"NF_PUT_ATT_INT", "Global attribute:num_of_stream",
                    "reference2netCDF:  Unable to store the number of inflow(s) as a GLOBAL attribute in the "
                    "reference file, "}) &&
           PutInts(ctx, NC_GLOBAL, "WQ_enumerated", enumerated,
                   {"NF_PUT_ATT_INT", "Global attribute:WQ_enumerated",
                    "reference2netCDF:  Unable to store the GLOBAL attribute  WQ_enumerated in the reference file, "});
  }

  bool WriteData(const WriterContext& ctx) override {
    // nc_put_var_double takes no count: it writes the whole variable, so dateSTREAM must hold the
    // numDateSTREAM values given to streamRows.
    if (!Checked(ctx, nc_put_var_double(ctx.ncid, varDate_, m_.dateSTREAM.data()),
                 {"NF_PUT_VAR_DOUBLE inflow Jul_Date", std::nullopt,
                  "reference2netCDF:  Unable to write the inflow Julian Date to the reference file, "})) {
      return false;
    }
    for (int s = 0; s < m_.numSTREAM; ++s) {
      for (int p = 0; p < m_.numParamSTREAM; ++p) {
        // The records of one parameter of one stream lie side by side.
        const float* series = m_.dataSTREAM.data() + m_.at(0, p, s);
        if (!Checked(ctx, nc_put_var_float(ctx.ncid, col(s, p), series),
                     {"NF_PUT_VAR_REAL inflow_data", std::nullopt,
                      "reference2netCDF:  Unable to write the inflow parameters to the reference file, "})) {
          return false;
        }
      }
    }
    // The library reads numSTREAM times kNameWidth characters from the first block and
    // numParamSTREAM times kNameWidth from the second, without looking for a terminator. Each list
    // must therefore have as many names as its dimension says; 3 streams at width 64 take 192
    // characters.
    const std::string names = NameBlock(m_.nameSTREAM, kNameWidth);
    const std::string params = NameBlock(m_.headerSTREAM, kNameWidth);
    return Checked(ctx, nc_put_var_text(ctx.ncid, varName_, names.c_str()),
                   {"NF_PUT_VAR_TEXT streamName", std::nullopt,
                    "reference2netCDF:  Unable to write the name of the inflow(s) to the reference file, "}) &&
           Checked(ctx, nc_put_var_text(ctx.ncid, varParam_, params.c_str()),
                   {"NF_PUT_VAR_TEXT streamParameters", std::nullopt,
                    "reference2netCDF:  Unable to write the name of the inflow parameters to the reference file, "});
  }

 private:
  // Row by row, one row per stream: with 4 parameters, s = 1 and p = 2 give index 1 * 4 + 2 = 6.
  // Valid only after DefineVariables has sized the vector.
  int& col(int s, int p) {
    return colSTREAM_[static_cast<std::size_t>(s) * static_cast<std::size_t>(m_.numParamSTREAM) +
                      static_cast<std::size_t>(p)];
  }

  // Held by reference, so the record must outlive the writer and keep its counts and vectors
  // unchanged between the phases.
  const inflowSTRUCT& m_;
  IndexRange range_;
  std::array<int, kNumDims> dims_{};
  // The -1 lasts until DefineVariables stores the id. It is also the value of NC_GLOBAL, so
  // attributes put too early would go to the file as a whole instead of to the variable.
  int varDate_ = -1;
  int varName_ = -1;
  int varParam_ = -1;
  std::vector<int> colSTREAM_;  // variable id of stream s, parameter p
};

}  // namespace

// The writer returned does not own the inflow record; the caller has to keep it alive until the
// last phase is done. The range is copied.
std::unique_ptr<GroupWriter> InflowGroup(const inflowSTRUCT& inflow, IndexRange range) {
  return std::make_unique<InflowWriter>(inflow, range);
}

}  // namespace createTRref::detail
