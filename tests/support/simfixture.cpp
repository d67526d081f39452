/*
 * Builds a NetCDF simulation file from a Spec and makes small edits to such a file afterwards.
 * Write first settles the met, inflow, withdrawal and destratification rows, taking those the Spec
 * supplies or generating them day by day, because dimension lengths depend on their counts. It
 * then defines dimensions, variables and attributes, leaves define mode, and writes the values by
 * variable name. The edit functions open the file afresh, change one thing and close it, so the
 * change is in the file when they return. The library calls go through Check, which turns an error
 * status into an exception, apart from the close in the destructor of Nc.
 */
#include "support/simfixture.hpp"

#include <netcdf.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/zltmethods.hpp"

namespace simfixture {

namespace {

// The word dimensions defined in Write use this same length, and PutNames relies on it when it
// lays rows end to end without separators.
constexpr std::size_t kWord = 64;  // characters of a name row
// Passed in place of a variable id, this makes an attribute belong to the file as a whole.
constexpr int G = NC_GLOBAL;

// The text in what names the path, attribute or variable concerned, so a failing test shows which
// item the library refused.
void Check(int status, const std::string& what) {
  if (status != NC_NOERR) throw std::runtime_error("fixture: " + what + ": " + nc_strerror(status));
}

// An open file, closed on every path.
class Nc {
 public:
  // A created file starts in define mode and NC_CLOBBER discards an existing one; an opened file
  // starts in data mode and must already exist. If the call fails, the constructor throws and the
  // destructor does not run, which is right because nothing was opened.
  Nc(const std::string& path, bool create) {
    Check(create ? nc_create(path.c_str(), NC_CLOBBER, &id_) : nc_open(path.c_str(), NC_WRITE, &id_), path);
  }
  // Closing also ends a pending define mode, which is how the edit functions get their changes
  // written without calling EndDef. It runs during exception unwinding too, so it must not throw.
  ~Nc() { nc_close(id_); }
  // Two copies would hold the same id and close it twice.
  Nc(const Nc&) = delete;
  Nc& operator=(const Nc&) = delete;
  int id() const { return id_; }
  // Needed on an opened file before attributes are added, enlarged or deleted, or before names
  // grow longer, since the header may have to be rewritten.
  void Redef() { Check(nc_redef(id_), "redef"); }
  void EndDef() { Check(nc_enddef(id_), "enddef"); }

  // A length of 0 is NC_UNLIMITED to the library, so an empty list yields a record dimension with
  // no rows yet. The classic format made here accepts one such dimension per file; a second one
  // makes this throw.
  int Dim(const std::string& name, std::size_t length) {
    int dim = -1;
    Check(nc_def_dim(id_, name.c_str(), length, &dim), name);
    return dim;
  }
  // The dimension ids run from the slowest varying to the fastest, so a table of names takes the
  // row dimension first and the word dimension second.
  int Var(const std::string& name, nc_type type, std::vector<int> dims) {
    int var = -1;
    Check(nc_def_var(id_, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &var), name);
    return var;
  }
  // The length excludes a terminating null, so readers must use the attribute's length. An empty
  // string is stored as an attribute of length 0, which still exists.
  void Text(int var, const std::string& name, const std::string& value) {
    Check(nc_put_att_text(id_, var, name.c_str(), value.size(), value.c_str()), name);
  }
  void Ints(int var, const std::string& name, const std::vector<int>& values) {
    Check(nc_put_att_int(id_, var, name.c_str(), NC_INT, values.size(), values.data()), name);
  }
  void Floats(int var, const std::string& name, const std::vector<float>& values) {
    Check(nc_put_att_float(id_, var, name.c_str(), NC_FLOAT, values.size(), values.data()), name);
  }
  void Double(int var, const std::string& name, double value) {
    Check(nc_put_att_double(id_, var, name.c_str(), NC_DOUBLE, 1, &value), name);
  }
  // Writes the whole variable, so the list must hold as many elements as the variable's shape; the
  // library reads that many from the pointer without knowing the list's size. An empty list
  // returns before the name lookup, which matters where the variable was not defined.
  void PutFloats(const std::string& name, const std::vector<float>& values) {
    if (values.empty()) return;
    Check(nc_put_var_float(id_, VarId(name), values.data()), name);
  }
  void PutDoubles(const std::string& name, const std::vector<double>& values) {
    if (values.empty()) return;
    Check(nc_put_var_double(id_, VarId(name), values.data()), name);
  }
  void PutInts(const std::string& name, const std::vector<int>& values) {
    if (values.empty()) return;
    Check(nc_put_var_int(id_, VarId(name), values.data()), name);
  }
  // Rows of a [rows][64] char variable, blank-padded.
  void PutNames(const std::string& name, const std::vector<std::string>& rows) {
    if (rows.empty()) return;
    std::string buffer;
    for (const std::string& row : rows) {
      std::string padded = row;
      // Pads short names and also cuts longer ones to 64 characters, so that row r begins at
      // offset 64 * r in the buffer.
      padded.resize(kWord, ' ');
      buffer += padded;
    }
    Check(nc_put_var_text(id_, VarId(name), buffer.data()), name);
  }
  // Looks the id up by name, so Write need not carry ids from its definitions to its values. An
  // unknown name throws.
  int VarId(const std::string& name) {
    int var = -1;
    Check(nc_inq_varid(id_, name.c_str(), &var), name);
    return var;
  }

