// Readers of the run configuration: global attributes of the simulation file
// and the output-selection list.
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

using detail::kDetail;

// One global attribute read into `value`; left unchanged when the read fails.
template <class T>
bool ReadGlobal(const SimFile& sim, std::string_view name, std::string_view label, std::string_view entity, T& value) {
  // The type of `value` picks the scalar type GetGlobalScalar reads. The read goes into a scratch
  // variable first, and the caller's variable is assigned only once ReportAttStatus has accepted
  // the status.
  T scratch{};
  const int status = detail::GetGlobalScalar(sim.ncid, name, scratch);
  if (!detail::ReportAttStatus(status, name, label, entity)) return false;
  value = scratch;
  return true;
}

// `label` and `entity` serve only the status report; the attribute is found by `name` alone. Range
// tests are left to the callers, which chain them after the read with &&, so a value is tested
// only if it was read.
bool ReadInt(const SimFile& sim, std::string_view name, std::string_view entity, int& value) {
  return ReadGlobal(sim, name, "NF_GET_ATT_INT", entity, value);
}

bool ReadReal(const SimFile& sim, std::string_view name, std::string_view entity, float& value) {
  return ReadGlobal(sim, name, "NF_GET_ATT_REAL", entity, value);
}

// A per-basin vector reader: the value read goes into the first element.
template <class Test>
bool ReadFirstElement(const SimFile& sim, std::string_view caller, std::string_view name, std::string_view entity,
                      std::span<float> values, Test test) {
  // An empty span is refused before the file is touched, since values[0] below would lie outside
  // it.
  if (values.empty()) {
    zlt::Out() << ' ' << caller << ":  no element to receive " << name << ".\n";
    return false;
  }
  float value = 0.0F;
  if (!ReadReal(sim, name, entity, value)) return false;
  // The value is stored before it is tested, so after a range failure the first element holds the
  // refused number. Elements beyond the first are never written and keep what the caller put
  // there.
  values[0] = value;
  return test(value);
}

// The destratification switch of the file `ncid`; an absent switch is "off".
bool ReadDoDestrat(int ncid, bool& doDestrat, std::string_view entity, std::string_view caller) {
  // Set before the read, so the switch is off both when the attribute is absent and when the read
  // fails. Only the return value tells the two apart.
  doDestrat = false;
  int value = 0;
  const int status = detail::GetGlobalScalar(ncid, "configDoDestrat", value);
  if (status == NC_NOERR) {
    doDestrat = zltmethods::Integer2Logical(value);
    return true;
  }
  // Absence is a normal case here and gives success without a report. Any other netCDF error goes
  // on to be reported and fails the read.
  if (status == NC_ENOTATT) return true;
  detail::ReportAttStatus(status, "configDoDestrat", "NF_GET_ATT_INT", entity);
  zlt::Out() << ' ' << caller << ":  exit point (on netCDF error)\n";
  return false;
}

}  // namespace

// Reads five descriptive texts, and the position in kNames is the position in `paragraph`: the
// title is element 0, the general text element 4. Reordering the names would reorder the caller's
// lines.
bool Paragraph_OK(SimFile& sim, std::vector<std::string>& paragraph) {
  static constexpr std::string_view kNames[] = {"configTitle", "configProject", "configOrganisation",
                                                "configInvestigators", "configGeneral"};
  // All five lines start as blanks of kTextLen characters. If the third attribute fails, the first
  // two hold their texts and the last three stay blank.
  paragraph.assign(std::size(kNames), std::string(kTextLen, ' '));
  for (std::size_t k = 0; k < std::size(kNames); ++k) {
    std::string text;
    const int status = detail::GetGlobalText(sim.ncid, kNames[k], text, kTextLen);
    if (!detail::ReportAttStatus(status, kNames[k], "NF_GET_ATT_TEXT", "global: " + std::string(kNames[k]))) {
      return false;
    }
    paragraph[k] = text;
  }
  return true;
}

