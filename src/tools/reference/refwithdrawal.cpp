// Withdrawal group of the reference file: one daily volume series per
// outlet, with the outlet names.

#include <netcdf.h>

#include <array>
#include <vector>

#include "common/fixedtext.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/refgroups.hpp"

namespace createTRref::detail {

namespace {

// Indexes kDimNames, kDimLines, the lengths in DefineDimensions and dims_, so these have to keep
// one order. kNumDims stands last and therefore equals the number of dimensions, 3.
enum Dim { kWordSize, kRows, kNumOutlet, kNumDims };

const std::array<const char*, kNumDims> kDimNames{"withdrawalWordSize", "withdrawalRows", "withdrawalNumOutlet"};
// Each text ends in a comma and a blank because Checked prints the file name straight after it.
const std::array<std::string_view, kNumDims> kDimLines{
    "reference2netCDF:  Unable to define the withdrawal dimension withdrawalWordSize in the reference file, ",
    "reference2netCDF:  Unable to define the withdrawal dimension withdrawalRows in the reference file, ",
    "reference2netCDF:  Unable to define the withdrawal dimension withdrawalNumOutlet in the reference file, "};

// PutSeries picks these by position: 0 long_name, 1 unit, 2 min_value, 3 max_value, 4 min_index, 5
// max_index. Swapping two entries would leave the file unchanged but make a failure name the wrong
// attribute.
const SeriesLabels kDateLabels{{
    {"NF_PUT_ATT_TEXT", "withdrawal_DATE:long_name = Year_Day_Number",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:long_name in the "
     "reference file, "},
    {"NF_PUT_ATT_TEXT", "withdrawal_DATE:unit = dimensionless",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:unit in the reference "
     "file, "},
    {"NF_PUT_ATT_DOUBLE", "withdrawal_DATE:min_value",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:min_value in the "
     "reference file, "},
    {"NF_PUT_ATT_DOUBLE", "withdrawal_DATE:max_value",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:max_value in the "
     "reference file, "},
    {"NF_PUT_ATT_INT", "withdrawal_DATE:min_index",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:min_index in the "
     "reference file, "},
    {"NF_PUT_ATT_INT", "withdrawal_DATE:max_index",
     "reference2netCDF:  Unable to define the withdrawal variable attribute withdrawal_DATE:max_index in the "
     "reference file, "},
}};

// Same six positions as kDateLabels. One set serves every data column, so the label texts do not
// tell which outlet a failure came from.
const SeriesLabels kDataLabels{{
    {"NF_PUT_ATT_TEXT", "withdrawal_data long_name",
     "reference2netCDF:  Unable to define the long_name attribute of the withdrawal data in the reference file, "},
    {"NF_PUT_ATT_TEXT", "withdrawal_data unit",
     "reference2netCDF:  Unable to define the unit attribute of the withdrawal data in the reference file, "},
    {"NF_PUT_ATT_REAL", "withdrawal_data min_value",
     "reference2netCDF:  Unable to define the min_value attribute of the withdrawal data in the reference file, "},
    {"NF_PUT_ATT_REAL", "withdrawal_data max_value",
     "reference2netCDF:  Unable to define the max_value attribute of the withdrawal data in the reference file, "},
    {"NF_PUT_ATT_INT", "withdrawal_data min_index",
     "reference2netCDF:  Unable to define the min_index attribute of the withdrawal data in the reference file, "},
    {"NF_PUT_ATT_INT", "withdrawal_data max_index",
     "reference2netCDF:  Unable to define the max_index attribute of the withdrawal data in the reference file, "},
}};

// "withdrawal_" + the outlet name, within 64 characters.
std::string DataVariableName(const std::string& outlet) {
  // The prefix takes 11 characters, which leaves 53 of the 64 for the outlet. Two outlets that end
  // up with the same name make the definition fail, because netCDF refuses a second variable of
  // that name.
  const std::string name = "withdrawal_" + std::string(ftext::TrimRight(outlet));
  // The second trim takes off the blanks that pad a short name, since a netCDF name may not end in
  // a space: "Upper" followed by blanks becomes "withdrawal_Upper".
  return std::string(ftext::TrimRight(Padded(name, kNameWidth)));
}

// Keeps the netCDF ids from one phase to the next: DefineDimensions fills dims_, DefineVariables
// needs those and fills the variable ids, and the attribute and data phases use them. The phases
// therefore have to run in the order reference2netCDF gives them, with WriteData after nc_enddef.
class WithdrawalWriter : public GroupWriter {
 public:
  WithdrawalWriter(const withdrawalSTRUCT& withdrawal, IndexRange range) : m_(withdrawal), range_(range) {}

