/*
 * Writes small netCDF reference and simulation files for the tests and reads single variables,
 * attributes and dimensions back by path. WriteReference works out the dates of each series and
 * their common period, defines everything, leaves define mode and only then writes the data. The
 * data follow simple formulas of column and 1-based row, so a test can compute the value it
 * expects after a copy. The read functions each open and close the file themselves, so a writer
 * must have closed it first. A failed netCDF call normally ends in an exception from Check; the
 * functions that look for a name report its absence in their result instead.
 */
#include "reffixture.hpp"

#include <netcdf.h>

#include <algorithm>
#include <stdexcept>

namespace reffixture {

namespace {

// Turns a netCDF error status into an exception that carries the name of the item, so callers need
// no status handling and a broken fixture ends the test at once.
void Check(int status, const std::string& what) {
  if (status != NC_NOERR) throw std::runtime_error(what + ": " + nc_strerror(status));
}

// Owns an open file in define mode; NC_CLOBBER replaces a file already at the path. The destructor
// closes the id, also when a later Check throws. Pass it by reference, since a copy would close
// the same id twice.
struct Writer {
  int id = -1;
  explicit Writer(const std::string& path) { Check(nc_create(path.c_str(), NC_CLOBBER, &id), "create " + path); }
  ~Writer() {
    if (id >= 0) nc_close(id);
  }
  // A length of 0 is NC_UNLIMITED to netCDF, so an empty list defines a record dimension. The
  // classic format, the default of nc_create, allows one of these per file.
  int Dim(const std::string& name, std::size_t len) {
    int d = -1;
    Check(nc_def_dim(id, name.c_str(), len, &d), "dim " + name);
    return d;
  }
  int Var(const std::string& name, nc_type type, std::vector<int> dims) {
    int v = -1;
    Check(nc_def_var(id, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v), "var " + name);
    return v;
  }
  // The length is passed explicitly and no terminating zero is stored, so an empty text becomes an
  // attribute of length 0. NC_GLOBAL as `var` writes a global attribute.
  void Text(int var, const std::string& att, const std::string& text) {
    Check(nc_put_att_text(id, var, att.c_str(), text.size(), text.c_str()), "att " + att);
  }
  void Ints(int var, const std::string& att, const std::vector<int>& v) {
    Check(nc_put_att_int(id, var, att.c_str(), NC_INT, v.size(), v.data()), "att " + att);
  }
  void Floats(int var, const std::string& att, const std::vector<float>& v) {
    Check(nc_put_att_float(id, var, att.c_str(), NC_FLOAT, v.size(), v.data()), "att " + att);
  }
  void Doubles(int var, const std::string& att, const std::vector<double>& v) {
    Check(nc_put_att_double(id, var, att.c_str(), NC_DOUBLE, v.size(), v.data()), "att " + att);
  }
  // Writes all names as one block of 64 characters each, matching the word-size dimensions defined
  // with 64. Shorter names are padded with blanks and longer ones cut, so two names always make
  // 128 characters.
  void PutNames(int var, const std::vector<std::string>& names) {
    std::string block;
    for (const auto& n : names) {
      std::string p = n;
      p.resize(64, ' ');
      block += p;
    }
    if (!block.empty()) Check(nc_put_var_text(id, var, block.data()), "names");
  }
};

// Each date is computed from its index and not by repeated adding, so errors don't build up.
// Days(J, 3, 4) gives 12 dates from J to J + 2.75.
std::vector<double> Days(double first, int count, int perDay) {
  std::vector<double> d;
  for (int i = 0; i < count * perDay; ++i) d.push_back(first + static_cast<double>(i) / perDay);
  return d;
}

// First and last row (1-based) of the dates inside [lo, hi]; 0 when none.
std::pair<int, int> IndexRange(const std::vector<double>& dates, double lo, double hi) {
  int first = 0;
  int last = 0;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    if (dates[i] >= lo && first == 0) first = static_cast<int>(i) + 1;
    if (dates[i] <= hi) last = static_cast<int>(i) + 1;
  }
  return {first, last};
}

// The position of a variable in `dataVars` is the column number that the value formulas receive,
// so variables must be added in the order those formulas assume.
struct Series {
  int dateVar = -1;
  std::vector<int> dataVars;
  std::vector<double> dates;
};

// min_value and max_value span the whole series, while the two indexes give the rows of the common
// period. `dates` must not be empty, because its first and last elements are read.
void DateAtts(Writer& w, int var, const std::vector<double>& dates, std::pair<int, int> range) {
  w.Text(var, "long_name", "Year_Day_Number");
  w.Text(var, "unit", "dimensionless");
  w.Doubles(var, "min_value", {dates.front()});
  w.Doubles(var, "max_value", {dates.back()});
  w.Ints(var, "min_index", {range.first});
  w.Ints(var, "max_index", {range.second});
}

}  // namespace

