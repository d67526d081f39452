/*
 * Copies the forcing groups for one simulation period between two netCDF files, with one
 * module-wide state holding both files, their ids and the period. The set-up must succeed first,
 * since extraction and storage refuse to run until it has marked the state ready. After that a
 * group goes through extraction, which only reads the reference file, and then storage, which
 * defines and writes it in the simulation file. A table maps a group to its routines and messages,
 * so both steps are written once for all groups. A run ends either in the finish, after a
 * successful set-up, or in the abandon routine, which also clears the extracted data.
 */
#include "tools/extract/tovralrefextract.hpp"

#include <netcdf.h>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/periodcopy/destratgroup.hpp"
#include "tools/simfile/periodcopy/inflowgroup.hpp"
#include "tools/simfile/periodcopy/metgroup.hpp"
#include "tools/simfile/periodcopy/morphgroup.hpp"
#include "tools/simfile/periodcopy/ncsupport.hpp"
#include "tools/simfile/periodcopy/wdrgroup.hpp"

namespace tovralRefExtract {

namespace {

// Marks an id whose file has not been opened; the id accessors return it unchanged, so a caller
// can tell that state from a real netCDF id.
constexpr int kVoid = -9999;

// Default values here are the state before any set-up; AbandonFiles returns to it by assigning a
// fresh State, so a new field needs an initializer that suits this.
struct State {
  nc::File refFile;
  nc::File simFile;
  int refId = kVoid;
  int simId = kVoid;
  // Set only when both files are open, the four attributes are read and the period lies in range.
  // The copy steps and the finish test this flag, not the ids, because an id can be valid after a
  // set-up that failed later on.
  bool setUp = false;
  double startDate = 0.0;  // Julian day number of the first simulated day
  int numDays = 0;
  double endDate = 0.0;      // Julian day number of the last simulated day
  double commonStart = 0.0;  // the reference file's min_JulDate
  double commonEnd = 0.0;    // the reference file's max_JulDate
};

// One instance serves the whole module, so one pair of files is handled at a time.
State gState;

// The routines and words of one group's copy.
struct GroupCopy {
  std::string_view name;
  // Handed to the netCDF status check with the call's name; the morphometry, meteorological and
  // inflow rows pass none.
  std::optional<std::string_view> entity;
  // The routines return true on success. The definer and writer receive nothing but the simulation
  // file's id, so the extracted data has to be kept by the group's own period-copy module between
  // the steps.
  bool (*extract)(int refId, double start, double end, int numDays);
  bool (*define)(int simId);
  bool (*write)(int simId);
  std::string_view extractLine;
  std::string_view defineLine;
  std::string_view writeLine;
};

// Adapts the morphometry extractor to the common signature: it takes no period, so the dates and
// the day count are dropped.
bool ExtractMorph(int refId, double, double, int) { return tovralMorphProc::extractTovralMorph(refId); }

// Rows must stay in the order of the Group enumerators, because Of uses the enumerator's value as
// the index: Group::Wdr is 3 and picks the fourth row. A new group needs its enumerator and its
// row at the same position.
const GroupCopy kGroups[] = {
    {"extractMorphCopy2Sim", std::nullopt, ExtractMorph, tovralCreateNetCDF::initTRncMorphFields,
     tovralMorphProc::writeTRncMorphFields,
     "extractMorphCopy2Sim: Error occurred when extracting the morphometry data from the reference file.",
     "extractMorphCopy2Sim: Error occurred when creating the Morphometry fields in the simulation file.",
     "extractMorphCopy2Sim: Error occurred when writing the Morphometry data to the simulation file."},
    {"extractMetCopy2Sim", std::nullopt, tovralMetProc::extractTovralMet, tovralCreateNetCDF::initTRncMetFields,
     tovralMetProc::writeTRncMetFields,
     "extractMetCopy2Sim: Error occurred when extracting the Meteorological data from the reference file.",
     "extractMetCopy2Sim: Error occurred when creating the meteorological fields in the simulation file.",
     "extractMetCopy2Sim: Error occurred when writing the Meteorological data to the simulation file."},
    {"extractInflowCopy2Sim", std::nullopt, tovralInflowProc::extractTovralInflow,
     tovralCreateNetCDF::initTRncInflowFields, tovralInflowProc::writeTRncInflowFields,
     "extractInflowCopy2Sim: Error occurred when extracting the inflow data from the reference file.",
     "extractInflowCopy2Sim: Error occurred when creating the inflow fields in the simulation file.",
     "extractInflowCopy2Sim: Error occurred when writing the inflow data to the simulation file."},
    {"extractWdrCopy2Sim", "withdrawal", tovralWdrProc::extractTovralWdr, tovralCreateNetCDF::initTRncWdrFields,
     tovralWdrProc::writeTRncWdrFields,
     "extractWdrCopy2Sim: Error occurred when extracting the withdrawal data from the reference file.",
     "extractWdrCopy2Sim: Error occurred when creating the withdrawal fields in the simulation file.",
     "extractWdrCopy2Sim: Error occurred when writing the withdrawal data to the simulation file."},
    {"extractDestratCopy2Sim", "destrat", tovralDestratProc::extractTovralDestrat,
     tovralCreateNetCDF::initTRncDestratFields, tovralDestratProc::writeTRncDestratFields,
     "extractDestratCopy2Sim: Error occurred when extracting the destratifier data from the reference file.",
     "extractDestratCopy2Sim: Error occurred when creating the destratifier\nfields in the simulation file.",
     "extractDestratCopy2Sim: Error occurred when writing the destratifier\ndata to the simulation file."},
};

// No bounds check is made, so the value must be one of the declared enumerators.
const GroupCopy& Of(Group g) { return kGroups[static_cast<int>(g)]; }

// Puts one blank before the text. A message with a line break inside, as in the destratifier row,
// gets the blank on its first line only.
void Say(std::string_view line) { zlt::Out() << ' ' << line << '\n'; }

// Guards both copy steps, and names the group's routine in its message so that the user sees which
// step came too early.
bool SetUpComplete(const GroupCopy& g) {
  if (gState.setUp) return true;
  Say(std::string(g.name) + ": Setup of the reference and simulation netCDF files not complete.");
  return false;
}

// Reports the bounds read from the reference file, so it may be called only after both have been
// fetched. Width 11 with three decimals just fits a seven-digit day number such as 2451000.000.
void OutOfRangeReport() {
  auto& out = zlt::Out();
  out << " setupToCopy2SimFile: The simulation start date and/or end date is out of range.\n";
  out << " Simulation must be within the time common to the whole of the input data set.\n";
  out << "    The simulation start date and end date must be within Julian day numbers\n";
  out << "    " << ffmt::F(gState.commonStart, 11, 3) << " and " << ffmt::F(gState.commonEnd, 11, 3)
      << " , inclusive.\n";
  double ordStart = 0.0;
  double ordEnd = 0.0;
  // The ordinal dates are an extra: the line is left out unless both bounds convert, and the
  // Julian day numbers above stand on their own.
  if (zltmethods::OrdDateFROMJDnum(gState.commonStart, ordStart) &&
      zltmethods::OrdDateFROMJDnum(gState.commonEnd, ordEnd)) {
    out << "    (That is, between the ordinal dates of " << ffmt::F(ordStart, 11, 3) << " and "
        << ffmt::F(ordEnd, 11, 3) << " .)\n";
  }
}

}  // namespace

bool SETUPTOCOPYREF2SIM(std::string_view refFileName, std::string_view simFileName,
                        const std::optional<std::string>& simWorkPath) {
  using periodcopy::Report;
  const std::string refShown(ftext::TrimRight(refFileName));
  const std::string simShown(ftext::TrimRight(simFileName));
  // A working-copy path is used exactly as given, while the simulation file's name is first
  // stripped of surrounding blanks.
  const std::string simPath = simWorkPath ? *simWorkPath : std::string(ftext::AdjustLTrim(simFileName));

  int status = gState.simFile.Open(simPath, true);
  // The id is stored only after a successful open, so a failed one leaves the earlier value in
  // place.
  if (status == NC_NOERR) gState.simId = gState.simFile.id();
  if (!periodcopy::StatusOK(status, Report{"NF_OPEN", "NF_WRITE",
                                           "setupToCopy2SimFile: Error in opening the netCDF simulation file for "
                                           "writing to:  " +
                                               simShown})) {
    return false;
  }
  status = gState.refFile.Open(std::string(ftext::AdjustLTrim(refFileName)), false);
  if (status == NC_NOERR) gState.refId = gState.refFile.id();
  if (!periodcopy::StatusOK(status, Report{"NF_OPEN", "NO_WRITE",
                                           "setupToCopy2SimFile: Error in opening the netCDF reference file for "
                                           "reading from:  " +
                                               refShown})) {
    return false;
  }
  // The conditions run left to right and stop at the first failure, so just one attribute is
  // reported. Both files stay open on this path, and AbandonFiles is what closes them.
  if (!periodcopy::GetDoubleAtt1(gState.simId, NC_GLOBAL, "configStartDate", gState.startDate,
                                 Report{"NF_GET_ATT_DOUBLE", "configStartDate",
                                        "setupToCopy2SimFile: Unable to get the simulation start date from the "
                                        "simulation file, " +
                                            simShown}) ||
      !periodcopy::GetIntAtt1(gState.simId, NC_GLOBAL, "configNumModelDays", gState.numDays,
                              Report{"NF_GET_ATT_INT", "configNumModelDays",
                                     "setupToCopy2SimFile: Unable to get the number of model days from the "
                                     "simulation file, " +
                                         simShown}) ||
      !periodcopy::GetDoubleAtt1(gState.refId, NC_GLOBAL, "min_JulDate", gState.commonStart,
                                 Report{"NF_GET_ATT_DOUBLE", "min_JulDate",
                                        "setupToCopy2SimFile: Unable to get the common start date from the "
                                        "reference file, " +
                                            refShown}) ||
      !periodcopy::GetDoubleAtt1(gState.refId, NC_GLOBAL, "max_JulDate", gState.commonEnd,
                                 Report{"NF_GET_ATT_DOUBLE", "max_JulDate",
                                        "setupToCopy2SimFile: Unable to get the common end date from the "
                                        "reference file, " +
                                            refShown})) {
    return false;
  }
  // The first day counts as a simulated day, hence the minus one: a start of 2451000 with 10 days
  // ends on 2451009, and a single day ends on its own start date.
  gState.endDate = gState.numDays + gState.startDate - 1.0;
  // Both bounds are inclusive, so a simulation may cover exactly the common period. The ready flag
  // is raised here and nowhere else.
  if (gState.startDate >= gState.commonStart && gState.endDate <= gState.commonEnd) {
    gState.setUp = true;
    return true;
  }
  // The files remain open with the flag down, so finishCopyRef2Sim would not close them; the
  // caller has to use AbandonFiles.
  OutOfRangeReport();
  return false;
}

bool ExtractFromRef(Group group) {
  const GroupCopy& g = Of(group);
  if (!SetUpComplete(g)) return false;
  if (!g.extract(gState.refId, gState.startDate, gState.endDate, gState.numDays)) {
    Say(g.extractLine);
    return false;
  }
  return true;
}

// Expects ExtractFromRef to have succeeded for the same group; only the set-up is checked here,
// not the extraction.
bool CopyToSim(Group group) {
  const GroupCopy& g = Of(group);
  if (!SetUpComplete(g)) return false;
  // New dimensions and variables of an existing netCDF file can be added only in define mode.
  int status = nc_redef(gState.simId);
  zltmethods::CheckNetCDFStatus(status, "NF_REDEF", g.entity);
  if (status != NC_NOERR) {
    Say(std::string(g.name) + ": Error in entering the define mode in the simulation file.");
    return false;
  }
  if (!g.define(gState.simId)) {
    Say(g.defineLine);
    return false;
  }
  // Leaving define mode commits the new definitions; the data can be written only after this. A
  // failure before this point leaves definitions pending, which AbandonFiles discards.
  status = nc_enddef(gState.simId);
  zltmethods::CheckNetCDFStatus(status, "NF_ENDDEF", g.entity);
  if (status != NC_NOERR) {
    Say(std::string(g.name) + ": Error in ending the define mode in the simulation file.");
    return false;
  }
  if (!g.write(gState.simId)) {
    Say(g.writeLine);
    return false;
  }
  return true;
}

// The && keeps the simulation file untouched when the extraction fails.
bool extractMorphCopy2Sim() { return ExtractFromRef(Group::Morph) && CopyToSim(Group::Morph); }
bool extractMetCopy2Sim() { return ExtractFromRef(Group::Met) && CopyToSim(Group::Met); }
bool extractInflowCopy2Sim() { return ExtractFromRef(Group::Inflow) && CopyToSim(Group::Inflow); }
bool extractWdrCopy2Sim() { return ExtractFromRef(Group::Wdr) && CopyToSim(Group::Wdr); }
bool extractDestratCopy2Sim() { return ExtractFromRef(Group::Destrat) && CopyToSim(Group::Destrat); }

bool finishCopyRef2Sim() {
  // Without a completed set-up there is nothing to finish and the answer is true, so a second call
  // is harmless, but files left by a failed set-up are not closed here.
  if (!gState.setUp) return true;
  bool ok = true;
  int status = gState.refFile.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE", "RefFile");
  if (status != NC_NOERR) {
    Say("finishCopyRef2Sim: Error occurred when closing the reference file.");
    ok = false;
  }
  // Attempted even when the reference file failed to close, so that one failure does not leave the
  // other file open.
  status = gState.simFile.Close();
  zltmethods::CheckNetCDFStatus(status, "NF_CLOSE", "SimFile");
  if (status != NC_NOERR) {
    Say("finishCopyRef2Sim: Error occurred when closing the simulation file.");
    ok = false;
  }
  // Lowered even after a failed close, which bars further copying; the ids and the period keep
  // their values.
  gState.setUp = false;
  return ok;
}

int REFFILEID() { return gState.refId; }
int SIMFILEID() { return gState.simId; }
double StartDate() { return gState.startDate; }
int NumberOfDays() { return gState.numDays; }

// Works whatever the state of the set-up, unlike the finish. The simulation file is aborted rather
// than closed so that half-made definitions are dropped, and the five period-copy modules are
// reset because their extracted data lies outside this module's state.
void AbandonFiles() {
  gState.refFile.Close();
  gState.simFile.Abort();
  gState = State{};
  tovralMorphProc::ResetTovralMorph();
  tovralMetProc::ResetTovralMet();
  tovralInflowProc::ResetTovralInflow();
  tovralWdrProc::ResetTovralWdr();
  tovralDestratProc::ResetTovralDestrat();
}

}  // namespace tovralRefExtract
