// Reader of the inflow text file and the sort of its rows into one record
// per date.

#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/inflowlabels.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "common/freeform.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/textchecks.hpp"

namespace createTRref {

namespace {

using detail::Allocate;
using detail::ReportName;

// Parameter names a header line may give; the volume, temperature and
// salinity columns come first, water-quality parameters after them.
constexpr int kMaxParams = 100;
// Also the offset between the two numberings of a water-quality column: entry j of params belongs
// to header column j + 3.
constexpr int kPhysicalParams = 3;

// A failed read of line 1, 2 or of a data row: banner, the line located,
// the reader's line, a stop without a text of its own.
[[noreturn]] void LineFailure(int status, const std::string& name, int line, const std::string& what) {
  // Does not return, so callers need no branch after it. This is the harder of the two ways to
  // fail here; RowRejected leaves the stop to the caller of the reader.
  auto& out = zlt::Out();
  out << ' ' << ReadFailureBanner(status) << '\n';
  PRINT2SCREEN(name, line);
  out << ' ' << what << '\n';
  zlt::Stop();
}

// A data row rejected by a check of its values: the reader reports the line
// and returns false.
bool RowRejected(const std::string& name, int line, std::string_view why) {
  // The result is false in every case, which lets the caller report and leave with a single return
  // statement.
  auto& out = zlt::Out();
  out << " createTRref:  ERROR DETECTED\n";
  PRINT2SCREEN(name, line);
  out << "    " << why << '\n';
  return false;
}

// The values of data row r: numbers, and no negative volume or salinity.
bool RowValuesUsable(const inflowSTRUCT& inflow, const InflowRows& rows, int r, const std::string& name, int line) {
  // Relies on the header names and on rows.stream[r] being stored already, because both go into
  // the text that names a bad value.
  const int np = inflow.numParamSTREAM;
  const std::string stream = " of stream " + ffmt::I0(rows.stream[static_cast<std::size_t>(r)]);
  for (int p = 0; p < np; ++p) {
    const float v = rows.values[static_cast<std::size_t>(r) * static_cast<std::size_t>(np) + static_cast<std::size_t>(p)];
    const std::string what = std::string(ftext::TrimRight(inflow.headerSTREAM[static_cast<std::size_t>(p)])) + stream;
    if (!FiniteValue(what, v, name, line)) return false;
    // Volume and salinity come first and third; the water-quality columns
    // after the three physical ones are concentrations, but for the acidity,
    // the electron activity and the charge balance, which may be negative.
    const std::string_view param = ftext::TrimRight(inflow.headerSTREAM[static_cast<std::size_t>(p)]);
    // These three names are matched exactly, including capitals. A column under any other name
    // from the fourth onward is held to be a concentration and may not be negative.
    const bool signedParam = param == "pH" || param == "pe" || param == "CHGBAL";
    const bool concentration = p >= kPhysicalParams && !signedParam;
    // Index 1, the temperature, is left out on purpose of the sign tests: it has only to be
    // finite, so values below zero pass.
    if ((p == 0 || p == 2) && !ValueUsable(v >= 0.0F, what, v, "it must not be negative", name, line)) return false;
    if (concentration && !ValueUsable(v >= 0.0F, what, v, "a concentration cannot be negative", name, line)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool inflowSORT(inflowSTRUCT& inflow, const InflowRows& rows) {
  const int nRows = static_cast<int>(rows.ordDate.size());
  const int np = inflow.numParamSTREAM;
  // Rows come in non-decreasing date order: a record begins wherever the
  // date rises.
  std::vector<int> recordOfRow(static_cast<std::size_t>(nRows), 0);
  // The first row opens record 0, hence the start at 1, or 0 without rows. Dates 10, 10, 11, 13
  // give recordOfRow 0, 0, 1, 2 and three records.
  int records = nRows > 0 ? 1 : 0;
  for (int r = 1; r < nRows; ++r) {
    // Equal dates share a record. A date that fell would also be put into the current record,
    // which is why the rows must arrive in order; readTovralInflow refuses a falling date before
    // it calls this function.
    if (rows.ordDate[static_cast<std::size_t>(r - 1)] < rows.ordDate[static_cast<std::size_t>(r)]) ++records;
    recordOfRow[static_cast<std::size_t>(r)] = records - 1;
  }
  inflow.numDateSTREAM = records;

  Allocate(inflow.dateSTREAM, records, 0.0, "*** Memory Allocation Error for structINFLOW%dateSTREAM***");
  std::vector<double> ordDate;
  Allocate(ordDate, records, 0.0, "*** Memory Allocation Error for ordDate ***");
  for (int r = 0; r < nRows; ++r) {
    // Rows of one record carry the same date, so writing it again for a later row changes nothing.
    ordDate[static_cast<std::size_t>(recordOfRow[static_cast<std::size_t>(r)])] = rows.ordDate[static_cast<std::size_t>(r)];
  }

  // Once false it stays false, but the loop goes on, so further dates that cannot be converted are
  // reported in the same run.
  bool converted = true;
  auto& out = zlt::Out();
  for (int k = 0; k < records; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!zltmethods::JDnumFROMOrdDate(ordDate[i], inflow.dateSTREAM[i])) {
      out << " ***  createTRref.inflowSORT:  error converting ordinal start date to Julian Day number.\n";
      out << "      for structINFLOW%dateSTREAM(" << ffmt::I(k + 1, 12) << ")\n";
      for (double& d : inflow.dateSTREAM) d = zltmethods::kVoidDate;
      converted = false;
    }
  }

  // The cast comes first so that the whole product is formed in long long: 3 records of 4
  // parameters for 2 streams make 24 cells. A stream without a row on some date keeps 0 in its
  // cells there.
  const long long cells = static_cast<long long>(records) * np * inflow.numSTREAM;
  Allocate(inflow.dataSTREAM, cells, 0.0F, "*** Memory Allocation Error for structINFLOW%dataSTREAM***");
  for (int r = 0; r < nRows; ++r) {
    const int k = recordOfRow[static_cast<std::size_t>(r)];
    // Stream numbers count from 1 in the file and from 0 in the array. The number is used
    // unchecked as an index, so it must have been tested before.
    const int s = rows.stream[static_cast<std::size_t>(r)] - 1;
    for (int p = 0; p < np; ++p) {
      // Rows are placed in file order, and that is what lets a later row of the same date and
      // stream replace an earlier one.
      inflow.dataSTREAM[inflow.at(k, p, s)] =
          rows.values[static_cast<std::size_t>(r) * static_cast<std::size_t>(np) + static_cast<std::size_t>(p)];
    }
  }
  return converted;
}

// Reads from top to bottom: comment, stream count, one name per stream, header, data rows. The raw
// rows are collected first and regrouped by date in inflowSORT, since the number of distinct dates
// is known only after the last row.
bool readTovralInflow(std::string_view fileName, inflowSTRUCT& inflow) {
  inflow = inflowSTRUCT{};
  const std::string name = ReportName(fileName);
  auto& out = zlt::Out();

  int lineCount = 0;
  // The number of data rows is later derived from this count, so without it the reader cannot go
  // on and stops.
  if (!fileLENGTH(name, lineCount)) zlt::Stop("readTovralInflow:  Error counting the file length");

  freeform::TextFile file;
  if (int openStatus = OpenExisting(file, name); openStatus != 0) {
    out << " Error while attempting to open " << name << '\n';
    out << "    IOSTAT = " << ffmt::I(openStatus, 5) << '\n';
    return false;
  }
  inflow.fileName = Padded(std::string(ftext::TrimLeft(fileName)), kNameWidth);

  {
    // Serves only to check that the comment can be read; its text is not kept in the record.
    std::string comment;
    const freeform::Target target[] = {&comment};
    if (int s = ReadItems(file, target); s != freeform::kReadOK) {
      LineFailure(freeform::kReadError, name, 1,
                  "createTRref:  Line 1 is supposed to be the comment line for the Inflow file.");
    }
  }
  {
    int count = 0;
    const freeform::Target target[] = {&count};
    if (int s = ReadItems(file, target); s != freeform::kReadOK) {
      LineFailure(s, name, 2, "createTRref:  Line 2: Specify the number of inflows");
    }
    if (count <= 0) {
      out << " createTRref:  ERROR DETECTED\n";
      PRINT2SCREEN(name, 2);
      zlt::Stop("createTRref:  Require a positive integer value for the number of streams");
    }
    // The names and the header must follow.
    if (const int after = lineCount - file.lineNumber(); count >= after) {
      CountRefused("number of streams", count, after, "lines after it for the stream names and the header line",
                   name, file.lineNumber());
      return false;
    }
    inflow.numSTREAM = count;
  }
  const int ns = inflow.numSTREAM;

  Allocate(inflow.nameSTREAM, ns, std::string(kNameWidth, ' '), "*** createTRref: Memory Allocation Error for inflowSTRUCT ***");
  for (int k = 0; k < ns; ++k) {
    std::string streamName;
    const freeform::Target target[] = {&streamName};
    if (!READCORRECTLYDONE(ReadItems(file, target), k + 3)) {
      out << " createTRref: Error in reading the name of inflow " << ffmt::I(k + 1, 3) << " in file " << name << '\n';
      return false;
    }
    inflow.nameSTREAM[static_cast<std::size_t>(k)] = Padded(streamName, kNameWidth);
  }

  // Header: the date and stream column words, then the parameter names.
  std::string text;
  // The header is taken as text before it is parsed. ReadItems would go on into the data rows
  // looking for the full set of words, as a header normally names fewer.
  if (!READCORRECTLYDONE(detail::ReadTextLine(file, kLineWidth, text))) {
    out << " readTovralInflow : Error in reading the data header of the inflow file " << name << '\n';
    return false;
  }
  // Two words for the date and stream columns and up to 100 parameter names. The vector is not
  // resized afterwards, so the targets pointing into it stay valid.
  std::vector<std::string> words(kMaxParams + 2, std::string());
  {
    std::vector<freeform::Target> targets;
    for (auto& w : words) targets.emplace_back(&w);
    // Fewer names than the hundred are the rule: only a malformed header fails.
    if (ParseItems(text, targets) == freeform::kReadError) {
      out << " readTovralInflow : Error in reading the name of the inflow parameter(s) in file " << name << '\n';
      return false;
    }
  }
  std::vector<std::string> paramNames;
  // Starts at 2 to pass over the date and stream words. Words that the parse did not reach are
  // still empty and are dropped, so the number of names kept is the number of parameters.
  for (std::size_t w = 2; w < words.size(); ++w) {
    const std::string padded = Padded(words[w], kNameWidth);
    if (!ftext::TrimRight(padded).empty()) paramNames.push_back(padded);
  }
  inflow.numParamSTREAM = static_cast<int>(paramNames.size());
  inflow.numWQSTREAM = inflow.numParamSTREAM - kPhysicalParams;
  const int np = inflow.numParamSTREAM;
  // Volume, temperature and salinity are what every stream carries; the
  // water-quality list after them cannot have a negative length.
  if (np < kPhysicalParams) {
    out << " createTRref.readTovralInflow: ERROR DETECTED. The header line of the inflow file must name at least\n";
    out << "    three parameters (volume, temperature and salinity) after the date and stream columns.\n";
    out << "    number of parameters named = " << ffmt::I(np, 12) << '\n';
    return false;
  }

  Allocate(inflow.headerSTREAM, np, std::string(), "*** createTRref: Memory Allocation Error for inflowSTRUCT%headerSTREAM ***");
  Allocate(inflow.GraphicLabelSTREAM, np, std::string(),
           "*** createTRref: Memory Allocation Error for inflowSTRUCT%GraphicLabelSTREAM ***");
  Allocate(inflow.GraphicUnitSTREAM, np, std::string(),
           "*** createTRref: Memory Allocation Error for inflowSTRUCT%GraphicUnitSTREAM ***");
  for (int p = 0; p < np; ++p) {
    const auto i = static_cast<std::size_t>(p);
    inflow.headerSTREAM[i] = paramNames[i];
    zltmethods::getTovralInflowLabels(ftext::TrimRight(paramNames[i]), inflow.GraphicLabelSTREAM[i],
                                      inflow.GraphicUnitSTREAM[i]);
  }
  Allocate(inflow.params, inflow.numWQSTREAM, 0, "*** inflowSTRUCT%params: Memory Allocation Error ***");
  for (int j = 0; j < inflow.numWQSTREAM; ++j) {
    const std::string& param = inflow.headerSTREAM[static_cast<std::size_t>(j + kPhysicalParams)];
    // A water-quality name must be known here, or the file is refused. With 5 parameters
    // numWQSTREAM is 2, and header columns 3 and 4 go to params entries 0 and 1.
    if (!simulateableclass::NameToParam(ftext::TrimRight(param), inflow.params[static_cast<std::size_t>(j)])) {
      out << " createTRref.readTovralInflow: ERROR DETECTED. Cannot recognise one of the parameters in the inflow text file.\n";
      out << " Unable to recognise the inflow parameter, " << ftext::TrimRight(param) << '\n';
      return false;
    }
  }

  const int nRows = lineCount - ns - 3;
  if (nRows <= 0) {
    out << " createTRref.readTovralInflow: ERROR DETECTED. The inflow file " << name << " holds no data rows.\n";
    out << "    At least one row of data must follow the header line (line " << ffmt::I0(ns + 3) << ").\n";
    return false;
  }

  InflowRows rows;
  Allocate(rows.ordDate, nRows, 0.0, "*** createTRref: Memory Allocation Error for STREAMblock ***");
  Allocate(rows.stream, nRows, 0, "*** createTRref: Memory Allocation Error for STREAMblock ***");
  Allocate(rows.values, static_cast<long long>(nRows) * np, 0.0F,
           "*** createTRref: Memory Allocation Error for STREAMblock ***");
  std::vector<freeform::Target> targets(static_cast<std::size_t>(np) + 2, freeform::Target(static_cast<int*>(nullptr)));
  for (int r = 0; r < nRows; ++r) {
    const int line = ns + 4 + r;
    // Taking the row as text keeps the parse inside its line: a row with too few values ends in
    // kReadEnd and does not draw the missing ones from the next row.
    if (!READCORRECTLYDONE(detail::ReadTextLine(file, kLineWidth, text), line)) {
      out << " createTRref: Error in reading the inflow data in file " << name << '\n';
      return false;
    }
    double date = 0.0;
    // Read as a real number, so that a stream written as 2.0 is accepted too.
    float streamNumber = 0.0F;
    // The date and stream variables are created anew in each pass, so their targets must be set
    // again as well, not just those of the values.
    targets[0] = &date;
    targets[1] = &streamNumber;
    for (int p = 0; p < np; ++p) {
      // The values go straight into their place in the block: with 4 parameters, row 2 and
      // parameter 1 give element 9.
      targets[static_cast<std::size_t>(p) + 2] =
          &rows.values[static_cast<std::size_t>(r) * static_cast<std::size_t>(np) + static_cast<std::size_t>(p)];
    }
    if (int s = ParseItems(text, targets); s != freeform::kReadOK) {
      LineFailure(s, name, line, "createTRref:  Line " + ffmt::I(line, 12) + ": Inflow data.");
    }
    // The stream number is cut toward zero and must name one of the streams.
    const double streamCut = std::trunc(static_cast<double>(streamNumber));
    // Written as a negated range so that NaN is refused too, and tested before the conversion to
    // int, which is undefined for values int cannot hold. A 2.9 becomes stream 2; a 0.9 becomes 0
    // and is refused.
    if (!(streamCut >= 1.0 && streamCut <= static_cast<double>(ns))) {
      return RowRejected(name, line,
                         "The stream number of this row is not one of the streams 1 to " + ffmt::I0(ns) + ".");
    }
    // Comparing with the row before is enough to keep the whole block in order. Equal dates pass,
    // as several streams may have a row on the same day.
    if (r > 0 && date < rows.ordDate[static_cast<std::size_t>(r - 1)]) {
      return RowRejected(name, line, "The dates of the inflow data rows must not decrease.");
    }
    rows.ordDate[static_cast<std::size_t>(r)] = date;
    rows.stream[static_cast<std::size_t>(r)] = static_cast<int>(streamCut);
    // Must come after the stream number is stored, because RowValuesUsable names the stream in its
    // reports.
    if (!RowValuesUsable(inflow, rows, r, name, line)) return false;
  }
  file.Close();

  // The dates need not be evenly spaced: a stream may have no row for days
  // on end. extractTRinfo makes sure that the simulated days all have one.
  if (!inflowSORT(inflow, rows)) return false;

  detail::Extremes(inflow.numDateSTREAM, [&](int k) { return inflow.dateSTREAM[static_cast<std::size_t>(k)]; },
                   inflow.minDate_STREAM, inflow.maxDate_STREAM);
  Allocate(inflow.minData_STREAM, static_cast<long long>(np) * ns, 0.0F,
           "*** createTRref: Memory Allocation Error for inflowSTRUCT%minData_STREAM ***");
  Allocate(inflow.maxData_STREAM, static_cast<long long>(np) * ns, 0.0F,
           "*** createTRref: Memory Allocation Error for inflowSTRUCT%maxData_STREAM ***");
  for (int s = 0; s < ns; ++s) {
    for (int p = 0; p < np; ++p) {
      // The extremes are kept per parameter and stream over the records, so the same index serves
      // both the minimum and the maximum array.
      const std::size_t i = inflow.atParamStream(p, s);
      detail::Extremes(inflow.numDateSTREAM, [&](int k) { return inflow.dataSTREAM[inflow.at(k, p, s)]; },
                       inflow.minData_STREAM[i], inflow.maxData_STREAM[i]);
    }
  }
  return true;
}

}  // namespace createTRref