void WriteReference(const std::string& path, const RefLayout& s) {
  Writer w(path);
  const int nStreams = static_cast<int>(s.streams.size());
  const int nOutlets = static_cast<int>(s.outlets.size());
  const int nParams = static_cast<int>(s.params.size());

  // Morphometry.
  int dStream = w.Dim("morphNumStream", s.streams.size());
  int dOutlet = w.Dim("morphNumOutlet", s.outlets.size());
  int dStg = w.Dim("morphNumStg", static_cast<std::size_t>(s.storagePoints));
  int dName = w.Dim("morphLengthStreamName", 64);
  const char* streamVars[4] = {"morph_INFL_HT", "morph_HALF_ANG", "morph_BED_SLOPE", "morph_DragCoefficient"};
  std::vector<int> morphStreamIds;
  // The ids are kept in the order of the names, which is the order the data loop below uses to
  // number them.
  for (const char* v : streamVars) morphStreamIds.push_back(w.Var(v, NC_FLOAT, {dStream}));
  int vStreamName = w.Var("morphStreamName", NC_CHAR, {dStream, dName});
  int vElev = w.Var("morph_ELEV", NC_FLOAT, {dOutlet});
  int vHeight = w.Var("morph_HEIGHT", NC_FLOAT, {dStg});
  int vArea = w.Var("morph_AREA", NC_FLOAT, {dStg});
  w.Text(NC_GLOBAL, "TovralMorphFilename", "morph.txt");
  w.Floats(NC_GLOBAL, "tovralLakeLatitude", {-32.5F});
  w.Floats(NC_GLOBAL, "tovralLakeElev", {120.0F});
  w.Floats(NC_GLOBAL, "morphZeroHeightElevation", {100.0F});
  w.Floats(NC_GLOBAL, "morphCrestElevation", {118.0F});
  w.Text(NC_GLOBAL, "morphComment", s.morphComment);

  // Common period.
  std::vector<double> metDates = Days(s.metFirstDay, s.metDays, s.metPerDay);
  // An explicit list of dates replaces the generated daily series, which lets a test leave out
  // days or double them.
  std::vector<double> inflowDates =
      s.inflowDates.empty() ? Days(s.inflowFirstDay, s.inflowDays, 1) : s.inflowDates;
  std::vector<double> wdrDates = Days(s.wdrFirstDay, s.wdrDays, 1);
  std::vector<double> destratDates = Days(s.destratFirstDay, s.destratDays, 1);
  // The common period runs from the latest start to the earliest end. With inflow from J and met
  // from J + 2, `lo` is J + 2.
  double lo = std::max({metDates.front(), inflowDates.front(), wdrDates.front()});
  double hi = std::min({metDates.back(), inflowDates.back(), wdrDates.back()});
  // The destratification series narrows the period only when the file has that group.
  if (s.destrat) {
    lo = std::max(lo, destratDates.front());
    hi = std::min(hi, destratDates.back());
  }
  // A negative value keeps the computed limit. The replacement comes before the row indexes are
  // worked out, so they follow it.
  if (s.minJulDate >= 0) lo = s.minJulDate;
  if (s.maxJulDate >= 0) hi = s.maxJulDate;

  // Met.
  int dMet = w.Dim("metRows", metDates.size());
  Series met;
  met.dates = metDates;
  met.dateVar = w.Var("met_DATE", NC_DOUBLE, {dMet});
  const char* metVars[6] = {"met_SW", "met_LW_related", "met_Tair", "met_Pvapour", "met_Uwind", "met_RAIN"};
  for (const char* v : metVars) met.dataVars.push_back(w.Var(v, NC_FLOAT, {dMet}));
  auto metRange = IndexRange(metDates, lo, hi);
  DateAtts(w, met.dateVar, metDates, metRange);
  for (int v : met.dataVars) {
    // Plain labels on purpose different from those of the copy, so a test can see where a label
    // came from.
    w.Text(v, "long_name", "met");
    w.Text(v, "unit", "W m^-2");
  }
  w.Text(NC_GLOBAL, "TovralMetFilename", "met.txt");
  w.Text(NC_GLOBAL, "metComment", s.metComment);
  w.Ints(NC_GLOBAL, "metDataTYPE", {s.metDataType});
  w.Ints(NC_GLOBAL, "numOfInputsPerDay", {s.metPerDay});
  w.Text(NC_GLOBAL, "WindSpeedSensorHtTYPE", "FIXED_HT");
  w.Floats(NC_GLOBAL, "WindSpeedSensorHt", {10.0F});

  // Inflow.
  int dWord = w.Dim("streamWordSize", 64);
  int dRows = w.Dim("streamRows", inflowDates.size());
  int dNumStream = w.Dim("streamNumStream", s.streams.size());
  int dNumParam = w.Dim("streamNumParameter", s.params.size());
  Series inflow;
  inflow.dates = inflowDates;
  inflow.dateVar = w.Var("stream_DATE", NC_DOUBLE, {dRows});
  // Parameters vary fastest: with four parameters, columns 0 to 3 belong to the first stream. The
  // inflow formula below splits the column number again on this basis.
  for (int st = 1; st <= nStreams; ++st) {
    for (const auto& p : s.params) {
      inflow.dataVars.push_back(w.Var("stream_" + std::to_string(st) + "_" + p, NC_FLOAT, {dRows}));
    }
  }
  int vInflowName = w.Var("streamName", NC_CHAR, {dNumStream, dWord});
  int vInflowParam = w.Var("streamParameter", NC_CHAR, {dNumParam, dWord});
  auto inflowRange = IndexRange(inflowDates, lo, hi);
  // These change only the stored attributes, not the rows, so a test can give the file indexes
  // that don't match its data.
  if (s.inflowMinIndex >= 0) inflowRange.first = s.inflowMinIndex;
  if (s.inflowMaxIndex >= 0) inflowRange.second = s.inflowMaxIndex;
  DateAtts(w, inflow.dateVar, inflowDates, inflowRange);
  w.Text(NC_GLOBAL, "TovralInflowFilename", "inflow.txt");
  w.Ints(NC_GLOBAL, "num_of_stream", {nStreams});
  w.Ints(NC_GLOBAL, "WQ_enumerated", s.wqEnumerated);

  // Withdrawal.
  int dWWord = w.Dim("withdrawalWordSize", 64);
  int dWRows = w.Dim("withdrawalRows", wdrDates.size());
  int dWOut = w.Dim("withdrawalNumOutlet", s.outlets.size());
  Series wdr;
  wdr.dates = wdrDates;
  wdr.dateVar = w.Var("withdrawal_DATE", NC_DOUBLE, {dWRows});
  // The outlet name becomes part of the variable name, so names must be distinct and valid in
  // netCDF.
  for (const auto& o : s.outlets) wdr.dataVars.push_back(w.Var("withdrawal_" + o, NC_FLOAT, {dWRows}));
  int vOutletName = w.Var("withdrawalOutletName", NC_CHAR, {dWOut, dWWord});
  DateAtts(w, wdr.dateVar, wdrDates, IndexRange(wdrDates, lo, hi));
  for (int v : wdr.dataVars) {
    w.Text(v, "long_name", "Withdrawal Volume");
    w.Text(v, "unit", "m^3");
  }
  w.Text(NC_GLOBAL, "TovralWithdFilename", "withdrawal.txt");
  w.Text(NC_GLOBAL, "withdrawalComment", "");
  // A negative setting writes the true number of outlets; any other value is stored as it is, even
  // if it differs from the number of names.
  w.Ints(NC_GLOBAL, "withdrawal_num_outlet", {s.wdrNumOutletAtt >= 0 ? s.wdrNumOutletAtt : nOutlets});

  // Destratification.
  Series destrat;
  // Set only when the group is defined, and used only under the same condition when the data are
  // written.
  int vDeviceName = -1;
  if (s.destrat) {
    int dDWord = w.Dim("destratWordSize", 64);
    int dDRows = w.Dim("destratRows", destratDates.size());
    int dDev = w.Dim("destratNumOfDevices", s.devices.size());
    destrat.dates = destratDates;
    destrat.dateVar = w.Var("destrat_DATE", NC_DOUBLE, {dDRows});
    for (const auto& d : s.devices) destrat.dataVars.push_back(w.Var("destrat_" + d, NC_FLOAT, {dDRows}));
    vDeviceName = w.Var("destratDeviceName", NC_CHAR, {dDev, dDWord});
    DateAtts(w, destrat.dateVar, destratDates, IndexRange(destratDates, lo, hi));
    for (int v : destrat.dataVars) {
      w.Text(v, "long_name", "Destratifier Flow Rate");
      w.Text(v, "unit", "m^3 s^-1");
    }
    w.Text(NC_GLOBAL, "TovralDestratFilename", "destrat.txt");
    w.Text(NC_GLOBAL, "destratComment", "Two devices");
    w.Ints(NC_GLOBAL, "destratNumOfDevices", {static_cast<int>(s.devices.size())});
    w.Ints(NC_GLOBAL, "destratNumOfDiffusers", {static_cast<int>(s.diffuserColNums.size())});
    // The counts are written even when zero, but the lists that go with them exist only when there
    // is a device of that kind. Each list has one entry per column number.
    if (!s.diffuserColNums.empty()) {
      w.Ints(NC_GLOBAL, "destratDiffuserColNums", s.diffuserColNums);
      w.Floats(NC_GLOBAL, "destratHeightsOfDiffusers", std::vector<float>(s.diffuserColNums.size(), 0.5F));
      w.Ints(NC_GLOBAL, "destratNumOfDiffuserPorts", std::vector<int>(s.diffuserColNums.size(), 20));
    }
    w.Ints(NC_GLOBAL, "destratNumOfImpellers", {static_cast<int>(s.impellerColNums.size())});
    if (!s.impellerColNums.empty()) {
      w.Ints(NC_GLOBAL, "destratImpellerColNums", s.impellerColNums);
      w.Floats(NC_GLOBAL, "destratLengthsOfImpellers", std::vector<float>(s.impellerColNums.size(), 2.0F));
      w.Floats(NC_GLOBAL, "destratDiametersOfImpellers", std::vector<float>(s.impellerColNums.size(), 1.5F));
    }
  }
  // Written last among the attributes, with any replaced limits.
  w.Doubles(NC_GLOBAL, "min_JulDate", {lo});
  w.Doubles(NC_GLOBAL, "max_JulDate", {hi});
  // Ends define mode; the classic format accepts no data before this point.
  Check(nc_enddef(w.id), "enddef");

  // Data.
  for (std::size_t k = 0; k < 4; ++k) {
    std::vector<float> v(s.streams.size());
    // Values are 10 * (variable + 1) + stream index, with both counted from 0: the third variable
    // holds 31 for the second stream.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(10 * (k + 1) + i);
    Check(nc_put_var_float(w.id, morphStreamIds[k], v.data()), "morph");
  }
  w.PutNames(vStreamName, s.streams);
  std::vector<float> elev(s.outlets.size(), 105.0F);
  Check(nc_put_var_float(w.id, vElev, elev.data()), "elev");
  std::vector<float> heights;
  std::vector<float> areas;
  for (int i = 0; i < s.storagePoints; ++i) {
    heights.push_back(static_cast<float>(i));
    areas.push_back(1000.0F * static_cast<float>(i + 1));
  }
  // Without storage points there is nothing to write, and the vectors have no data to point to.
  if (s.storagePoints > 0) {
    Check(nc_put_var_float(w.id, vHeight, heights.data()), "height");
    Check(nc_put_var_float(w.id, vArea, areas.data()), "area");
  }

  // Writes the dates and then each column in full. `value` gets the column from 0 and the row from
  // 1, so rows match the 1-based indexes in the file.
  auto putSeries = [&w](const Series& se, auto value) {
    Check(nc_put_var_double(w.id, se.dateVar, se.dates.data()), "dates");
    for (std::size_t k = 0; k < se.dataVars.size(); ++k) {
      std::vector<float> v;
      for (std::size_t r = 0; r < se.dates.size(); ++r)
        v.push_back(value(static_cast<int>(k), static_cast<int>(r) + 1));
      Check(nc_put_var_float(w.id, se.dataVars[k], v.data()), "data");
    }
  };
  // The sixth column at row 9 holds 609. Columns stay apart as long as there are fewer than 100
  // rows.
  putSeries(met, [](int k, int r) { return static_cast<float>(100 * (k + 1) + r); });
  // Recovers stream and parameter from the column: with four parameters, column 6 is stream 6 / 4
  // + 1 = 2 and parameter 6 % 4 + 1 = 3, so row 10 holds 2310.
  putSeries(inflow, [nParams](int k, int r) {
    int st = k / nParams + 1;
    int p = k % nParams + 1;
    return static_cast<float>(1000 * st + 100 * p + r);
  });
  w.PutNames(vInflowName, s.streams);
  w.PutNames(vInflowParam, s.params);
  // Outlets are only 10 apart, so values repeat between neighbours beyond row 10: row 11 of the
  // first outlet and row 1 of the second are both 21.
  putSeries(wdr, [](int k, int r) { return static_cast<float>(10 * (k + 1) + r); });
  w.PutNames(vOutletName, s.outlets);
  if (s.destrat) {
    // Half steps are exact in a float, so tests may compare with plain equality. The first device
    // at row 4 holds 4.5, the second at row 10 holds 11.
    putSeries(destrat, [](int k, int r) { return 0.5F * static_cast<float>(k + 1) + static_cast<float>(r); });
    w.PutNames(vDeviceName, s.devices);
  }
}

