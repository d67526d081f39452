/*
 * Binds the selected output parameters to columns of the two data stores once, then reads the
 * current values through those bindings at each write and passes them to the simulation file.
 * SetUpForParamOutputs has to run first: it finds the parameter records, sizes the file and fills
 * the column views in Output, which the profile and listing methods read. Outflows use the same
 * records but take their values from the layers passed in, not from the stores. The evaporation,
 * Monin-Obukhov and sun-time methods need no Output. A refused profile, outflow or scalar write
 * ends in Fail, so callers get no status back.
 */
#include "hydro/setup/troutput.hpp"

#include <string>
#include <string_view>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace troutput {

namespace {

using trtypes::LogDetail;
using trtypes::LogLine;

using ffmt::I0;

constexpr std::string_view kFileComment = "This netCDF file is written by TOVRAL-PELUNA5.0.0-35";


// Marked noreturn, so callers need no return or fallback value after a failed write.
[[noreturn]] void Fail(std::string_view line, std::string_view stopMessage) {
  LogLine(line);
  zlt::Stop(stopMessage);
}

// Variant for failures that need to name the parameter or device concerned; the detail goes to the
// log before the stop message.
[[noreturn]] void Fail(std::string_view line, std::string_view detail, std::string_view stopMessage) {
  LogLine(line);
  LogDetail(detail);
  zlt::Stop(stopMessage);
}

// Passes the stride along with start and length, because the elements of a column need not lie
// next to each other in the store.
trsimio::ColumnValues ValuesOf(const trtypes::ColumnView& view) {
  return trsimio::ColumnValues(view.data(), static_cast<std::size_t>(view.size()),
                               static_cast<std::size_t>(view.stride()));
}

// The symbol is trimmed on the right so that padding blanks do not open a gap before the bracket.
std::string ForSymbol(const paraminfomodule::ParamInfoRecord* record) {
  return "for " + std::string(ftext::TrimRight(paraminfomodule::WordSymbol(record))) +
         " (SimulateableClass enum value = " + I0(paraminfomodule::ParamEnumVal(record)) + ")";
}

void ListColumns(const Output& out) {
  // Thousands of fields: each column's lines built in one text, written at once.
  std::string text;
  for (const auto& p : out.parameter_V) {
    text.clear();
    text += "\n   layer attribute (= column number) = ";
    ffmt::AppendI(text, paraminfomodule::ColumnNum(p.record), 4);
    text += '\n';
    for (int r = 1; r <= p.view.size(); ++r) {
      text += "   ";
      ffmt::AppendES(text, p.view(r), 14, 6);
      // Five values to a row, and the last value also closes its row: 7 values give rows of 5 and
      // 2, while 10 values give two rows and no empty third one.
      if (r % 5 == 0 || r == p.view.size()) text += '\n';
    }
    zlt::RunLog() << text;
  }
}

void InitialiseOutputSimFile(trsimio::SimFile& sim, int maxNumOfWetLayers, int totNumOfProfiles,
                             int totNumOfTimeSteps) {
  // The sizes fix the layer, profile and time-step extents that later writes must stay within, so
  // a refusal stops the run before any result is written.
  if (!trsimio::SetSizes_OK(sim, maxNumOfWetLayers, totNumOfProfiles, totNumOfTimeSteps)) {
    Fail("InitialiseOutputSimFile:  Error in setting sizes for results in the output file",
         "(Check that it is not a previously written-to output file.)",
         "InitialiseOutputSimFile:  Error in setting sizes for results in output file");
  }
  trsimio::SETGENERALFILEATTRIBS_OK(sim, kFileComment);
}

void OutputAllOutputParamRecordInfo(const Output& out) {
  zlt::RunLog() << '\n';
  for (std::size_t i = 0; i < out.parameter_V.size(); ++i) {
    LogLine("Output parameter number " + ffmt::I(static_cast<long long>(i) + 1, 3) + ":");
    LogDetail("WordSymbol = " + paraminfomodule::WordSymbol(out.parameter_V[i].record));
    zlt::RunLog() << '\n';
  }
}

// Chooses the store by column number: 501 to 513 are physical columns, 1 to 497 water-quality
// columns. Column 503 therefore goes to the physical store, while 0, 498 to 500 and 514 upwards
// stop the run. The records must already be mapped, since the number is read from them.
void MapToOutputParamColumns(Output& out, physdatastruct::PhysDataStore& phys, wqdatastruct::WQDataStore& wqStore,
                             peluna::Model& wq) {
  for (auto& p : out.parameter_V) {
    const int c = paraminfomodule::ColumnNum(p.record);
    if (c >= 501 && c <= 513) {
      p.view = physdatastruct::PhysclColumnPtr(phys, c);
    } else if (c >= 1 && c <= 497) {
      p.view = wqdatastruct::WQColumnPtr(wqStore, wq, c);
    } else {
      LogLine("***! MapToOutputParamColumns:  attribColNum = " + I0(c) + "   Invalid output attribute number");
      LogLine("     This occurred while attempting to map to output parameter columns.");
      zlt::Stop("MapToOutputParamColumns:  Invalid attribute number");
    }
    // The psu buffer is needed only when salinity was selected. It gets the full length of the
    // column, so OutputProfiles can use the same row numbers for both.
    if (paraminfomodule::ParamEnumVal(p.record) == kSalinityEnum) {
      out.salinityPsu.assign(static_cast<std::size_t>(p.view.size()), 0.0f);
    }
  }
  // The heights are bound whether or not they were selected, because OutputProfiles writes them
  // with every profile.
  out.heights = physdatastruct::PhysclColumnPtr(phys, 501);
}

}  // namespace

