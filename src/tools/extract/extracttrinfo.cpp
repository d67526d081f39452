/*
 * Copies the forcing data of a reference file into a simulation file, after writing a
 * configuration text into it when one is given. Run drives it all: it checks the arguments, the
 * text and the simulation file, makes a working copy, writes the configuration there, extracts and
 * checks the groups, stores them, closes both files and puts the copy in place. The step functions
 * report their own details and return false, which Run turns into a stop through CopyFailure or
 * ConfigFailure. The handles of the two files are held by tovralRefExtract, so the functions
 * asking for REFFILEID or SIMFILEID may run only after SETUPTOCOPYREF2SIM has succeeded.
 */
#include "tools/extract/extracttrinfo.hpp"

#include <netcdf.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/replacefile.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "tools/extract/tovralrefextract.hpp"
#include "tools/simfile/cmdline.hpp"
#include "tools/simfile/outletnames.hpp"
#include "tools/simfile/periodcopy/wdrgroup.hpp"
#include "tools/simfile/simgroups.hpp"
#include "wq/simfile/pnlayout.hpp"

namespace extractTRinfo {

namespace {

using tovralRefExtract::Group;

constexpr std::string_view kBanner = "======= extractTRinfo V1.4.0-3 =======";
constexpr std::string_view kCopyStop =
    "extractTRinfo: Unable to extract the reference file data set to copy to the simulation file.";
// Ends only runs that were given a configuration file; a run with two arguments ends with
// kCopyStop even when the simulation file itself is the cause.
constexpr std::string_view kConfigStop = "extractTRinfo: Cannot configure the simulation file.";

// Adds the one leading blank of the output convention, so callers pass the line without it. Detail
// lines carry their four blanks themselves and go straight to zlt::Out().
void Say(std::string_view line) { zlt::Out() << ' ' << line << '\n'; }

// The steps of the copy whose failure the program reports with its own two
// lines: the set-up, the five groups and the close.
enum class Step { Setup, Morph, Met, Inflow, Wdr, Destrat, Close };

// The switch has no default label, so a compiler can warn when a Group is added without its case.
// The return after it serves only a value outside the enumerators.
Step StepOf(Group g) {
  switch (g) {
    case Group::Morph:
      return Step::Morph;
    case Group::Met:
      return Step::Met;
    case Group::Inflow:
      return Step::Inflow;
    case Group::Wdr:
      return Step::Wdr;
    case Group::Destrat:
      return Step::Destrat;
  }
  return Step::Setup;
}

// Never returns, so callers need no return or else after it. The lines printed here only name the
// step; the cause has to be reported before the call.
[[noreturn]] void CopyFailure(Step step, const std::string& ref, const std::string& sim) {
  // The words of the extraction lines differ slightly from group to group.
  struct Words {
    std::string_view what;
    // Holds the comma and the "and" with their own spacing, because the lambda adds none: for
    // morphometry and ref.nc the second line starts "file, ref.nc, and copying it".
    std::string_view comma;
  };
  auto extracting = [&](Words w) {
    Say("extractTRinfo: Error when extracting the " + std::string(w.what) + " from the reference ");
    Say("file, " + ref + std::string(w.comma) + "copying it to the simulation file, " + sim);
  };
  switch (step) {
    case Step::Setup:
      Say("extractTRinfo: Error when setting up the reference file, " + ref + ", and ");
      Say("the simulation file, " + sim);
      break;
    case Step::Morph:
      extracting({"morphometry data", ", and "});
      break;
    case Step::Met:
      extracting({"meteorological data ", ",and "});
      break;
    case Step::Inflow:
      extracting({"inflow data", ",and "});
      break;
    case Step::Wdr:
      extracting({"withdrawal data", ",and "});
      break;
    case Step::Destrat:
      extracting({"destratifier data", ",and "});
      break;
    case Step::Close:
      Say("extractTRinfo: Error when closing both the reference file, " + ref + ", and ");
      Say("the simulation file, " + sim);
      break;
  }
  zlt::Stop(kCopyStop);
}

// Covers a failed read of the text as well as a failed write, so its words mention both. The exact
// cause is printed earlier by ReadConfigStep or WriteConfigStep.
[[noreturn]] void ConfigFailure(const std::string& sim) {
  Say("extractTRinfo: Error when reading the configuration text file, and");
  Say("writing the data to the simulation file, " + sim + ".");
  zlt::Stop(kConfigStop);
}

// Argument n as a file name, without trailing blanks; refused when longer
// than the program accepts.
std::string FileNameArgument(int n, std::string_view role) {
  const cmdline::Argument arg = cmdline::getArgument(n);
  std::string name(ftext::TrimRight(arg.value));
  // The limit is tested after trimming, so trailing blanks do not count and a name of exactly
  // kMaxNameLength characters passes.
  if (name.size() > kMaxNameLength) {
    zlt::Stop("extractTRinfo: command-line argument " + ffmt::I0(n) + " (" + std::string(role) + ") has " +
              ffmt::I0(static_cast<long long>(name.size())) + " characters; at most " +
              ffmt::I0(static_cast<long long>(kMaxNameLength)) + " are accepted.");
  }
  return name;
}

// True when the file holds the water-quality input set that a run with
// water quality reads at its start.
bool HoldsWaterQualityInputs(const std::string& path) {
  nc::File file;
  int varId = -1;
  const std::string name(pnlayout::kInitVariable);
  // The enquiry runs only after a successful open, when file.id() is usable. A failed open also
  // gives false, which the caller would read as a missing input set; Run therefore asks only after
  // SimulationFileProblem has opened the same path.
  return file.Open(path, false) == NC_NOERR && nc_inq_varid(file.id(), name.c_str(), &varId) == NC_NOERR;
}

// Why the simulation file cannot be changed, asked without changing it
// ("" when it can), and the status that says so.
std::string SimulationFileProblem(const std::string& path, int& status) {
  // With an error_code the filesystem calls report trouble through their result instead of
  // throwing, so this function can answer with words.
  std::error_code ec;
  status = NC_NOERR;
  if (!std::filesystem::exists(path, ec)) {
    // System error numbers are positive and netCDF's own codes negative, so status can carry
    // either kind without a clash. The missing file and the folder are sorted out first, since the
    // open below would otherwise blame the netCDF format for them.
    status = ENOENT;
    return "it does not exist";
  }
  if (std::filesystem::is_directory(path, ec)) {
    status = EISDIR;
    return "it is a folder";
  }
  nc::File probe;
  status = probe.Open(path, false);
  if (status == EACCES) return "it cannot be read (" + nc::ErrorText(status) + ")";
  if (status != NC_NOERR) return "it is not a netCDF file (" + nc::ErrorText(status) + ")";
  // The probe opens the file without asking for write access, so write permission needs its own
  // test. The fallback to EACCES keeps status nonzero whenever a reason is returned.
  if (access(path.c_str(), W_OK) != 0) {
    status = errno != 0 ? errno : EACCES;
    return "it is read-only (" + nc::ErrorText(status) + ")";
  }
  return "";
}

// The outlet names against the outputs of the run: the lake model names the
// result series of each outlet after the outlet and each output (the volume
// and every output selection), in names it can only hold up to a length.
bool OutletNamesFitTheModel() {
  // Needs the simulation file open and the withdrawal group already extracted, because the outlet
  // names come from the record which that extraction fills.
  const int sim = tovralRefExtract::SIMFILEID();
  std::vector<std::string> symbols{std::string(outletnames::kVolumeSymbol)};
  int n = 0;
  int varId = -1;
  // The count is checked against 1..kMaxOutputSelections before it sizes a buffer. If the count,
  // the variable or its values cannot be read, the names are still tested against the volume
  // symbol alone.
  if (nc_get_att_int(sim, NC_GLOBAL, "configNumOutputSelections", &n) == NC_NOERR && n >= 1 &&
      n <= tovralConfigPreproc::kMaxOutputSelections &&
      nc_inq_varid(sim, "configOutputSelections", &varId) == NC_NOERR) {
    std::vector<int> selections(static_cast<std::size_t>(n));
    const std::size_t start = 0;
    const auto count = static_cast<std::size_t>(n);
    // Reads exactly n values from position 0, so a variable longer than the count cannot overrun
    // the vector.
    if (nc_get_vara_int(sim, varId, &start, &count, selections.data()) == NC_NOERR) {
      for (int e : selections) {
        std::string symbol;
        // A selection without a name adds no symbol and so sets no limit.
        if (simulateableclass::ParamToName(e, symbol)) symbols.push_back(symbol);
      }
    }
  }
  const auto& outlets = tovralWdrProc::WdrRecord().att.fieldNames;
  for (std::size_t i = 0; i < outlets.size(); ++i) {
    const std::string_view name = ftext::AdjustLTrim(outlets[i]);
    for (const std::string& symbol : symbols) {
      // The limit depends on the symbol, so each outlet is tested against every one. A name of
      // exactly the limit passes, and the first name that is too long ends the check.
      const std::size_t limit = outletnames::MaxNameLength(symbol);
      if (name.size() <= limit) continue;
      Say("extractTRinfo: The name of outlet " + ffmt::I0(static_cast<long long>(i + 1)) + ", " + std::string(name) +
          ", has " + ffmt::I0(static_cast<long long>(name.size())) + " characters;");
      zlt::Out() << "    with the output " << symbol << " the lake model runs outlet names of at most "
                 << ffmt::I0(static_cast<long long>(limit)) << " characters.\n";
      return false;
    }
  }
  return true;
}

// Closes whatever the copy still holds open when the run ends, before the
// working copy is removed.
struct CopyFilesGuard {
  ~CopyFilesGuard() { tovralRefExtract::AbandonFiles(); }
};

}  // namespace

// The third argument is the configuration text. With two arguments no configuration is written,
// and the settings already in the simulation file apply.
bool BATCHMODESETUP(int numOfArgs) { return numOfArgs == 3; }

// Touches no simulation file, which lets Run call it before any other check. After false the
// contents of config must not be used.
bool ReadConfigStep(std::string_view configFileName, tovralConfigPreproc::ConfigRecord& config) {
  const std::string cfg(ftext::AdjustLTrim(configFileName));
  if (tovralConfigPreproc::ReadTovralConfig(cfg, config)) return true;
  Say("tovralConfigRdWr: Error in reading the TOVRAL configuration text file, " + cfg);
  return false;
}

// Works on simWorkPath when it is given, otherwise on the simulation file itself. The messages
// name simFileName in both cases, so the user sees the name typed and not that of the working
// copy.
bool WriteConfigStep(std::string_view simFileName, const tovralConfigPreproc::ConfigRecord& config,
                     const std::optional<std::string>& simWorkPath) {
  const std::string sim(ftext::AdjustLTrim(simFileName));
  nc::File file;
  int status = file.Open(simWorkPath ? *simWorkPath : sim, true);
  zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
  if (status != NC_NOERR) {
    Say("tovralConfigRdWr: Error in opening the netCDF simulation file, " + sim);
    return false;
  }
  status = nc_redef(file.id());
  zltmethods::CheckNetCDFStatus(status, "NF_REDEF");
  if (status != NC_NOERR) {
    Say("tovralConfigRdWr: Error in entering the define mode for the simulation file, " + sim);
    return false;
  }
  // Must stand between nc_redef and nc_enddef, because new attributes and variables can be defined
  // only in define mode; the values follow after nc_enddef, in data mode.
  if (!tovralCreateNetCDF::REINITTR_NCCONFIGATTS(file.id(), config)) {
    Say("tovralConfigRdWr: Error in initialising the configuration fields in the netCDF simulation file, " + sim);
    return false;
  }
  status = nc_enddef(file.id());
  zltmethods::CheckNetCDFStatus(status, "NF_ENDDEF");
  if (status != NC_NOERR) {
    Say("tovralConfigRdWr: Error in ending the define mode for the simulation file, " + sim);
    return false;
  }
  if (!tovralConfigPreproc::WRITETRCONFIGNCFIELDS(file.id(), config)) {
    Say("tovralConfigRdWr: Error in writing TOVRAL configuration data to the simulation file, " + sim);
    return false;
  }
  // The close is checked like a write, since the library may still hold data that reaches the disk
  // only here.
  status = file.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE");
  if (status != NC_NOERR) {
    Say("tovralConfigRdWr: Error occurred when closing the simulation file." + sim + ".");
    return false;
  }
  return true;
}

// Nothing is written unless the text was read without error. Run calls the two steps separately
// instead, so that its checks of the simulation file fit between them.
bool tovralConfigRdWr(std::string_view configFileName, std::string_view simFileName,
                      const std::optional<std::string>& simWorkPath) {
  tovralConfigPreproc::ConfigRecord config;
  return ReadConfigStep(configFileName, config) && WriteConfigStep(simFileName, config, simWorkPath);
}

// Takes one attribute of the reference file as the sign of destratification data. A failed enquiry
// also gives false, which with the switch on leads to the stop in transferDestratInfo.
bool THEREEXISTSDESTRATFILE() {
  bool exists = false;
  bool ok = trsimio::GLOBALATTEXISTS_OK(tovralRefExtract::REFFILEID(), "destratNumOfDiffusers", exists);
  return ok && exists;
}

// Reads the switch from the open simulation file, so a configuration written earlier in the same
// run decides. A failed read stops here, because returning false would pass for a switch set to
// off.
bool destratSwitchIsOn() {
  bool on = false;
  if (!trsimio::DoDestrat_1_OK(tovralRefExtract::SIMFILEID(), on)) {
    Say("destratSwitchIsOn:  error during enquiry of do deststrat flag in netCDF file");
    zlt::Stop("destratSwitchIsOn:  error during enquiry of do destrat flag");
  }
  return on;
}

// Switch on with data gives true, and switch on without data stops. With the switch off the result
// is false even if the reference file holds destratification data, which is then left uncopied.
bool transferDestratInfo() {
  const bool haveData = THEREEXISTSDESTRATFILE();
  const bool switchOn = destratSwitchIsOn();
  if (switchOn && !haveData) {
    Say("transferDestratInfo:  contradiction error.");
    zlt::Out() << "    Destrat switch is set to ON but there is no destrat file in the RefFile.\n";
    zlt::Stop("transferDestratInfo:  destrat switched ON but no destrat file.");
  }
  return switchOn && haveData;
}

void Run() {
  auto& out = zlt::Out();
  out << "       " << kBanner << '\n';
  out << "       netCDF library version:  " << ftext::AdjustLTrim(zltlib_info::IOLIB_VERSION()) << '\n';
  out << '\n';
  cmdline::RefuseEmptyArgument("extractTRinfo");

  const int numOfArgs = cmdline::argumentCount();
  if (numOfArgs != 2 && numOfArgs != 3) {
    Say("extractTRinfo:  incorrect number of program arguments.   numOfArgs = " + ffmt::I0(numOfArgs));
    out << '\n';
    Say("Usage : extractTRinfo  <tovral-RefFile>  <tovral-SimFile>  [<tovral-config-file>]");
    zlt::Stop("extractTRinfo:  incorrect number of program arguments.");
  }
  const std::string ref = FileNameArgument(1, "reference file");
  const std::string sim = FileNameArgument(2, "simulation file");
  const bool batch = BATCHMODESETUP(numOfArgs);

  // Read and check the configuration text before the simulation file is
  // touched.
  tovralConfigPreproc::ConfigRecord config;
  // With two arguments cfg stays empty and config keeps its defaults, so every later use of either
  // is guarded by batch.
  const std::string cfg = batch ? FileNameArgument(3, "configuration file") : std::string();
  if (batch && !ReadConfigStep(cfg, config)) ConfigFailure(sim);

  // The changes go to a working copy beside the simulation file. A
  // simulation file that cannot be changed is named with the reason; the
  // configuration text has been read by then and is not to blame.
  const std::string simPath(ftext::AdjustLTrim(sim));
  int status = NC_NOERR;
  if (const std::string problem = SimulationFileProblem(simPath, status); !problem.empty()) {
    // The wording follows the step that would have opened the file first: the configuration write
    // with three arguments, the set-up of the copy with two.
    if (batch) {
      zltmethods::CheckNetCDFStatus(status, "NF_OPEN");
      Say("tovralConfigRdWr: Error in opening the netCDF simulation file, " + sim);
    } else {
      zltmethods::CheckNetCDFStatus(status, "NF_OPEN", "NF_WRITE");
      Say("setupToCopy2SimFile: Error in opening the netCDF simulation file for writing to:  " + sim);
    }
    Say("extractTRinfo: The simulation file, " + sim + ", cannot be opened for writing: " + problem + ".");
    if (batch) zlt::Stop(kConfigStop);
    CopyFailure(Step::Setup, ref, sim);
  }
  // A file that already holds forcing groups or results cannot take them again.
  if (const std::string refusal = trsimio::SimFileRefusalAt(simPath, trsimio::SimFileUse::kConfigure, sim);
      !refusal.empty()) {
    Say(refusal);
    zlt::Stop(batch ? kConfigStop : kCopyStop);
  }
  // Water quality switched on for a file without a water-quality input set
  // would only fail at the start of the run.
  if (batch && config.doWaterQuality && !HoldsWaterQualityInputs(simPath)) {
    // Tested on the simulation file itself, before a working copy exists, so this stop leaves
    // nothing to remove.
    Say("extractTRinfo: Water quality is switched on in the configuration file, " + cfg + ",");
    Say("but the simulation file, " + sim + ", holds no water-quality input set (no variable " +
        std::string(pnlayout::kInitVariable) + ").");
    zlt::Out() << "    Create the simulation file with the water-quality configuration (createTRsim with four file\n"
               << "    names), or switch water quality off in the configuration file.\n";
    zlt::Stop(kConfigStop);
  }
  zlt::ReplaceFile work(simPath);
  // Cleared so that a value left by an earlier call is not printed as the reason. If the failure
  // sets none, EACCES is reported.
  errno = 0;
  if (!work.Prepare() || !work.CopyTargetToTemporary()) {
    const int reason = errno != 0 ? errno : EACCES;
    Say("extractTRinfo: Unable to make a working copy of the simulation file, " + sim + ", in its folder.");
    zlt::Out() << "    (" << nc::ErrorText(reason) << ")\n";
    if (batch) zlt::Stop(kConfigStop);
    CopyFailure(Step::Setup, ref, sim);
  }
  // Declared after work and therefore destroyed before it, so the files are closed before the copy
  // goes. It also runs when nothing was opened yet or all is closed already, so AbandonFiles must
  // accept both.
  const CopyFilesGuard guard;

  // Has to finish and close the working copy before the set-up below opens the same path; the
  // destratification switch read later then has its new value.
  if (batch && !WriteConfigStep(sim, config, work.temporaryPath())) ConfigFailure(sim);
  if (!tovralRefExtract::SETUPTOCOPYREF2SIM(ref, sim, work.temporaryPath())) CopyFailure(Step::Setup, ref, sim);

  // Every extraction and check first, reading only; then the stores.
  constexpr Group kAlways[] = {Group::Morph, Group::Met, Group::Inflow, Group::Wdr};
  // No group is stored until all of them are extracted and checked, so bad reference data shows up
  // before the first store.
  for (Group g : kAlways) {
    if (!tovralRefExtract::ExtractFromRef(g)) CopyFailure(StepOf(g), ref, sim);
  }
  // Comes after the loop because it needs the withdrawal record, and its failure is reported as
  // one of the withdrawal step.
  if (!OutletNamesFitTheModel()) CopyFailure(Step::Wdr, ref, sim);
  // Decided once and used for both the extraction and the store, so the two cannot disagree. A
  // contradiction stops inside the call.
  const bool destrat = transferDestratInfo();
  if (destrat && !tovralRefExtract::ExtractFromRef(Group::Destrat)) CopyFailure(Step::Destrat, ref, sim);
  for (Group g : kAlways) {
    if (!tovralRefExtract::CopyToSim(g)) CopyFailure(StepOf(g), ref, sim);
  }
  if (destrat && !tovralRefExtract::CopyToSim(Group::Destrat)) CopyFailure(Step::Destrat, ref, sim);
  // Both files must be closed before the commit, so that the copy put in place is complete on
  // disk.
  if (!tovralRefExtract::finishCopyRef2Sim()) CopyFailure(Step::Close, ref, sim);
  // The steps above write to the temporary path, so the simulation file takes the result only
  // here, and a stop before this point leaves its old contents.
  if (!work.Commit()) {
    Say("extractTRinfo: Unable to put the completed simulation file in place of " + sim + ".");
    CopyFailure(Step::Close, ref, sim);
  }

  out << "    ----- Successfully configured the simulation file " << sim << " -----\n";
  out << '\n';
}

}  // namespace extractTRinfo