// Turns the Julian day number of the file into a whole ordinal day. `startDay` is left alone when
// the attribute can't be read, but set to kVoid when the conversion fails.
bool StartDate_OK(SimFile& sim, int& startDay) {
  auto& out = zlt::Out();
  double jdate = 0.0;
  // Read as a double, so it bypasses ReadReal. A float near 2.45 million can only step by 0.25,
  // which would blur the fraction of a day tested below.
  if (!ReadGlobal(sim, "configStartDate", "NF_GET_ATT_DOUBLE", "global: configStartDate", jdate)) {
    out << " ***  StartDate_OK:  netCDF access error while trying to read configStartDate\n";
    return false;
  }
  double ordDate = 0.0;
  if (!zltmethods::OrdDateFROMJDnum(jdate, ordDate)) {
    out << " ***  StartDate_OK:  Error during invocation of OrdDateFROMJDnum\n";
    out << kDetail << "jdate = " << ffmt::F(jdate, 13, 4) << '\n';
    startDay = kVoid;
    return false;
  }
  startDay = static_cast<int>(std::trunc(ordDate));
  // A start within a day is reported but not refused: an ordDate of 100.5 gives day 100 and the
  // message, and the range test at the end still decides the result.
  if (static_cast<double>(startDay) != ordDate) {
    out << " *** StartDate_OK:  ordDate = " << ffmt::F(ordDate, 13, 4) << '\n';
    out << "     Simulation does not start at beginning of a day (i.e., midnight).\n";
  }
  return zltmethods::ORDDATEISINVALIDRANGE(startDay);
}

// Zero or negative lengths are refused, though `numDays` has then already taken the value read.
bool NumOfModelDays_OK(SimFile& sim, int& numDays) {
  return ReadInt(sim, "configNumModelDays", "global: configNumModelDays", numDays) && numDays > 0;
}

bool OutputStride_OK(SimFile& sim, int& stride) {
  // kVoid is accepted beside the positive strides, so success does not mean that `stride` can be
  // used as an interval; a caller has to tell the two apart.
  return ReadInt(sim, "configOutputTimeStep", "global: configOutputTimeStep", stride) &&
         (stride > 0 || stride == kVoid);
}

// An absent attribute is not taken as "off" here, unlike the destratification switch, and `doWQ`
// keeps its earlier value when the read fails.
bool DoWQ_OK(SimFile& sim, bool& doWQ) {
  int value = 0;
  if (!ReadInt(sim, "configDoWaterQuality", "global: configDoWaterQualtiy", value)) return false;
  doWQ = zltmethods::Integer2Logical(value);
  return true;
}

bool NumOfOutputAttribs_OK(SimFile& sim, int& count) {
  return ReadInt(sim, "configNumOutputSelections", "global: configNumOutputSelections", count) && count > 0;
}

