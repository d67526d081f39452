// The frame of the reference-file writer: checks, common period and index
// ranges, creation, the phases over the groups, and the final rename.

#include "tools/reference/refwriter.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/replacefile.hpp"
#include "common/zltmethods.hpp"
#include "tools/reference/refgroups.hpp"

namespace createTRref {

namespace detail {

// Turns a netCDF status into a bool so that calls can be chained with &&. Success prints nothing.
// Any other status goes to CheckNetCDFStatus and then, unless labels.line is empty, to the
// console, with the file name added when withName is set. It only reports; discarding the file is
// left to reference2netCDF.
bool Checked(const WriterContext& ctx, int status, const CallLabels& labels) {
  if (status == NC_NOERR) return true;
  zltmethods::CheckNetCDFStatus(status, labels.reportedBy, labels.entity);
  if (!labels.line.empty()) {
    zlt::Out() << ' ' << labels.line << (labels.withName ? std::string_view(ctx.fileName) : std::string_view()) << '\n';
  }
  return false;
}

bool PutText(const WriterContext& ctx, int varId, const char* name, std::string_view value, const CallLabels& labels) {
  // Trailing blanks are not stored. An all-blank value gives length 0, and kNothing then supplies
  // a non-null pointer from which no character is read.
  const std::string_view text = ftext::TrimRight(value);
  static const char kNothing = ' ';
  return Checked(ctx, nc_put_att_text(ctx.ncid, varId, name, text.size(), text.empty() ? &kNothing : text.data()),
                 labels);
}

bool PutInts(const WriterContext& ctx, int varId, const char* name, std::span<const int> values,
             const CallLabels& labels) {
  // An empty span becomes an attribute of length 0; kNothing is there for its address, and its
  // value is not written.
  static const int kNothing = 0;
  return Checked(ctx,
                 nc_put_att_int(ctx.ncid, varId, name, NC_INT, values.size(), values.empty() ? &kNothing : values.data()),
                 labels);
}

bool PutFloats(const WriterContext& ctx, int varId, const char* name, std::span<const float> values,
               const CallLabels& labels) {
  // Same treatment of an empty span as in PutInts.
  static const float kNothing = 0.0F;
  return Checked(
      ctx, nc_put_att_float(ctx.ncid, varId, name, NC_FLOAT, values.size(), values.empty() ? &kNothing : values.data()),
      labels);
}

bool PutDouble(const WriterContext& ctx, int varId, const char* name, double value, const CallLabels& labels) {
  return Checked(ctx, nc_put_att_double(ctx.ncid, varId, name, NC_DOUBLE, 1, &value), labels);
}

namespace {

template <class T>
bool PutMinMax(const WriterContext& ctx, int varId, T minValue, T maxValue, const SeriesLabels& labels) {
  if constexpr (std::is_same_v<T, double>) {
    return PutDouble(ctx, varId, "min_value", minValue, labels[2]) &&
           PutDouble(ctx, varId, "max_value", maxValue, labels[3]);
  } else {
    return PutFloats(ctx, varId, "min_value", std::span<const float>(&minValue, 1), labels[2]) &&
           PutFloats(ctx, varId, "max_value", std::span<const float>(&maxValue, 1), labels[3]);
  }
}

// Writes the six attributes in the order of the labels and stops at the first failure, since &&
// works from left to right. Attributes already put by then stay in the temporary file, which
// reference2netCDF discards.
template <class T>
bool PutSeries(const WriterContext& ctx, int varId, std::string_view longName, std::string_view unit, T minValue,
               T maxValue, IndexRange range, const SeriesLabels& labels) {
  return PutText(ctx, varId, "long_name", longName, labels[0]) && PutText(ctx, varId, "unit", unit, labels[1]) &&
         PutMinMax(ctx, varId, minValue, maxValue, labels) &&
         PutInts(ctx, varId, "min_index", std::span<const int>(&range.min_index, 1), labels[4]) &&
         PutInts(ctx, varId, "max_index", std::span<const int>(&range.max_index, 1), labels[5]);
}

}  // namespace

// This overload and the next are the way in to the local template; the type of the limits decides
// whether min_value and max_value become double or float attributes.
bool PutSeriesAttributes(const WriterContext& ctx, int varId, std::string_view longName, std::string_view unit,
                         double minValue, double maxValue, IndexRange range, const SeriesLabels& labels) {
  return PutSeries(ctx, varId, longName, unit, minValue, maxValue, range, labels);
}

bool PutSeriesAttributes(const WriterContext& ctx, int varId, std::string_view longName, std::string_view unit,
                         float minValue, float maxValue, IndexRange range, const SeriesLabels& labels) {
  return PutSeries(ctx, varId, longName, unit, minValue, maxValue, range, labels);
}

std::string NameBlock(std::span<const std::string> names, std::size_t width) {
  std::string block;
  block.reserve(names.size() * width);
  // No separator goes between names: name i has to start at i * width, where a char variable with
  // `width` as its last dimension expects it. At width 64 the second name starts at offset 64.
  for (const auto& n : names) block += Padded(n, width);
  return block;
}

}  // namespace detail

namespace {

using detail::CallLabels;
using detail::Checked;
using detail::GroupWriter;
using detail::WriterContext;

// Position (1-based) of the smallest date at or after `from` and of the
// largest date at or before `to`; among equal dates the first wins.
IndexRange RangeOf(std::span<const double> dates, double from, double to) {
  // Starts as 0, 0, and the loops below read 0 as "nothing found yet", which works because
  // positions count from 1.
  IndexRange r;
  double best = 0.0;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const double d = dates[i];
    // The strict comparison with best keeps the first of equal dates. The dates need not be
    // sorted, as each loop looks at the whole span.
    if (d >= from && (r.min_index == 0 || d < best)) {
      r.min_index = static_cast<int>(i + 1);
      best = d;
    }
  }
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const double d = dates[i];
    // best still holds the first loop's value here, but max_index == 0 lets the first match
    // replace it. Dates 1.5, 2.5, 3.5, 4.5 with from 2.5 and to 3.7 give min_index 2 and max_index
    // 3.
    if (d <= to && (r.max_index == 0 || d > best)) {
      r.max_index = static_cast<int>(i + 1);
      best = d;
    }
  }
  return r;
}

