/*
 * Prepares the buffers for the forcing series and then hands over one record per call, read
 * through trsimio. InitForForcingData has to run first, since it sizes the vectors in ForcingData
 * and builds the column tables that later calls index with. With water quality on,
 * DetermineWQcolumnNums turns the inflow indicators into model columns, and GetCurrentInflowData
 * scatters each record into the caller's array by them. Destratifier rates go the other way: a
 * record stays in ForcingData, and the two EXTRACT functions gather the diffuser or impeller share
 * from it.
 */
#include "hydro/setup/trforcingdata.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_utilities.hpp"

namespace trforcingdata {

namespace {

using ffmt::ES;
using ffmt::I;
using ffmt::I0;

using trtypes::LogLine;
using trtypes::LogDetail;

// Sends the same text to the log and to the stop. Being noreturn, it lets the callers go on
// without a return after a failed read.
[[noreturn]] void Fail(std::string_view lineAndStop) {
  LogLine(lineAndStop);
  zlt::Stop(lineAndStop);
}

// Values `perLine` to a line, each after `gap` blanks.
template <typename T, typename Fmt>
void ValuesPerLine(std::span<const T> values, std::size_t perLine, std::string_view gap, Fmt format) {
  // A line ends after every perLine-th value and after the last one, so a full last line is ended
  // once, not twice. Twelve values at 10 to a line give lines of 10 and 2; an empty span writes
  // nothing. perLine must be at least 1.
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < values.size(); ++i) {
    log << gap << format(values[i]);
    if (i % perLine == perLine - 1 || i + 1 == values.size()) log << '\n';
  }
}

// Columns count from 1, so padding to column 29 gives 28 characters and the next text starts in
// column 29. A line already that long comes back uncut. The column must be at least 1, because the
// subtraction is unsigned.
std::string PadTo(std::string line, std::size_t column) {
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  return line;
}

// The 10-character word symbol of an enumeration value; false when none.
bool WordSymbol10(int enumVal, std::string& symbol) {
  std::string name;
  if (!simulateableclass::ParamToName(enumVal, name)) return false;
  symbol = ftext::Pad(name, 10);
  return true;
}

}  // namespace

