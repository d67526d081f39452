// extractTRinfo: prepares a simulation file for a run.
//
//   extractTRinfo <tovral-RefFile> <tovral-SimFile> [<tovral-config-file>]
//
// With a configuration text file it first writes the run configuration into
// the simulation file; then it copies the configured simulation period of the
// morphometry, meteorological, inflow and withdrawal groups and, when the
// run asks for it and the reference file holds it, the destratification
// group, out of the reference file into the simulation file.
//
// All or nothing: the configuration text is read and every group is
// extracted from the reference file, and every check made, before anything
// is stored; the changes are made on a working copy beside the simulation
// file, which replaces it only after a successful close. Any failure leaves
// the simulation file exactly as it was, so the user can correct the input
// and run again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/simfile/simconfig.hpp"

namespace extractTRinfo {

// Longest file name accepted on the command line; a longer one is refused,
// never cut (cut short it could name another, existing file).
inline constexpr std::size_t kMaxNameLength = 64;

// The program after the platform layer has recorded the command line.
// Returns after the success line; every failure stops.
void Run();

// True when the run has three arguments (configure and copy).
bool BATCHMODESETUP(int numOfArgs);

// The configuration step, in two halves so that the text is read and
// checked before the simulation file is copied: ReadConfigStep reads the
// configuration text file; WriteConfigStep rewrites the configuration
// attributes and output selections of the file at simWorkPath (the
// simulation file itself when not given) and closes it. Both write their
// failure line naming the files as given, and return false.
bool ReadConfigStep(std::string_view configFileName, tovralConfigPreproc::ConfigRecord& config);
bool WriteConfigStep(std::string_view simFileName, const tovralConfigPreproc::ConfigRecord& config,
                     const std::optional<std::string>& simWorkPath = std::nullopt);
// Both halves, one after the other.
bool tovralConfigRdWr(std::string_view configFileName, std::string_view simFileName,
                      const std::optional<std::string>& simWorkPath = std::nullopt);

// The destratification decision, on the files that tovralRefExtract holds
// open: whether the reference file holds destratification data, whether the
// simulation file's switch is on (an enquiry failure stops), and whether the
// group is to be copied (switch on without data stops).
bool THEREEXISTSDESTRATFILE();
bool destratSwitchIsOn();
bool transferDestratInfo();

}  // namespace extractTRinfo
