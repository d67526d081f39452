// Meteorological group of the reference file: the met series with its
// settings and index range.

#include <netcdf.h>

#include <vector>

#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/refgroups.hpp"

namespace createTRref::detail {

namespace {

// Writes the meteorological record into the open netCDF file: a double date variable and numOfCols
// float variables, all along metRows, with the settings of the record as global attributes.
// DefineDimensions yields the dimension id that DefineVariables needs, and DefineVariables yields
// the variable ids for the attribute and data phases, so that order must be kept. The header,
// label and unit lists keep the date at index 0, which puts data column k at k + 1 there but at k
// in the limits, the ids and the data. A failed call ends its phase with false.
const SeriesLabels kDateLabels{{
    {"NF_PUT_ATT_TEXT", "met_DATE:long_name = Year_Day_Number",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:long_name in the reference "
     "file, "},
    {"NF_PUT_ATT_TEXT", "met_DATE:unit = dimensionless",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:unit in the reference file, "},
    {"NF_PUT_ATT_DOUBLE", "met_DATE:min_value",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:min_value in the reference "
     "file, "},
    {"NF_PUT_ATT_DOUBLE", "met_DATE:max_value",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:max_value in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "met_DATE:min_index",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:min_index in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "met_DATE:max_index",
     "reference2netCDF:  Unable to define the meteorological variable attribute met_DATE:max_index in the reference "
     "file, "},
}};

// Shared by all data columns, so a failure names the attribute and not the column. The REAL
// entries go with the float limits of the data.
const SeriesLabels kDataLabels{{
    {"NF_PUT_ATT_TEXT", "met_data long_name",
     "reference2netCDF:  Unable to define the long_name attribute of the meteorological data in the reference file, "},
    {"NF_PUT_ATT_TEXT", "met_data unit",
     "reference2netCDF:  Unable to define the unit attribute of the meteorological data in the reference file, "},
    {"NF_PUT_ATT_REAL", "met_data min_value",
     "reference2netCDF:  Unable to define the min_value attribute of the meteorological data in the reference file, "},
    {"NF_PUT_ATT_REAL", "met_data max_value",
     "reference2netCDF:  Unable to define the max_value attribute of the meteorological data in the reference file, "},
    {"NF_PUT_ATT_INT", "met_data min_index",
     "reference2netCDF:  Unable to define the min_index attribute of the meteorological data in the reference file, "},
    {"NF_PUT_ATT_INT", "met_data max_index",
     "reference2netCDF:  Unable to define the max_index attribute of the meteorological data in the reference file, "},
}};

class MetWriter : public GroupWriter {
 public:
  MetWriter(const metSTRUCT& met, IndexRange range) : m_(met), range_(range) {}

  bool DefineDimensions(const WriterContext& ctx) override {
    // This length governs both the date and the data variables, so the record must supply
    // numOfRows values for each of them in WriteData.
    return Checked(ctx, nc_def_dim(ctx.ncid, "metRows", static_cast<size_t>(m_.numOfRows), &dimRows_),
                   {"NF_DEF_DIM", "metRows",
                    "reference2netCDF:  Unable to define the meteorological dimension metRows in the reference "
                    "file, "});
  }

  bool DefineVariables(const WriterContext& ctx) override {
    // The variable is named by the record's own header. Trailing blanks must go, because netCDF
    // does not accept a name that ends in a space.
    const std::string dateName(ftext::TrimRight(m_.dataHEADER[0]));
    if (!Checked(ctx, nc_def_var(ctx.ncid, dateName.c_str(), NC_DOUBLE, 1, &dimRows_, &varDate_),
                 {"NF_DEF_VAR", "METdate",
                  "reference2netCDF:  Unable to define the meteorological date in the reference file, "})) {
      return false;
    }
    // Sized before the loop, as nc_def_var writes each id directly into its element.
    Allocate(dataCOLS_, m_.numOfCols, 0, "*** Memory Allocation Error for structMET%dataCOLS ***");
    for (int k = 0; k < m_.numOfCols; ++k) {
      // Skips the date entry: column 0 takes header 1, and the last column takes header numOfCols.
      // The list must therefore have numOfCols + 1 entries, and their trimmed names must differ
      // from each other and from the date's.
      const std::string name(ftext::TrimRight(m_.dataHEADER[static_cast<std::size_t>(k) + 1]));
      if (!Checked(ctx,
                   nc_def_var(ctx.ncid, name.c_str(), NC_FLOAT, 1, &dimRows_, &dataCOLS_[static_cast<std::size_t>(k)]),
                   {"NF_DEF_VAR", "METdata",
                    "reference2netCDF:  Unable to define the meteorological data in the reference file, "})) {
        return false;
      }
    }
    return true;
  }

  bool PutVariableAttributes(const WriterContext& ctx) override {
    // Label and unit of the date come from entry 0 of the record, while the texts in kDateLabels
    // are fixed; a report can thus show another long_name than the one being written.
    if (!PutSeriesAttributes(ctx, varDate_, m_.dataGraphicLabel[0], m_.dataGraphicUnit[0], m_.minMETJulDate,
                             m_.maxMETJulDate, range_, kDateLabels)) {
      return false;
    }
    for (int k = 0; k < m_.numOfCols; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // Two offsets meet here: labels and units count the date and use i + 1, while ids, minima
      // and maxima cover the data columns only and use i. Column 2 reads label 3 and minimum 2.
      if (!PutSeriesAttributes(ctx, dataCOLS_[i], m_.dataGraphicLabel[i + 1], m_.dataGraphicUnit[i + 1],
                               m_.minMETdata[i], m_.maxMETdata[i], range_, kDataLabels)) {
        return false;
      }
    }
    return true;
  }

  bool PutGlobalAttributes(const WriterContext& ctx) override {
    // Attributes are written in the order of this chain, and the first failure skips those after
    // it. Single values are passed as spans of length 1 that point straight at the record's
    // members.
    return PutText(ctx, NC_GLOBAL, "TovralMetFilename", m_.fileName,
                   {"NF_PUT_ATT_TEXT", "Global attribute:TovralMetFilename",
                    "reference2netCDF:  Unable to define the GLOBAL attribute TovralMetFilename in the reference "
                    "file, "}) &&
           PutText(ctx, NC_GLOBAL, "metComment", m_.comment,
                   {"NF_PUT_ATT_TEXT", "Global attribute:metComment",
                    "reference2netCDF:  Unable to store the comment line of the meteorological text file as a "
                    "GLOBAL attribute  in the reference file, "}) &&
           PutInts(ctx, NC_GLOBAL, "metDataTYPE", std::span<const int>(&m_.longWaveType, 1),
                   {"NF_PUT_ATT_INT", "Global attribute:metDataTYPE",
                    "reference2netCDF:  Unable to store the long wave data type (metDataTYPE) as a GLOBAL attribute "
                    "in the reference file, "}) &&
           PutInts(ctx, NC_GLOBAL, "numOfInputsPerDay", std::span<const int>(&m_.inputsPerDay, 1),
                   {"NF_PUT_ATT_INT", "Global attribute:numOfInputsPerDay",
                    "reference2netCDF:  Unable to store the number of inputs per day of the meteorological text "
                    "file\n    as a GLOBAL attribute in the reference file, "}) &&
           PutText(ctx, NC_GLOBAL, "WindSpeedSensorHtTYPE", m_.windSensorHtType,
                   {"NF_PUT_ATT_TEXT", "Global attribute:WindSpeedSensorHtTYPE",
                    "reference2netCDF:  Unable to store the wind speed sensor height type as a GLOBAL attribute in "
                    "the reference file, "}) &&
           PutFloats(ctx, NC_GLOBAL, "WindSpeedSensorHt", std::span<const float>(&m_.windSensorHt, 1),
                     {"NF_PUT_ATT_REAL", "Global attribute:WindSpeedSensorHt",
                      "reference2netCDF:  Unable to store the wind speed sensor height as a GLOBAL attribute in the "
                      "reference file, "});
  }

  bool WriteData(const WriterContext& ctx) override {
    // The call writes the whole variable and takes its length from metRows, so METJulDate needs at
    // least numOfRows values.
    if (!Checked(ctx, nc_put_var_double(ctx.ncid, varDate_, m_.METJulDate.data()),
                 {"NF_PUT_VAR_DOUBLE met_JulDate", std::nullopt,
                  "reference2netCDF:  Unable to write the meteorological Julian Date to the reference file, "})) {
      return false;
    }
    // One buffer serves all the columns. Each pass overwrites all numOfRows elements, so nothing
    // of the previous column remains.
    std::vector<float> series(static_cast<std::size_t>(m_.numOfRows));
    for (int k = 0; k < m_.numOfCols; ++k) {
      // The column is gathered into adjacent floats because nc_put_var_float reads its values as
      // one run; this way the writer does not depend on how the record arranges them. The column
      // index comes first, then the row.
      for (int i = 0; i < m_.numOfRows; ++i) series[static_cast<std::size_t>(i)] = m_.data(k, i);
      if (!Checked(ctx, nc_put_var_float(ctx.ncid, dataCOLS_[static_cast<std::size_t>(k)], series.data()),
                   {"NF_PUT_VAR_REAL met_data", std::nullopt,
                    "reference2netCDF:  Unable to write the meteorological parameters to the reference file, "})) {
        return false;
      }
    }
    return true;
  }

 private:
  // Not a copy: the record must stay alive and unchanged from the first phase to the last.
  const metSTRUCT& m_;
  IndexRange range_;
  // Its address also serves as the one-element shape of the variables, so it must be set before
  // DefineVariables runs.
  int dimRows_ = -1;
  // Has the value of NC_GLOBAL until DefineVariables replaces it; date attributes put before then
  // would become global ones.
  int varDate_ = -1;
  // Variable id of data column k at index k, without the date. Empty until DefineVariables has
  // run.
  std::vector<int> dataCOLS_;
};

}  // namespace

// The range is copied into the writer, but met is only referred to, so the caller must keep it for
// as long as the writer is in use.
std::unique_ptr<GroupWriter> MetGroup(const metSTRUCT& met, IndexRange range) {
  return std::make_unique<MetWriter>(met, range);
}

}  // namespace createTRref::detail