  bool DefineDimensions(const WriterContext& ctx) override {
    // Listed in Dim order. nc_def_dim takes a length of 0 as NC_UNLIMITED, so a fixed dimension
    // needs at least one entry.
    const std::array<int, kNumDims> lengths{static_cast<int>(kNameWidth), m_.numOfRows, m_.numOfOutlets};
    for (std::size_t d = 0; d < kNumDims; ++d) {
      if (!Checked(ctx, nc_def_dim(ctx.ncid, kDimNames[d], static_cast<size_t>(lengths[d]), &dims_[d]),
                   {"NF_DEF_DIM", kDimNames[d], kDimLines[d]})) {
        return false;
      }
    }
    return true;
  }

  bool DefineVariables(const WriterContext& ctx) override {
    // The id slots must exist before the loop below, since nc_def_var writes each new id straight
    // into dataCOLS_[k].
    Allocate(dataCOLS_, m_.numOfCols, 0, "*** Memory Allocation Error for structWITHDRAWAL%dataCOLS***");
    if (!Checked(ctx, nc_def_var(ctx.ncid, "withdrawal_DATE", NC_DOUBLE, 1, &dims_[kRows], &varDate_),
                 {"NF_DEF_VAR", "withdrawal_Date",
                  "reference2netCDF:  Unable to define the ZLT withdrawal date in the reference file, "})) {
      return false;
    }
    // One float variable per column, on the same row dimension as the date, so that row j of a
    // volume series belongs to date j.
    for (int i = 0; i < m_.numOfCols; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const std::string name = DataVariableName(m_.dataHEADER[k]);
      if (!Checked(ctx, nc_def_var(ctx.ncid, name.c_str(), NC_FLOAT, 1, &dims_[kRows], &dataCOLS_[k]),
                   {"NF_DEF_VAR", "withdrawal_Data",
                    "reference2netCDF:  Unable to define the withdrawal data in the reference file, "})) {
        return false;
      }
    }
    // The last dimension runs fastest in the C interface, so the characters of one outlet lie
    // together, which is the layout NameBlock builds for WriteData.
    const int shape[2] = {dims_[kNumOutlet], dims_[kWordSize]};
    return Checked(ctx, nc_def_var(ctx.ncid, "withdrawalOutletName", NC_CHAR, 2, shape, &varName_),
                   {"NF_DEF_VAR", "withdrawalOutletName",
                    "reference2netCDF:  Unable to define the withdrawal variable withdrawalOutletName in the "
                    "reference file, "});
  }

  bool PutVariableAttributes(const WriterContext& ctx) override {
    // The date and the volume series get the same range_ because they share one row dimension. The
    // min and max values are passed as the record holds them, not narrowed to that range.
    if (!PutSeriesAttributes(ctx, varDate_, "Year_Day_Number", "dimensionless", m_.minWITHDRAWALdate,
                             m_.maxWITHDRAWALdate, range_, kDateLabels)) {
      return false;
    }
    for (int i = 0; i < m_.numOfCols; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!PutSeriesAttributes(ctx, dataCOLS_[k], "Withdrawal Volume", "m^3", m_.minWITHDRAWALdata[k],
                               m_.maxWITHDRAWALdata[k], range_, kDataLabels)) {
        return false;
      }
    }
    return true;
  }