// Covers a side without a match (0) and also a gap around the period: rows at 1.5 and 9.5 with a
// period of 3.5 to 5.5 give min_index 2 and max_index 1, hence no row inside.
bool IsEmpty(IndexRange r) { return r.min_index < 1 || r.max_index < r.min_index; }

// The count checks and the common period, before anything is created.
bool InputsAgree(const morphSTRUCT& morph, const inflowSTRUCT& inflow, const withdrawalSTRUCT& withdrawal) {
  auto& out = zlt::Out();
  // Streams are compared first and a mismatch returns at once, so the outlet counts are looked at
  // only when the stream counts agree.
  if (inflow.numSTREAM != morph.NumOfStreams) {
    out << " createTRref:  ERROR DETECTED\n";
    out << " The number of inflow specified in the inflow file does not match those specified in the morphometry "
           "file.\n";
    return false;
  }
  if (withdrawal.numOfOutlets != morph.NumOfOutlets) {
    out << " createTRref:  ERROR DETECTED\n";
    out << " The number of outlets specified in the withdrawal file does not match those specified in the "
           "morphometry file.\n";
    return false;
  }
  return true;
}

bool PeriodIsUsable(const CommonPeriod& p, const metSTRUCT& met, const inflowSTRUCT& inflow,
                    const withdrawalSTRUCT& withdrawal, const destratSTRUCT* destrat) {
  struct Series {
    std::string_view kind;
    double first;
    double last;
    IndexRange range;
  };
  // One list feeds both the check and the report, so they cover the same series. Destratification
  // joins only when given; its untouched 0, 0 range would otherwise count as empty.
  std::vector<Series> series{{"meteorological", met.minMETJulDate, met.maxMETJulDate, p.met},
                             {"inflow", inflow.minDate_STREAM, inflow.maxDate_STREAM, p.inflow},
                             {"withdrawal", withdrawal.minWITHDRAWALdate, withdrawal.maxWITHDRAWALdate, p.withdrawal}};
  if (destrat != nullptr) {
    series.push_back({"destratification", destrat->minDESTRATdate, destrat->maxDESTRATdate, p.destrat});
  }
  // Overlapping dates are not enough: a series with a wide gap may have no row between the limits,
  // so each range is tested as well.
  bool usable = p.min_JulDate <= p.max_JulDate;
  for (const auto& s : series) usable = usable && !IsEmpty(s.range);
  if (usable) return true;
  auto& out = zlt::Out();
  out << " createTRref:  ERROR DETECTED\n";
  out << " The forcing files have no period in common: every dated series must have rows between the latest\n";
  out << "    first date and the earliest last date of all series.\n";
  out << "    min_JulDate = " << ffmt::F(p.min_JulDate, 11, 3) << "   max_JulDate = " << ffmt::F(p.max_JulDate, 11, 3)
      << '\n';
  // Lists the usable series too, so that the reader can see which one cuts the period short.
  for (const auto& s : series) {
    out << "    " << ffmt::LeftIn(s.kind, 16) << " series from " << ffmt::F(s.first, 11, 3) << " to "
        << ffmt::F(s.last, 11, 3) << '\n';
  }
  return false;
}

}  // namespace

