/*
 * Builds a complete netCDF input file from a Spec and then lets a test alter single items of it.
 * Write declares the dimensions, variables and attributes first, leaves define mode once, and then
 * fills in the data. The numbers in the forcing series come from small formulas, which tests call
 * again to work out what a reader should return. The editing functions each open the file anew and
 * close it on return, so an edit is on disk before the next step opens the file. A failed netCDF
 * call, other than the closing one, ends in a std::runtime_error.
 */
#include "simfixture.hpp"

#include <netcdf.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace simfixture {

namespace {

// Turns a netCDF status into an exception; what names the item being handled, so the text of a
// failed test shows which one it was.
void Check(int status, const std::string& what) {
  if (status != NC_NOERR) throw std::runtime_error("fixture: " + what + ": " + nc_strerror(status));
}

// An open file, closed on every path.
class Nc {
 public:
  // Creating replaces an existing file and starts in define mode; opening starts in data mode, so
  // changes to the structure need Redef first. If this throws, the destructor does not run, and
  // there is no open id to close.
  Nc(const std::string& path, bool create) {
    Check(create ? nc_create(path.c_str(), NC_CLOBBER, &id_) : nc_open(path.c_str(), NC_WRITE, &id_), path);
  }
  // nc_close also ends define mode, which is why the editing functions below can return without
  // calling EndDef.
  ~Nc() { nc_close(id_); }
  // A copy would hold the same id, and the file would be closed twice.
  Nc(const Nc&) = delete;
  Nc& operator=(const Nc&) = delete;
  int id() const { return id_; }
  void Redef() { Check(nc_redef(id_), "redef"); }
  void EndDef() { Check(nc_enddef(id_), "enddef"); }

  // netCDF takes a length of 0 as NC_UNLIMITED, so an empty list gives a record dimension that has
  // no records yet, not a fixed one of size zero.
  int Dim(const std::string& name, std::size_t length) {
    int dim = -1;
    Check(nc_def_dim(id_, name.c_str(), length, &dim), name);
    return dim;
  }
  // Dimension ids go slowest first: {rows, 64} makes a table whose rows are names of 64
  // characters.
  int Var(const std::string& name, nc_type type, std::vector<int> dims) {
    int var = -1;
    Check(nc_def_var(id_, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &var), name);
    return var;
  }
  // The length is passed explicitly, so no terminating zero is stored and an empty string gives an
  // attribute of length 0.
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
  // Writes the whole variable. nc_put_var_float takes its count from the dimensions and not from
  // the vector, so values must hold one entry per element. An empty vector returns before the
  // lookup and leaves the variable unwritten.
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
  // Rows of a [rows][64] char variable.
  void PutNames(const std::string& name, const std::vector<std::string>& rows) {
    if (rows.empty()) return;
    std::string buffer;
    for (const std::string& row : rows) {
      std::string padded = row;
      // Blanks fill the row, not zeros: S1 is stored with 62 blanks after it. A name longer than
      // 64 is cut, which keeps the later rows aligned.
      padded.resize(64, ' ');
      buffer += padded;
    }
    Check(nc_put_var_text(id_, VarId(name), buffer.data()), name);
  }
  // Throws when the name is unknown, so a mistyped variable in a test stops at once.
  int VarId(const std::string& name) {
    int var = -1;
    Check(nc_inq_varid(id_, name.c_str(), &var), name);
    return var;
  }

 private:
  int id_ = -1;
};

constexpr int G = NC_GLOBAL;

// Row r lies r / perDay days after start. The cast keeps the fraction: with perDay 2 the offsets
// are 0, 0.5, 1 and 1.5, while integer division would put two rows on the same instant.
std::vector<double> Dates(double start, int rows, int perDay) {
  std::vector<double> dates;
  for (int r = 0; r < rows; ++r) dates.push_back(start + static_cast<double>(r) / perDay);
  return dates;
}

}  // namespace

