/*
 * Turns a Spec into a NetCDF file. Writer keeps the file in define mode while WriteSimFile adds
 * attributes, dimensions and variables; the variables' data wait in Writer::pending until Finish
 * ends define mode, writes them and closes the file. Lists of records such as streams, profile
 * points and met rows become one variable per field. Empty met, inflow and withdrawal series are
 * replaced by generated rows, one per model day. Library errors end the write with
 * std::runtime_error.
 */
#include "simfixture.hpp"

#include <netcdf.h>

#include <cstddef>
#include <stdexcept>

#include "common/zltmethods.hpp"

namespace simfixture {

namespace {

// Width of a name row. It sizes the three word dimensions and the padding in Names, which have to
// agree because nc_put_var_text reads rows times 64 characters from the buffer.
constexpr std::size_t kWord = 64;

// Turns a NetCDF status into an exception, so a fixture that cannot be written stops at once, with
// the item being written in front of the library's text.
void Check(int status, const std::string& what) {
  if (status != NC_NOERR) throw std::runtime_error(what + ": " + nc_strerror(status));
}

// Owns the NetCDF id from creation to close. Attributes, Dim and Var have to come before Finish,
// which closes the file and sets the id to -1.
class Writer {
 public:
  explicit Writer(const std::string& path) { Check(nc_create(path.c_str(), NC_CLOBBER, &id_), "create " + path); }
  // Closes the file when an exception leaves WriteSimFile before Finish is done. The status is
  // dropped, since throwing during unwinding would end the program.
  ~Writer() {
    if (id_ >= 0) nc_close(id_);
  }
  int id() const { return id_; }

  void Int(const std::string& name, int v) { Check(nc_put_att_int(id_, NC_GLOBAL, name.c_str(), NC_INT, 1, &v), name); }
  void Ints(const std::string& name, const std::vector<int>& v) {
    Check(nc_put_att_int(id_, NC_GLOBAL, name.c_str(), NC_INT, v.size(), v.data()), name);
  }
  void Real(const std::string& name, float v) {
    Check(nc_put_att_float(id_, NC_GLOBAL, name.c_str(), NC_FLOAT, 1, &v), name);
  }
  void Reals(const std::string& name, const std::vector<float>& v) {
    Check(nc_put_att_float(id_, NC_GLOBAL, name.c_str(), NC_FLOAT, v.size(), v.data()), name);
  }
  void Double(const std::string& name, double v) {
    Check(nc_put_att_double(id_, NC_GLOBAL, name.c_str(), NC_DOUBLE, 1, &v), name);
  }
  void Text(const std::string& name, const std::string& v) {
    Check(nc_put_att_text(id_, NC_GLOBAL, name.c_str(), v.size(), v.c_str()), name);
  }
  // A length of 0 equals NC_UNLIMITED, so an empty list defines a record dimension, not one of
  // size zero; the classic format allows a single such dimension per file.
  int Dim(const std::string& name, std::size_t len) {
    int d = -1;
    Check(nc_def_dim(id_, name.c_str(), len, &d), name);
    return d;
  }
  int Var(const std::string& name, nc_type type, std::vector<int> dims) {
    int v = -1;
    Check(nc_def_var(id_, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &v), name);
    return v;
  }

  // Data to write once define mode ends.
  struct Pending {
    // Id returned by Var. Of the four buffers below, the helper methods fill one per entry, and
    // Finish writes those that are not empty.
    int var;
    std::vector<float> f;
    std::vector<double> d;
    std::vector<int> i;
    std::string text;  // rows of kWord characters
  };
  std::vector<Pending> pending;

  void Floats(int var, std::vector<float> v) { pending.push_back({var, std::move(v), {}, {}, {}}); }
  void Doubles(int var, std::vector<double> v) { pending.push_back({var, {}, std::move(v), {}, {}}); }
  void IntVar(int var, std::vector<int> v) { pending.push_back({var, {}, {}, std::move(v), {}}); }
  // Joins the names into one block of fixed rows. Each is padded with blanks to 64 characters, so
  // Creek gets 59 blanks, and a longer name is cut to 64.
  void Names(int var, const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) {
      std::string padded = n;
      padded.resize(kWord, ' ');
      text += padded;
    }
    pending.push_back({var, {}, {}, {}, text});
  }

  // nc_enddef comes first because the classic format refuses variable data in define mode.
  // nc_put_var_* writes a whole variable, so each buffer must hold as many values as the product
  // of its dimensions; a shorter one would be read past its end.
  void Finish() {
    Check(nc_enddef(id_), "enddef");
    for (const auto& p : pending) {
      if (!p.f.empty()) Check(nc_put_var_float(id_, p.var, p.f.data()), "put float");
      if (!p.d.empty()) Check(nc_put_var_double(id_, p.var, p.d.data()), "put double");
      if (!p.i.empty()) Check(nc_put_var_int(id_, p.var, p.i.data()), "put int");
      if (!p.text.empty()) Check(nc_put_var_text(id_, p.var, p.text.c_str()), "put text");
    }
    Check(nc_close(id_), "close");
    id_ = -1;
  }