void SetUpForParamOutputs(Output& out, trsimio::SimFile& sim, physdatastruct::PhysDataStore& phys,
                          wqdatastruct::WQDataStore& wqStore, peluna::Model& wq,
                          std::span<const std::string> wordSymbol_V, int maxNumOfWetLayers, int totNumOfProfiles,
                          int totNumOfTimeSteps, bool doWQCalcns) {
  auto& log = zlt::RunLog();
  LogLine("TrOutput.SetUpForParamOutputs:");
  out.maxNumOfWetLayers = maxNumOfWetLayers;
  out.doWQCalcns = doWQCalcns;
  out.numOfParamsToOutput = static_cast<int>(wordSymbol_V.size());

  LogDetail("Contents of wordSymbol_V:-");
  for (std::size_t i = 0; i < wordSymbol_V.size(); ++i) {
    log << "   " << ftext::Pad(wordSymbol_V[i], 10);
    // Four symbols to a line; the second test ends a last line that is not full.
    if (i % 4 == 3 || i + 1 == wordSymbol_V.size()) log << '\n';
  }
  log << '\n';
  LogDetail("  maxNumOfWetLayers = " + I0(maxNumOfWetLayers) + "   totNumOfProfiles = " + I0(totNumOfProfiles) +
         "   doWQCalcns = " + (doWQCalcns ? "T" : "F"));
  LogDetail("numOfParamsToOutput = " + I0(out.numOfParamsToOutput));
  log << '\n';

  // The list has to be filled before the symbols are looked up, because the records found below
  // are entries of it.
  paraminfomodule::InitialiseParamList(out.paramList, doWQCalcns);

  // EstablishListOfOutputParams
  out.parameter_V.assign(static_cast<std::size_t>(out.numOfParamsToOutput), OutputParam{});
  for (std::size_t i = 0; i < wordSymbol_V.size(); ++i) {
    paraminfomodule::MapToParamInfoRecord(out.paramList, wordSymbol_V[i], out.parameter_V[i].record, wq, wqStore);
  }

  // The records are in place by now, which the log listing and the column mapping both rely on.
  InitialiseOutputSimFile(sim, maxNumOfWetLayers, totNumOfProfiles, totNumOfTimeSteps);
  OutputAllOutputParamRecordInfo(out);
  MapToOutputParamColumns(out, phys, wqStore, wq);
  // Set last: a failure in an earlier step stops the program, so true means that the records, file
  // sizes and columns are all in place.
  out.setUp = true;
}

void OutputMappedColumns(const Output& out) {
  auto& log = zlt::RunLog();
  LogLine("OutputMappedColumns:");
  LogLine("selected parameters column numbers for output to netCDF files:-");
  ListColumns(out);
  log << '\n';
  LogDetail("Column elements are listed below in order from 1 to max_column index");
  LogDetail("reading from left to right, top to bottom:");
  log << '\n';
  ListColumns(out);
  log << '\n';
}