// The file has only global attributes; dimensions and variables are left to the group under test.
// A negative `doDestrat` leaves its attribute out altogether, which differs from storing 0.
void WriteSimulation(const std::string& path, double startDate, int numDays, int doDestrat) {
  Writer w(path);
  w.Doubles(NC_GLOBAL, "configStartDate", {startDate});
  w.Ints(NC_GLOBAL, "configNumModelDays", {numDays});
  if (doDestrat >= 0) w.Ints(NC_GLOBAL, "configDoDestrat", {doDestrat});
  Check(nc_enddef(w.id), "enddef");
}

namespace {

// Holds the file open read-only for one call and closes it on leaving, also when a Check throws in
// between.
struct Reader {
  int id = -1;
  explicit Reader(const std::string& path) { Check(nc_open(path.c_str(), NC_NOWRITE, &id), "open " + path); }
  ~Reader() {
    if (id >= 0) nc_close(id);
  }
  // An empty name selects the global attributes, which lets the attribute functions serve both
  // kinds. The data functions need the name of a real variable.
  int Var(const std::string& name) const {
    if (name.empty()) return NC_GLOBAL;
    int v = -1;
    Check(nc_inq_varid(id, name.c_str(), &v), "varid " + name);
    return v;
  }
  // Multiplies the lengths of all dimensions: names of 3 streams at 64 characters give 192. A
  // variable without dimensions counts as one value.
  std::size_t Size(int var) const {
    int nd = 0;
    Check(nc_inq_varndims(id, var, &nd), "ndims");
    std::vector<int> dims(static_cast<std::size_t>(nd));
    Check(nc_inq_vardimid(id, var, dims.data()), "dimids");
    std::size_t n = 1;
    for (int d : dims) {
      std::size_t len = 0;
      Check(nc_inq_dimlen(id, d, &len), "dimlen");
      n *= len;
    }
    return n;
  }
};

}  // namespace

