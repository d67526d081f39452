// The report files that the entry operations of the water-quality model open
// themselves: the configuration report "peluna_confg.out", open from the
// configuration to the end of the initialisation, the debug report
// "peluna_debug.out", open while the debug switch is on (reopened at every
// step by the step tables), and the forcing log "peluna_force.out".
// All are created in the run's folder, replacing a file of the same name.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string_view>

#include "wq/core/peluna_utilities_support.hpp"

namespace peluna {

inline constexpr std::string_view kConfigReportName = "peluna_confg.out";
inline constexpr std::string_view kDebugReportName = "peluna_debug.out";
inline constexpr std::string_view kForceReportName = "peluna_force.out";

struct ReportFiles {
  std::filesystem::path dir;             // the run's folder; the working folder when empty
  std::unique_ptr<std::ofstream> confg;  // null while closed
  std::unique_ptr<std::ofstream> debug;
  std::unique_ptr<std::ofstream> force;  // peluna_force.out, open for the run while the debug switch is on
  std::unique_ptr<std::ostream> discard;  // where lines for a closed report go
};

// Creates the file `name` in the run's folder; a file that cannot be created
// ends the run naming it (a failure nobody tests for).
std::unique_ptr<std::ofstream> OpenReport(const ReportFiles& files, std::string_view name);

// The configuration report while it is open, else a stream that drops what
// is written to it.
std::ostream& ConfigReport(ReportFiles& files);

// A line of the debug report: written only while the debug report is open
// and an entry operation runs.
void DebugLine(const peluna_utilities::DebugReport& debug, std::string_view line);

}  // namespace peluna
