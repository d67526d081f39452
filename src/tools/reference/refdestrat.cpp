// Destratification group of the reference file: the diffusers and impellers
// with their fixed dimensions and their daily flow-rate series. Written only
// when a destratification file was given.

#include <netcdf.h>

#include <array>
#include <vector>

#include "common/fixedtext.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/refgroups.hpp"

namespace createTRref::detail {

namespace {

// Labels for the attributes of the date variable, in the order long name, unit, smallest and
// largest value, first and last index. The first two entries repeat the texts that
// PutVariableAttributes passes for this variable, so a change to either text has to be made in
// both places.
const SeriesLabels kDateLabels{{
    {"NF_PUT_ATT_TEXT", "destrat_DATE:long_name =  Year_Day_Number",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:long_name in the reference "
     "file, "},
    {"NF_PUT_ATT_TEXT", "destrat_DATE:unit =  dimensionless",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:unit in the reference file, "},
    {"NF_PUT_ATT_DOUBLE", "destrat_DATE:min_value",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:min_value in the reference "
     "file, "},
    {"NF_PUT_ATT_DOUBLE", "destrat_DATE:max_value",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:max_value in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "destrat_DATE:min_index",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:min_index in the reference "
     "file, "},
    {"NF_PUT_ATT_INT", "destrat_DATE:max_index",
     "reference2netCDF:  Unable to store the destrat variable attribute destrat_DATE:max_index in the reference "
     "file, "},
}};

// Same order as the date labels, but the limits are named as REAL because the flow rates are
// floats. One set serves all device series, so these texts do not tell which device failed.
const SeriesLabels kDataLabels{{
    {"NF_PUT_ATT_TEXT", "destrat_data:long_name",
     "reference2netCDF:  Unable to store the long_name attribute of the destrat data in the reference file, "},
    {"NF_PUT_ATT_TEXT", "destrat_data:unit",
     "reference2netCDF:  Unable to store the unit attribute of the destrat data in the reference file, "},
    {"NF_PUT_ATT_REAL", "destrat_data:min_value",
     "reference2netCDF:  Unable to store the min_value attribute of the destrat data in the reference file, "},
    {"NF_PUT_ATT_REAL", "destrat_data:max_value",
     "reference2netCDF:  Unable to store the max_value attribute of the destrat data in the reference file, "},
    {"NF_PUT_ATT_INT", "destrat_data:min_index",
     "reference2netCDF:  Unable to store the min_index attribute of the destrat data in the reference file, "},
    {"NF_PUT_ATT_INT", "destrat_data:max_index",
     "reference2netCDF:  Unable to store the max_index attribute of the destrat data in the reference file, "},
}};

// "destrat_" + the device name, within 64 characters.
std::string DataVariableName(const std::string& device) {
  // The record keeps names blank-padded, so the blanks go first. The prefix takes 8 of the 64
  // characters and leaves 56 for the device. Device names that agree in their first 56 characters
  // give the same variable name, and netCDF refuses to define a name twice.
  const std::string name = "destrat_" + std::string(ftext::TrimRight(device));
  // Padded cuts a long name to 64 characters but also fills a short one with blanks, which the
  // second trim removes again: a device "D1" ends up as "destrat_D1".
  return std::string(ftext::TrimRight(Padded(name, kNameWidth)));
}

// Carries the netCDF ids from one step to the next: DefineDimensions fills dims_, DefineVariables
// uses those and fills the variable ids, and PutVariableAttributes and WriteData use the variable
// ids. The steps must therefore run in that order on the same object. Each returns false at its
// first failure and leaves what was already defined or written in place. No method switches the
// file between define and data mode, so that is up to the caller.
class DestratWriter : public GroupWriter {
 public:
  DestratWriter(const destratSTRUCT& destrat, IndexRange range) : m_(destrat), range_(range) {}

  bool DefineDimensions(const WriterContext& ctx) override {
    struct DimSpec {
      const char* name;
      int length;
      bool wanted;
      std::string_view line;
    };
    // This sum becomes the first dimension of the device name table, so it has to agree with the
    // number of names in dataHEADER that WriteData sends.
    const int devices = m_.numOfDiffusers + m_.numOfImpellers;
    // The position of an entry is also its slot in dims_, so the first three must stay in the
    // order given by kWordSizeDim, kRowsDim and kDevicesDim.
    const std::array<DimSpec, 5> specs{{
        {"destratWordSize", static_cast<int>(kNameWidth), true,
         "reference2netCDF:  Unable to define the destrat dimension destratWordSize in the reference file, "},
        {"destratRows", m_.numOfRows, true,
         "reference2netCDF:  Unable to define the destrat dimension destratRows in the reference file, "},
        {"destratNumOfDevices", devices, true,
         "reference2netCDF:  Unable to define the destrat dimension\n    destratNumOfDevices in the reference file, "},
        {"destratNumOfDiffusers", m_.numOfDiffusers, m_.numOfDiffusers > 0,
         "reference2netCDF:  Unable to define the destrat dimension\n    destratNumOfDiffusers in the reference "
         "file, "},
        {"destratNumOfImpellers", m_.numOfImpellers, m_.numOfImpellers > 0,
         "reference2netCDF:  Unable to define the destrat dimension\n    destratNumOfImpellers in the reference "
         "file, "},
    }};
    for (std::size_t d = 0; d < specs.size(); ++d) {
      // A length of 0 means an unlimited dimension to netCDF, so the diffuser and impeller
      // dimensions are left out when there are no such devices. Their slots in dims_ then stay 0,
      // which could also be a real id; nothing in this class reads those two slots.
      if (!specs[d].wanted) continue;
      if (!Checked(ctx, nc_def_dim(ctx.ncid, specs[d].name, static_cast<size_t>(specs[d].length), &dims_[d]),
                   {"NF_DEF_DIM", specs[d].name, specs[d].line})) {
        return false;
      }
    }
    return true;
  }

  bool DefineVariables(const WriterContext& ctx) override {
    // One id for each device column, sized before nc_def_var writes into the elements. A failed
    // allocation stops the program instead of returning false.
    Allocate(DESTRATID_data_, m_.numOfCols, 0, "*** Memory Allocation Error for DESTRATID_data ***");
    if (!Checked(ctx, nc_def_var(ctx.ncid, "destrat_DATE", NC_DOUBLE, 1, &dims_[kRowsDim], &varDate_),
                 {"NF_DEF_VAR", "destrat_Date",
                  "reference2netCDF:  Unable to define the ZLT destrat Julian date in the reference file, "})) {
      return false;
    }
    for (int j = 0; j < m_.numOfCols; ++j) {
      const auto k = static_cast<std::size_t>(j);
      // Kept in a local because both the C string given to netCDF and the view in the label point
      // into it and need it until Checked returns.
      const std::string name = DataVariableName(m_.dataHEADER[k]);
      if (!Checked(ctx, nc_def_var(ctx.ncid, name.c_str(), NC_FLOAT, 1, &dims_[kRowsDim], &DESTRATID_data_[k]),
                   {"NF_DEF_VAR", std::string_view(name),
                    "reference2netCDF:  Unable to define the destrat data in the reference file, "})) {
        return false;
      }
    }
    // The last dimension varies fastest in netCDF's C interface, so with the word size last each
    // name lies in one piece. Two devices make a table of 2 by 64 characters.
    const int shape[2] = {dims_[kDevicesDim], dims_[kWordSizeDim]};
    return Checked(ctx, nc_def_var(ctx.ncid, "destratDeviceName", NC_CHAR, 2, shape, &varName_),
                   {"NF_DEF_VAR", "destratDeviceName",
                    "reference2netCDF:  Unable to define the destrat variable destratDeviceName in the reference "
                    "file, "});
  }

  bool PutVariableAttributes(const WriterContext& ctx) override {
    // The date and all flow series share the rows dimension, which is why they are given the same
    // index range.
    if (!PutSeriesAttributes(ctx, varDate_, "Year_Day_Number", "dimensionless", m_.minDESTRATdate, m_.maxDESTRATdate,
                             range_, kDateLabels)) {
      return false;
    }
    for (int j = 0; j < m_.numOfCols; ++j) {
      const auto k = static_cast<std::size_t>(j);
      // All devices share one label and unit because every column is a flow rate; only the limits
      // differ. Index k must mean the same device in the ids, the minima and the maxima.
      if (!PutSeriesAttributes(ctx, DESTRATID_data_[k], m_.graphicLabel, m_.graphicUnit, m_.minDESTRATdata[k],
                               m_.maxDESTRATdata[k], range_, kDataLabels)) {
        return false;
      }
    }
    return true;
  }

  bool PutGlobalAttributes(const WriterContext& ctx) override {
    // The chain stops at the first attribute that fails, so later ones are not attempted. PutInts
    // takes a span, so a single count is passed as a span of length one over the record's own
    // field.
    if (!PutText(ctx, NC_GLOBAL, "TovralDestratFilename", m_.fileName,
                 {"NF_PUT_ATT_TEXT", "Global attribute:TovralDestratFilename",
                  "reference2netCDF:  Unable to define the GLOBAL attribute TovralDestratFilename in the reference "
                  "file, "}) ||
        !PutText(ctx, NC_GLOBAL, "destratComment", m_.comment,
                 {"NF_PUT_ATT_TEXT", "Global attribute:destratComment",
                  "reference2netCDF:  Unable to store the comment line of the destrat text file as a GLOBAL "
                  "attribute in the reference file, "}) ||
        !PutInts(ctx, NC_GLOBAL, "destratNumOfDevices", std::span<const int>(&m_.numOfDestratDevices, 1),
                 {"NF_PUT_ATT_INT", "Global attribute:destratNumOfDevices",
                  "reference2netCDF:  Unable to store the number of destratification devices as a\n    GLOBAL "
                  "attribute in the reference file, "}) ||
        !PutInts(ctx, NC_GLOBAL, "destratNumOfDiffusers", std::span<const int>(&m_.numOfDiffusers, 1),
                 {"NF_PUT_ATT_INT", "Global attribute:destratNumOfDiffusers",
                  "reference2netCDF:  Unable to store the number of diffusers as a GLOBAL attribute in the "
                  "reference file, "})) {
      return false;
    }
    // The diffuser arrays are filled only when there are diffusers. The count itself is stored
    // above in either case, so a reader of the file can tell from a 0 that these three attributes
    // are absent.
    if (m_.numOfDiffusers > 0 &&
        (!PutInts(ctx, NC_GLOBAL, "destratDiffuserColNums", m_.diffuserColNums,
                  {"NF_PUT_ATT_INT", "Global attribute:destratDiffuserColNums",
                   "reference2netCDF:  Unable to store the column numbers for the diffusers'\nvolume flow rates as a "
                   "GLOBAL attribute in the reference file, "}) ||
         !PutFloats(ctx, NC_GLOBAL, "destratHeightsOfDiffusers", m_.heightsOfDiffusers,
                    {"NF_PUT_ATT_REAL", "Global attribute:destratHeightsOfDiffusers",
                     "reference2netCDF:  Unable to store the heights of the diffuser(s) as a GLOBAL attribute in the "
                     "reference file, "}) ||
         !PutInts(ctx, NC_GLOBAL, "destratNumOfDiffuserPorts", m_.numOfDiffuserPorts,
                  {"NF_PUT_ATT_INT", "Global attribute:destratNumOfDiffuserPorts",
                   "reference2netCDF:  Unable to store the number of diffuser port(s) as a GLOBAL attribute in the "
                   "reference file, "}))) {
      return false;
    }
    // Stored outside the condition below, so the count is present even when it is 0.
    if (!PutInts(ctx, NC_GLOBAL, "destratNumOfImpellers", std::span<const int>(&m_.numOfImpellers, 1),
                 {"NF_PUT_ATT_INT", "Global attribute:destratNumOfImpellers",
                  "reference2netCDF:  Unable to store the number of impellers as a GLOBAL attribute in the "
                  "reference file, "})) {
      return false;
    }
    // Having no impellers counts as success. Otherwise all three attributes must be stored; the
    // calls are joined with && because this expression gives success, whereas the conditions above
    // test for failure.
    return m_.numOfImpellers <= 0 ||
           (PutInts(ctx, NC_GLOBAL, "destratImpellerColNums", m_.impellerColNums,
                    {"NF_PUT_ATT_INT", "Global attribute:destratImpellerColNums",
                     "reference2netCDF:  Unable to store the column numbers for the impellers'\nvolume flow rates as "
                     "a GLOBAL attribute in the reference file, "}) &&
            PutFloats(ctx, NC_GLOBAL, "destratLengthsOfImpellers", m_.lengthsOfImpellers,
                      {"NF_PUT_ATT_REAL", "Global attribute:destratLengthsOfImpellers",
                       "reference2netCDF:  Unable to store the lengths of the impeller(s) as a GLOBAL attribute in "
                       "the reference file, "}) &&
            PutFloats(ctx, NC_GLOBAL, "destratDiametersOfImpellers", m_.diametersOfImpellers,
                      {"NF_PUT_ATT_REAL", "Global attribute:destratDiametersOfImpellers",
                       "reference2netCDF:  Unable to store the diameters of the impeller(s) as a GLOBAL attribute in "
                       "the reference file, "}));
  }

  bool WriteData(const WriterContext& ctx) override {
    // Writes the whole variable without being told a length: netCDF takes as many values as the
    // rows dimension says. DESTRATdate must therefore hold at least numOfRows elements.
    if (!Checked(ctx, nc_put_var_double(ctx.ncid, varDate_, m_.DESTRATdate.data()),
                 {"NF_PUT_VAR_DOUBLE", "destrat_DATE",
                  "reference2netCDF:  Unable to write the destrat Julian Date to the reference file, "})) {
      return false;
    }
    // The record stores the devices of a row side by side, while the file has a separate variable
    // for each device. Each column is gathered into this buffer first, which is reused from device
    // to device. With 3 devices, device 1 is collected from elements 1, 4, 7 and so on.
    std::vector<float> series(static_cast<std::size_t>(m_.numOfRows));
    for (int j = 0; j < m_.numOfCols; ++j) {
      for (int i = 0; i < m_.numOfRows; ++i) series[static_cast<std::size_t>(i)] = m_.data(j, i);
      // The label names no single variable, only the pattern destrat_*, since the same text serves
      // every device.
      if (!Checked(ctx, nc_put_var_float(ctx.ncid, DESTRATID_data_[static_cast<std::size_t>(j)], series.data()),
                   {"NF_PUT_VAR_REAL destrat_*", std::nullopt,
                    "reference2netCDF:  Unable to write the destrat data to the reference file, "})) {
        return false;
      }
    }
    // The names must form one block of kNameWidth characters each, in device order, to match the
    // shape of destratDeviceName. The call reads devices times 64 characters from it, so a shorter
    // block would be read past its end.
    const std::string names = NameBlock(m_.dataHEADER, kNameWidth);
    return Checked(ctx, nc_put_var_text(ctx.ncid, varName_, names.c_str()),
                   {"NF_PUT_VAR_TEXT", "destratDeviceName",
                    "reference2netCDF:  Unable to write the header of destrat diffuser(s) to the reference file, "});
  }

 private:
  // Slots of dims_, equal to the positions in the specs table of DefineDimensions. The diffuser
  // and impeller slots have no constant because no variable uses them.
  static constexpr std::size_t kWordSizeDim = 0;
  static constexpr std::size_t kRowsDim = 1;
  static constexpr std::size_t kDevicesDim = 2;

  // A reference, not a copy: the record has to outlive the writer and keep its sizes between the
  // defining steps and WriteData.
  const destratSTRUCT& m_;
  IndexRange range_;
  std::array<int, 5> dims_{};
  // Set by DefineVariables. Until then it is -1, which is also the value of NC_GLOBAL, so
  // attributes put too early would be addressed to the file as a whole and not to the date
  // variable.
  int varDate_ = -1;
  int varName_ = -1;
  std::vector<int> DESTRATID_data_;  // variable id of each device's series
};

}  // namespace

// The only way to the writer from outside, as its class is local to this source. The caller owns
// the returned object and must keep destrat alive as long as it is used.
std::unique_ptr<GroupWriter> DestratGroup(const destratSTRUCT& destrat, IndexRange range) {
  return std::make_unique<DestratWriter>(destrat, range);
}

}  // namespace createTRref::detail