// Builds the list of output names in three steps: the dimension and the variable give the number
// of codes held, configNumOutputSelections says how many of them count, and ParamToName turns each
// of those codes into its name.
bool WordSymbols_OK(SimFile& sim, std::vector<std::string>& wordSymbols) {
  auto& out = zlt::Out();
  int dimId = -1;
  int status = nc_inq_dimid(sim.ncid, "configOutputSelectionsSize", &dimId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMID", "global: configOutputSelectionsSize");
  if (status != NC_NOERR) return false;
  std::size_t length = 0;
  status = nc_inq_dimlen(sim.ncid, dimId, &length);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMLEN", "dimension: size");
  if (status != NC_NOERR) return false;

  int varId = -1;
  status = nc_inq_varid(sim.ncid, "configOutputSelections", &varId);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_VARID", "configOutputSelections");
  if (status != NC_NOERR) return false;
  std::vector<std::size_t> shape;
  std::size_t held = 0;
  std::vector<int> symbolsEnumeration;
  status = detail::VarShape(sim.ncid, varId, shape, held);
  if (status == NC_NOERR) {
    // nc_get_var_int writes the whole variable, so the buffer is sized by what the variable holds
    // and not by the dimension asked for above. An empty variable skips the read and is refused by
    // the capacity test below.
    symbolsEnumeration.assign(held, 0);
    if (held > 0) status = nc_get_var_int(sim.ncid, varId, symbolsEnumeration.data());
  }
  zltmethods::CheckNetCDFStatus(status, "NF_GET_VAR_INT", "variable: symbolsEnumeration");
  if (status != NC_NOERR) return false;

  int n = 0;
  if (!ReadInt(sim, "configNumOutputSelections", "global: configNumOutputSelections", n)) return false;
  // The smaller of the two sizes is the limit: with a dimension of 10 and 8 values held, a count
  // of 9 is refused. The loop below indexes up to n - 1 and relies on this.
  const std::size_t capacity = std::min(length, held);
  if (n < 1 || static_cast<std::size_t>(n) > capacity) {
    out << " WordSymbols_OK:  configNumOutputSelections = " << ffmt::I0(n) << " is outside 1 to "
        << ffmt::I0(static_cast<long long>(capacity)) << ", the number of selections the file holds.\n";
    return false;
  }

  // Each entry starts as kWordSymbolLen blanks. An unknown code stops the loop, leaving the names
  // before it filled and the rest blank.
  wordSymbols.assign(static_cast<std::size_t>(n), std::string(kWordSymbolLen, ' '));
  out << " WordSymbols_OK:  the output attributes:-\n";
  for (int i = 1; i <= n; ++i) {
    const int value = symbolsEnumeration[static_cast<std::size_t>(i - 1)];
    std::string symbol;
    if (!simulateableclass::ParamToName(value, symbol)) {
      out << kDetail << "WordSymbols_OK:  Error on conversion of 'symbolsEnumeration(" << ffmt::I0(i)
          << ")'  (which = " << ffmt::I0(value) << ") to string.\n";
      return false;
    }
    const std::string_view word = ftext::AdjustLTrim(symbol);
    wordSymbols[static_cast<std::size_t>(i - 1)] = ftext::Pad(word, kWordSymbolLen);
    // The echo is cut to kWordSymbolLen characters, so the console shows no more of a name than
    // the width used for the stored entry.
    out << kDetail << ftext::TrimRight(word.substr(0, std::min(word.size(), kWordSymbolLen))) << '\n';
  }
  return true;
}

// Both poles are allowed. A latitude that is not a number fails the comparisons and is refused.
bool LakeLatitude_OK(SimFile& sim, float& latitude) {
  return ReadReal(sim, "tovralLakeLatitude", "global: tovralLakeLatitude", latitude) && latitude >= -90.0F &&
         latitude <= 90.0F;
}

bool LakeElevAboveSeaLevel_OK(SimFile& sim, float& elevation) {
  // Preset to the void value, so a failed read does not leave an older elevation behind.
  elevation = kVoidReal;
  if (!ReadReal(sim, "tovralLakeElev", "global: tovralLakeElev", elevation)) return false;
  // An exact comparison is right because void is a stored marker, not a computed number. No range
  // is tested, so an elevation below sea level passes.
  if (elevation == kVoidReal) {
    zlt::Out()
        << " LakeElevAboveSeaLevel_OK:  tovralLakeElev is VOID (-9999.0): the lake elevation has not been set.\n";
    return false;
  }
  return true;
}

// Zero is accepted; a negative multiplier or one that is not a number is refused.
bool WindMult_OK(SimFile& sim, float& multiplier) {
  return ReadReal(sim, "configWindMult", "global: configWindMult", multiplier) && multiplier >= 0.0F;
}

bool NumOfBasins_OK(SimFile& /*sim*/, int& count) {
  count = 1;  // the simulation file describes one basin
  return true;
}

bool AbsorpCoeffs_OK(SimFile& sim, std::span<float> values) {
  return ReadFirstElement(sim, "AbsorpCoeffs_OK", "configAbsorpCoeffs", "global: configAbsorpCoeffs", values,
                          [](float v) { return v >= 0.0F; });
}

// A minimum of zero is valid, whereas the maximum thickness must be greater than zero.
bool MinLayerThickness_OK(SimFile& sim, std::span<float> values) {
  return ReadFirstElement(sim, "MinLayerThickness_OK", "configMinLayerThickness", "global: configMinLayerThickness",
                          values, [](float v) { return v >= 0.0F; });
}

bool MaxLayerThickness_OK(SimFile& sim, std::span<float> values) {
  return ReadFirstElement(sim, "MaxLayerThickness_OK", "configMaxLayerThickness", "global: configMaxLayerThickness",
                          values, [](float v) { return v > 0.0F; });
}

// The parameter is a code from 1 to kNumSimulateable, both ends included.
bool DisplayParam_OK(SimFile& sim, int& param) {
  return ReadInt(sim, "tovralDisplayParam", "global: tovralDisplayParam", param) && param >= 1 &&
         param <= kNumSimulateable;
}

// Has three outcomes: false when the attribute can't be read, true when the step lies in the
// closed interval, and a stop of the program when it lies outside. A caller therefore sees false
// only for a read failure.
bool SimulationTimeStep_OK(SimFile& sim, int& step) {
  if (!ReadInt(sim, "tovralSimulationTimeStep", "global: tovralSimulationTimeStep", step)) return false;
  if (step >= kMinSimTimeStep && step <= kMaxSimTimeStep) return true;
  auto& out = zlt::Out();
  out << " SimulationTimeStep_OK:  Range error for simulationTimeStep\n";
  out << kDetail << "simulationTimeStep = " << ffmt::I0(step) << '\n';
  out << kDetail << "Valid interval is [" << ffmt::I0(kMinSimTimeStep) << ',' << ffmt::I0(kMaxSimTimeStep) << "] .\n";
  zlt::Stop("SimulationTimeStep_OK:  Range error");
}

// Derives the time step from the number of inputs per day. `step` is written only after the count
// has passed both its range test and the divisibility test.
bool MetDataTimeStep_OK(SimFile& sim, int& step) {
  auto& out = zlt::Out();
  int n = 0;
  if (!ReadInt(sim, "numOfInputsPerDay", "global: numOfInputsPerDay", n)) return false;
  if (n < 1 || n > MAX_NUM_INPUTS_PER_DAY) {
    out << kDetail << "Out of range error:  numOfInputsPerDay = " << ffmt::I0(n) << '\n';
    return false;
  }
  // The step is a whole number of seconds, so the inputs must divide the day exactly. With 86400
  // seconds, 24 inputs leave no remainder and give 3600, while 7 would give 12342.857 and are
  // refused.
  if (kSecsPerDay % n != 0) {
    const double quotient = static_cast<double>(kSecsPerDay) / n;
    // The quotient of 7 inputs a day needs 11 places; the field grows rather
    // than hiding the value behind asterisks.
    std::string fixed = ffmt::F(quotient, 10, 5);
    if (fixed.find('*') != std::string::npos) fixed = ffmt::F(quotient, 11, 5);
    out << " MetDataTimeStep_OK:  ASSERTION FAILURE:   NumSecsPerDay mod numOfInputsPerDay = 0\n";
    out << kDetail << "Number of inputs does not divide evenly into day  length:\n";
    out << kDetail << "NumSecsPerDay/numOfInputsPerDay = " << fixed << '\n';
    return false;
  }
  step = kSecsPerDay / n;
  // One input a day gives a step of kSecsPerDay, the upper limit. Many inputs make the step short,
  // and kMinSimTimeStep then refuses it although the division was exact.
  return step >= kMinSimTimeStep && step <= kSecsPerDay;
}

bool DoDestrat_2_OK(SimFile& sim, bool& doDestrat) {
  return ReadDoDestrat(sim.ncid, doDestrat, "global: configDoDestrat", "DoDestrat_2_OK");
}

// Works on a bare netCDF id, so the switch can be read without a SimFile. The rules are those of
// DoDestrat_2_OK; only the labels in the messages differ.
bool DoDestrat_1_OK(int ncid, bool& doDestrat) {
  return ReadDoDestrat(ncid, doDestrat, "configDoDestrat", "DoDestrat_1_OK");
}

// `opPeriod` is blanked to kTextLen characters first, so a failed read leaves blanks and not an
// earlier period. The text itself is not checked.
bool DestratOpPeriod_OK(SimFile& sim, int /*basinNum*/, std::string& opPeriod) {
  opPeriod.assign(kTextLen, ' ');
  std::string text;
  const int status = detail::GetGlobalText(sim.ncid, "destratOpPeriod", text, kTextLen);
  if (!detail::ReportAttStatus(status, "destratOpPeriod", "NF_GET_ATT_TEXT", "global: destratOpPeriod")) return false;
  opPeriod = text;
  return true;
}

bool DoNonNeutralAtmosCalc_OK(SimFile& sim, bool& doCalc) {
  // Cleared before the read, so a failure leaves the calculation off; the false return still marks
  // it as an error.
  doCalc = false;
  int value = 0;
  if (!ReadInt(sim, "configDoNonNeutralAtmosCalc", "global: DoNonNeutralAtmosCalc", value)) return false;
  doCalc = zltmethods::Integer2Logical(value);
  return true;
}

}  // namespace trsimio