// Reads in a fixed order: the met count, the inflow indicators, then the diffuser and impeller
// columns. The parts for water quality and for destratification run only when the set-up asks for
// them.
void InitForForcingData(ForcingData& fd, trsimio::SimFile& sim, const trsetupdata::SetupData& setup,
                        const peluna::Model& wq, int numWQAttribs) {
  LogLine("InitForForcingData:----------");
  // The set-up decides below which parts are read and how large the device vectors are, so this
  // test precedes any reading.
  if (!trsetupdata::HaveInitialisedSetup(setup)) {
    LogLine("InitForForcingData:  Set up data module must be initialised first.");
    zlt::StopReport report;
    report << "    The module initialisation procedure TrSetupData.InitForSetupData must be\n"
           << "    invoked prior to this procedure.\n";
    report.Stop("InitForForcingData:  Set up info must be initialised first.");
  }

  if (!trsimio::NUMOFMETDATAPARAMS_OK(sim, fd.numOfMetDataParams)) {
    LogDetail("Error in reading number of met data parameters");
    zlt::Stop("InitForForcingData:  Error in reading number of met data parameters");
  }
  // GetCurrentMetData views metDataValsV as exactly kNumMetParams floats, so the count read from
  // the file must agree before the buffer is sized.
  trutilities::ASSERT(fd.numOfMetDataParams == trsimio::kNumMetParams, "numOfMetDataParams == 6",
                      "InitForForcingData:  a met record holds six values.", true);
  fd.metDataValsV.assign(static_cast<std::size_t>(fd.numOfMetDataParams), 0.0f);
  LogDetail("numOfMetDataParams = " + I0(fd.numOfMetDataParams));

  fd.doWQ = trsetupdata::DoWQcalcns(setup);
  // Kept because GetCurrentInflowData compares the length of the caller's array with it.
  fd.numWQAttribs = numWQAttribs;
  if (fd.doWQ) {
    trutilities::ASSERT(numWQAttribs > 0, "numWQAttribs > 0",
                        "InitForcingData: there must be 1 or more WQ attributes in the simulation.", true);
    if (!trsimio::NUMOFWQINFLOWINDICATORS_OK(sim, fd.numOfWQinfIndicators)) {
      LogDetail("Error in reading number of inflow WQ indicators");
      zlt::Stop("InitForForcingData:  Error in reading number of inflow WQ indicators");
    }
    // Tested before the count is used as a size; a negative one would become huge in the cast to
    // size_t.
    if (fd.numOfWQinfIndicators < 1) {
      LogDetail("numOfWQinfIndicators must be one or more:    numOfWQinfIndicators = " + I(fd.numOfWQinfIndicators, 3));
      zlt::Stop("DetermineWQcolumnNums:  One or more WQ variables expected in inflow info.");
    }
    fd.WQinflowValsV.assign(static_cast<std::size_t>(fd.numOfWQinfIndicators), 0.0f);
    LogDetail("numOfWQinfIndicators = " + I(fd.numOfWQinfIndicators, 3));
    // Relies on doWQ and numOfWQinfIndicators, both set above.
    DetermineWQcolumnNums(fd, sim, wq, numWQAttribs);
  }

  // Device tables are built for basin 1 alone.
  if (trsetupdata::DoDestrat(setup, 1)) {
    const int numDevices = trsetupdata::NumOfDestratDevices(setup, 1);
    // A negative device count is taken as 0, for the same reason of the unsigned cast.
    fd.destratVolFlowRatesV.assign(static_cast<std::size_t>(std::max(numDevices, 0)), -9999.0f);
    LogDetail("Initialised destratVolFlowRatesV:");
    ValuesPerLine<float>(fd.destratVolFlowRatesV, 5, "    ", [](float v) { return ES(v, 14, 6); });
    LogDetail("Index is basin number:");
    LogDetail("NumOfDestratDevices(" + I0(1) + ") = " + I0(numDevices));
    auto i3 = [](int v) { return I(v, 3); };
    if (trsetupdata::DoDiffusers(setup, 1)) {
      // Sized before the read, which fills the vector in place. The entries must be positions from
      // 1 in destratVolFlowRatesV, because Extract subtracts 1 from them.
      fd.diffuserColNumsV.assign(static_cast<std::size_t>(trsetupdata::NumOfDiffusers(setup, 1)), 0);
      if (!trsimio::DIFFUSERCOLNUMS_OK(sim, 1, fd.diffuserColNumsV)) {
        LogLine("***!  Error in reading the diffuser column numbers vector diffuserColNumsV");
        zlt::Stop("InitForForcingData:  Error in reading the diffuser column numbers vector");
      }
      LogLine("InitForForcingData:  diffuserColNumsV:");
      ValuesPerLine<int>(fd.diffuserColNumsV, 10, "    ", i3);
    }
    // Independent of the diffuser block: a basin may have both kinds of device, their rates
    // sharing destratVolFlowRatesV.
    if (trsetupdata::DoImpellers(setup, 1)) {
      fd.impellerColNumsV.assign(static_cast<std::size_t>(trsetupdata::NumOfImpellers(setup, 1)), 0);
      if (!trsimio::IMPELLERCOLNUMS_OK(sim, 1, fd.impellerColNumsV)) {
        LogLine("***!  Error in reading the impeller column numbers vector impellerColNumsV");
        zlt::Stop("InitForForcingData:  Error in reading the impeller column numbers vector");
      }
      LogLine("InitForForcingData:  impellerColNumsV:");
      ValuesPerLine<int>(fd.impellerColNumsV, 10, "    ", i3);
    }
  }
}

