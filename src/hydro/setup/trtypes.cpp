/*
 * Formats run-log lines, aligns the meteorological record in columns, and turns a bad store index
 * into a stopping report.
 */
#include "hydro/setup/trtypes.hpp"

#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace trtypes {

void LogLine(std::string_view text) { zlt::RunLog() << ' ' << text << '\n'; }
void LogDetail(std::string_view text) { zlt::RunLog() << "    " << text << '\n'; }

namespace {

// Pads a report line with blanks so that the next item starts at `column`
// (columns counted from 1, the run-log blank being column 1).
void PadToColumn(std::string& line, std::size_t column) {
  // A line already at or past the column stays uncut, so the next item follows directly. For
  // column 29, a 23-character line grows to 28.
  if (line.size() < column - 1) line.resize(column - 1, ' ');
}

}  // namespace

// Both bounds are inclusive; an empty ColumnView therefore reports "outside 1 .. 0".
void StoreIndexError(const char* store, long long index, long long first, long long last) {
  zlt::StopReport report;
  report << " ***! " << store << ":  index " << index << " outside " << first << " .. " << last << '\n';
  // This call must not return: the function is declared noreturn, so falling off its end would be
  // undefined behaviour.
  report.Stop(std::string(store) + ":  index out of range");
}

void OutputMetVals(const MetVals& vals) {
  auto& log = zlt::RunLog();
  log << " OutputMetVals:\n";
  std::string line = "    SW = " + ffmt::ES(vals.SW, 14, 6);
  PadToColumn(line, 29);
  line += "LW = " + ffmt::ES(vals.LW, 14, 6);
  PadToColumn(line, 54);
  line += "Tair = " + ffmt::ES(vals.Tair, 14, 6);
  log << line << '\n';
  line = "    Pvap = " + ffmt::ES(vals.Pvap, 14, 6);
  PadToColumn(line, 29);
  line += "Uwind = " + ffmt::ES(vals.Uwind, 14, 6);
  PadToColumn(line, 54);
  line += "Rain = " + ffmt::ES(vals.Rain, 14, 6);
  log << line << '\n';
}

}  // namespace trtypes