// Parameter and row are zero-based: MetValue(2, 3) is 303. Values stay distinct between parameters
// as long as there are at most 100 rows.
float MetValue(int param, int row) { return 100.0F * static_cast<float>(param + 1) + static_cast<float>(row); }
// InflowValue(1, 3, 1) is 2000 + 30 + 1 = 2031. From row 10 on, a value equals one of the next
// parameter, so longer series no longer tell the columns apart.
float InflowValue(int stream, int param, int row) {
  return 1000.0F * static_cast<float>(stream + 1) + 10.0F * static_cast<float>(param) + static_cast<float>(row);
}
// WithdrawalValue(1, 1) is 21; outlets stay distinct for up to 10 rows.
float WithdrawalValue(int outlet, int row) { return 10.0F * static_cast<float>(outlet + 1) + static_cast<float>(row); }
// Device 0 gives 1, 1.5, 2 and so on. Its row 2 equals row 0 of device 1, so only the first two
// rows tell neighbouring devices apart. Halves are exact in a float, which permits comparison with
// ==.
float DestratValue(int device, int row) { return static_cast<float>(device + 1) + 0.5F * static_cast<float>(row); }

// The lists in the Spec that describe the same thing must agree in length, such as the profile
// heights, temperatures and salinities, since each is written against a dimension sized from just
// one of them.
void Write(const std::string& path, const Spec& s) {
  Nc nc(path, true);
  const int days = s.numModelDays;
  // Met data has inputsPerDay rows a day, while inflows, withdrawals and destratification have
  // one: 2 days of 2 inputs give 4 met rows and 2 of the others.
  const int metRows = days * s.inputsPerDay;
  const auto streams = static_cast<int>(s.streamNames.size());
  const auto params = static_cast<int>(s.inflowLabels.size());
  const auto outlets = static_cast<int>(s.outletNames.size());
  const auto devices = static_cast<int>(s.deviceNames.size());

  // Initial profile, parameters, configuration (createTRsim).
  const int profDim = nc.Dim("initprofNumProfilePoints", s.profHeights.size());
  nc.Var("initprofHeight", NC_FLOAT, {profDim});
  nc.Var("initprofTemperature", NC_FLOAT, {profDim});
  nc.Var("initprofSalinity", NC_FLOAT, {profDim});
  const char* paramNames[] = {"tovralAeroMmtTranspCoeff",
                              "tovralMeanAlbedoOfWater",
                              "tovralEmissivityOfWater",
                              "tovralCriticalWindSpeed",
                              "OutputTime",
                              "tovralBubPlumeEntrainCoeff",
                              "tovralBuoyantPlumeEntrainCoeff",
                              "tovralShearProdEffic",
                              "tovralPotEnMixingEffic",
                              "tovralWindStirringEffic",
                              "tovralEffectiveSurfAreaCoeff",
                              "tovralBBLDissipationCoeff",
                              "tovralVerticalMixCoeff"};
  for (std::size_t k = 0; k < 13; ++k) {
    // OutputTime is the one integer here and comes from its own field. Slot 4 of s.params is
    // passed over, not removed, so params[5] still belongs to the sixth name, and s.params needs
    // 13 entries.
    if (k == 4) {
      nc.Ints(G, paramNames[k], {s.outputTime});
    } else {
      nc.Floats(G, paramNames[k], {s.params[k]});
    }
  }
  // The size is fixed at 100 however many selections there are; the number in use is stored apart,
  // in configNumOutputSelections.
  const int selDim = nc.Dim("configOutputSelectionsSize", 100);
  nc.Var("configOutputSelections", NC_INT, {selDim});
  nc.Text(G, "configTitle", s.title);
  nc.Text(G, "configProject", "");
  nc.Text(G, "configOrganisation", "");
  nc.Text(G, "configInvestigators", "");
  nc.Text(G, "configGeneral", "");
  nc.Double(G, "configStartDate", s.startDate);
  nc.Ints(G, "configNumModelDays", {s.numModelDays});
  nc.Ints(G, "configDoWaterQuality", {s.doWaterQuality});
  nc.Ints(G, "configOutputTimeStep", {s.outputTimeStep});
  nc.Floats(G, "configAbsorpCoeffs", {s.absorpCoeff});
  nc.Floats(G, "configMinLayerThickness", {s.minLayerThickness});
  nc.Floats(G, "configMaxLayerThickness", {s.maxLayerThickness});
  nc.Ints(G, "tovralSimulationTimeStep", {s.simTimeStep});
  // A negative numOutputSelections means the real size of the list. Zero or more is written as it
  // stands, so a test can make the count disagree with the list.
  nc.Ints(G, "configNumOutputSelections",
          {s.numOutputSelections >= 0 ? s.numOutputSelections : static_cast<int>(s.selections.size())});
  nc.Ints(G, "configDoDestrat", {s.doDestrat});
  nc.Text(G, "destratOpPeriod", s.opPeriod);
  nc.Ints(G, "configDoNonNeutralAtmosCalc", {s.doNonNeutralAtmosCalc});
  nc.Ints(G, "tovralDisplayParam", {s.displayParam});
  nc.Floats(G, "configWindMult", {s.windMult});
  nc.Floats(G, "configBaseWindSpeed", {-9999.0F});
  nc.Ints(G, "configHighWindStartTime", {0});
  nc.Ints(G, "configHighWindStopTime", {0});
  nc.Ints(G, "tovralOutputAttempted", {s.outputAttempted});
  nc.Ints(G, "numProfsWritten", {s.numProfsWritten});

  // Morphometry.
  const int morphStreams = nc.Dim("morphNumStream", s.streamNames.size());
  // Sized from the elevations, whereas withdrawalNumOutlet below is sized from the outlet names,
  // so the two outlet counts can be set apart.
  const int morphOutlets = nc.Dim("morphNumOutlet", s.outletElevs.size());
  const int morphStg = nc.Dim("morphNumStg", s.stageHeights.size());
  // Must stay 64, as must the other word sizes below, because PutNames writes rows of exactly that
  // width.
  const int nameLen = nc.Dim("morphLengthStreamName", 64);
  nc.Floats(G, "tovralLakeLatitude", {s.latitude});
  nc.Floats(G, "tovralLakeElev", {s.lakeElev});
  nc.Floats(G, "morphZeroHeightElevation", {s.zeroHtElev});
  nc.Floats(G, "morphCrestElevation", {s.crestElev});
  for (const char* name : {"morph_INFL_HT", "morph_HALF_ANG", "morph_BED_SLOPE", "morph_DragCoefficient"}) {
    nc.Var(name, NC_FLOAT, {morphStreams});
  }
  nc.Var("morphStreamName", NC_CHAR, {morphStreams, nameLen});
  nc.Var("morph_ELEV", NC_FLOAT, {morphOutlets});
  nc.Var("morph_HEIGHT", NC_FLOAT, {morphStg});
  nc.Var("morph_AREA", NC_FLOAT, {morphStg});

  // Met.
  const int metDim = nc.Dim("metRows", static_cast<std::size_t>(metRows));
  nc.Ints(G, "metDataTYPE", {s.metDataType});
  nc.Ints(G, "numOfInputsPerDay", {s.inputsPerDay});
  nc.Text(G, "WindSpeedSensorHtTYPE", s.windSensorType);
  nc.Floats(G, "WindSpeedSensorHt", {s.windSensorHt});
  nc.Var("met_DATE", NC_DOUBLE, {metDim});
  const char* metNames[] = {"met_SW", "met_LW_related", "met_Tair", "met_Pvapour", "met_Uwind", "met_RAIN"};
  for (const char* name : metNames) nc.Var(name, NC_FLOAT, {metDim});

  // Inflows.
  const int streamWord = nc.Dim("streamWordSize", 64);
  const int streamRows = nc.Dim("streamRows", static_cast<std::size_t>(days));
  const int streamDim = nc.Dim("streamNumStream", static_cast<std::size_t>(streams));
  const int paramDim = nc.Dim("streamNumParameter", static_cast<std::size_t>(params));
  // The count is stored twice, as a dimension and as this attribute, and the attribute can be
  // edited later without touching the dimension.
  nc.Ints(G, "num_of_stream", {streams});
  nc.Ints(G, "WQ_enumerated", s.wqEnumerated);
  nc.Var("streamName", NC_CHAR, {streamDim, streamWord});
  nc.Var("streamParameter", NC_CHAR, {paramDim, streamWord});
  nc.Var("stream_DATE", NC_DOUBLE, {streamRows});
  // Both arguments are zero-based while the name counts streams from 1 without padding: (1, 1)
  // gives stream_2_TEMP when the second label is TEMP. The same function serves definition and
  // filling, so the names cannot drift apart.
  auto inflowName = [&](int stream, int param) {
    return "stream_" + std::to_string(stream + 1) + "_" + s.inflowLabels[static_cast<std::size_t>(param)];
  };
  for (int p = 0; p < params; ++p) {
    for (int st = 0; st < streams; ++st) nc.Var(inflowName(st, p), NC_FLOAT, {streamRows});
  }

  // Withdrawals.
  const int wdrRows = nc.Dim("withdrawalRows", static_cast<std::size_t>(days));
  const int wdrWord = nc.Dim("withdrawalWordSize", 64);
  const int wdrOutlets = nc.Dim("withdrawalNumOutlet", static_cast<std::size_t>(outlets));
  nc.Ints(G, "withdrawal_num_outlet", {outlets});
  nc.Var("withdrawal_DATE", NC_DOUBLE, {wdrRows});
  nc.Var("withdrawalOutletName", NC_CHAR, {wdrOutlets, wdrWord});
  // The variable name is built from the outlet name, so the names must be unique; netCDF refuses a
  // second variable of the same name.
  for (const std::string& outlet : s.outletNames) nc.Var("withdrawal_" + outlet, NC_FLOAT, {wdrRows});

  // Destratification.
  if (s.withDestrat) {
    const int dWord = nc.Dim("destratWordSize", 64);
    const int dRows = nc.Dim("destratRows", static_cast<std::size_t>(days));
    const int dDevices = nc.Dim("destratNumOfDevices", static_cast<std::size_t>(devices));
    nc.Ints(G, "destratNumOfDevices", {devices});
    nc.Ints(G, "destratNumOfDiffusers", {static_cast<int>(s.diffuserCols.size())});
    // With no diffusers the count attribute is still written as 0, but the three arrays are left
    // out. Impellers are handled in the same way.
    if (!s.diffuserCols.empty()) {
      nc.Ints(G, "destratDiffuserColNums", s.diffuserCols);
      nc.Floats(G, "destratHeightsOfDiffusers", s.diffuserHts);
      nc.Ints(G, "destratNumOfDiffuserPorts", s.diffuserPorts);
    }
    nc.Ints(G, "destratNumOfImpellers", {static_cast<int>(s.impellerCols.size())});
    if (!s.impellerCols.empty()) {
      nc.Ints(G, "destratImpellerColNums", s.impellerCols);
      nc.Floats(G, "destratLengthsOfImpellers", s.impellerLengths);
      nc.Floats(G, "destratDiametersOfImpellers", s.impellerDiams);
    }
    nc.Var("destrat_DATE", NC_DOUBLE, {dRows});
    nc.Var("destratDeviceName", NC_CHAR, {dDevices, dWord});
    for (const std::string& device : s.deviceNames) nc.Var("destrat_" + device, NC_FLOAT, {dRows});
  }
  // Definitions need define mode and data needs data mode, so everything above must come before
  // this call and every value after it.
  nc.EndDef();

  // Values.
  nc.PutFloats("initprofHeight", s.profHeights);
  nc.PutFloats("initprofTemperature", s.profTemps);
  nc.PutFloats("initprofSalinity", s.profSals);
  // Unused slots hold the netCDF fill value, as if never written. Selections past the hundredth
  // are dropped, though the count attribute can still include them.
  std::vector<int> selections(100, NC_FILL_INT);
  for (std::size_t k = 0; k < s.selections.size() && k < 100; ++k) selections[k] = s.selections[k];
  nc.PutInts("configOutputSelections", selections);
  nc.PutFloats("morph_INFL_HT", s.inflowHts);
  nc.PutFloats("morph_HALF_ANG", s.halfAngles);
  nc.PutFloats("morph_BED_SLOPE", s.bedSlopes);
  nc.PutFloats("morph_DragCoefficient", s.dragCoeffs);
  nc.PutNames("morphStreamName", s.streamNames);
  nc.PutFloats("morph_ELEV", s.outletElevs);
  nc.PutFloats("morph_HEIGHT", s.stageHeights);
  nc.PutFloats("morph_AREA", s.stageAreas);

  nc.PutDoubles("met_DATE", Dates(s.startDate, metRows, s.inputsPerDay));
  // The order of metNames sets the parameter number: met_SW gets 100 and up, met_RAIN 600 and up.
  for (int k = 0; k < 6; ++k) {
    std::vector<float> values;
    for (int r = 0; r < metRows; ++r) values.push_back(MetValue(k, r));
    nc.PutFloats(metNames[k], values);
  }

  nc.PutNames("streamName", s.streamNames);
  nc.PutNames("streamParameter", s.inflowLabels);
  nc.PutDoubles("stream_DATE", Dates(s.startDate, days, 1));
  for (int p = 0; p < params; ++p) {
    for (int st = 0; st < streams; ++st) {
      std::vector<float> values;
      for (int r = 0; r < days; ++r) values.push_back(InflowValue(st, p, r));
      nc.PutFloats(inflowName(st, p), values);
    }
  }

  nc.PutDoubles("withdrawal_DATE", Dates(s.startDate, days, 1));
  nc.PutNames("withdrawalOutletName", s.outletNames);
  for (int o = 0; o < outlets; ++o) {
    std::vector<float> values;
    for (int r = 0; r < days; ++r) values.push_back(WithdrawalValue(o, r));
    nc.PutFloats("withdrawal_" + s.outletNames[static_cast<std::size_t>(o)], values);
  }

  // Has to test the same flag as the definitions above, since PutDoubles throws for a variable
  // that was never defined.
  if (s.withDestrat) {
    nc.PutDoubles("destrat_DATE", Dates(s.startDate, days, 1));
    nc.PutNames("destratDeviceName", s.deviceNames);
    for (int d = 0; d < devices; ++d) {
      std::vector<float> values;
      for (int r = 0; r < days; ++r) values.push_back(DestratValue(d, r));
      nc.PutFloats("destrat_" + s.deviceNames[static_cast<std::size_t>(d)], values);
    }
  }
}

