/*
 * Opens report files and routes lines to them, so that callers can write without first asking
 * whether a report is open.
 */
#include "wq/core/peluna_reports.hpp"

#include <string>

#include "common/stop.hpp"

namespace peluna {

std::unique_ptr<std::ofstream> OpenReport(const ReportFiles& files, std::string_view name) {
  const std::filesystem::path path = files.dir / std::filesystem::path(name);
  auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  if (!file->is_open()) zlt::StopUntested("cannot create the report file " + path.string());
  return file;
}

std::ostream& ConfigReport(ReportFiles& files) {
  if (files.confg) return *files.confg;
  // A stream without a buffer fails every write quietly; it is made on first use and then kept.
  if (!files.discard) files.discard = std::make_unique<std::ostream>(nullptr);
  return *files.discard;
}

void DebugLine(const peluna_utilities::DebugReport& debug, std::string_view line) {
  if (debug.file != nullptr && debug.currentStep > 0) *debug.file << line << '\n';
}

}  // namespace peluna