CommonPeriod ComputeCommonPeriod(const metSTRUCT& met, const inflowSTRUCT& inflow, const withdrawalSTRUCT& withdrawal,
                                 const destratSTRUCT* destrat) {
  CommonPeriod p;
  // Series running 10.5 to 50.5, 12.5 to 60.5 and 8.5 to 40.5 give a period of 12.5 to 40.5.
  // Without an overlap the minimum comes out above the maximum; that is passed on as it is and
  // caught by PeriodIsUsable.
  p.min_JulDate = std::max({met.minMETJulDate, inflow.minDate_STREAM, withdrawal.minWITHDRAWALdate});
  p.max_JulDate = std::min({met.maxMETJulDate, inflow.maxDate_STREAM, withdrawal.maxWITHDRAWALdate});
  if (destrat != nullptr) {
    p.min_JulDate = std::max(p.min_JulDate, destrat->minDESTRATdate);
    p.max_JulDate = std::min(p.max_JulDate, destrat->maxDESTRATdate);
  }
  p.met = RangeOf(met.METJulDate, p.min_JulDate, p.max_JulDate);
  // An index of 0 is left alone, since it means that no row was found. With 24 inputs a day, 48
  // rows and the last match at row 25, the end moves to 25 + 24 - 1 = 48; std::min holds it at the
  // last row when that day is incomplete.
  if (p.met.max_index > 0) {
    // The period's last day runs to its last meteorological record.
    p.met.max_index = std::min(p.met.max_index + met.inputsPerDay - 1, static_cast<int>(met.METJulDate.size()));
  }
  p.inflow = RangeOf(inflow.dateSTREAM, p.min_JulDate, p.max_JulDate);
  p.withdrawal = RangeOf(withdrawal.WITHDRAWALdate, p.min_JulDate, p.max_JulDate);
  if (destrat != nullptr) p.destrat = RangeOf(destrat->DESTRATdate, p.min_JulDate, p.max_JulDate);
  return p;
}