// Reads the indicators, logs them with their word symbols, then looks up the model column of each
// symbol. Entry k of theWQColNumsV belongs to value k of an inflow record, so the order of the
// file must be kept throughout.
void DetermineWQcolumnNums(ForcingData& fd, trsimio::SimFile& sim, const peluna::Model& wq, int numWQAttribs) {
  auto& log = zlt::RunLog();
  log << '\n';
  LogLine("DetermineWQcolumnNums: ------------");
  if (!fd.doWQ) {
    LogDetail("Contradiction error: WQ is NOT to be calculated.");
    LogDetail("No WQ calculations are to be done but we are here");
    LogDetail("attempting to determine WQ column numbers. Possible error in programming logic.");
    zlt::Stop("DetermineWQcolumnNums:   WQ parameters logical contradiction.");
  }
  // InitForForcingData has already stopped on a count below 1, so the casts of n to an unsigned
  // size hold.
  const int n = fd.numOfWQinfIndicators;
  std::vector<int> indicators(static_cast<std::size_t>(n), 0);
  if (!trsimio::WQINFLOWINDICATORS_OK(sim, indicators)) {
    LogDetail("Error in establishing WQinflowIndicators vector");
    zlt::Stop("DetermineWQcolumnNums:  Error in establishing WQinflowIndicators vector");
  }
  auto i3 = [](int v) { return I(v, 3); };
  LogDetail("WQinflowIndicatorsV:");
  ValuesPerLine<int>(indicators, 10, "    ", i3);
  // Comes after the list is logged, so that the offending value can be seen there.
  if (std::any_of(indicators.begin(), indicators.end(), [](int v) { return v < 1; })) {
    LogDetail("At least one of the elements of WQinflowIndicatorsV is < 1");
    zlt::Stop("DetermineWQcolumnNums:  Range error in WQinflowIndicatorsV contents");
  }

  LogDetail("The following word symbols and their corresponding enumeration");
  LogDetail("values are listed in the order they appear in the inflow file.");
  log << '\n';
  log << PadTo("    WQinflowIndicatorsV", 29) << "Word Symbol (from SimulateableClass)\n";
  LogDetail("[enumeration values]");
  std::string symbol;
  // This pass only logs. The whole list is therefore in the log before a failed column lookup in
  // the second pass can stop the run.
  for (int value : indicators) {
    if (!WordSymbol10(value, symbol)) {
      LogDetail("Failure to find word symbol for parameter enumerated value " + I(value, 3) + "     [1]");
      zlt::Stop("DetermineWQcolumnNums:  Failed to find word symbol   [1]");
    }
    // Twelve blanks put the three-character value in columns 13 to 15, and the symbol starts in
    // column 29.
    log << PadTo(PadTo("", 13) + I(value, 3), 29) << symbol << '\n';
  }

  fd.theWQColNumsV.assign(static_cast<std::size_t>(n), 0);
  log << '\n';
  LogDetail("Inflow WQ word symbols and corresponding WQ array column numbers:");
  log << PadTo("    |WordSymbol|", 25) << "WQ Col. Num.\n";
  for (int i = 0; i < n; ++i) {
    // The marks [1] and [2] in the messages tell which of the two passes failed.
    if (!WordSymbol10(indicators[i], symbol)) {
      LogLine("DetermineWQcolumnNums:  Failure to find word symbol for param enumerated value " + I(indicators[i], 3) +
           "     [2]");
      zlt::Stop("DetermineWQcolumnNums:  Failed to find word symbol   [2]");
    }
    // The lookup gets the symbol padded to 10 characters; the blanks are trimmed only for the log.
    fd.theWQColNumsV[i] = peluna_utilities::GetPELUNAColNum(wq, symbol);
    // Logged ahead of the assertion, so a symbol without a column is the last one shown in the
    // table.
    log << PadTo("      |" + std::string(ftext::TrimRight(symbol)) + "|", 25) << "  " << I(fd.theWQColNumsV[i], 3)
        << '\n';
    trutilities::ASSERT(fd.theWQColNumsV[i] != peluna_utilities::PELUNA_NO_SUCH_WQ_ATTRIB,
                        "theWQColNumsV(i) /= PELUNA_NO_SUCH_WQ_ATTRIB",
                        "DetermineWQcolumnNums:  invalid column number for WQ attribute", true);
  }

  LogDetail("theWQColNumsV =");
  ValuesPerLine<int>(fd.theWQColNumsV, 10, "   ", [](int v) { return I(v, 4); });
  LogDetail("[This list of  WQ column numbers should be identical to the 'WQ Col. Num' list above.]");
  log << '\n';

  // This range is what lets GetCurrentInflowData write to column minus 1 without a test of its
  // own: with 20 attributes, column 20 goes to index 19.
  if (std::any_of(fd.theWQColNumsV.begin(), fd.theWQColNumsV.end(),
                  [numWQAttribs](int c) { return c < 1 || c > numWQAttribs; })) {
    log << '\n';
    LogLine("DetermineWQcolumnNums:  At least one of the elements of theWQColNumsV is < 1 or > " + I0(numWQAttribs));
    zlt::Stop("DetermineWQcolumnNums:  Range error in theWQColNumsV contents");
  }
}

void GetCurrentMetData(ForcingData& fd, trsimio::SimFile& sim, int& date, float& SW, float& LW, float& Tair,
                       float& Pvap, float& Uwind, float& Rain) {
  // The fixed-size view needs the buffer made by InitForForcingData; before that call the vector
  // is empty.
  std::span<float, trsimio::kNumMetParams> values(fd.metDataValsV.data(), trsimio::kNumMetParams);
  if (!trsimio::CurrentMetData_OK(sim, date, values)) Fail("GetCurrentMetData:  Error in reading met data");
  // The positions are a convention shared with CurrentMetData_OK, so a change of order has to be
  // made on both sides.
  SW = values[0];
  LW = values[1];
  Tair = values[2];
  Pvap = values[3];
  Uwind = values[4];
  Rain = values[5];
}