// Deleting needs define mode. An attribute that is not there throws, so a test cannot pass by
// removing nothing.
void DeleteGlobal(const std::string& path, const std::string& name) {
  Nc nc(path, false);
  nc.Redef();
  Check(nc_del_att(nc.id(), G, name.c_str()), name);
}

void PutGlobalInt(const std::string& path, const std::string& name, int value) { PutGlobalInts(path, name, {value}); }

// Replaces the attribute or adds it. Define mode is needed because the new list may be longer than
// the old one; 1 value can become 3.
void PutGlobalInts(const std::string& path, const std::string& name, const std::vector<int>& values) {
  Nc nc(path, false);
  nc.Redef();
  nc.Ints(G, name, values);
}

void PutGlobalFloat(const std::string& path, const std::string& name, float value) {
  PutGlobalFloats(path, name, {value});
}

// The stored type becomes NC_FLOAT whatever the attribute held before, as the whole attribute is
// replaced.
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

// The new text may have another length than the old, which again calls for define mode.
void PutGlobalText(const std::string& path, const std::string& name, const std::string& value) {
  Nc nc(path, false);
  nc.Redef();
  nc.Text(G, name, value);
}

// Data and attributes stay with the variable; only its name changes, and name lists such as
// withdrawalOutletName do not follow. Define mode allows the new name to be longer.
void RenameVar(const std::string& path, const std::string& from, const std::string& to) {
  Nc nc(path, false);
  nc.Redef();
  Check(nc_rename_var(nc.id(), nc.VarId(from), to.c_str()), from);
}