bool reference2netCDF(const morphSTRUCT& morph, const metSTRUCT& met, const inflowSTRUCT& inflow,
                      const withdrawalSTRUCT& withdrawal, std::string_view refFileName, const destratSTRUCT* destrat) {
  if (!InputsAgree(morph, inflow, withdrawal)) return false;
  const CommonPeriod period = ComputeCommonPeriod(met, inflow, withdrawal, destrat);
  if (!PeriodIsUsable(period, met, inflow, withdrawal, destrat)) return false;
  // A true result means that the assertion did not hold, and ends the write. The two counts are
  // added, so diffusers alone or impellers alone are enough.
  if (destrat != nullptr &&
      zltmethods::AssertionFALSE(destrat->numOfDiffusers + destrat->numOfImpellers > 0, "numOfDestrats > 0",
                                 "reference2netCDF: number of destratifiers must be > 0 if destrat switch is on")) {
    return false;
  }

  // The order of this list is the order in which each phase visits the groups. Each dated group
  // gets the index range of its own series.
  std::vector<std::unique_ptr<GroupWriter>> groups;
  groups.push_back(detail::MorphGroup(morph));
  groups.push_back(detail::MetGroup(met, period.met));
  groups.push_back(detail::InflowGroup(inflow, period.inflow));
  groups.push_back(detail::WithdrawalGroup(withdrawal, period.withdrawal));
  if (destrat != nullptr) groups.push_back(detail::DestratGroup(*destrat, period.destrat));

  WriterContext ctx;
  // Trimmed once here, so that the name used for the target and the one shown in messages agree.
  ctx.fileName = std::string(ftext::TrimRight(refFileName));
  const CallLabels createLabels{"NF_CREATE", "RefFile", "reference2netCDF:  Unable to create netCDF reference file, "};

  // Declared before `file`, so that on an early return `file` is destroyed first and the
  // replacement object after it.
  zlt::ReplaceFile target(ctx.fileName);
  // Cleared because a failing call need not set errno, and an old value would then be reported as
  // the cause. If it is still 0 after the failure, NC_EPERM is reported instead.
  errno = 0;
  if (!target.Prepare()) {
    // The folder takes no new file: the same report a failed create gives.
    Checked(ctx, errno != 0 ? errno : NC_EPERM, createLabels);
    return false;
  }
  nc::File file;
  // The file is created under the temporary path, while messages go on naming the target through
  // ctx.fileName.
  if (!Checked(ctx, file.Create(target.temporaryPath()), createLabels)) return false;
  ctx.ncid = file.id();

  // Phases in order; within each, the groups in order. A failure discards
  // the temporary file (the target is left as it was).
  using Phase = bool (GroupWriter::*)(const WriterContext&);
  // Calls one GroupWriter method, given as a member pointer, on each group and stops at the first
  // false. A phase ends for the whole list before the next begins.
  auto runPhase = [&](Phase phase) {
    for (auto& g : groups) {
      if (!((*g).*phase)(ctx)) return false;
    }
    return true;
  };
  // These steps need define mode, which nc_enddef leaves at the very end; after a failure && skips
  // the rest, nc_enddef included. The false in the last labels keeps the file name off a text that
  // is already a full sentence.
  const bool defined =
      runPhase(&GroupWriter::DefineDimensions) && runPhase(&GroupWriter::DefineVariables) &&
      runPhase(&GroupWriter::PutVariableAttributes) && runPhase(&GroupWriter::PutGlobalAttributes) &&
      detail::PutDouble(ctx, NC_GLOBAL, "min_JulDate", period.min_JulDate,
                        {"NF_PUT_ATT_DOUBLE", "Global attribute:min_JulDate",
                         "reference2netCDF:  Unable to store the minimum Julian Date as a GLOBAL attribute in the "
                         "reference file, "}) &&
      detail::PutDouble(ctx, NC_GLOBAL, "max_JulDate", period.max_JulDate,
                        {"NF_PUT_ATT_DOUBLE", "Global attribute:max_JulDate",
                         "reference2netCDF:  Unable to store the maximum Julian Date as a GLOBAL attribute in the "
                         "reference file, "}) &&
      Checked(ctx, nc_enddef(ctx.ncid),
              {"NF_ENDDEF", std::nullopt, "reference2netCDF:  Unable to EXIT out of define mode.", false});
  // The short circuit means data is written only after nc_enddef has succeeded. Nothing is printed
  // here because the step that failed has to report for itself.
  if (!defined || !runPhase(&GroupWriter::WriteData)) {
    file.Abort();
    return false;
  }
  // Closing can still write buffered data, so its status decides whether the rename below may
  // happen.
  if (!Checked(ctx, file.Close(),
               {"NF_CLOSE", std::nullopt, "reference2netCDF:  Unable to close the reference file, "})) {
    return false;
  }
  // Prints its own line instead of using Checked, since Commit returns a bool and not a netCDF
  // status.
  if (!target.Commit()) {
    zlt::Out() << " reference2netCDF:  Unable to move the completed reference file into place as " << ctx.fileName
               << '\n';
    return false;
  }
  return true;
}

}  // namespace createTRref