 private:
  int id_ = -1;
};

// Drops trailing blanks only, so that a label given in padded form does not carry them into a
// variable name. A string of blanks gives an empty string.
std::string Trim(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

// The conversion reports a date it cannot take by returning false, which becomes an exception
// here.
double JulianDay(int ordDate, double dayFraction) {
  double jd = 0.0;
  if (!zltmethods::JDnumFROMOrdDate(static_cast<double>(ordDate), jd)) throw std::runtime_error("bad ordinal date");
  return jd + dayFraction;
}

// Makes the definitions first and leaves the data to Finish. Values are written without
// cross-checks, so a test can describe an inconsistent file, for instance a selection count that
// differs from the list.
void WriteSimFile(const std::string& path, const Spec& s) {
  Writer w(path);
  // Length of the generated series only. Without numModelDays the attribute stays out of the file,
  // but the default series still get 3 rows.
  const int days = s.numModelDays.value_or(3);

  // progress attributes
  w.Int("tovralOutputAttempted", 0);
  w.Int("numProfsWritten", 0);

  // configuration
  w.Text("configTitle", "Set-up test");
  w.Text("configProject", "Lake model");
  w.Text("configOrganisation", "Tests");
  w.Text("configInvestigators", "nobody");
  w.Text("configGeneral", "fixture");
  w.Double("configStartDate", JulianDay(s.startDate));
  if (s.numModelDays) w.Int("configNumModelDays", *s.numModelDays);
  w.Int("configOutputTimeStep", s.outputStride);
  w.Int("configDoWaterQuality", s.doWQ);
  if (s.numOutputSelections) w.Int("configNumOutputSelections", *s.numOutputSelections);
  const int selDim = w.Dim("configOutputSelectionsSize", 100);
  // The variable has a fixed 100 slots. The defaults give 2, 1 and then 98 zeros; entries beyond
  // the hundredth are dropped.
  std::vector<int> selections(100, 0);
  for (std::size_t i = 0; i < s.selections.size() && i < 100; ++i) selections[i] = s.selections[i];
  w.IntVar(w.Var("configOutputSelections", NC_INT, {selDim}), selections);
  w.Real("tovralLakeLatitude", s.latitude);
  if (s.elevation) w.Real("tovralLakeElev", *s.elevation);
  w.Real("configWindMult", s.windMult);
  w.Real("configAbsorpCoeffs", s.absorpCoeff);
  w.Real("configMinLayerThickness", s.minLayerThickness);
  w.Real("configMaxLayerThickness", s.maxLayerThickness);
  w.Int("tovralDisplayParam", s.displayParam);
  w.Int("tovralSimulationTimeStep", s.simTimeStep);
  w.Int("numOfInputsPerDay", s.inputsPerDay);
  if (s.doDestrat) w.Int("configDoDestrat", *s.doDestrat);
  if (s.destratOpPeriod) w.Text("destratOpPeriod", *s.destratOpPeriod);
  w.Int("configDoNonNeutralAtmosCalc", s.doNonNeutralAtmosCalc);

  // morphometry
  const int wordDim = w.Dim("wordSize", kWord);
  const int nStreams = static_cast<int>(s.streams.size());
  const int streamDim = w.Dim("streamNumStream", s.streams.size());
  std::vector<float> inflHt, halfAng, bedSlope, drag;
  std::vector<std::string> streamNames;
  for (const auto& st : s.streams) {
    inflHt.push_back(st.inflowHt);
    halfAng.push_back(st.halfAngle);
    bedSlope.push_back(st.bedSlope);
    drag.push_back(st.dragCoeff);
    streamNames.push_back(st.name);
  }
  w.Floats(w.Var("morph_INFL_HT", NC_FLOAT, {streamDim}), inflHt);
  w.Floats(w.Var("morph_HALF_ANG", NC_FLOAT, {streamDim}), halfAng);
  w.Floats(w.Var("morph_BED_SLOPE", NC_FLOAT, {streamDim}), bedSlope);
  w.Floats(w.Var("morph_DragCoefficient", NC_FLOAT, {streamDim}), drag);
  w.Names(w.Var("morphStreamName", NC_CHAR, {streamDim, wordDim}), streamNames);
  w.Real("morphZeroHeightElevation", s.zeroHtElevation);
  w.Real("morphCrestElevation", s.crestElevation);
  const int outletDim = w.Dim("morphNumOutlet", s.outletElevations.size());
  if (!s.outletElevations.empty()) w.Floats(w.Var("morph_ELEV", NC_FLOAT, {outletDim}), s.outletElevations);
  const int stgDim = w.Dim("morphNumStg", s.stageElevations.size());
  // Both variables share the dimension sized by stageElevations, so stageAreas needs the same
  // number of entries.
  w.Floats(w.Var("morph_HEIGHT", NC_FLOAT, {stgDim}), s.stageElevations);
  w.Floats(w.Var("morph_AREA", NC_FLOAT, {stgDim}), s.stageAreas);

  // initial profile
  const int profDim = w.Dim("initprofNumProfilePoints", s.profile.size());
  std::vector<float> h, t, sal;
  for (const auto& p : s.profile) {
    h.push_back(p.height);
    t.push_back(p.temperature);
    sal.push_back(p.salinityPsu);
  }
  w.Floats(w.Var("initprofHeight", NC_FLOAT, {profDim}), h);
  w.Floats(w.Var("initprofTemperature", NC_FLOAT, {profDim}), t);
  w.Floats(w.Var("initprofSalinity", NC_FLOAT, {profDim}), sal);

  // met description
  w.Int("metDataTYPE", s.metDataType);
  w.Text("WindSpeedSensorHtTYPE", s.sensorType);
  w.Real("WindSpeedSensorHt", s.sensorHeight);

  // destratification devices
  w.Int("destratNumOfDevices", static_cast<int>(s.deviceNames.size()));
  w.Int("destratNumOfDiffusers", static_cast<int>(s.diffuserHeights.size()));
  w.Int("destratNumOfImpellers", static_cast<int>(s.impellerLengths.size()));
  if (!s.diffuserHeights.empty()) {
    w.Reals("destratHeightsOfDiffusers", s.diffuserHeights);
    w.Ints("destratNumOfDiffuserPorts", s.diffuserPorts);
  }
  if (!s.impellerLengths.empty()) {
    w.Reals("destratLengthsOfImpellers", s.impellerLengths);
    w.Reals("destratDiametersOfImpellers", s.impellerDiameters);
  }
  if (!s.diffuserColNums.empty()) w.Ints("destratDiffuserColNums", s.diffuserColNums);
  if (!s.impellerColNums.empty()) w.Ints("destratImpellerColNums", s.impellerColNums);

  // model parameters
  static const char* kParamNames[] = {"tovralAeroMmtTranspCoeff",     "tovralMeanAlbedoOfWater",
                                      "tovralEmissivityOfWater",      "tovralCriticalWindSpeed",
                                      "tovralBubPlumeEntrainCoeff",   "tovralBuoyantPlumeEntrainCoeff",
                                      "tovralShearProdEffic",         "tovralPotEnMixingEffic",
                                      "tovralWindStirringEffic",      "tovralEffectiveSurfAreaCoeff",
                                      "tovralBBLDissipationCoeff",    "tovralVerticalMixCoeff"};
  // Pairs values and names by position: params[10] is tovralBBLDissipationCoeff. An entry set to
  // std::nullopt leaves its attribute out, and a shorter list leaves out the tail.
  for (std::size_t i = 0; i < s.params.size() && i < std::size(kParamNames); ++i) {
    if (s.params[i]) w.Real(kParamNames[i], *s.params[i]);
  }
  if (s.outputTime) w.Int("OutputTime", *s.outputTime);

  // met series
  std::vector<MetRow> met = s.met;
  // Default met rows fall at midnight. SW and Tair rise by 1 a day (200, 201, 202 and 15, 16, 17),
  // which tells the days apart; the other four values stay constant.
  if (met.empty()) {
    for (int d = 0; d < days; ++d) {
      // The offset is added to the ordinal date as a plain integer, so a run has to end in the
      // year it starts in.
      MetRow row{s.startDate + d, 0.0, {200.0f + d, 300.0f, 15.0f + d, 12.0f, 3.0f, 0.0f}};
      met.push_back(row);
    }
  }
  const int metDim = w.Dim("metRows", met.size());
  std::vector<double> metDates;
  // Six columns in the order of MetRow::values; kMetNames below must keep that order.
  std::vector<std::vector<float>> metCols(6);
  for (const auto& row : met) {
    metDates.push_back(JulianDay(row.ordDate, row.dayFraction));
    for (int k = 0; k < 6; ++k) metCols[k].push_back(row.values[k]);
  }
  w.Doubles(w.Var("met_DATE", NC_DOUBLE, {metDim}), metDates);
  static const char* kMetNames[] = {"met_SW", "met_LW_related", "met_Tair", "met_Pvapour", "met_Uwind", "met_RAIN"};
  for (int k = 0; k < 6; ++k) w.Floats(w.Var(kMetNames[k], NC_FLOAT, {metDim}), metCols[k]);

  // inflow series
  auto inflows = s.inflows;
  const std::size_t nParams = s.inflowLabels.size();
  // Default inflows encode their own place: 100 per day, 10 per stream and 1 per parameter. The
  // third day, second stream and third parameter give 300 + 10 + 2 = 312. The values stay distinct
  // up to ten streams and ten parameters.
  if (inflows.empty()) {
    for (int d = 0; d < days; ++d) {
      std::vector<std::vector<float>> row;
      for (int st = 0; st < nStreams; ++st) {
        std::vector<float> v(nParams, 0.0f);
        for (std::size_t p = 0; p < nParams; ++p) v[p] = 100.0f * (d + 1) + 10.0f * st + static_cast<float>(p);
        row.push_back(v);
      }
      inflows.push_back(row);
    }
  }
  const int inflowRowDim = w.Dim("streamRows", inflows.size());
  const int paramDim = w.Dim("streamNumParameter", nParams);
  w.Names(w.Var("streamParameter", NC_CHAR, {paramDim, wordDim}), s.inflowLabels);
  std::vector<double> inflowDates;
  for (std::size_t r = 0; r < inflows.size(); ++r) inflowDates.push_back(JulianDay(s.startDate + static_cast<int>(r)));
  w.Doubles(w.Var("stream_DATE", NC_DOUBLE, {inflowRowDim}), inflowDates);
  // Streams are numbered from 1 in the variable names, giving stream_1_VOL for the default. Rows
  // supplied by a test need a value for each stream and label, as row[st][p] is not range-checked.
  for (int st = 0; st < nStreams; ++st) {
    for (std::size_t p = 0; p < nParams; ++p) {
      std::vector<float> col;
      for (const auto& row : inflows) col.push_back(row[st][p]);
      w.Floats(w.Var("stream_" + std::to_string(st + 1) + "_" + Trim(s.inflowLabels[p]), NC_FLOAT, {inflowRowDim}),
               col);
    }
  }
  if (!s.wqEnumerated.empty()) w.Ints("WQ_enumerated", s.wqEnumerated);

  // withdrawal series
  const int nOutlets = static_cast<int>(s.outletNames.size());
  w.Int("withdrawal_num_outlet", nOutlets);
  auto withdrawals = s.withdrawals;
  if (withdrawals.empty()) {
    for (int d = 0; d < days; ++d) withdrawals.push_back(std::vector<float>(nOutlets, 50.0f * (d + 1)));
  }
  const int wOutletDim = w.Dim("withdrawalNumOutlet", nOutlets);
  const int wRowDim = w.Dim("withdrawalRows", withdrawals.size());
  const int wWordDim = w.Dim("withdrawalWordSize", kWord);
  w.Names(w.Var("withdrawalOutletName", NC_CHAR, {wOutletDim, wWordDim}), s.outletNames);
  std::vector<double> wDates;
  for (std::size_t r = 0; r < withdrawals.size(); ++r) wDates.push_back(JulianDay(s.startDate + static_cast<int>(r)));
  w.Doubles(w.Var("withdrawal_DATE", NC_DOUBLE, {wRowDim}), wDates);
  for (int o = 0; o < nOutlets; ++o) {
    std::vector<float> col;
    for (const auto& row : withdrawals) col.push_back(row[o]);
    w.Floats(w.Var("withdrawal_" + Trim(s.outletNames[o]), NC_FLOAT, {wRowDim}), col);
  }

  // destratification series
  if (!s.deviceNames.empty()) {
    const int nDev = static_cast<int>(s.deviceNames.size());
    const int dRowDim = w.Dim("destratRows", s.destratRates.size());
    const int dDevDim = w.Dim("destratNumDevice", nDev);
    const int dWordDim = w.Dim("destratWordSize", kWord);
    w.Names(w.Var("destratDeviceName", NC_CHAR, {dDevDim, dWordDim}), s.deviceNames);
    std::vector<double> dDates;
    for (std::size_t r = 0; r < s.destratRates.size(); ++r) {
      dDates.push_back(JulianDay(s.startDate + static_cast<int>(r)));
    }
    w.Doubles(w.Var("destrat_DATE", NC_DOUBLE, {dRowDim}), dDates);
    for (int k = 0; k < nDev; ++k) {
      std::vector<float> col;
      for (const auto& row : s.destratRates) col.push_back(row[k]);
      w.Floats(w.Var("destrat_" + Trim(s.deviceNames[k]), NC_FLOAT, {dRowDim}), col);
    }
  }
  // Without this call the destructor would close a file that has its definitions but none of the
  // queued data.
  w.Finish();
}

}  // namespace simfixture