void OutputProfiles(Output& out, trsimio::SimFile& sim, double dateTime, int numWetLayers) {
  // The range must hold before the rows are computed: 0 wet layers would give an empty range, and
  // more than the maximum would give a first row below 1.
  trutilities::ASSERT(numWetLayers >= 1 && numWetLayers <= out.maxNumOfWetLayers,
                      "1 <= numWetLayers <= maxNumOfWetLayers",
                      "OutputProfiles:  the number of wet layers does not fit the profile records.", true);
  // With 50 layer positions and 12 wet layers, first = 50 - 12 + 1 = 39 and last = 50, so exactly
  // 12 rows are written and the rows above them are left alone.
  const int first = out.maxNumOfWetLayers - numWetLayers + 1;
  const int last = out.maxNumOfWetLayers;
  if (!trsimio::OutputCurrentPeriodInfo_OK(sim, dateTime, first, last)) {
    Fail("OutputProfiles:  Error in outputting current day info.", "OutputProfiles:  Error in outputting current day info.");
  }
  if (!trsimio::OutputCurrentProfileVals_OK(sim, trsimio::kLayerHeightsParam, ValuesOf(out.heights), first, last)) {
    Fail("OutputProfiles:  Error in outputting current layer heights.",
         "OutputProfiles:  Error in outputting current layer heights.");
  }
  for (const auto& p : out.parameter_V) {
    const int e = paraminfomodule::ParamEnumVal(p.record);
    // Salinity cannot be passed straight from its column like the other parameters, because the
    // store holds it in another unit than the file.
    if (e == kSalinityEnum) {
      // Held as a mass fraction, written in psu; only the written rows matter.
      for (int r = first; r <= last; ++r) out.salinityPsu[r - 1] = trutilities::SALINITYPSUFROMFRAC(p.view(r));
      if (!trsimio::OutputCurrentProfileVals_OK(sim, kSalinityEnum, trsimio::ColumnValues(out.salinityPsu), first,
                                                last)) {
        Fail("OutputProfiles:  Error in outputting current day info.",
             "for WTR_SALINITY (SimulateableClass enum value = " + I0(kSalinityEnum) + ")",
             "OutputProfiles:  Error in outputting current day profiles info.");
      }
    } else if (!trsimio::OutputCurrentProfileVals_OK(sim, e, ValuesOf(p.view), first, last)) {
      Fail("OutputProfiles:  Error in outputting current profile info.", ForSymbol(p.record),
           "OutputProfiles:  Error in outputting current day profiles info.");
    }
  }
}

// Each aliquot gets its volume first and then one value per selected parameter, with devices
// numbered by their position in the span. An empty span writes nothing.
void OutputOutflows(const Output& out, trsimio::SimFile& sim, double /*dateTime*/,
                    std::span<const layerclass::Layer> aliquots) {
  for (std::size_t i = 0; i < aliquots.size(); ++i) {
    const int k = static_cast<int>(i) + 1;  // outflow device number
    const auto& aliquot = aliquots[i];
    // The volume is written whether or not it was selected, because it does not come from the
    // parameter list.
    if (!trsimio::OutputCurrentOutflowVals_OK(sim, k, kVolumeEnum, layerclass::LAYERVOLUME(aliquot))) {
      Fail("OutputOutflows:  Error in outputting volume for", "outflow device number " + I0(k),
           "OutputOutflows:  Error in outputting current day outflows info.");
    }
    for (const auto& p : out.parameter_V) {
      const int e = paraminfomodule::ParamEnumVal(p.record);
      // Column 503 holds the salinity fraction of a layer. It is converted as in OutputProfiles,
      // so that outflow and profile salinities share one unit.
      const float value = e == kSalinityEnum
                              ? trutilities::SALINITYPSUFROMFRAC(layerclass::Value(aliquot, 503))
                              : layerclass::Value(aliquot, paraminfomodule::ColumnNum(p.record));
      if (!trsimio::OutputCurrentOutflowVals_OK(sim, k, e, value)) {
        Fail("OutputOutflows:  Error in outputting current day info.", ForSymbol(p.record),
             "OutputOutflows:  Error in outputting current day outflows info.");
      }
    }
  }
}

// This writer and the three after it hand their values on unchanged and need no set-up in Output,
// only an open file that accepts the write.
void OutputTimeStepEvap(trsimio::SimFile& sim, float evap) {
  if (!trsimio::OutputCurrentTimeStepEvap_OK(sim, evap)) {
    Fail("OutputCurrentTimeStepEvap_OK:  Error in outputting current time step evaporation.",
         "OutputTimeStepEvaporation:  Error in outputting time step evaporation amount.");
  }
}

void OutputDailyEvap(trsimio::SimFile& sim, float evap) {
  if (!trsimio::OutputCurrentDailyEvap_OK(sim, evap)) {
    Fail("OutputCurrentDailyEvap_OK:  Error in outputting current daily evaporation.",
         "OutputDailyEvap:  Error in outputting daily evaporation amount.");
  }
}

void OutputLmon_ob(trsimio::SimFile& sim, float lmonOb) {
  if (!trsimio::OutputCurrentLmon_ob_OK(sim, lmonOb)) {
    Fail("OutputCurrentLmon_ob_OK:  Error in outputting current Monin-Obukhov length.",
         "OutputLmon_ob:  Error in outputting Monin-Obukhov length.");
  }
}

void OutputSunriseSunsetTimes(trsimio::SimFile& sim, int sunrise, int sunset) {
  if (!trsimio::OutputCurrentSunTimes_OK(sim, sunrise, sunset)) {
    Fail("OutputCurrentSunTimes_OK:  Error in outputting sunrise/sunset times.",
         "OutputSunriseSunsetTimes:  Error in outputting sunrise/sunset times.");
  }
}

}  // namespace troutput