// Variables refer to a dimension by id, so those that use it keep their shape under the new name.
void RenameDim(const std::string& path, const std::string& from, const std::string& to) {
  Nc nc(path, false);
  nc.Redef();
  int dim = -1;
  Check(nc_inq_dimid(nc.id(), from.c_str(), &dim), from);
  Check(nc_rename_dim(nc.id(), dim, to.c_str()), from);
}

// Overwrites one element and stays in data mode, so there is no Redef here. The index is
// zero-based and a single number, which fits variables of one dimension.
void PutFloatAt(const std::string& path, const std::string& var, int index, float value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_float(nc.id(), nc.VarId(var), &at, &value), var);
}

// Used on date variables to move one row: index 1 of withdrawal_DATE is the second day, and the
// other rows keep their dates.
void PutDoubleAt(const std::string& path, const std::string& var, int index, double value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_double(nc.id(), nc.VarId(var), &at, &value), var);
}

// An index outside the variable is refused by netCDF and throws; a negative one turns into a huge
// size_t and ends the same way.
void PutIntAt(const std::string& path, const std::string& var, int index, int value) {
  Nc nc(path, false);
  const std::size_t at = static_cast<std::size_t>(index);
  Check(nc_put_var1_int(nc.id(), nc.VarId(var), &at, &value), var);
}

}  // namespace simfixture