// Returns all values in file order, with further dimensions flattened; netCDF converts other
// numeric types to double.
std::vector<double> ReadDoubles(const std::string& path, const std::string& var) {
  Reader r(path);
  int v = r.Var(var);
  std::vector<double> out(r.Size(v));
  if (!out.empty()) Check(nc_get_var_double(r.id, v, out.data()), "read " + var);
  return out;
}

std::vector<float> ReadFloats(const std::string& path, const std::string& var) {
  Reader r(path);
  int v = r.Var(var);
  std::vector<float> out(r.Size(v));
  if (!out.empty()) Check(nc_get_var_float(r.id, v, out.data()), "read " + var);
  return out;
}

// Reverses PutNames: cuts the block into pieces of 64 characters and removes the padding. It
// relies on the last dimension being 64 long.
std::vector<std::string> ReadNames(const std::string& path, const std::string& var) {
  Reader r(path);
  int v = r.Var(var);
  std::string block(r.Size(v), ' ');
  if (!block.empty()) Check(nc_get_var_text(r.id, v, block.data()), "read " + var);
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 64 <= block.size(); i += 64) {
    std::string n = block.substr(i, 64);
    // For a name of blanks only the search returns npos, and npos + 1 wraps to 0, so the whole
    // name is erased.
    n.erase(n.find_last_not_of(' ') + 1);
    names.push_back(n);
  }
  return names;
}