// Forwards to the overload above, which writes straight into the fields of vals; the date comes
// back separately.
void GetCurrentMetData(ForcingData& fd, trsimio::SimFile& sim, int& date, trtypes::MetVals& vals) {
  GetCurrentMetData(fd, sim, date, vals.SW, vals.LW, vals.Tair, vals.Pvap, vals.Uwind, vals.Rain);
}

void GetCurrentInflowData(ForcingData& fd, trsimio::SimFile& sim, int& date, float& volume, float& temperature,
                          float& salinity, std::span<float> wqVals) {
  // Uses the read without water-quality values and returns before wqVals is looked at, so the
  // default empty span will do here.
  if (!fd.doWQ) {
    if (!trsimio::CurrentInflowData_OK(sim, date, fd.currentStreamNum, volume, temperature, salinity)) {
      Fail("GetCurrentInflowData:  Error in reading inflow data");
    }
    return;
  }
  // The caller's array holds one value per water-quality attribute; every
  // inflow column lies within them (checked when the columns were found).
  if (wqVals.size() < static_cast<std::size_t>(fd.numWQAttribs)) {
    trtypes::StoreIndexError("GetCurrentInflowData wqVals", fd.numWQAttribs, 1, static_cast<long long>(wqVals.size()));
  }
  if (!trsimio::CurrentInflowData_OK(sim, date, fd.currentStreamNum, volume, temperature, salinity,
                                     fd.WQinflowValsV)) {
    Fail("GetCurrentInflowData:  Error in reading inflow data");
  }
  // Columns the inflow does not carry enter with nothing of them.
  std::fill(wqVals.begin(), wqVals.end(), 0.0f);
  // Columns {3, 1} with values {0.5, 7.0} put 0.5 in wqVals[2] and 7.0 in wqVals[0]. If two
  // indicators share a column, the later value replaces the earlier one; nothing is summed.
  for (std::size_t k = 0; k < fd.theWQColNumsV.size(); ++k) {
    wqVals[static_cast<std::size_t>(fd.theWQColNumsV[k]) - 1] = fd.WQinflowValsV[k];
  }
}

// The volumes go directly into the caller's array, with no buffer of ForcingData in between.
void GetCurrentWithdrawalData(ForcingData& /*fd*/, trsimio::SimFile& sim, int& date, std::span<float> volumes) {
  if (!trsimio::CurrentOutletWithdrawalData_OK(sim, date, volumes)) {
    Fail("GetCurrentWithdrawalData:  Error in reading withdrawal data");
  }
}

// Refills the one shared rate vector, so the EXTRACT functions must be called after this to see
// the new record.
void GetCurrentDestratVolFlowRates(ForcingData& fd, trsimio::SimFile& sim, int& date) {
  if (!trsimio::CurrentDestratVolFlowRates_OK(sim, date, fd.destratVolFlowRatesV)) {
    Fail("GetCurrentDestratVolFlowRates:  Error in reading volume flow rates of destratifiers");
  }
  // Written piece by piece: this runs every model day, which allocates nothing.
  zlt::RunLog() << " GetCurrentDestratVolFlowRates:  yearDayNum = " << I(date, 7) << '\n';
  ValuesPerLine<float>(fd.destratVolFlowRatesV, 4, "    ", [](float v) { return ES(v, 14, 6); });
  zlt::RunLog() << '\n';
}

namespace {
// Gathers by position: columns {2, 4} on rates {0.1, 0.2, 0.3, 0.4} give 0.2 and 0.4. The shorter
// of the two lists sets the count, and elements of rates beyond it keep their old values.
void Extract(const ForcingData& fd, std::span<const int> colNums, std::span<float> rates) {
  const std::size_t n = std::min(rates.size(), colNums.size());
  for (std::size_t k = 0; k < n; ++k) rates[k] = fd.destratVolFlowRatesV[static_cast<std::size_t>(colNums[k]) - 1];
}
}  // namespace

// Until a first record has been read, the rates handed out are the -9999.0 set at initialisation.
// Without diffusers the column list is empty and rates stays as it was.
void EXTRACTDIFFUSERVOLFLOWRATES(const ForcingData& fd, std::span<float> rates) {
  Extract(fd, fd.diffuserColNumsV, rates);
}

// Reads the same stored record as the diffuser version and changes nothing in it, so the two may
// be called in either order.
void EXTRACTIMPELLERVOLFLOWRATES(const ForcingData& fd, std::span<float> rates) {
  Extract(fd, fd.impellerColNumsV, rates);
}

}  // namespace trforcingdata