 private:
  int id_ = -1;
};

// Strips trailing blanks only, keeping leading and inner ones; a string of blanks gives an empty
// string. Labels may be given padded, and the variable names built from them must not contain the
// padding.
std::string Trim(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Row r falls r / perDay days after the start. With start 2451544.5 and perDay 2 the dates are
// 2451544.5, 2451545.0 and 2451545.5. The cast keeps the fraction that integer division would
// drop.
std::vector<double> Dates(double start, std::size_t rows, int perDay) {
  std::vector<double> dates;
  for (std::size_t r = 0; r < rows; ++r) dates.push_back(start + static_cast<double>(r) / perDay);
  return dates;
}

// The series a test left empty, filled for `days` days.
std::vector<MetRow> MetRows(const Spec& s, int days) {
  if (!s.met.empty()) return s.met;
  std::vector<MetRow> rows;
  // Guards the divisions below: a test may store a zero or negative count in the file, and the
  // rows are then generated once a day.
  const int perDay = s.inputsPerDay > 0 ? s.inputsPerDay : 1;
  for (int r = 0; r < days * perDay; ++r) {
    MetRow row{s.startDate + static_cast<double>(r) / perDay, {}};
    // Integer division gives the whole day, so rows of one day share their values. With perDay 2,
    // row 3 is on day 1 and gets 201, 300, 16, 12, 3 and 0.
    const auto d = static_cast<float>(r / perDay);
    const float plausible[6] = {200.0f + d, 300.0f, 15.0f + d, 12.0f, 3.0f, 0.0f};
    // The index k follows the order of kMetNames in Write, which stores values[k] under the name
    // at k.
    for (int k = 0; k < 6; ++k) row.values[k] = s.series == SeriesValues::kIndexed ? MetValue(k, r) : plausible[k];
    rows.push_back(row);
  }
  return rows;
}

// Indexed as [day][stream][parameter], the order in which Write reads it back. In the plausible
// series, day 0, stream 1, parameter 2 gives 100 + 10 + 2 = 112.
std::vector<std::vector<std::vector<float>>> InflowRows(const Spec& s, int days) {
  if (!s.inflows.empty()) return s.inflows;
  std::vector<std::vector<std::vector<float>>> rows;
  for (int d = 0; d < days; ++d) {
    std::vector<std::vector<float>> row;
    for (std::size_t st = 0; st < s.streams.size(); ++st) {
      std::vector<float> v;
      for (std::size_t p = 0; p < s.inflowLabels.size(); ++p) {
        const int is = static_cast<int>(st), ip = static_cast<int>(p);
        v.push_back(s.series == SeriesValues::kIndexed
                        ? InflowValue(is, ip, d)
                        : 100.0f * static_cast<float>(d + 1) + 10.0f * static_cast<float>(is) + static_cast<float>(ip));
      }
      row.push_back(v);
    }
    rows.push_back(row);
  }
  return rows;
}

// Indexed as [day][outlet]. The plausible series gives the outlets of one day the same value, 50
// on the first day and 100 on the second.
std::vector<std::vector<float>> WithdrawalRows(const Spec& s, int days) {
  if (!s.withdrawals.empty()) return s.withdrawals;
  std::vector<std::vector<float>> rows;
  for (int d = 0; d < days; ++d) {
    std::vector<float> row;
    for (std::size_t o = 0; o < s.outletNames.size(); ++o) {
      row.push_back(s.series == SeriesValues::kIndexed ? WithdrawalValue(static_cast<int>(o), d)
                                                       : 50.0f * static_cast<float>(d + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

// Plausible runs give rates only where a test asks for them.
std::vector<std::vector<float>> DestratRows(const Spec& s, int days) {
  // Outside the indexed series an empty list is returned as it is, so Write then defines the
  // destratification variables with no rows.
  if (!s.destratRates.empty() || s.series != SeriesValues::kIndexed) return s.destratRates;
  std::vector<std::vector<float>> rows;
  for (int d = 0; d < days; ++d) {
    std::vector<float> row;
    for (std::size_t k = 0; k < s.deviceNames.size(); ++k) row.push_back(DestratValue(static_cast<int>(k), d));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Fields not set here keep the defaults of Spec. The row lists are left empty so that Write
// generates them, and the indexed series lets a reader test tell from a number which column and
// row it came from.
Spec ReaderSpec() {
  Spec s;
  s.startDate = kJan1st2000;
  s.numModelDays = 2;
  s.minLayerThickness = 0.5f;
  s.maxLayerThickness = 1.5f;
  s.doDestrat = 1;
  s.destratOpPeriod = "CONTINUOUS_OP";
  // Matched by position to kParamNames in Write, so the order matters: the ninth value, 0.06,
  // becomes tovralWindStirringEffic.
  s.params = {0.0013f, 0.08f, 0.96f, 3.0f, 0.083f, 0.083f, 0.08f, 0.2f, 0.06f, 0.5f, 0.0f, 0.0001f};
  s.profile = {{0.0f, 10.0f, 0.3f}, {6.0f, 12.0f, 0.2f}, {12.0f, 15.0f, 0.1f}};
  s.latitude = -32.0f;
  s.elevation = 100.0f;
  s.zeroHtElevation = 90.0f;
  s.crestElevation = 105.0f;
  s.streams = {Stream{-8888.0f, 30.0f, 1.0f, 0.015f, "Creek"}, Stream{2.0f, 45.0f, 2.5f, 0.016f, "River"}};
  s.outletNames = {"OUT1", "OUT2"};
  s.outletElevations = {5.0f, 8.0f};
  s.stageElevations = {0.0f, 5.0f, 10.0f, 15.0f};
  s.stageAreas = {0.0f, 1.0e5f, 2.0e5f, 3.0e5f};
  // Over two model days this gives four met rows, while the other generated series have one row a
  // day.
  s.inputsPerDay = 2;
  s.sensorType = "FIXED_HT";
  s.inflowLabels = {"VOL", "TEMP", "SAL", "DO"};
  s.wqEnumerated = {274};
  s.deviceNames = {"BUB1", "IMP1"};
  s.diffuserColNums = {1};
  s.diffuserHeights = {1.5f};
  s.diffuserPorts = {20};
  s.impellerColNums = {2};
  s.impellerLengths = {3.0f};
  s.impellerDiameters = {2.0f};
  s.series = SeriesValues::kIndexed;
  return s;
}

// Parameter 2, row 3 gives 303. Values of different parameters stay distinct while there are fewer
// than 100 rows.
float MetValue(int param, int row) { return 100.0F * static_cast<float>(param + 1) + static_cast<float>(row); }
// Stream 1, parameter 3, row 1 gives 2000 + 30 + 1 = 2031. From row 10 on, a value coincides with
// one of the next parameter.
float InflowValue(int stream, int param, int row) {
  return 1000.0F * static_cast<float>(stream + 1) + 10.0F * static_cast<float>(param) + static_cast<float>(row);
}
float WithdrawalValue(int outlet, int row) { return 10.0F * static_cast<float>(outlet + 1) + static_cast<float>(row); }
// Device 0 has 1.0 and 1.5 in its first two rows and device 1 has 2.0 and 2.5. A third row of
// device 0 would also be 2.0, so the devices are told apart by value over two rows only.
float DestratValue(int device, int row) { return static_cast<float>(device + 1) + 0.5F * static_cast<float>(row); }

// The conversion reports failure through its return value; throwing keeps a test from going on
// with the initial 0.0.
double JulianDay(int ordDate, double dayFraction) {
  double jd = 0.0;
  if (!zltmethods::JDnumFROMOrdDate(static_cast<double>(ordDate), jd)) throw std::runtime_error("bad ordinal date");
  return jd + dayFraction;
}

void Write(const std::string& path, const Spec& s) {
  Nc nc(path, true);
  // Without a day count the attribute is left out further down, but the generated series still
  // need a length and cover 3 days.
  const int days = s.numModelDays.value_or(3);
  const std::vector<MetRow> met = MetRows(s, days);
  const auto inflows = InflowRows(s, days);
  const auto withdrawals = WithdrawalRows(s, days);
  const auto destratRates = DestratRows(s, days);
  const auto streams = s.streams.size();
  const auto params = s.inflowLabels.size();
  const auto outlets = s.outletNames.size();
  const auto devices = s.deviceNames.size();
  std::vector<std::string> streamNames;
  for (const Stream& st : s.streams) streamNames.push_back(st.name);

  // Initial profile, parameters, configuration (createTRsim).
  const int profDim = nc.Dim("initprofNumProfilePoints", s.profile.size());
  nc.Var("initprofHeight", NC_FLOAT, {profDim});
  nc.Var("initprofTemperature", NC_FLOAT, {profDim});
  nc.Var("initprofSalinity", NC_FLOAT, {profDim});
  static const char* const kParamNames[] = {"tovralAeroMmtTranspCoeff",     "tovralMeanAlbedoOfWater",
                                            "tovralEmissivityOfWater",      "tovralCriticalWindSpeed",
                                            "tovralBubPlumeEntrainCoeff",   "tovralBuoyantPlumeEntrainCoeff",
                                            "tovralShearProdEffic",         "tovralPotEnMixingEffic",
                                            "tovralWindStirringEffic",      "tovralEffectiveSurfAreaCoeff",
                                            "tovralBBLDissipationCoeff",    "tovralVerticalMixCoeff"};
  // Stops at the shorter of the two lists, so a short params list leaves the trailing attributes
  // out.
  for (std::size_t k = 0; k < s.params.size() && k < std::size(kParamNames); ++k) {
    // Tests whether a value is present, not whether it is non-zero: a parameter of 0.0 is written,
    // an absent one leaves its attribute out of the file.
    if (s.params[k]) nc.Floats(G, kParamNames[k], {*s.params[k]});
  }
  if (s.outputTime) nc.Ints(G, "OutputTime", {*s.outputTime});
  // The variable has a fixed 100 slots whatever the number of selections; the count in use is a
  // separate attribute.
  const int selDim = nc.Dim("configOutputSelectionsSize", 100);
  nc.Var("configOutputSelections", NC_INT, {selDim});
  nc.Text(G, "configTitle", s.title);
  nc.Text(G, "configProject", "");
  nc.Text(G, "configOrganisation", "");
  nc.Text(G, "configInvestigators", "");
  nc.Text(G, "configGeneral", "");
  nc.Double(G, "configStartDate", s.startDate);
  if (s.numModelDays) nc.Ints(G, "configNumModelDays", {*s.numModelDays});
  nc.Ints(G, "configDoWaterQuality", {s.doWQ});
  nc.Ints(G, "configOutputTimeStep", {s.outputStride});
  nc.Floats(G, "configAbsorpCoeffs", {s.absorpCoeff});
  nc.Floats(G, "configMinLayerThickness", {s.minLayerThickness});
  nc.Floats(G, "configMaxLayerThickness", {s.maxLayerThickness});
  nc.Ints(G, "tovralSimulationTimeStep", {s.simTimeStep});
  if (s.numOutputSelections) {
    // The marker kCountOfSelections stores the true length of the list. Another number is stored
    // unchanged, so a test can make the count disagree with the selections.
    nc.Ints(G, "configNumOutputSelections",
            {*s.numOutputSelections == kCountOfSelections ? static_cast<int>(s.selections.size())
                                                          : *s.numOutputSelections});
  }
  if (s.doDestrat) nc.Ints(G, "configDoDestrat", {*s.doDestrat});
  if (s.destratOpPeriod) nc.Text(G, "destratOpPeriod", *s.destratOpPeriod);
  nc.Ints(G, "configDoNonNeutralAtmosCalc", {s.doNonNeutralAtmosCalc});
  nc.Ints(G, "tovralDisplayParam", {s.displayParam});
  nc.Floats(G, "configWindMult", {s.windMult});
  nc.Floats(G, "configBaseWindSpeed", {-9999.0F});
  nc.Ints(G, "configHighWindStartTime", {0});
  nc.Ints(G, "configHighWindStopTime", {0});
  nc.Ints(G, "tovralOutputAttempted", {s.outputAttempted});
  nc.Ints(G, "numProfsWritten", {s.numProfsWritten});

  // Morphometry.
  const int morphStreams = nc.Dim("morphNumStream", streams);
  // Sized by the elevations, whereas withdrawalNumOutlet is sized by the outlet names, so the two
  // outlet counts can be made to differ.
  const int morphOutlets = nc.Dim("morphNumOutlet", s.outletElevations.size());
  const int morphStg = nc.Dim("morphNumStg", s.stageElevations.size());
  const int nameLen = nc.Dim("morphLengthStreamName", kWord);
  nc.Floats(G, "tovralLakeLatitude", {s.latitude});
  if (s.elevation) nc.Floats(G, "tovralLakeElev", {*s.elevation});
  nc.Floats(G, "morphZeroHeightElevation", {s.zeroHtElevation});
  nc.Floats(G, "morphCrestElevation", {s.crestElevation});
  for (const char* name : {"morph_INFL_HT", "morph_HALF_ANG", "morph_BED_SLOPE", "morph_DragCoefficient"}) {
    nc.Var(name, NC_FLOAT, {morphStreams});
  }
  nc.Var("morphStreamName", NC_CHAR, {morphStreams, nameLen});
  // With no elevations the variable is absent, and the later PutFloats for it returns before
  // looking it up.
  if (!s.outletElevations.empty()) nc.Var("morph_ELEV", NC_FLOAT, {morphOutlets});
  nc.Var("morph_HEIGHT", NC_FLOAT, {morphStg});
  nc.Var("morph_AREA", NC_FLOAT, {morphStg});

  // Met.
  const int metDim = nc.Dim("metRows", met.size());
  nc.Ints(G, "metDataTYPE", {s.metDataType});
  nc.Ints(G, "numOfInputsPerDay", {s.inputsPerDay});
  nc.Text(G, "WindSpeedSensorHtTYPE", s.sensorType);
  nc.Floats(G, "WindSpeedSensorHt", {s.sensorHeight});
  nc.Var("met_DATE", NC_DOUBLE, {metDim});
  // The order must match the six values of a met row, as names and values are paired by index here
  // and in the value section.
  static const char* const kMetNames[] = {"met_SW",      "met_LW_related", "met_Tair",
                                          "met_Pvapour", "met_Uwind",      "met_RAIN"};
  for (const char* name : kMetNames) nc.Var(name, NC_FLOAT, {metDim});

  // Inflows.
  const int streamWord = nc.Dim("streamWordSize", kWord);
  // The length comes from the rows themselves, so a supplied series may be shorter or longer than
  // the number of model days.
  const int streamRows = nc.Dim("streamRows", inflows.size());
  const int streamDim = nc.Dim("streamNumStream", streams);
  const int paramDim = nc.Dim("streamNumParameter", params);
  nc.Ints(G, "num_of_stream", {static_cast<int>(streams)});
  if (!s.wqEnumerated.empty()) nc.Ints(G, "WQ_enumerated", s.wqEnumerated);
  nc.Var("streamName", NC_CHAR, {streamDim, streamWord});
  nc.Var("streamParameter", NC_CHAR, {paramDim, streamWord});
  nc.Var("stream_DATE", NC_DOUBLE, {streamRows});
  // Streams are numbered from 1 in the names: stream 0 with label VOL gives stream_1_VOL.
  // Definition and value loops both use this, so the names agree. Repeated labels would give one
  // name twice, which the library rejects.
  auto inflowName = [&](std::size_t stream, std::size_t param) {
    return "stream_" + std::to_string(stream + 1) + "_" + Trim(s.inflowLabels[param]);
  };
  for (std::size_t p = 0; p < params; ++p) {
    for (std::size_t st = 0; st < streams; ++st) nc.Var(inflowName(st, p), NC_FLOAT, {streamRows});
  }

  // Withdrawals.
  const int wdrRows = nc.Dim("withdrawalRows", withdrawals.size());
  const int wdrWord = nc.Dim("withdrawalWordSize", kWord);
  const int wdrOutlets = nc.Dim("withdrawalNumOutlet", outlets);
  nc.Ints(G, "withdrawal_num_outlet", {static_cast<int>(outlets)});
  nc.Var("withdrawal_DATE", NC_DOUBLE, {wdrRows});
  nc.Var("withdrawalOutletName", NC_CHAR, {wdrOutlets, wdrWord});
  for (const std::string& outlet : s.outletNames) nc.Var("withdrawal_" + Trim(outlet), NC_FLOAT, {wdrRows});

  // Destratification: the device attributes, and the series when there are devices.
  if (s.withDestrat) {
    nc.Ints(G, "destratNumOfDevices", {static_cast<int>(devices)});
    nc.Ints(G, "destratNumOfDiffusers", {static_cast<int>(s.diffuserHeights.size())});
    // The height and port lists go in together under the heights' test, while the column numbers
    // have their own, so a test can leave those out alone.
    if (!s.diffuserHeights.empty()) {
      nc.Floats(G, "destratHeightsOfDiffusers", s.diffuserHeights);
      nc.Ints(G, "destratNumOfDiffuserPorts", s.diffuserPorts);
    }
    if (!s.diffuserColNums.empty()) nc.Ints(G, "destratDiffuserColNums", s.diffuserColNums);
    nc.Ints(G, "destratNumOfImpellers", {static_cast<int>(s.impellerLengths.size())});
    if (!s.impellerLengths.empty()) {
      nc.Floats(G, "destratLengthsOfImpellers", s.impellerLengths);
      nc.Floats(G, "destratDiametersOfImpellers", s.impellerDiameters);
    }
    if (!s.impellerColNums.empty()) nc.Ints(G, "destratImpellerColNums", s.impellerColNums);
    if (devices > 0) {
      const int dWord = nc.Dim("destratWordSize", kWord);
      const int dRows = nc.Dim("destratRows", destratRates.size());
      // Shares its name with the attribute above; dimensions and attributes have separate name
      // spaces in NetCDF.
      const int dDevices = nc.Dim("destratNumOfDevices", devices);
      nc.Var("destrat_DATE", NC_DOUBLE, {dRows});
      nc.Var("destratDeviceName", NC_CHAR, {dDevices, dWord});
      for (const std::string& device : s.deviceNames) nc.Var("destrat_" + Trim(device), NC_FLOAT, {dRows});
    }
  }
  // Values can be written only after define mode ends, so new dimensions, variables or attributes
  // belong above this line.
  nc.EndDef();

  // Values.
  std::vector<float> heights, temps, sals;
  for (const ProfilePoint& p : s.profile) {
    heights.push_back(p.height);
    temps.push_back(p.temperature);
    sals.push_back(p.salinityPsu);
  }
  nc.PutFloats("initprofHeight", heights);
  nc.PutFloats("initprofTemperature", temps);
  nc.PutFloats("initprofSalinity", sals);
  // PutInts writes the full variable, so the buffer needs 100 elements. Unused slots hold the
  // library's fill value for integers, and selections beyond the hundredth are dropped.
  std::vector<int> selections(100, NC_FILL_INT);
  for (std::size_t k = 0; k < s.selections.size() && k < 100; ++k) selections[k] = s.selections[k];
  nc.PutInts("configOutputSelections", selections);

  std::vector<float> inflHt, halfAng, bedSlope, drag;
  for (const Stream& st : s.streams) {
    inflHt.push_back(st.inflowHt);
    halfAng.push_back(st.halfAngle);
    bedSlope.push_back(st.bedSlope);
    drag.push_back(st.dragCoeff);
  }
  nc.PutFloats("morph_INFL_HT", inflHt);
  nc.PutFloats("morph_HALF_ANG", halfAng);
  nc.PutFloats("morph_BED_SLOPE", bedSlope);
  nc.PutFloats("morph_DragCoefficient", drag);
  nc.PutNames("morphStreamName", streamNames);
  nc.PutFloats("morph_ELEV", s.outletElevations);
  nc.PutFloats("morph_HEIGHT", s.stageElevations);
  // The areas must be as many as the stage elevations, because those set the length of
  // morphNumStg.
  nc.PutFloats("morph_AREA", s.stageAreas);

  std::vector<double> metDates;
  for (const MetRow& row : met) metDates.push_back(row.julianDay);
  nc.PutDoubles("met_DATE", metDates);
  for (std::size_t k = 0; k < 6; ++k) {
    std::vector<float> values;
    for (const MetRow& row : met) values.push_back(row.values[k]);
    nc.PutFloats(kMetNames[k], values);
  }

  nc.PutNames("streamName", streamNames);
  nc.PutNames("streamParameter", s.inflowLabels);
  nc.PutDoubles("stream_DATE", Dates(s.startDate, inflows.size(), 1));
  for (std::size_t p = 0; p < params; ++p) {
    for (std::size_t st = 0; st < streams; ++st) {
      std::vector<float> values;
      // Turns rows into one column per stream and parameter. The indexing is unchecked, so
      // supplied rows need an entry for each stream and, within it, for each label.
      for (const auto& row : inflows) values.push_back(row[st][p]);
      nc.PutFloats(inflowName(st, p), values);
    }
  }

  // Inflow, withdrawal and destratification dates step by one day whatever inputsPerDay says; the
  // met dates come from their rows instead.
  nc.PutDoubles("withdrawal_DATE", Dates(s.startDate, withdrawals.size(), 1));
  nc.PutNames("withdrawalOutletName", s.outletNames);
  for (std::size_t o = 0; o < outlets; ++o) {
    std::vector<float> values;
    for (const auto& row : withdrawals) values.push_back(row[o]);
    nc.PutFloats("withdrawal_" + Trim(s.outletNames[o]), values);
  }

  // Must stay the same condition as in the definitions, or the name lookups here would fail.
  if (s.withDestrat && devices > 0) {
    nc.PutDoubles("destrat_DATE", Dates(s.startDate, destratRates.size(), 1));
    nc.PutNames("destratDeviceName", s.deviceNames);
    for (std::size_t d = 0; d < devices; ++d) {
      std::vector<float> values;
      for (const auto& row : destratRates) values.push_back(row[d]);
      nc.PutFloats("destrat_" + Trim(s.deviceNames[d]), values);
    }
  }
}

// Throws if the attribute is not there, so a misspelt name cannot pass as a deletion.
void DeleteGlobal(const std::string& path, const std::string& name) {
  Nc nc(path, false);
  nc.Redef();
  Check(nc_del_att(nc.id(), G, name.c_str()), name);
}

void PutGlobalInt(const std::string& path, const std::string& name, int value) { PutGlobalInts(path, name, {value}); }

// An existing attribute is replaced together with its type and length, so this can also turn a
// float attribute into an integer one or a single value into a list.
void PutGlobalInts(const std::string& path, const std::string& name, const std::vector<int>& values) {
  Nc nc(path, false);
  nc.Redef();
  nc.Ints(G, name, values);
}

void PutGlobalFloat(const std::string& path, const std::string& name, float value) {
  PutGlobalFloats(path, name, {value});
}

void PutGlobalFloats(const std::string& path, const std::string& name, const std::vector<float>& values) {
  Nc nc(path, false);
  nc.Redef();
  nc.Floats(G, name, values);
}

void PutGlobalDouble(const std::string& path, const std::string& name, double value) {
  Nc nc(path, false);
  nc.Redef();
  nc.Double(G, name, value);
}

void PutGlobalText(const std::string& path, const std::string& name, const std::string& value) {
  Nc nc(path, false);
  nc.Redef();
  nc.Text(G, name, value);
}

// The values and dimensions stay in place; a reader that looks for the old name no longer finds
// the variable.
void RenameVar(const std::string& path, const std::string& from, const std::string& to) {
  Nc nc(path, false);
  nc.Redef();
  Check(nc_rename_var(nc.id(), nc.VarId(from), to.c_str()), from);
}

void RenameDim(const std::string& path, const std::string& from, const std::string& to) {
  Nc nc(path, false);
  nc.Redef();
  int dim = -1;
  Check(nc_inq_dimid(nc.id(), from.c_str(), &dim), from);
  Check(nc_rename_dim(nc.id(), dim, to.c_str()), from);
}

// Stays in data mode, as values cannot be written in define mode. One index is passed, so the
// variable must have one dimension; an index past a fixed length is refused by the library and
// thrown.
void PutFloatAt(const std::string& path, const std::string& var, int index, float value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_float(nc.id(), nc.VarId(var), &at, &value), var);
}

void PutDoubleAt(const std::string& path, const std::string& var, int index, double value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_double(nc.id(), nc.VarId(var), &at, &value), var);
}

// The library converts the value to the variable's stored numeric type, so the type in this
// function's name is that of the argument.
void PutIntAt(const std::string& path, const std::string& var, int index, int value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_int(nc.id(), nc.VarId(var), &at, &value), var);
}

}  // namespace simfixture