  bool PutGlobalAttributes(const WriterContext& ctx) override {
    // The && chain stops at the first attribute that fails, so one failure gives one report.
    // PutInts takes a span, hence the single count goes in as a span of length 1.
    return PutText(ctx, NC_GLOBAL, "TovralWithdFilename", m_.fileName,
                   {"NF_PUT_ATT_TEXT", "Global attribute:TovralWithdFilename",
                    "reference2netCDF:  Unable to define the GLOBAL attribute TovralWithdFilename in the reference "
                    "file, "}) &&
           PutText(ctx, NC_GLOBAL, "withdrawalComment", m_.comment,
                   {"NF_PUT_ATT_TEXT", "Global attribute:withdrawalComment",
                    "reference2netCDF:  Unable to store the comment line of the withdrawal text file as a GLOBAL "
                    "attribute in the reference file, "}) &&
           PutInts(ctx, NC_GLOBAL, "withdrawal_num_outlet", std::span<const int>(&m_.numOfOutlets, 1),
                   {"NF_PUT_ATT_INT", "Global attribute:withdrawal_num_outlet",
                    "reference2netCDF:  Unable to store the number of withdrawal outlet(s) as a GLOBAL attribute in "
                    "the reference file, "});
  }

  bool WriteData(const WriterContext& ctx) override {
    // nc_put_var_double takes no count: it reads as many values as the variable has rows, so
    // WITHDRAWALdate must hold at least numOfRows dates.
    if (!Checked(ctx, nc_put_var_double(ctx.ncid, varDate_, m_.WITHDRAWALdate.data()),
                 {"NF_PUT_VAR_DOUBLE withdrawal_DATE", std::nullopt,
                  "reference2netCDF:  Unable to write the withdrawal Julian Date to the reference file, "})) {
      return false;
    }
    std::vector<float> series(static_cast<std::size_t>(m_.numOfRows));
    for (int i = 0; i < m_.numOfCols; ++i) {
      // Gathers column i into one contiguous run, as nc_put_var_float needs. The buffer is
      // overwritten in full for each column, so nothing carries over from the previous one.
      for (int j = 0; j < m_.numOfRows; ++j) series[static_cast<std::size_t>(j)] = m_.data(i, j);
      if (!Checked(ctx, nc_put_var_float(ctx.ncid, dataCOLS_[static_cast<std::size_t>(i)], series.data()),
                   {"NF_PUT_VAR_REAL withdrawal_data", std::nullopt,
                    "reference2netCDF:  Unable to write the withdrawal data to the reference file, "})) {
        return false;
      }
    }
    // Has to supply numOfOutlets times kNameWidth characters, the full size of
    // withdrawalOutletName; 3 outlets at 64 characters take 192.
    const std::string names = NameBlock(m_.dataHEADER, kNameWidth);
    return Checked(ctx, nc_put_var_text(ctx.ncid, varName_, names.c_str()),
                   {"NF_PUT_VAR_TEXT withdrawalOutletName", std::nullopt,
                    "reference2netCDF:  Unable to write the name of withdrawal outlet(s) to the reference file, "});
  }

 private:
  // A reference, not a copy: the record has to outlive this writer and stay unchanged between the
  // phases.
  const withdrawalSTRUCT& m_;
  IndexRange range_;
  std::array<int, kNumDims> dims_{};
  // Holds -1 until DefineVariables has run. That is also the value of NC_GLOBAL, so attributes put
  // too early would go to the file instead of the variable.
  int varDate_ = -1;
  int varName_ = -1;
  std::vector<int> dataCOLS_;
};

}  // namespace

// Hands the writer out behind the GroupWriter interface, so that reference2netCDF can run it in
// the same loop as the other groups.
std::unique_ptr<GroupWriter> WithdrawalGroup(const withdrawalSTRUCT& withdrawal, IndexRange range) {
  return std::make_unique<WithdrawalWriter>(withdrawal, range);
}

}  // namespace createTRref::detail