// The length comes from the file, since stored text has no terminator; trailing blanks are kept
// and so show up in comparisons.
std::string ReadTextAtt(const std::string& path, const std::string& var, const std::string& att) {
  Reader r(path);
  int v = r.Var(var);
  std::size_t len = 0;
  Check(nc_inq_attlen(r.id, v, att.c_str(), &len), "attlen " + att);
  std::string text(len, ' ');
  if (len > 0) Check(nc_get_att_text(r.id, v, att.c_str(), text.data()), "att " + att);
  return text;
}

// Integer, float and double attributes all come back as doubles, so tests compare them alike. A
// text attribute can't be converted and throws.
std::vector<double> ReadNumAtt(const std::string& path, const std::string& var, const std::string& att) {
  Reader r(path);
  int v = r.Var(var);
  std::size_t len = 0;
  Check(nc_inq_attlen(r.id, v, att.c_str(), &len), "attlen " + att);
  std::vector<double> out(len);
  if (len > 0) Check(nc_get_att_double(r.id, v, att.c_str(), out.data()), "att " + att);
  return out;
}

// A missing dimension gives -1, which no real length can be, so a test can check for absence
// without an exception.
long DimLength(const std::string& path, const std::string& dim) {
  Reader r(path);
  int d = -1;
  if (nc_inq_dimid(r.id, dim.c_str(), &d) != NC_NOERR) return -1;
  std::size_t len = 0;
  Check(nc_inq_dimlen(r.id, d, &len), "dimlen");
  return static_cast<long>(len);
}

