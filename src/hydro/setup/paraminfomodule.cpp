/*
 * Builds the list of parameters a run can output and resolves a word symbol to its record.
 * InitialiseParamList must run first, since until then each symbol is the "NULL" default.
 * MapToParamInfoRecord then completes records on demand: enumeration value at each call,
 * water-quality column only at the first. Results are kept in the shared ParamList, and callers
 * hold pointers into it.
 */
#include "hydro/setup/paraminfomodule.hpp"

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_utilities.hpp"

namespace paraminfomodule {

namespace {

using ffmt::I0;

using trtypes::LogLine;
using trtypes::LogDetail;

// The physical records lead the list in an order of their own.
struct PhysicalRecord {
  // Unpadded here; InitialiseParamList pads it to the 20 characters of a record's symbol.
  const char* symbol;
  int column;
};
constexpr PhysicalRecord kPhysical[] = {
    {"TEMPTURE", 502}, {"SALINITY", 503}, {"DENSITY", 507}, {"SIGMA_T", 508}, {"SPEED", 512}, {"PRESSURE", 513},
};

// Steps a 1-based record number and stops once it would pass the end of paramInfo_V: 460 gives
// 461, while 461 stops.
int Increment(int counter) {
  const int next = counter + 1;
  if (next > TOT_NUM_SELECTABLE_PARAMS) {
    LogLine("Increment:  newCounter = " + I0(next) + "   TOT_NUM_SELECTABLE_PARAMS = " + I0(TOT_NUM_SELECTABLE_PARAMS));
    LogDetail("Number of parameters exceeds that allowed for in vector paramInfo_V");
    zlt::Stop("ParamInfoModule:  exceeded maximum number of selectable parameters");
  }
  return next;
}

}  // namespace

// Enumeration values and water-quality columns keep their defaults here, because
// MapToParamInfoRecord fills them in when a symbol is asked for.
void InitialiseParamList(ParamList& list, bool doWQ) {
  list.doWQ = doWQ;
  int counter = 0;
  for (const auto& p : kPhysical) {
    counter = Increment(counter);
    list.paramInfo_V[counter - 1].wordSymbol = ftext::Pad(p.symbol, 20);
    list.paramInfo_V[counter - 1].columnNum = p.column;
  }
  const auto table = simulateableclass::ParameterTable();
  // Starts at 7, after the six physical records. Record i takes table entry i, so the first six
  // table entries are passed over and the table must reach entry 461.
  for (int i = static_cast<int>(std::size(kPhysical)) + 1; i <= TOT_NUM_SELECTABLE_PARAMS; ++i) {
    list.paramInfo_V[i - 1].wordSymbol = ftext::Pad(ftext::TrimRight(table[i - 1]), 20);
  }
}

void MapToParamInfoRecord(ParamList& list, std::string_view word, const ParamInfoRecord*& record,
                          const peluna::Model& wq, const wqdatastruct::WQDataStore& wqStore) {
  LogLine("MapToParamInfoRecord:  |word symbol| = |" + std::string(word) + "|");
  ParamInfoRecord* found = nullptr;
  const std::string_view wanted = ftext::TrimRight(word);
  // The first match wins, so a physical record takes precedence over a later one with the same
  // symbol.
  for (auto& r : list.paramInfo_V) {
    if (ftext::TrimRight(r.wordSymbol) == wanted) {
      found = &r;
      break;
    }
  }
  if (found == nullptr) {
    LogLine("MapToParamInfoRecord:  word symbol '" + std::string(ftext::TrimRight(word)) +
         "' was not found in the parameter record list");
    zlt::Stop("MapToParamInfoRecord:  word symbol not found error");
  }
  // The pointer leads into the list itself, so the list must outlive it and stay where it is.
  record = found;
  int enumVal = 0;
  if (!simulateableclass::IsInSimulateableClass(found->wordSymbol, &enumVal)) {
    LogLine("***! MapToParamInfoRecord:  enum value (SimulateableClass) not found for string  " + found->wordSymbol);
    LogDetail("This parameter is not in the set of simulateable parameters.");
    zlt::Stop("MapToParamInfoRecord:  Error in trying to find word symbol.");
  }
  found->enumVal = enumVal;
  // Physical records leave here, as do water-quality records resolved by an earlier call: TEMPTURE
  // already has 502 and needs no water-quality model.
  if (found->columnNum != kUnknownColumn) return;

  if (!list.doWQ) {
    LogLine("MapToParamInfoRecord:  the word symbol '" + found->wordSymbol + "' is for a water quality parameter");
    LogDetail("yet WQ calculations were not selected");
    zlt::Stop("MapTOParamInfoRecord:  WQ word symbol but WQ not selected error");
  }
  const int column = peluna_utilities::GetPELUNAColNum(wq, found->wordSymbol);
  found->columnNum = column;
  const int lowest = wqdatastruct::LowestWQColumnNum(wqStore);
  const int highest = wqdatastruct::HighestWQColumnNum(wqStore);
  const int numTots = trsetupdata::NumOfTotsAttribs(wq);
  // Columns of the Tots attributes follow directly on the water-quality ones. With lowest 1,
  // highest 40 and 3 Tots attributes, 1 to 43 are accepted and 44 stops.
  if (column < lowest || column > highest + numTots) {
    const std::string trimmed(ftext::TrimRight(found->wordSymbol));
    LogLine("MapToParamInfoRecord:----------");
    LogDetail("LowestWQColumnNum() = " + I0(lowest) + "   HighestWQColumnNum() = " + I0(highest));
    LogDetail("NumOfTotsAttribs() = " + I0(numTots));
    LogDetail("Invalid column number returned from PELUNA");
    LogDetail("word symbol = " + trimmed + "   GetPELUNAColNum(" + trimmed + ") returns " + I0(column));
    zlt::Stop("MapToParamInfoRecord:  invalid WQ column number returned from PELUNA");
  }
  zlt::RunLog() << std::string(25, ' ') << "Column Number = " << ffmt::I(column, 3) << '\n';
}

}  // namespace paraminfomodule