bool HasVar(const std::string& path, const std::string& var) {
  Reader r(path);
  int v = -1;
  return nc_inq_varid(r.id, var.c_str(), &v) == NC_NOERR;
}

// A missing variable counts as a missing attribute and gives false, unlike ReadTextAtt and
// ReadNumAtt, which throw.
bool HasAtt(const std::string& path, const std::string& var, const std::string& att) {
  Reader r(path);
  int v = NC_GLOBAL;
  if (!var.empty() && nc_inq_varid(r.id, var.c_str(), &v) != NC_NOERR) return false;
  int a = -1;
  return nc_inq_attid(r.id, v, att.c_str(), &a) == NC_NOERR;
}

// netCDF numbers variables from 0 in the order of their definition, so the result also shows the
// order in which a define step created them.
std::vector<std::string> VarNames(const std::string& path) {
  Reader r(path);
  int n = 0;
  Check(nc_inq_nvars(r.id, &n), "nvars");
  std::vector<std::string> names;
  for (int v = 0; v < n; ++v) {
    // NC_MAX_NAME doesn't count the terminating zero, hence the extra character.
    char name[NC_MAX_NAME + 1] = {};
    Check(nc_inq_varname(r.id, v, name), "varname");
    names.emplace_back(name);
  }
  return names;
}

}  // namespace reffixture
